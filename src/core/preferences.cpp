// Settings: registration in the global scope's list.
#include "core/preferences.h"

#include "core/global_scope.h"

namespace Preferences {

cPrefBase::cPrefBase(const char* settingName, uint8_t notice) : noticeFlag(notice), name(settingName)
{
    GetGlobalScope().settings.push_back(this);
}

cPrefBase::~cPrefBase() = default;

} // namespace Preferences
