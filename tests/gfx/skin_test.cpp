// The generated skin as the program loads it: both screen sizes load without a complaint, every sprite and font
// name the code asks for is there, every sheet is a power of two, every font draws every character of the
// language table, and the collision masks tell inside from outside.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "common/test_environment.h"
#include "core/global_scope.h"
#include "gfx/font.h"
#include "common/gfx_fixture.h"
#include "config/burn_panel.h"
#include "gfx/sprite_manager.h"
#include "gfx/texture_manager.h"
#include "platform/d3d9/d3dx9.h"
#include "ui/interface_cd_display.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/load_save_list.h"
#include "studio/wave_draw.h"

namespace fs = std::filesystem;

namespace {

// The interface root's shared fonts and sprites, looked up by name once it is built.
const char* const kInterfaceRootFonts[] = {
    "Goth_15pt",    "Digi_15pt",          "Digi_12pt",   "Goth_12pt", "Goth_bold_plugin", "Goth_bold_plugin_comp",
    "Goth_counter", "Goth_small_counter", "Goth_config", "Zoom50",    "Zoom60",           "Zoom70",
    "Zoom80",       "Zoom90",             "Zoom100"};
// The source scan sees only a literal written as the first argument of the call. Names looked up
// from a table or a variable have to be listed by hand, here and in the arrays below, or a missing
// sprite goes unnoticed.
const char* const kInterfaceRootSprites[] = {
    "DialNormal",       "DialRedBlue",    "SquareButtonOn", "SquareButtonOff", "BUTTON_REDX_UP", "BUTTON_REDX_DOWN",
    "BlankButtonOn",    "BlankButtonOff", "PlayButtonOn",   "PlayButtonOff",   "PlayButtonColl", "SQUARE_BUTTON_COLL"};

// Sprites the widgets are handed by name through their constructors and setters, past the scan below.
const char* const kWidgetSpritesByArgument[] = {
    "ScrollBarVertTop2",      "ScrollBarVertMiddle2",   "ScrollBarVertBottom2",  "RightClickScroll_Left1",
    "RightClickScroll_Left2", "RightClickScroll_Left3", "ScrollBarHorizLeft",    "ScrollBarHorizRight"};

// The arranger's buttons, named in their descriptors.
const char* const kArrangerButtonSprites[] = {
    "MuteOff",           "MuteOn",           "MuteOver",           "MuteColl",          "PanSelectModeOff",
    "PanSelectModeOn",   "PanSelectModeOver", "VolSelectModeOff",  "VolSelectModeOn",   "VolSelectModeOver",
    "ClipSelectModeOff", "ClipSelectModeOn", "ClipSelectModeOver", "SelectModeColl"};

// The file browser's buttons, named in their descriptors.
const char* const kFileBrowserButtonSprites[] = {
    "FileBack",         "FileBackOver",           "FileForward",          "FileForwardOver",      "FileUp",
    "FileUpOver",       "FileColl",               "FileManagerClose",     "FileManagerCloseSelect",
    "FileManagerCloseOver", "FileManagerCloseColl", "FileAlphaSortOff",   "FileAlphaSortOn",      "FileTimeSortOff",
    "FileTimeSortOn",   "FileSortColl"};
// The file manager's command buttons and component tabs, named in its command table and descriptors.
const char* const kFileManagerSprites[] = {
    "FileLargeButton",  "FileLargeButtonOver", "FileLargeButtonColl", "FileLargeButton2",   "FileLargeButton2Over",
    "FileLargeButton2Coll", "FileToggleOff",   "FileToggleOn",        "FileToggleOver",     "FileOpenIcon",
    "FileSaveIcon",     "FileExportIcon",      "FileDeleteIcon",      "FileArtInfoIcon",    "FileSongInfoIcon",
    "FileTypeTuneOff",  "FileTypeTuneOn",      "FileTypeTuneOver",    "FileTypeSampleOff",  "FileTypeSampleOn",
    "FileTypeSampleOver", "FileTypeClipOff",   "FileTypeClipOn",      "FileTypeClipOver",   "FileTypeColl"};
// The sample studio's and its bottom bar's buttons, named in their descriptors and by their bases.
const char* const kSampleStudioButtonSprites[] = {
    "Clipster_ZoomMinusOff", "Clipster_ZoomMinusOn", "Clipster_ZoomOff",   "Clipster_ZoomOn",    "Clipster_ZoomPlusOff",
    "Clipster_ZoomPlusOn",   "RightArrowHigh",      "RightArrowColl",      "SSCommandOff",       "SSCommandOn",
    "SSCommandOver",         "SSCommandColl",       "ProcessButtonOff",    "ProcessButtonOn",    "ProcessButtonColl",
    "PluginCloseOff",        "PluginCloseOn",       "PluginCloseOver",     "MainPluginCloseColl", "InterfaceBottomSample",
    "MainSampleEarOff",      "MainSampleEarOn",     "MainSampleEarOver",   "MainSampleEarColl",  "MainSampleCDOff",
    "MainSampleCDOn",        "MainSampleCDOver",    "MainSampleCDColl",    "MainSampleLineOff",  "MainSampleLineOn",
    "MainSampleLineOver",    "MainSampleLineColl",  "MainSampleMicOff",    "MainSampleMicOn",    "MainSampleMicOver",
    "MainSampleMicColl",     "MainRecOff",          "MainRecOn",           "MainRecOver",        "MainRecColl"};
// The meters' and the main menu's sprites, looked up through helpers of their own (the entries by number).
// The CD screen's buttons, named in their descriptors.
const char* const kCDScreenButtonSprites[] = {
    "NumArrowLeftOff",  "NumArrowLeftOn",  "NumArrowLeftOver",  "NumArrowLeftColl",   "NumArrowRightOff",
    "NumArrowRightOn",  "NumArrowRightOver", "NumArrowRightColl", "FileLargeButton",  "FileLargeButtonOver",
    "FileLargeButtonColl"};

// These reach the lookup through helpers, so the scan can't find them. A new meter sprite or
// numbered menu header has to be added here as well.
const char* const kMeterAndMenuSprites[] = {
    "HorizVULeft",   "VU_SampleHorizLeft", "VUSample",    "Fullscreen_Left", "Fullscreen_Right", "MainMenuTopBar",
    "MainMenuBottomBar", "header1_eng",    "header2_eng", "header3_eng",     "header4_eng",      "header5_eng",
    "header6_eng",   "header7_eng"};

// Every name the sources pass as a literal to the call.
std::set<std::string> NamesPassedTo(const std::string& call)
{
    std::set<std::string> names;
    // With the bracket in the pattern, "FindSprite(" doesn't match FindSpriteX(. A longer name
    // that ends in the same word does match, and so does text inside a comment.
    const std::string opening = call + "(";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(PULSEMILL_SOURCE_DIR) / "src")) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h")
            continue;
        const std::string text = ReadWholeFile(entry.path().string());
        // The search moves on by one character after each hit, and the continue below goes through
        // the same step, so a call without a literal is passed over and can't stall the loop.
        for (size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at + 1)) {
            // Skips blanks and line breaks after the bracket, so a call whose argument is on the
            // next line still counts. Anything but a quote there, such as name.c_str(), is not a
            // literal and is left out.
            size_t first = text.find_first_not_of(" \t\n", at + opening.size());
            if (first == std::string::npos || text[first] != '"')
                continue;
            // The name ends at the next quote; escaped quotes are not handled, so sprite and font
            // names must not contain any.
            const size_t last = text.find('"', first + 1);
            if (last != std::string::npos)
                names.insert(text.substr(first + 1, last - first - 1));
        }
    }
    return names;
}

