// Sizes and times as the interface shows them.
#pragma once
#include <cstdint>
#include <string>

// "1" plus text 31 below 1 KiB, whole KiB with text 31, then tenths of MiB (text 32) and GiB (text 33).
void FormatFileSize(int64_t bytes, std::string& out);
// "mm:ss"; "--:--" for a negative time when dashesWhenNegative is set.
void FormatTime(int32_t seconds, std::string& out, bool dashesWhenNegative);
