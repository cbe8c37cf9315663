// Settings stored in the registry, one value per setting, registered in the global scope's list.
#pragma once
#include <cstdint>

namespace Preferences {

class cPrefBase
{
public:
    cPrefBase(const char* name, uint8_t noticeFlag);
    virtual ~cPrefBase();

    uint8_t noticeFlag;
    const char* name;
};

} // namespace Preferences