// Every name the plug-ins' panels look up among the host's sprites: the literal in each FindHostSprite call.
std::set<std::string> HostSpriteNames()
{
    std::set<std::string> names;
    const std::string opening = "FindHostSprite(";
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(fs::path(PULSEMILL_SOURCE_DIR) / "plugins")) {
        if (entry.path().extension() != ".cpp")
            continue;
        const std::string text = ReadWholeFile(entry.path().string());
        for (size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at + 1)) {
            // Here the literal may be any argument, so the first quote after the call is taken if
            // it comes before the next closing bracket. An earlier argument that is itself a call,
            // with its own bracket, hides the literal.
            const size_t end = text.find(')', at);
            const size_t first = text.find('"', at);
            if (first == std::string::npos || first > end)
                continue;
            const size_t last = text.find('"', first + 1);
            if (last != std::string::npos)
                names.insert(text.substr(first + 1, last - first - 1));
        }
    }
    return names;
}

// The parameter is the name of a screen size's folder under Bitmaps, so each TEST_P below runs
// once for each skin. Tests that look names up must call LoadFolder first, as it fills both the
// sprite and the font manager.
class SkinTest : public GfxTest, public ::testing::WithParamInterface<const char*>
{
protected:
    std::string Folder() const { return std::string(PULSEMILL_STAGE_DIR) + "/Bitmaps/" + GetParam(); }
    SpriteManager& Sprites() { return *GetGlobalScope().spriteManager; }
    FontManager& Fonts() { return *GetGlobalScope().fontManager; }
};

