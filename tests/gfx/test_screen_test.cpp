// A whole screen drawn headless from the generated skin: sprites in their states, text in every shared font,
// a batch of grid cells, lines and coloured quads, compared pixel by pixel with the stored picture in
// tests/gfx/reference/. With PULSEMILL_UPDATE_REFERENCE set the test writes that picture instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/global_scope.h"
#include "common/reference_picture.h"
#include "gfx/batch_renderer.h"
#include "gfx/font.h"
#include "common/gfx_fixture.h"
#include "gfx/sprite_manager.h"
#include "gfx/texture_manager.h"

namespace {

constexpr uint32_t kBackground = 0xFF1A1C20;
constexpr uint32_t kPanel = 0xFF25282D;
constexpr uint32_t kEdge = 0xFF3A3F47;
constexpr uint32_t kText = 0xFFE0E3E8;
constexpr uint32_t kDimText = 0xFF9AA1AB;
constexpr uint32_t kAccent = 0xFFF0AE4A;
constexpr uint32_t kWhite = 0xFFFFFFFF;
// A channel may be this far off, and so many pixels further, before the pictures differ.
constexpr int kChannelTolerance = 8;
// That is 200 of the 1024 * 768 = 786432 pixels, enough for small differences at edges but not for
// a missing sprite or line of text.
constexpr size_t kPixelsAllowedOff = 200;

class TestScreen : public GfxTest
{
protected:
    // gtest constructs the fixture before it calls SetUp, so the size is already in place when the
    // base class sets up. It has to match the stored picture.
    TestScreen()
    {
        windowWidth_ = 1024;
        windowHeight_ = 768;
    }

    // A missing sprite is recorded as a failure, and the empty static one is returned so that the
    // caller still has a valid reference and the rest of the screen is drawn.
    const Sprite& S(const char* name)
    {
        const Sprite* sprite = GetGlobalScope().spriteManager->FindSprite(name, true);
        EXPECT_NE(sprite, nullptr) << name;
        static const Sprite none{};
        return sprite ? *sprite : none;
    }
    Font& F(const char* name)
    {
        Font* font = GetGlobalScope().fontManager->FindFont(name);
        EXPECT_NE(font, nullptr) << name;
        return *font;
    }

    void DrawTopBar()
    {
        FillRect(0, 0, 1024, 44, kPanel);
        DrawLine(0, 44, 1024, 44, kEdge);
        F("Goth_15pt").DrawText(14, 14, "Pulsemill - test screen", kText, FONT_SHADOW);
        F("Digi_15pt").DrawTime(600, 14, 83, kAccent);
        F("Goth_counter").DrawText(760, 12, "120.0", kText, FONT_SHADOW);
        F("Goth_small_counter").DrawText(830, 18, "BPM", kDimText, 0);
        F("Digi_12pt").DrawText(1010, 16, "4/4", kDimText, FONT_RIGHT);
    }

    void DrawControls()
    {
        FillRect(0, 52, 1024, 64, kPanel);
        S("SquareButtonOff").Draw(16, 62, kWhite);
        S("SquareButtonOn").Draw(44, 62, kWhite);
        const Sprite& blankOff = S("BlankButtonOff");
        const Sprite& blankOn = S("BlankButtonOn");
        blankOff.Draw(80, 63, kWhite);
        blankOn.Draw(160, 63, kWhite);
        Font& label = F("Goth_12pt");
        // The label's anchor is the middle of the button: its left edge plus half its width, its
        // top plus half its height. Dividing by 2.0f keeps the half pixel of an odd size.
        label.DrawText(80 + blankOff.GetWidth() / 2.0f, 63 + blankOff.GetHeight() / 2.0f, "Loop", kText,
                       FONT_CENTRE | FONT_CENTRE_Y);
        label.DrawText(160 + blankOn.GetWidth() / 2.0f, 63 + blankOn.GetHeight() / 2.0f, "Record", 0xFF1C1E22,
                       FONT_CENTRE | FONT_CENTRE_Y);
        S("PlayButtonOff").Draw(250, 58, kWhite);
        S("PlayButtonOn").Draw(290, 58, kWhite);
        S("BUTTON_REDX_UP").Draw(336, 65, kWhite);
        S("BUTTON_REDX_DOWN").Draw(358, 65, kWhite);
        S("DialNormal").Draw(392, 57, kWhite);
        S("DialRedBlue").Draw(432, 57, kWhite);
        S("SquareButtonOn").Draw(480, 62, 0xFF7F7F7F); // greyed
        F("Goth_bold_plugin").DrawText(520, 60, "NeutralFX", kText, 0);
        F("Goth_bold_plugin_comp").DrawText(520, 80, "Pass-through effect", kDimText, 0);
        F("Goth_config").DrawText(700, 60, "Config: Sound driver 44100 Hz", kText, 0);
        // A level meter of four corner colours.
        DrawColouredQuad(700, 84, 0xFF2E8B57, 980, 84, 0xFFD9534F, 700, 100, 0xFF1F5F3B, 980, 100, 0xFF8F3431);
    }

