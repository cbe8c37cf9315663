// The feedback delay's items for tests.
#include "delay_items.h"

#include "feedbackdelay/feedback_delay_riff.h"
#include "fx/fx_chain.h"

// Makes a delay item and writes the settings straight into its parameter block. An item without
// one is returned with its settings untouched.
FXChainItem* MakeDelayItem(uint32_t ms, float feedback, float mix)
{
    auto* item = new FXChainItem(kFeedbackDelayId);
    if (auto* riff = reinterpret_cast<FeedbackDelayRiff*>(item->HasRiff() ? item->GetRiff() : nullptr)) {
        riff->delayMs = ms;
        riff->feedback = feedback;
        riff->mix = mix;
    }
    return item;
}
