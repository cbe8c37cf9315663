// File sizes and times as texts of the interface.
#include "core/text_formats.h"

#include <cstdio>

#include "core/text_ids.h"
#include "core/text_manager.h"

// Turns byte counts and seconds into interface texts. Sizes divide by powers of 1024, so 1572864
// bytes give 1.5 and the MB word. Unit words go in as arguments, so a "%" in them is harmless.
void FormatFileSize(int64_t bytes, std::string& out)
{
    char text[256];
    const double size = static_cast<double>(bytes);
    if (bytes < 1024)
        std::snprintf(text, sizeof(text), "1%s", GetText(TEXT_UNIT_KB));
    else if (bytes < 1048576)
        std::snprintf(text, sizeof(text), "%.0f%s", size / 1024.0, GetText(TEXT_UNIT_KB));
    else if (bytes < 1073741824)
        std::snprintf(text, sizeof(text), "%.1f%s", size / 1048576.0, GetText(TEXT_UNIT_MB));
    else
        std::snprintf(text, sizeof(text), "%.1f%s", size / 1073741824.0, GetText(TEXT_UNIT_GB));
    out = text;
}

void FormatTime(int32_t seconds, std::string& out, bool dashesWhenNegative)
{
    if (seconds < 0 && dashesWhenNegative) {
        out = "--:--";
        return;
    }
    char text[32];
    // Minutes are not folded into hours: 125 seconds give "02:05" and 3600 give "60:00".
    std::snprintf(text, sizeof(text), "%02.0f:%02.0f", static_cast<double>(seconds / 60),
                  static_cast<double>(seconds % 60));
    out = text;
}