    void DrawGrid()
    {
        constexpr float left = 16;
        constexpr float top = 140;
        constexpr int bars = 16;
        constexpr int tracks = 14;
        const Sprite& empty = S("SoundClipEmpty");
        BatchRenderer& renderer = *GetGlobalScope().batchRenderer;
        // A batch is bound to one texture, so only cells of that texture may go between BeginBatch
        // and EndBatch. Here that is 16 * 14 = 224 cells, 60 pixels apart across and 28 down.
        renderer.BeginBatch(empty.texture);
        for (int track = 0; track < tracks; ++track)
            for (int bar = 0; bar < bars; ++bar)
                empty.DrawScaledInBatch(left + bar * 60.0f, top + track * 28.0f, 1.0f, 1.0f, kWhite);
        renderer.EndBatch();

        // Clips are coloured blocks with their names at the arranger's zoom.
        struct Clip
        {
            int track, bar, length;
            uint32_t colour;
            const char* name;
        };
        // Bars and tracks count from 0. Bass, on track 1 at bar 2 with length 2, gets x = 16 + 2 *
        // 60 = 136 and y = 140 + 28 = 168.
        const Clip clips[] = {{0, 0, 4, 0xFF3F7FBF, "Drums A"}, {1, 2, 2, 0xFF8E5FBF, "Bass"},
                              {2, 4, 6, 0xFF3FA87F, "Pad long"}, {4, 1, 3, 0xFFBF7F3F, "Lead"},
                              {6, 8, 4, 0xFFBF3F5F, "Vocal take 2"}};
        for (const Clip& clip : clips) {
            const float x = left + clip.bar * 60.0f;
            const float y = top + clip.track * 28.0f;
            // The block is one pixel smaller than its cells on every side, so the grid stays
            // visible between neighbours: a clip of 2 bars is 2 * 60 - 2 = 118 wide.
            FillRect(x + 1, y + 1, clip.length * 60.0f - 2, 26, clip.colour);
            // DrawRectOutline takes a position and a size, as FillRect does, so both get the same
            // four numbers.
            const float outline[4] = {x + 1, y + 1, clip.length * 60.0f - 2, 26};
            renderer.DrawRectOutline(outline, 0x60FFFFFF);
            F("Zoom100").DrawText(x + 5, y + 8, clip.name, kWhite, 0);
        }
        // A selected range pulses in white.
        const Sprite& selected = S("SoundClipSelected");
        // The selection has a sprite of its own, so the first batch is closed and a new one opened
        // with this texture. It covers bars 10 to 12 on tracks 9 to 11, where no clip lies.
        renderer.BeginBatch(selected.texture);
        for (int bar = 10; bar < 13; ++bar)
            for (int track = 9; track < 12; ++track)
                selected.DrawScaledInBatch(left + bar * 60.0f, top + track * 28.0f, 1.0f, 1.0f, 0xB0FFFFFF);
        renderer.EndBatch();
        // The play position.
        DrawLine(left + 5.5f * 60.0f, top, left + 5.5f * 60.0f, top + tracks * 28.0f, kAccent);
        // Unlike the clip outlines, this one is given as left, top, right and bottom edges: 15,
        // 139, 977 and 533, one pixel outside the grid.
        float frame[4] = {left - 1, top - 1, left + bars * 60.0f + 1, top + tracks * 28.0f + 1};
        renderer.DrawQuadOutline(frame, kEdge);
    }

    void DrawTextPane()
    {
        const float box[4] = {16, 552, 480, 150};
        FillRect(box[0], box[1], box[2], box[3], kPanel);
        GetGlobalScope().batchRenderer->DrawRectOutline(box, kEdge);
        // The text starts 10 pixels inside the box, and a width of 460 leaves the same margin on
        // the right: 26 + 460 = 486, and the box ends at 496.
        F("Goth_12pt").DrawTextWrapped(26, 562, 460,
                                       "Clips are placed on the grid with the mouse. A forced break follows.^"
                                       "Text wraps at spaces to fit its box, and a word that is wider than the "
                                       "box itself still moves on: Supercalifragilisticexpialidocious.",
                                       kText, 0, 0, 99999);
        const char* zooms[] = {"Zoom50", "Zoom60", "Zoom70", "Zoom80", "Zoom90", "Zoom100"};
        float y = 560;
        for (const char* zoom : zooms) {
            F(zoom).DrawText(520, y, zoom, kText, 0);
            F(zoom).DrawText(600, y, "Drums A - Bass - 0123456789", kDimText, 0);
            // The step uses each font's own line height, so a change in one zoom font moves all
            // the lines below it in the picture.
            y += F(zoom).lineHeight + 6;
        }
        // Hex escapes fix the exact bytes handed to the font, whatever encoding the source file is
        // read in. All the letters are above 0x7F, so this line also covers glyphs beyond ASCII.
        F("Goth_15pt").DrawText(520, 680, "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!", kText, 0); // Cyrillic
    }
};

TEST_F(TestScreen, MatchesTheStoredPicture)
{
    // The skin has to be loaded before anything is drawn, since S and F only look names up.
    GetGlobalScope().spriteManager->LoadFolder((std::string(PULSEMILL_STAGE_DIR) + "/Bitmaps/1024x768").c_str(), true);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    // The four parts fill separate bands, from the top bar at 0 to 44 down to the text pane at 552
    // to 702. Within each part the order matters, as later draws cover earlier ones.
    DrawTopBar();
    DrawControls();
    DrawGrid();
    DrawTextPane();
    device_->EndScene();
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    int width = 0;
    int height = 0;
    const std::vector<uint32_t> actual = Pixels(&width, &height);
    // A picture of another size could not be compared pixel by pixel, so the test stops here
    // instead.
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);
    ExpectMatchesReference(std::string(PULSEMILL_SOURCE_DIR) + "/tests/gfx/reference/test_screen.png", width, height,
                           actual, PictureTolerance{kChannelTolerance, kPixelsAllowedOff});
}

} // namespace
