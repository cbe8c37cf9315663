// The CD display and choice selection by name.
#include "ui/interface_cd_display.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_settings.h"
#include "core/global_scope.h"
#include "core/text_formats.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "ui/interface_control.h"
#include "ui/interface_sprite.h"

namespace {

// The disc turns by one and a half segments a second.
constexpr float kSegmentsPerSecond = 1.5f;
// The bright segment and the three behind it fade; the rest stay dim.
constexpr uint32_t kTrailAlpha[4] = {255, 191, 127, 63};
constexpr uint32_t kDimAlpha = 32;

// The places run clockwise from the upper right, so a rising index is the turning direction. The
// scaled places and sprites stay zero until a display is constructed.
CDDiscSegment g_segments[kCDDiscSegments] = {
    {"CDSpin1", 49, 24, 0, 0, nullptr}, {"CDSpin2", 64, 28, 0, 0, nullptr}, {"CDSpin3", 64, 38, 0, 0, nullptr},
    {"CDSpin4", 49, 48, 0, 0, nullptr}, {"CDSpin5", 35, 48, 0, 0, nullptr}, {"CDSpin6", 25, 39, 0, 0, nullptr},
    {"CDSpin7", 25, 28, 0, 0, nullptr}, {"CDSpin8", 35, 24, 0, 0, nullptr},
};

} // namespace

const CDDiscSegment* cInterfaceCDDisplay::Segments()
{
    return g_segments;
}

cInterfaceCDDisplay::cInterfaceCDDisplay(cInterfaceObject* parentObject, Font* textFont, Font* elapsedFont)
    : cInterfaceObject(parentObject), font(textFont), timeFont(elapsedFont)
{
    // Every display fills the shared table again: the sprites of a skin loaded since are other records.
    const cResolution& resolution = GetGlobalScope().resolution;
    for (CDDiscSegment& segment : g_segments) {
        segment.scaledX = resolution.ScaledX(segment.x);
        segment.scaledY = resolution.ScaledY(segment.y);
        segment.sprite = FindInterfaceSprite(segment.spriteName);
    }
}

int32_t cInterfaceCDDisplay::BrightSegment(float seconds)
{
    // A negative time counts as 0. After 2 seconds the disc has turned 3 segments, giving segment
    // 3; after 6 seconds it has turned 9, giving segment 1.
    const int32_t turned = static_cast<int32_t>(std::floor(std::max(0.0f, seconds) * kSegmentsPerSecond));
    return turned % kCDDiscSegments;
}

void cInterfaceCDDisplay::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    const cResolution& resolution = GetGlobalScope().resolution;
    auto sx = [&](float v) { return atX + resolution.ScaledX(v); };
    auto sy = [&](float v) { return atY + resolution.ScaledY(v); };
    const uint32_t colour = g_ColourLCD;
    const char* caption = GetText(TEXT_CD_READING);
    const char* trackWord = GetText(TEXT_CD_TRACK);
    if (font) {
        font->DrawText(sx(80), sy(23), caption ? caption : "", colour, 0);
        char counter[128];
        std::snprintf(counter, sizeof(counter), "%s %02d/%02d", trackWord ? trackWord : "", currentTrack, trackCount);
        font->DrawText(sx(342), sy(23), counter, colour, FONT_RIGHT);
    }
    // Without a known track length only the caption and the track counter show: both times and the
    // disc are left out.
    if (trackLength <= 0)
        return;
    std::string time;
    FormatTime(trackLength, time, false);
    if (font)
        font->DrawText(sx(342), sy(38), time.c_str(), colour, FONT_RIGHT);
    // The cast drops the fraction, so 59.9 seconds shows as 59, and a negative time shows as 0.
    // The string is reused from the track length drawn above.
    FormatTime(static_cast<int32_t>(std::max(0.0f, elapsed)), time, false);
    if (timeFont)
        timeFont->DrawText(sx(209), sy(39), time.c_str(), colour, FONT_CENTRE);

    const int32_t bright = BrightSegment(elapsed);
    for (int32_t i = 0; i < kCDDiscSegments; ++i) {
        // Adding the segment count keeps the remainder from going negative. With segment 1 bright,
        // segment 7 gives (1 - 7 + 8) % 8 = 2, two behind, and so alpha 127.
        const int32_t behind = (bright - i + kCDDiscSegments) % kCDDiscSegments;
        const uint32_t alpha = behind < 4 ? kTrailAlpha[behind] : kDimAlpha;
        if (const Sprite* sprite = g_segments[i].sprite)
            sprite->Draw(atX + g_segments[i].scaledX, atY + g_segments[i].scaledY, (alpha << 24) | 0x00FFFFFF);
    }
}

void SelectEntryByName(cInterfaceControl* chooser, const char* name, uint32_t flags)
{
    if (!chooser || !name)
        return;
    const std::vector<std::string*>* options = chooser->GetOptionNames();
    if (!options)
        return;
    for (size_t i = 0; i < options->size(); ++i) {
        const std::string* option = (*options)[i];
        // A null entry is skipped but still counts, so the index stays the option's value.
        // Returning at the first match means that a later duplicate name is not reached.
        if (option && *option == name) {
            chooser->SetValue(static_cast<float>(i), flags);
            return;
        }
    }
}
