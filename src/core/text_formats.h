// Sizes and times as the interface shows them.
#pragma once
#include <cstdint>
#include <string>

// "1 KB" below 1 KiB, whole KiB, then tenths of MiB and GiB, with the unit words of the language table.
void FormatFileSize(int64_t bytes, std::string& out);
// "mm:ss"; "--:--" for a negative time when dashesWhenNegative is set.
void FormatTime(int32_t seconds, std::string& out, bool dashesWhenNegative);
