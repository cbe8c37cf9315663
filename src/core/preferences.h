// Settings stored in the registry, one value per setting, registered in the global scope's list.
// Each reads its value when it is built; the list is written back in one save of the registry file
// (SaveSettings), at the end of the program and when the user confirms a change.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Preferences {

// The key every setting lives under, below HKEY_LOCAL_MACHINE.
constexpr const char* kRegistryKey = "SOFTWARE\\Norwick\\Pulsemill Demo\\7";

class cPrefBase
{
public:
    // Appends itself to the global scope's settings list, which owns it from then on.
    cPrefBase(const char* name, uint8_t noticeFlag);
    virtual ~cPrefBase();

    uint8_t noticeFlag; // the change takes effect at the next start
    const char* name;   // the literal, not copied; also the registry value's name
};

// A number, REG_DWORD. Plug-ins read the value through the settings list, so the member order is fixed.
class cPrefVal : public cPrefBase
{
public:
    cPrefVal(const char* name, int32_t defaultValue, int32_t minimum, int32_t maximum, uint8_t noticeFlag);

    // A stored value outside minimum..maximum is brought into it; a range of minimum >= maximum keeps
    // whatever is stored.
    void Load();
    void Save() const;

    int32_t defaultValue;
    int32_t value;
    int32_t minimum;
    int32_t maximum;
};

// A number limited to 0 and 1.
class cPrefBool : public cPrefVal
{
public:
    using cPrefVal::cPrefVal;
};

// A text, REG_SZ.
class cPrefString : public cPrefBase
{
public:
    cPrefString(const char* name, const char* defaultValue);
    // Empty and not read yet: its default comes later.
    explicit cPrefString(const char* name);

    void Load();
    void Save() const;

    std::string value;
};

// A key shortcut: the value is the virtual-key code (-1 unassigned), with no range.
class cKeyShortcut : public cPrefVal
{
public:
    cKeyShortcut(const char* name, int32_t defaultKey, int32_t actionId);

    int32_t actionId;
};

// Writes every setting of the list whose value differs from the stored one, all in one rewrite of the
// registry file, and nothing when none differs.
void SaveSettings(const std::vector<cPrefBase*>& settings);

} // namespace Preferences
