// The feedback delay's riff block: the host's header, then the three settings.
#pragma once
#include <cstddef>
#include <cstdint>

#include "plugin_interface.h"

#ifndef FEEDBACK_DELAY_ID
#define FEEDBACK_DELAY_ID 21
#endif
constexpr uint32_t kFeedbackDelayId = FEEDBACK_DELAY_ID;
constexpr const char* kFeedbackDelayName = "FEEDBACK DELAY";

// The longest delay an instance keeps a line for.
constexpr uint32_t kMaxDelayMs = 2000;

struct FeedbackDelayRiff
{
    ClipRiffHeader header;
    uint32_t delayMs; // 1..kMaxDelayMs
    float feedback;   // 0..0.95: each echo's share of the one before
    float mix;        // 0..1: the wet share; the dry share is 1 - mix on the master chain
};
static_assert(offsetof(FeedbackDelayRiff, delayMs) == 164);
static_assert(offsetof(FeedbackDelayRiff, feedback) == 168);
static_assert(offsetof(FeedbackDelayRiff, mix) == 172);
static_assert(sizeof(FeedbackDelayRiff) == 176);
