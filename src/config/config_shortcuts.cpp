// Shortcut rows, their page and header, and the key names.
#include "config/config_shortcuts.h"

#include <cstdio>

#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/key_shortcuts.h"
#include "core/keyboard_state.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "gfx/batch_renderer.h"
#include "gfx/font.h"
#include "platform/window/virtual_keys.h"
#include "ui/interface_fonts.h"
#include "ui/interface_global.h"

namespace {

// Widths, heights and offsets here are in unscaled layout units; ConfigScaledX and ConfigScaledY
// convert them where they are used.
constexpr float kRowWidth = 646.0f;
constexpr float kRowHeight = 28.0f;
constexpr float kHeaderFrameHeight = 524.0f;
constexpr size_t kMaxLabelLength = 255;
constexpr uint32_t kHeaderTextColour = 0xBFFFFFFF;

// Key names indexed by virtual key code. The constructor is constexpr, so the table is complete at
// compile time and needs no initialisation call before use.
struct KeyNames
{
    const char* names[kKeyNameCount] = {};

    constexpr KeyNames()
    {
        // Every slot starts as an empty string, so a code without a name yields empty text. A null
        // left here would break KeyDisplayName, which builds a std::string from the entry.
        for (const char*& name : names)
            name = "";
        constexpr const char* kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        constexpr const char* kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                            "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
        constexpr const char* kPad[] = {"NUM 0", "NUM 1", "NUM 2", "NUM 3", "NUM 4",
                                        "NUM 5", "NUM 6", "NUM 7", "NUM 8", "NUM 9"};
        constexpr const char* kFunction[] = {"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                             "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                             "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
        constexpr const char* kC[] = {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"};
        constexpr const char* kV[] = {"v1", "v2", "v3", "v4",  "v5",  "v6",  "v7",
                                      "v8", "v9", "v10", "v11", "v12", "v13", "v14"};
        constexpr const char* kPunctuation[] = {"'", ";", "+", ",", "-", ".", "/", "'", "13", "14"};
        names[8] = "BACKSPACE";
        names[9] = "TAB";
        names[12] = "CLEAR";
        names[13] = "ENTER";
        names[16] = "SHIFT";
        names[17] = "CONTROL";
        names[18] = "ALT";
        names[19] = "PAUSE";
        names[20] = "CAPS LOCK";
        names[27] = "ESCAPE";
        constexpr const char* kNavigation[] = {"SPACE", "PAGE UP",    "PAGE DOWN",   "END",       "HOME",
                                               "LEFT ARROW", "UP ARROW", "RIGHT ARROW", "DOWN ARROW"};
        // The order of kNavigation has to follow the key codes: 32 is SPACE, and index 5 lands on
        // 37, LEFT ARROW.
        for (int i = 0; i < 9; ++i)
            names[32 + i] = kNavigation[i];
        names[45] = "INSERT";
        names[46] = "DELETE";
        for (int i = 0; i < 10; ++i)
            names[48 + i] = kDigits[i];
        for (int code = 58; code <= 64; ++code)
            names[code] = "M";
        for (int i = 0; i < 26; ++i)
            names[65 + i] = kLetters[i];
        for (int code = 91; code <= 95; ++code)
            names[code] = "M";
        for (int i = 0; i < 10; ++i)
            names[96 + i] = kPad[i];
        constexpr const char* kPadOperators[] = {"*", "+", "SEPARATOR (?)", "-", ".", "/"};
        // Codes 106 to 111 continue straight after the ten pad digits at 96 to 105. The plus and
        // minus stored here, at 107 and 109, are overridden by KeyDisplayName.
        for (int i = 0; i < 6; ++i)
            names[106 + i] = kPadOperators[i];
        for (int i = 0; i < 24; ++i)
            names[112 + i] = kFunction[i];
        for (int i = 0; i < 8; ++i)
            names[136 + i] = kC[i];
        names[144] = "NUM LOCK";
        names[145] = "SCROLL LOCK";
        // Fills 146 to 159, ending just before LEFT SHIFT at 160; a longer kV with a larger count
        // would run into the named modifier keys.
        for (int i = 0; i < 14; ++i)
            names[146 + i] = kV[i];
        names[160] = "LEFT SHIFT";
        names[161] = "RIGHT SHIFT";
        names[162] = "LEFT CONTROL";
        names[163] = "RIGHT CONTROL";
        for (int i = 0; i < 10; ++i)
            names[185 + i] = kPunctuation[i];
        names[219] = "[";
        names[220] = "\\";
        names[221] = "]";
        names[222] = "#";
        names[223] = "`";
    }
};

constexpr KeyNames kKeyNames;

} // namespace

// A reference to the array rather than a pointer keeps kKeyNameCount part of the type, and other
// files read the same table without a copy.
const char* const (&KeyNameTable)[kKeyNameCount] = kKeyNames.names;

// Turns a key code into the text a row shows. Codes outside the table come back as their decimal
// number, so -5 gives "-5", while -1 means unassigned and gives an empty text.
std::string KeyDisplayName(int32_t key)
{
    // The pad keys are answered before the lookup because the table holds a bare "+" and "-" for
    // them, the same texts as codes 187 and 189.
    if (key == VK_ADD)
        return "NP +";
    if (key == VK_SUBTRACT)
        return "NP -";
    // An unassigned row shows what code 0 has: nothing.
    if (key == -1)
        key = 0;
    // A code from a hand-edited setting or an unusual keyboard is never looked up past the table.
    if (key < 0 || key >= kKeyNameCount)
        return std::to_string(key);
    return KeyNameTable[key];
}

// Switches the whole shortcut table on or off. Rows turn it off while waiting for a key, so that
// the key being assigned does not also trigger its present shortcut.
void SetShortcutDispatch(bool on)
{
    if (KeyShortcutTable* table = GetGlobalScope().GetKeyShortcuts())
        table->enabled = on ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Rows
// ---------------------------------------------------------------------------------------------------------------

cConfigShortcut::cConfigShortcut(const char* labelText, Preferences::cKeyShortcut* shortcut)
    : cConfigOption(labelText, shortcut, nullptr), cInterfaceButton(nullptr, nullptr), workingKey(shortcut->value)
{
    SetSprites("ConfigTextBoxOff", "ConfigTextBoxOff", "ConfigTextBoxOver", "ConfigTextBoxColl");
    SetValueListener(new TSpecificFunctor<cConfigShortcut>(this, &cConfigShortcut::OnClick));
}

uint8_t cConfigShortcut::Apply()
{
    // Until this runs, captured keys live only in workingKey. The return value of 0 means a
    // changed shortcut asks for no restart notice.
    setting->value = workingKey;
    return 0;
}

cShortcutPage* cConfigShortcut::ShortcutPage() const
{
    // Gives null when the row has no page or sits on another kind of page, so callers test the
    // result.
    return dynamic_cast<cShortcutPage*>(page);
}

uint32_t cConfigShortcut::OnClick(void*, void*)
{
    // Only one row on a page may wait at a time. A click while any row is armed, this one
    // included, changes nothing.
    if (const cShortcutPage* rows = ShortcutPage(); rows && rows->AnyArmed())
        return 0;
    SetShortcutDispatch(false);
    armed = 1;
    return 0;
}

// Ends the wait without touching workingKey, so giving up keeps the previous key. Dispatch is
// switched back on even if this row was not armed.
void cConfigShortcut::EndCapture()
{
    SetShortcutDispatch(true);
    armed = 0;
}

// Polled once per drawn frame while the row is armed. It either gives up on a mouse press, takes
// the last key pressed, or leaves the row waiting.
void cConfigShortcut::CheckCapture()
{
    GlobalScope& scope = GetGlobalScope();
    // The press that armed the row is on its own key box; any other press gives up waiting, also one outside
    // the page, whose input the page withholds from its rows (the keyboard's record says whether a dialog has
    // taken the input).
    const InputState& input = scope.inputState;
    const bool screenLive = scope.keyboardState.live != 0;
    // HitTest alone is not enough: when the input is not live for the page, a left press counts as
    // elsewhere even over the key box. A live press on the box keeps the row armed.
    const bool leftElsewhere = screenLive && input.left.JustPressed() && !(input.IsLive() && HitTest());
    if (leftElsewhere || (screenLive && input.right.JustPressed())) {
        EndCapture();
        return;
    }
    KeyboardState& keys = scope.keyboardState;
    // Escape is never assigned; it is left in lastKeyDown and the row stays armed as far as this
    // method is concerned.
    if (!keys.live || keys.lastKeyDown == 0 || keys.lastKeyDown == VK_ESCAPE)
        return;
    workingKey = static_cast<int32_t>(keys.lastKeyDown);
    // Must follow the assignment above, since ClearDuplicates compares the other rows with this
    // row's new workingKey.
    if (cShortcutPage* rows = ShortcutPage())
        rows->ClearDuplicates(this);
    EndCapture();
    // Nothing else handles the key in this frame.
    keys.lastKeyDown = 0;
}

void cConfigShortcut::Render(float atX, float atY)
{
    const float rowX = atX + ConfigScaledX(8);
    const float rowWidth = ConfigScaledX(kRowWidth);
    const float outline[4] = {rowX, atY, rowWidth, ConfigScaledY(kRowHeight)};
    if (BatchRenderer* batch = GetGlobalScope().batchRenderer)
        batch->DrawRectOutline(outline, kWhiteColour);
    // Drawn before CheckCapture runs below, because its hit test relies on the place recorded
    // here. The box starts 413 units from atX: 8 for the row plus 405.
    cInterfaceButton::Render(rowX + ConfigScaledX(405), atY + ConfigScaledY(2));
    // The button's draw recorded the key box's place; the row as a whole is the option's.
    Font* font = FindInterfaceFont("Goth_bold_plugin");
    const float textX = rowX + ConfigScaledX(414);
    const float textY = atY + ConfigScaledY(5);
    if (!armed) {
        if (font)
            font->DrawText(textX, textY, KeyDisplayName(workingKey).c_str(), kWhiteColour, 0);
    } else {
        const cInterfaceGlobal* root = GetInterfaceRoot();
        // The prompt pulses through the alpha of the root's first pulse; without a root it is
        // plain white.
        const uint32_t colour = root ? root->pulses[0].AlphaToARGB(0xFFFFFF) : kWhiteColour;
        if (font)
            font->DrawText(textX, textY, GetText(TEXT_PRESS_A_KEY), colour, 0);
        // Capturing depends on drawing, so a row that is not rendered takes no key. The prompt is
        // already drawn at this point, so a new key's name appears on the next frame.
        CheckCapture();
    }
    if (font)
        font->DrawText(rowX + ConfigScaledX(25), textY, UpperCased(label.c_str(), kMaxLabelLength).c_str(), kWhiteColour,
                       0);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The page and its header
// ---------------------------------------------------------------------------------------------------------------

cShortcutPage::cShortcutPage(const char* pageTitle) : cConfigPage(pageTitle) {}

cConfigShortcut* cShortcutPage::GetRow(size_t index) const
{
    // Options that are not shortcut rows come back as null, and the loops below skip them.
    return dynamic_cast<cConfigShortcut*>(GetOption(index));
}

bool cShortcutPage::AnyArmed() const
{
    for (size_t i = 0; i < GetOptionCount(); ++i)
        if (const cConfigShortcut* row = GetRow(i); row && row->armed)
            return true;
    return false;
}

// Calls every row, armed or not, so a page with at least one row always ends with shortcut
// dispatch switched on.
void cShortcutPage::EndCapture()
{
    for (size_t i = 0; i < GetOptionCount(); ++i)
        if (cConfigShortcut* row = GetRow(i))
            row->EndCapture();
}

// Keeps a key on one row of the page. If one row holds 65 and this row has just taken 65, the
// other drops to -1 and shows nothing. Only working keys change; the settings follow on Apply.
void cShortcutPage::ClearDuplicates(const cConfigShortcut* row)
{
    for (size_t i = 0; i < GetOptionCount(); ++i)
        if (cConfigShortcut* other = GetRow(i); other && other != row && other->workingKey == row->workingKey)
            other->workingKey = -1;
}

// Null titles become empty strings, as a std::string may not be built from null.
cKeyConfigHeader::cKeyConfigHeader(const char* actionTitle, const char* keyTitle)
    : actionColumn(actionTitle ? actionTitle : ""), keyColumn(keyTitle ? keyTitle : ""), frame_("", nullptr, nullptr)
{
    const Font* font = FindInterfaceFont("Goth_bold_plugin_comp");
    // Measured once, at construction. With a scale of 1 and a line height of 20 the header takes
    // 48; without the font it takes only the 28 above the titles.
    height = ConfigScaledY(28) + (font ? font->lineHeight : 0.0f);
}

// The frame is far taller than the returned height, which covers just the title strip, so whatever
// is placed after the header starts inside the frame. The box goes first to lie beneath the
// titles.
float cKeyConfigHeader::Render(float atX, float atY)
{
    frame_.DrawBox(atX, atY, ConfigScaledY(kHeaderFrameHeight));
    if (Font* font = FindInterfaceFont("Goth_bold_plugin_comp")) {
        font->DrawText(atX + ConfigScaledX(37), atY + ConfigScaledY(28), actionColumn.c_str(), kHeaderTextColour, 0);
        font->DrawText(atX + ConfigScaledX(426), atY + ConfigScaledY(28), keyColumn.c_str(), kHeaderTextColour, 0);
    }
    return height;
}