TEST_P(SkinTest, LoadsWithoutAComplaint)
{
    Sprites().LoadFolder(Folder().c_str(), true);
    // Without this a load that found nothing and logged nothing would pass the checks below.
    EXPECT_GT(Sprites().GetCount(), 0);
    // Fragments of log messages, matched anywhere in a line. "Font " catches reports such as "Font
    // Blank: its sheet has no marker row" from the glyph cutting.
    for (const char* complaint : {"Couldn't", "Could not", "Unable", "Assertion", "skipped", "Font "})
        EXPECT_EQ(LogLinesWith(complaint), 0) << complaint;
}

TEST_P(SkinTest, HasEveryNameTheCodeLooksUp)
{
    Sprites().LoadFolder(Folder().c_str(), true);
    std::set<std::string> sprites = NamesPassedTo("FindSprite");
    // merge moves over the names not yet in the set; the ones already there stay behind in the
    // temporary, so duplicates do no harm.
    sprites.merge(NamesPassedTo("FindInterfaceSprite"));
    const std::set<std::string> panelSprites = HostSpriteNames();
    // A scan with a wrong path or a renamed call returns few names or none, and the lookups below
    // would then pass without testing them. One name known to be in the plug-ins guards against
    // that.
    EXPECT_TRUE(panelSprites.count("SamplePlayerPanel")) << "the scan of the plug-ins found nothing";
    sprites.insert(panelSprites.begin(), panelSprites.end());
    sprites.insert(std::begin(kInterfaceRootSprites), std::end(kInterfaceRootSprites));
    sprites.insert(std::begin(kWidgetSpritesByArgument), std::end(kWidgetSpritesByArgument));
    sprites.insert(std::begin(kArrangerButtonSprites), std::end(kArrangerButtonSprites));
    sprites.insert(std::begin(kFileBrowserButtonSprites), std::end(kFileBrowserButtonSprites));
    sprites.insert(std::begin(kMeterAndMenuSprites), std::end(kMeterAndMenuSprites));
    sprites.insert(std::begin(kCDScreenButtonSprites), std::end(kCDScreenButtonSprites));
    sprites.insert(std::begin(kFileManagerSprites), std::end(kFileManagerSprites));
    sprites.insert(std::begin(kSampleStudioButtonSprites), std::end(kSampleStudioButtonSprites));
    // The tables the interface root, the dialog, the CD display and the preset bar look their sprites up from.
    sprites.insert(std::begin(kInterfaceSpriteNames), std::end(kInterfaceSpriteNames));
    // A two-dimensional table: each row holds the names for one button, so it takes a loop over
    // the rows and an insert for each.
    for (const auto& button : kDialogButtonSprites)
        sprites.insert(std::begin(button), std::end(button));
    for (const auto& button : kLoadSaveSpriteNames)
        sprites.insert(std::begin(button), std::end(button));
    sprites.insert(std::begin(kSampleHandleSpriteNames), std::end(kSampleHandleSpriteNames));
    for (int segment = 0; segment < kCDDiscSegments; ++segment)
        sprites.insert(cInterfaceCDDisplay::Segments()[segment].spriteName);
    std::set<std::string> fonts = NamesPassedTo("FindFont");
    fonts.insert(std::begin(kInterfaceRootFonts), std::end(kInterfaceRootFonts));
    fonts.insert(std::begin(kInterfaceFontNames), std::end(kInterfaceFontNames));
    EXPECT_TRUE(sprites.count("SoundClipEmpty")) << "the scan of the sources found nothing";
    // EXPECT, not ASSERT, so that one run lists every missing name instead of stopping at the
    // first.
    for (const std::string& name : sprites)
        EXPECT_NE(Sprites().FindSprite(name.c_str(), false), nullptr) << "sprite " << name;
    for (const std::string& name : fonts)
        EXPECT_NE(Fonts().FindFont(name.c_str()), nullptr) << "font " << name;
}

