// Byte-pattern search over a bounded buffer.
#include "audio/byte_pattern.h"

#include <cstring>

const uint8_t* FindBytePattern(const void* buffer, const char* pattern, size_t length)
{
    if (!buffer || !pattern)
        return nullptr;
    const size_t m = std::strlen(pattern);
    if (length <= m)
        return nullptr;
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    // A tag is always followed by its value, so a match must leave one byte after it.
    for (size_t at = 0; at + m < length; ++at)
        if (std::memcmp(bytes + at, pattern, m) == 0)
            return bytes + at;
    return nullptr;
}
