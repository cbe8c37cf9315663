// SpriteManager: the sprite table and the reading of sprite descriptions.
#include "gfx/sprite_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/file_helpers.h"
#include "core/global_scope.h"
#include "core/text_fill.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "core/token_file.h"
#include "gfx/font.h"
#include "gfx/texture_manager.h"
#include "platform/files/paths.h"
#include "platform/log/debug_log.h"

namespace {

constexpr const char* kDumpPath = "bin\\spritedump.txt";
constexpr float kDefaultFontSpacing = 2.0f;
constexpr float kDefaultFontYOffset = 0.0f;

// The pair of key after the cursor, but only while no SPRITE key comes first: a sprite's own keys sit between
// its SPRITE and the next. Without one the cursor stays, so the next sprite is still found.
TokenPair* OwnKey(TokenFile& file, const char* key)
{
    for (int32_t k = file.GetCursor() + 1; k < file.GetCount(); ++k) {
        const std::string& found = file.GetPair(k).key;
        if (found == "SPRITE")
            return nullptr;
        if (found == key)
            return file.FindNext(key);
    }
    return nullptr;
}

int ValueOf(const TokenPair* pair)
{
    int value = 0;
    pair->GetInt(&value);
    return value;
}

// A rectangle in texture coordinates, cut to the texture and kept in order: a description can give any
// numbers, and every size a sprite reports is worked out from its rectangle. True when it had to be cut.
bool CutToTexture(float (&rect)[4])
{
    bool cut = false;
    for (int k = 0; k < 4; ++k) {
        const float held = std::clamp(rect[k], 0.0f, 1.0f);
        cut = cut || held != rect[k];
        rect[k] = held;
    }
    for (int k = 2; k < 4; ++k) {
        if (rect[k] < rect[k - 2]) {
            rect[k] = rect[k - 2];
            cut = true;
        }
    }
    return cut;
}

} // namespace

SpriteManager::SpriteManager(int capacityWanted)
    : records(new Sprite[capacityWanted > 0 ? capacityWanted : 0]{}), count(0),
      capacity(capacityWanted > 0 ? capacityWanted : 0)
{
}

SpriteManager::~SpriteManager()
{
    delete[] records;
}

void SpriteManager::LoadFolder(const char* folder, bool recurse)
{
    if (!folder)
        return;
    const std::string base = folder;
    GlobalScope& scope = GetGlobalScope();
    if (scope.showSplashText) {
        const size_t slash = base.rfind('\\');
        const std::string last = slash == std::string::npos ? base : base.substr(slash);
        scope.showSplashText(FillText(GetText(TEXT_LOADING_SKIN), "%s", last).c_str());
    }

    // Names in byte order, so every system reads the descriptions in the same order.
    std::vector<std::string> descriptions;
    std::vector<std::string> subfolders;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(NativePath(base), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        if (it->is_directory(kind))
            subfolders.push_back(name);
        else if (HasExtension(name, "dsc"))
            descriptions.push_back(name);
    }
    if (ec)
        WriteDebugLog("Couldn't list the sprite descriptions of %s\n", base.c_str());
    std::sort(descriptions.begin(), descriptions.end());
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::string& name : descriptions)
        LoadDescription((base + "\\" + name).c_str());
    if (recurse)
        for (const std::string& name : subfolders)
            LoadFolder((base + "\\" + name).c_str(), true);
}

