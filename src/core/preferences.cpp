// Settings: registration in the global scope's list, and their registry reads and writes.
#include "core/preferences.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/global_scope.h"
#include "platform/registry/registry.h"

namespace Preferences {

// Plug-ins find a cPrefVal's value at a fixed place behind the virtual-table pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr bool kPointers32 = sizeof(void*) == 4;
static_assert(!kPointers32 || offsetof(cPrefVal, noticeFlag) == 4);
static_assert(!kPointers32 || offsetof(cPrefVal, name) == 8);
static_assert(!kPointers32 || offsetof(cPrefVal, defaultValue) == 12);
static_assert(!kPointers32 || offsetof(cPrefVal, value) == 16);
static_assert(!kPointers32 || offsetof(cPrefVal, minimum) == 20);
static_assert(!kPointers32 || offsetof(cPrefVal, maximum) == 24);
// Native pointers keep the order: vptr, notice flag, name, then the four numbers back to back.
static_assert(offsetof(cPrefVal, noticeFlag) == sizeof(void*));
static_assert(offsetof(cPrefVal, name) == 2 * sizeof(void*));
static_assert(offsetof(cPrefVal, defaultValue) == 3 * sizeof(void*));
static_assert(offsetof(cPrefVal, value) == offsetof(cPrefVal, defaultValue) + 4);
static_assert(offsetof(cPrefVal, minimum) == offsetof(cPrefVal, value) + 4);
static_assert(offsetof(cPrefVal, maximum) == offsetof(cPrefVal, minimum) + 4);
#pragma GCC diagnostic pop

namespace {

// The key is opened for every read or save and closed right after, which writes what was set. A key that
// cannot be opened leaves the value as it is: defaults stay, writes are lost.
template <class Access> void WithSettingsKey(Access access)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kRegistryKey, &key) != ERROR_SUCCESS)
        return;
    access(key);
    RegCloseKey(key);
}

void SetValueIn(HKEY key, const cPrefVal& setting)
{
    RegSetValueEx(key, setting.name, REG_DWORD, reinterpret_cast<const uint8_t*>(&setting.value),
                  sizeof(setting.value));
}

void SetValueIn(HKEY key, const cPrefString& setting)
{
    RegSetValueEx(key, setting.name, REG_SZ, reinterpret_cast<const uint8_t*>(setting.value.c_str()),
                  static_cast<DWORD>(setting.value.size() + 1));
}

} // namespace

cPrefBase::cPrefBase(const char* settingName, uint8_t notice) : noticeFlag(notice), name(settingName)
{
    GetGlobalScope().settings.push_back(this);
}

cPrefBase::~cPrefBase() = default;

cPrefVal::cPrefVal(const char* settingName, int32_t defaultSetting, int32_t minimumValue, int32_t maximumValue,
                   uint8_t notice)
    : cPrefBase(settingName, notice), defaultValue(defaultSetting), value(defaultSetting), minimum(minimumValue),
      maximum(maximumValue)
{
    Load();
}

void cPrefVal::Load()
{
    WithSettingsKey([this](HKEY key) {
        DWORD type = 0;
        int32_t stored = 0;
        DWORD size = sizeof(stored);
        // Anything but a 4-byte number (another type under the same name) leaves the default.
        if (RegQueryValueEx(key, name, &type, reinterpret_cast<uint8_t*>(&stored), &size) != ERROR_SUCCESS ||
            type != REG_DWORD || size != sizeof(stored))
            return;
        // A hand-edited or foreign value outside the range would reach every reader unchecked.
        value = minimum < maximum ? std::clamp(stored, minimum, maximum) : stored;
    });
}

void cPrefVal::Save() const
{
    WithSettingsKey([this](HKEY key) { SetValueIn(key, *this); });
}

cPrefString::cPrefString(const char* settingName, const char* defaultValue)
    : cPrefBase(settingName, 0), value(defaultValue)
{
    Load();
}

cPrefString::cPrefString(const char* settingName) : cPrefBase(settingName, 0) {}

void cPrefString::Load()
{
    WithSettingsKey([this](HKEY key) {
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueEx(key, name, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ || size == 0)
            return;
        std::vector<uint8_t> bytes(size);
        if (RegQueryValueEx(key, name, &type, bytes.data(), &size) != ERROR_SUCCESS || type != REG_SZ)
            return;
        // Up to the first zero byte, never past what was stored.
        const auto end = std::find(bytes.begin(), bytes.begin() + std::min<size_t>(size, bytes.size()), 0);
        value.assign(bytes.begin(), end);
    });
}

void cPrefString::Save() const
{
    WithSettingsKey([this](HKEY key) { SetValueIn(key, *this); });
}

void SaveSettings(const std::vector<cPrefBase*>& settings)
{
    // One open key: the file is rewritten once, when it closes, and only when a value differs.
    WithSettingsKey([&settings](HKEY key) {
        for (const cPrefBase* setting : settings) {
            if (const auto* number = dynamic_cast<const cPrefVal*>(setting))
                SetValueIn(key, *number);
            else if (const auto* text = dynamic_cast<const cPrefString*>(setting))
                SetValueIn(key, *text);
        }
    });
}

cKeyShortcut::cKeyShortcut(const char* settingName, int32_t defaultKey, int32_t action)
    : cPrefVal(settingName, defaultKey, 0, 0, 0), actionId(action)
{
}

} // namespace Preferences
