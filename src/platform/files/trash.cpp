// MoveToTrash on GIO.
#include "platform/files/trash.h"

#include <gio/gio.h>

// Hands the file to GIO's trash call and copies any failure text into error, which may be null,
// before freeing the GError that owns it.
bool MoveToTrash(const std::string& nativePath, std::string* error)
{
    GFile* file = g_file_new_for_path(nativePath.c_str());
    GError* failure = nullptr;
    const bool moved = g_file_trash(file, nullptr, &failure) != FALSE;
    if (!moved && error)
        *error = failure && failure->message ? failure->message : "unknown";
    if (failure)
        g_error_free(failure);
    g_object_unref(file);
    return moved;
}
