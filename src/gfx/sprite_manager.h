// SpriteManager: the table of every sprite of the interface, read at start-up from the sprite descriptions
// ("*.dsc") of the resolution's bitmap folder. Records are never removed, so widgets keep Sprite pointers.
//
// A description is a token file of [KEY] "value" pairs. The bitmap it cuts is the file of the same path with the
// extension "bmp". Without DSCTYPE it is a grid of WIDTH x HEIGHT cells and the n-th SPRITE takes cell n; with
// DSCTYPE every SPRITE is followed by its own X, Y, WIDTH and HEIGHT in pixels. A FONT key after a sprite makes
// that sprite a font's glyph sheet (FONT_SPACING, FONT_Y_SPACING and REMAP may follow it).
#pragma once
#include <cstdint>
#include <string>

#include "gfx/sprite.h"

class SpriteManager
{
public:
    explicit SpriteManager(int capacity);
    ~SpriteManager();
    SpriteManager(const SpriteManager&) = delete;
    SpriteManager& operator=(const SpriteManager&) = delete;

    // Every description of folder, in name order, then (with recurse) every subfolder in name order.
    void LoadFolder(const char* folder, bool recurse);
    void LoadDescription(const char* path);
    // The next record, set; null (and an assertion in the log) when the table is full.
    Sprite* AddSprite(const char* name, TextureSlot* texture, const float* rect);
    // The first record of that name. A miss is null; with report set it also dumps the table to
    // "bin\spritedump.txt" and raises an alert.
    Sprite* FindSprite(const char* name, bool report);
    // record (or, when null, the record of that name) set again; null when there is no such record.
    Sprite* SetSpriteByName(const char* name, TextureSlot* texture, const float* rect, Sprite* record);
    void Dump(const char* path) const;

    int GetCount() const { return count; }
    Sprite* GetRecord(int index) { return index >= 0 && index < count ? &records[index] : nullptr; }

    Sprite* records;
    int32_t count;
    int32_t capacity;
};
