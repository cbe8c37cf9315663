// System cursors on SDL, made once per shape and kept for the run.
#include "platform/window/cursors.h"

#include <SDL.h>

namespace {

// A fixed table pairs each id with an SDL shape and holds the cursor once made. SetSystemCursor
// fills a slot on first use, and FreeSystemCursors empties them all.
struct CursorSlot
{
    uint32_t id;
    SDL_SystemCursor shape;
    SDL_Cursor* cursor;
};

// IDC_UPARROW shares the plain arrow's shape but gets a cursor of its own.
CursorSlot g_cursors[] = {
    {IDC_ARROW, SDL_SYSTEM_CURSOR_ARROW, nullptr},     {IDC_IBEAM, SDL_SYSTEM_CURSOR_IBEAM, nullptr},
    {IDC_WAIT, SDL_SYSTEM_CURSOR_WAIT, nullptr},       {IDC_CROSS, SDL_SYSTEM_CURSOR_CROSSHAIR, nullptr},
    {IDC_UPARROW, SDL_SYSTEM_CURSOR_ARROW, nullptr},   {IDC_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENWSE, nullptr},
    {IDC_SIZENESW, SDL_SYSTEM_CURSOR_SIZENESW, nullptr}, {IDC_SIZEWE, SDL_SYSTEM_CURSOR_SIZEWE, nullptr},
    {IDC_SIZENS, SDL_SYSTEM_CURSOR_SIZENS, nullptr},   {IDC_SIZEALL, SDL_SYSTEM_CURSOR_SIZEALL, nullptr},
    {IDC_NO, SDL_SYSTEM_CURSOR_NO, nullptr},           {IDC_HAND, SDL_SYSTEM_CURSOR_HAND, nullptr},
    {IDC_APPSTARTING, SDL_SYSTEM_CURSOR_WAITARROW, nullptr},
};

} // namespace

bool SetSystemCursor(uint32_t cursorId)
{
    for (CursorSlot& slot : g_cursors) {
        if (slot.id != cursorId)
            continue;
        // A failed creation leaves the slot null, so the next call tries again.
        if (!slot.cursor)
            slot.cursor = SDL_CreateSystemCursor(slot.shape);
        if (!slot.cursor)
            return false;
        SDL_SetCursor(slot.cursor);
        return true;
    }
    return false;
}

void FreeSystemCursors()
{
    for (CursorSlot& slot : g_cursors) {
        if (slot.cursor)
            SDL_FreeCursor(slot.cursor);
        // Cleared so that a second call frees nothing twice and a later SetSystemCursor makes a
        // new cursor.
        slot.cursor = nullptr;
    }
}