TEST_P(SkinTest, TheProfilePicturesAndTheirMaskAreThere)
{
    const std::string folder = Folder() + "/FileManager/";
    // Reads the picture's size from the file's bytes without making a texture, so the result is
    // the size on disk.
    auto infoOf = [&](const char* name, D3DXIMAGE_INFO* info) {
        const std::string bytes = ReadWholeFile(folder + name);
        return D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), info);
    };
    D3DXIMAGE_INFO mask{};
    ASSERT_EQ(infoOf("artistmask.bmp", &mask), S_OK);
    for (const char* picture : {"OrigArtist.bmp", "OrigSong.bmp"}) {
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(infoOf(picture, &info), S_OK) << picture;
        // Both pictures must match the mask in width and height, so that each of their pixels has
        // one in the mask.
        EXPECT_EQ(info.Width, mask.Width) << picture;
        EXPECT_EQ(info.Height, mask.Height) << picture;
    }
}

TEST_P(SkinTest, EverySheetIsAPowerOfTwoBeforeItIsLoaded)
{
    int sheets = 0;
    // Looks only at the folder itself, not at folders inside it, so the pictures under FileManager
    // are not held to these rules.
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder())) {
        if (entry.path().extension() != ".bmp")
            continue;
        const std::string bytes = ReadWholeFile(entry.path().string());
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info), D3D_OK);
        // A power of two has a single bit set, so clearing the lowest one leaves 0: 256 & 255 is
        // 0, but 320 & 319 is 256. The size comes from the file because D3DX can round a loaded
        // texture up to a power of two, which would hide a wrong sheet.
        EXPECT_EQ(info.Width & (info.Width - 1), 0u) << entry.path();
        EXPECT_EQ(info.Height & (info.Height - 1), 0u) << entry.path();
        // The path is copied first because replace_extension changes the object it is called on.
        // Each sheet needs a .dsc of the same name beside it.
        EXPECT_TRUE(fs::exists(fs::path(entry.path()).replace_extension(".dsc"))) << entry.path();
        ++sheets;
    }
    // An empty folder would otherwise pass with no sheet checked.
    EXPECT_GT(sheets, 0);
}

TEST_P(SkinTest, EveryFontDrawsEveryCharacterOfTheLanguageTable)
{
    Sprites().LoadFolder(Folder().c_str(), true);
    const std::string table = ReadWholeFile(std::string(PULSEMILL_STAGE_DIR) + "/Language/Language.csv");
    ASSERT_FALSE(table.empty());
    std::set<unsigned char> used;
    // Line breaks and other control characters are never drawn, so they need no glyph. The loop
    // variable is unsigned because a signed byte of 0x80 or more would be negative and fail c >=
    // 0x20, dropping the non-ASCII letters.
    for (unsigned char c : table)
        if (c >= 0x20 && c != 0x7F)
            used.insert(c);
    for (const char* name : kInterfaceRootFonts) {
        // The fonts are compared with the whole table and not only with the texts each one shows,
        // so a new character in Language.csv needs a glyph in all of them.
        const Font* font = Fonts().FindFont(name);
        ASSERT_NE(font, nullptr) << name;
        EXPECT_GT(font->lineHeight, 4.0f) << name;
        for (unsigned char c : used)
            EXPECT_TRUE(font->HasGlyph(static_cast<char>(c))) << name << " lacks 0x" << std::hex << int{c};
        // Every letter of the code page's Cyrillic half too.
        for (int c = 0xC0; c <= 0xFF; ++c)
            EXPECT_TRUE(font->HasGlyph(static_cast<char>(c))) << name << " lacks 0x" << std::hex << c;
        // Catches a font whose glyphs are all there but were cut without any width: adding a W has
        // to make the text wider.
        EXPECT_GT(font->GetTextWidth("Wi", 0), font->GetTextWidth("i", 0)) << name;
    }
}

TEST_P(SkinTest, CollisionMasksAreSolidInsideAndClearOutside)
{
    Sprites().LoadFolder(Folder().c_str(), true);
    // In a mask, colour 0 means outside and any other value inside. The centre is tested for
    // solid, the first and last pixel for clear, so a mask that fills its whole rectangle fails.
    for (const char* name : {"SQUARE_BUTTON_COLL", "PlayButtonColl"}) {
        const Sprite* mask = Sprites().FindSprite(name, false);
        ASSERT_NE(mask, nullptr) << name;
        const float w = static_cast<float>(mask->GetWidth());
        const float h = static_cast<float>(mask->GetHeight());
        EXPECT_NE(mask->GetPixelColour(w / 2, h / 2), 0u) << name;
        EXPECT_EQ(mask->GetPixelColour(0, 0), 0u) << name;
        // Pixels count from 0, so w - 1 and h - 1 are the last column and row.
        EXPECT_EQ(mask->GetPixelColour(w - 1, h - 1), 0u) << name;
    }
}

