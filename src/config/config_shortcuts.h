// Editing the key shortcuts on the configuration screen: one row per shortcut with its key written out by name,
// key capture (the application's own shortcut dispatch is off while a row waits for a key), the page that holds
// the rows with its column header, and the names of the Windows virtual keys.
#pragma once
#include <cstdint>
#include <string>

#include "config/config_options.h"
#include "config/config_page.h"
#include "ui/interface_button.h"

class Font;
class cShortcutPage;

namespace Preferences {
class cKeyShortcut;
}

// Virtual-key names by code 0 to 234; codes without a name have "".
constexpr int32_t kKeyNameCount = 235;
extern const char* const (&KeyNameTable)[kKeyNameCount];
// What a row shows for a key: its name; "NP +" and "NP -" for the keypad's plus and minus; the code's number for
// a code the table does not cover; nothing for -1 or a code of the table without a name.
std::string KeyDisplayName(int32_t key);

class cConfigShortcut : public cConfigOption, public cInterfaceButton
{
public:
    cConfigShortcut(const char* labelText, Preferences::cKeyShortcut* shortcut);

    // The row's key goes to the setting as it stands; never a restart notice.
    uint8_t Apply() override;
    void SetDefault() override { workingKey = setting->defaultValue; }
    void Revert() override { workingKey = setting->value; }
    bool IsChanged() const override { return workingKey != setting->value; }

    // Every frame in which the key box is held: arms the row unless a row of the page is armed already.
    uint32_t OnClick(void* sender, void* data);
    void Render(float atX, float atY) override;
    // Disarms without assigning; the application's dispatch comes back on.
    void EndCapture();

    uint8_t armed = 0;
    int32_t workingKey;

private:
    cShortcutPage* ShortcutPage() const;
    // While armed, after the key box was updated: a mouse press cancels, a key (not Escape) assigns.
    void CheckCapture();
};

class cShortcutPage : public cConfigPage
{
public:
    explicit cShortcutPage(const char* pageTitle);

    bool AnyArmed() const;
    void EndCapture();
    // Every other row holding the row's working key loses it.
    void ClearDuplicates(const cConfigShortcut* row);
    cConfigShortcut* GetRow(size_t index) const;
};

class cKeyConfigHeader : public cConfigHeader
{
public:
    // The column titles over the rows.
    cKeyConfigHeader(const char* actionTitle, const char* keyTitle);
    // One option box behind the whole list, then the column titles.
    float Render(float atX, float atY) override;

    std::string actionColumn;
    std::string keyColumn;

private:
    cConfigOption frame_; // only its box is drawn
};

// The application's shortcut dispatch on or off (the table the application registered in the global scope).
void SetShortcutDispatch(bool on);