void SpriteManager::LoadDescription(const char* path)
{
    if (!path)
        return;
    TokenFile file(path); // a file that cannot be read raises its own alert and holds no pairs
    if (file.GetCount() == 0)
        return;
    file.Find("FORMAT", true); // names the kind of bitmap; the loader reads every kind the same way

    const bool rectangles = file.Find("DSCTYPE", true) != nullptr;
    int cellWidth = 0;
    int cellHeight = 0;
    if (!rectangles) {
        const TokenPair* width = file.Find("WIDTH", false);
        const TokenPair* height = file.Find("HEIGHT", false);
        if (!width || !height)
            return;
        cellWidth = ValueOf(width);
        cellHeight = ValueOf(height);
        if (cellWidth <= 0 || cellHeight <= 0) {
            WriteDebugLog("Sprite description %s has no cell size\n", path);
            return;
        }
    }

    std::string bitmap;
    ChangeExtension(path, bitmap, "bmp");
    TextureManager* textures = GetGlobalScope().textureManager;
    FontManager* fonts = GetGlobalScope().fontManager;
    int cell = 0;
    for (TokenPair* sprite = file.Find("SPRITE", false); sprite; sprite = file.FindNext("SPRITE"), ++cell) {
        const std::string name = sprite->value;
        TextureSlot* slot = textures ? textures->LoadTexture(bitmap.c_str(), 0, -1, -1, nullptr) : nullptr;
        ASSERT_AT(slot != nullptr, "SpriteManager", 312);
        if (!slot) {
            // Every sprite of the description is cut from this bitmap.
            WriteDebugLog("Sprite description %s skipped: its bitmap has no texture\n", path);
            return;
        }

        float rect[4] = {};
        if (rectangles) {
            const TokenPair* x = OwnKey(file, "X");
            const TokenPair* y = x ? OwnKey(file, "Y") : nullptr;
            const TokenPair* w = y ? OwnKey(file, "WIDTH") : nullptr;
            const TokenPair* h = w ? OwnKey(file, "HEIGHT") : nullptr;
            if (!h) {
                WriteDebugLog("Sprite %s of %s skipped: it lacks X, Y, WIDTH or HEIGHT\n", name.c_str(), path);
                continue;
            }
            rect[0] = static_cast<float>(ValueOf(x));
            rect[1] = static_cast<float>(ValueOf(y));
            rect[2] = rect[0] + static_cast<float>(ValueOf(w));
            rect[3] = rect[1] + static_cast<float>(ValueOf(h));
            slot->PixelsToUV(rect);
        } else {
            slot->GetCellUV(cell, cellWidth, cellHeight, rect);
        }
        if (CutToTexture(rect))
            WriteDebugLog("Sprite %s of %s is cut to its bitmap of %d x %d\n", name.c_str(), path, slot->width,
                          slot->height);
        Sprite* added = AddSprite(name.c_str(), slot, rect);

        // A FONT key goes to the first sprite whose search reaches it; the sprites it passes are not added.
        const TokenPair* font = file.FindNext("FONT");
        if (!font || !added || !fonts)
            continue;
        const std::string characters = font->value;
        float spacing = kDefaultFontSpacing;
        float yOffset = kDefaultFontYOffset;
        if (!file.FindNextFloat("FONT_SPACING", &spacing))
            spacing = kDefaultFontSpacing;
        if (!file.FindNextFloat("FONT_Y_SPACING", &yOffset))
            yOffset = kDefaultFontYOffset;
        Font* made = fonts->AddFont(added, characters.c_str(), spacing, yOffset);
        if (const TokenPair* remap = file.FindNext("REMAP"); remap && made)
            made->ApplyRemap(remap->value.c_str());
    }
}

Sprite* SpriteManager::AddSprite(const char* name, TextureSlot* texture, const float* rect)
{
    ASSERT_AT(count < capacity, "SpriteManager", 218);
    if (count >= capacity) {
        WriteDebugLog("Sprite %s not added: the table holds %d sprites\n", name ? name : "", capacity);
        return nullptr;
    }
    Sprite* record = &records[count++];
    record->Set(name, texture, rect);
    return record;
}

Sprite* SpriteManager::FindSprite(const char* name, bool report)
{
    if (name) {
        for (int32_t i = 0; i < count; ++i)
            if (std::strcmp(records[i].name, name) == 0)
                return &records[i];
    }
    if (report) {
        Dump(kDumpPath);
        AlertBox("Couldn't find sprite %s\n", name ? name : "");
    }
    return nullptr;
}

Sprite* SpriteManager::SetSpriteByName(const char* name, TextureSlot* texture, const float* rect, Sprite* record)
{
    if (!record)
        record = FindSprite(name, true);
    ASSERT_AT(record != nullptr, "SpriteManager", 230);
    if (!record)
        return nullptr;
    record->Set(name, texture, rect);
    return record;
}

void SpriteManager::Dump(const char* path) const
{
    FILE* file = path ? std::fopen(NativePath(path).c_str(), "w") : nullptr;
    if (!file) {
        AlertBox("Could not open %s\n", path ? path : "");
        return;
    }
    std::fprintf(file, "%d Sprites\n\n", count);
    for (int32_t i = 0; i < count; ++i) {
        const Sprite& s = records[i];
        std::fprintf(file, "Name: %s x: %f y: %f w: %f h: %f\n", s.name, s.left, s.top, s.right, s.bottom);
    }
    std::fclose(file);
}