TEST_P(SkinTest, TheCDIndicatorIsAPictureTheScreenCanRedraw)
{
    Sprites().LoadFolder(Folder().c_str(), true);
    const Sprite* indicator = Sprites().FindSprite("CDIndicator", false);
    ASSERT_NE(indicator, nullptr);
    // The picture is loaded a second time, apart from the sprite, so that its pixels can be read
    // at the sprite's place in the sheet.
    CDIndicatorImage image;
    ASSERT_TRUE(image.Load(ReadWholeFile(Folder() + "/filemanager/cd_indicator.bmp")));
    // This and the next check keep the sprite's rectangle inside the loaded picture; the loop
    // below reads pixels at those coordinates.
    EXPECT_LE(indicator->GetTextureX() + indicator->GetWidth(), image.GetWidth());
    EXPECT_LE(indicator->GetTextureY() + indicator->GetHeight(), image.GetHeight());
    // Every one of the 60 marks has drawn pixels to light, and keyed gaps between them.
    const int y = indicator->GetTextureY() + indicator->GetHeight() / 2;
    for (int mark = 0; mark < kCDIndicatorMarks; ++mark) {
        // Multiplying before dividing spreads the leftover pixels over the marks. With a width of
        // 130, mark 6 would cover 13 to 14 and the last mark would end at 130, while a fixed step
        // of 130 / 60 = 2 would stop at 120. The end of one mark is the start of the next, so no
        // column is missed or read twice.
        const int left = indicator->GetTextureX() + indicator->GetWidth() * mark / kCDIndicatorMarks;
        const int right = indicator->GetTextureX() + indicator->GetWidth() * (mark + 1) / kCDIndicatorMarks;
        // Both flags have to become true within the mark's own columns, so a mark needs at least
        // two of them: one drawn and one in the key colour. Only the middle row of the indicator
        // is sampled.
        bool drawn = false;
        bool keyed = false;
        for (int x = left; x < right; ++x) {
            // Masking with 0xFFFFFF leaves the top byte out of the comparison with the magenta
            // key.
            const bool key = (image.GetPixel(x, y) & 0xFFFFFF) == 0xFF00FF;
            drawn = drawn || !key;
            keyed = keyed || key;
        }
        EXPECT_TRUE(drawn) << "mark " << mark;
        EXPECT_TRUE(keyed) << "the gap of mark " << mark;
    }
}

INSTANTIATE_TEST_SUITE_P(BothScreens, SkinTest, ::testing::Values("1024x768", "1280x960"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, which both sizes satisfy. The results then read
                             // Screen1024x768 and Screen1280x960 instead of plain indexes.
                             return std::string("Screen") + info.param;
                         });

// 1280 / 1024 and 960 / 768 are both 1.25. Only Buttons.dsc is compared, and as text, so neither
// the managers nor a device is needed.
TEST(SkinSizes, TheLargeScreenDrawsEverySpriteAQuarterLarger)
{
    // Returns the width and height pairs in the order they stand in the description, which is what
    // lets the two screens be compared by index.
    auto rects = [](const char* screen) {
        const std::string dsc =
            ReadWholeFile(std::string(PULSEMILL_STAGE_DIR) + "/Bitmaps/" + screen + "/Buttons.dsc");
        std::vector<std::pair<int, int>> sizes;
        const std::string width = "[WIDTH] \"";
        const std::string height = "[HEIGHT] \"";
        for (size_t at = dsc.find(width); at != std::string::npos; at = dsc.find(width, at + 1)) {
            // The height is searched for from the width onwards, so each width is paired with the
            // first height after it. stoi reads the digits and stops at the closing quote.
            const size_t h = dsc.find(height, at);
            if (h != std::string::npos)
                sizes.emplace_back(std::stoi(dsc.substr(at + width.size())), std::stoi(dsc.substr(h + height.size())));
        }
        return sizes;
    };
    const auto small = rects("1024x768");
    const auto large = rects("1280x960");
    // The loop uses one index for both lists, so unequal lengths must end the test here. An empty
    // pair of lists would be equal too, hence the second check.
    ASSERT_EQ(small.size(), large.size());
    ASSERT_FALSE(small.empty());
    for (size_t i = 0; i < small.size(); ++i) {
        // Both sides must round the same way. lround takes halves away from zero, so a width of 18
        // gives 22.5 and has to be 23 on the large screen, while 24 gives exactly 30.
        EXPECT_EQ(large[i].first, static_cast<int>(std::lround(small[i].first * 1.25)));
        EXPECT_EQ(large[i].second, static_cast<int>(std::lround(small[i].second * 1.25)));
    }
}

} // namespace
