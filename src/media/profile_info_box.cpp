// cProfileInfoBox: the profile boxes' picture, texts, edit mode and song-file record.
#include "media/profile_info_box.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/file_helpers.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/memory_file.h"
#include "core/preferences.h"
#include "core/screen_scale.h"
#include "core/sound_fx_manager.h"
#include "gfx/font.h"
#include "gfx/render_texture.h"
#include "gfx/sprite.h"
#include "gfx/sprite_manager.h"
#include "gfx/texture_manager.h"
#include "platform/files/paths.h"
#include "platform/log/debug_log.h"
#include "song/load_save.h"
#include "ui/interface_fonts.h"
#include "ui/interface_text.h"

namespace {

constexpr const char* kMaskFile = "FileManager\\artistmask.bmp";
constexpr float kTitleFieldWidth = 95.0f;
constexpr float kTitleMaxWidth = 105.0f;
constexpr uint32_t kTitleFlags = EDIT_ENTER_ENDS | EDIT_WIDTH_LIMIT | EDIT_CARET_AT_MOUSE;
constexpr float kPictureX = 66.0f;
constexpr float kPictureY = 7.0f;
constexpr float kPictureWidth = 85.0f;
constexpr float kPictureHeight = 110.0f;
constexpr float kCaptionRight = 542.0f;
constexpr float kCaptionInset = 20.0f;
constexpr float kCaptionY = 4.0f;
constexpr float kTitleX = 65.0f;
constexpr float kTitleY = 109.0f;

// The mask both boxes share: the texture manager keeps one slot a name, so the first box's load serves them all.
struct ProfileMask
{
    TextureSlot* slot = nullptr;
    int width = 0;
    int height = 0;
};

// Asks the texture manager at each call instead of keeping the slot. On failure the slot is null
// and both sizes are 0, which is what the callers test.
ProfileMask GetProfileMask()
{
    ProfileMask mask;
    GlobalScope& scope = GetGlobalScope();
    if (!scope.textureManager)
        return mask;
    const std::string path = scope.resolution.GetBitmapFolder() + "\\" + kMaskFile;
    mask.slot = scope.textureManager->LoadTexture(path.c_str(), TEXTURE_LOAD_ARGB, 0, 0, nullptr);
    if (!mask.slot || !mask.slot->texture) {
        WriteDebugLog("cProfileInfoBox: no mask %s\n", path.c_str());
        return ProfileMask{};
    }
    mask.width = mask.slot->width;
    mask.height = mask.slot->height;
    return mask;
}

} // namespace

// Returns an empty string when neither variable gives a base or the folder cannot be made;
// GetPicturePath passes that on, and SetPicture then writes no picture.
std::string ProfilePictureFolder()
{
    std::string base;
    // Relative values of XDG_DATA_HOME are to be ignored.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    if (base.empty())
        return {};
    const std::string folder = base + "/pulsemill/Profiles";
    std::error_code error;
    // With the error_code the call reports file system errors instead of throwing, and a folder
    // that exists already is no error.
    std::filesystem::create_directories(folder, error);
    if (error) {
        WriteDebugLog("cProfileInfoBox: cannot make %s: %s\n", folder.c_str(), error.message().c_str());
        return {};
    }
    return folder;
}

// The loops run over the mask's size, so the picture must be at least that large; LoadPicture
// loads it with the mask's width and height.
void ApplyProfileMask(TextureSlot* slot)
{
    const ProfileMask mask = GetProfileMask();
    // The mask cannot be its own target, as its level 0 would have to be locked twice at once.
    if (!mask.slot || !mask.slot->texture || !slot || !slot->texture || mask.slot == slot)
        return;
    D3DLOCKED_RECT from{};
    D3DLOCKED_RECT to{};
    if (FAILED(mask.slot->texture->LockRect(0, &from, nullptr, D3DLOCK_READONLY)))
        return;
    if (FAILED(slot->texture->LockRect(0, &to, nullptr, 0))) {
        // The mask is locked by now, so this early return has to give that lock back.
        mask.slot->texture->UnlockRect(0);
        return;
    }
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            slot->CopyAlpha(x, y, from, to, *mask.slot);
    slot->texture->UnlockRect(0);
    mask.slot->texture->UnlockRect(0);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The box
// ---------------------------------------------------------------------------------------------------------------

cProfileInfoBox::cProfileInfoBox(const char* boxName) : cInterfaceComponent(nullptr)
{
    // A name too long for name_ is cut and still ends with a zero. The name also serves as the
    // sprite's key and as part of the picture's file name.
    std::snprintf(name_, sizeof(name_), "%s", boxName ? boxName : "");
    GlobalScope& scope = GetGlobalScope();
    if (scope.spriteManager) {
        sprite_ = scope.spriteManager->FindSprite(name_, false);
        if (!sprite_)
        {
            // A box without a sprite of its name gets one with no texture, which Render skips
            // until LoadPicture fills it.
            const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            sprite_ = scope.spriteManager->AddSprite(name_, nullptr, none);
        }
    }
    // The result is not needed here; the call has the mask loaded before the first picture asks
    // for it.
    GetProfileMask();
}

// The sprite itself is not deleted here, but ClearPicture takes away its texture, so it does not
// go on showing a slot this box has released.
cProfileInfoBox::~cProfileInfoBox()
{
    delete titleField_;
    ClearPicture();
}

// Replaces the field there was, so pointers to the old one are invalid afterwards. The new field
// takes over the box's current edit mode.
void cProfileInfoBox::CreateTitleEdit(const char* text)
{
    delete titleField_;
    Font* font = FindInterfaceFont("Goth_bold_plugin_comp");
    titleField_ = new cInterfaceEditText(text, font, kTitleMaxWidth, kWhiteColour, 0, nullptr);
    titleField_->flags |= kTitleFlags;
    titleField_->parent = this;
    float w = kTitleFieldWidth;
    // Without a font the height is 12 + 2 = 14 before scaling.
    float h = (font ? font->lineHeight : 12.0f) + 2.0f;
    GetGlobalScope().resolution.ScalePoint(&w, &h);
    titleField_->width = w;
    titleField_->height = h;
    titleField_->editEnabled = editMode_;
}

void cProfileInfoBox::Render(float atX, float atY)
{
    // A hidden box draws nothing, its title field included, since that is drawn from here.
    if (!shown_)
        return;
    cInterfaceComponent::Render(atX, atY);
    if (sprite_ && sprite_->texture)
        sprite_->DrawSized(atX + ScaledX(kPictureX), atY + ScaledY(kPictureY), ScaledX(kPictureWidth),
                           ScaledY(kPictureHeight), kWhiteColour);
    if (Font* font = FindInterfaceFont("Goth_bold_plugin"))
        font->DrawText(atX + ScaledX(kCaptionRight) - kCaptionInset, atY + ScaledY(kCaptionY), caption_.c_str(),
                       kWhiteColour, FONT_RIGHT);
    if (titleField_) {
        const float lineHeight = titleField_->font ? titleField_->font->lineHeight : 0.0f;
        titleField_->Render(atX + ScaledX(kTitleX), atY + ScaledY(kTitleY) + lineHeight);
    }
}

// Works on the title and on the info pane's field, skipping one that is missing. A title made
// later gets the mode from CreateTitleEdit.
void cProfileInfoBox::SetEditMode(bool on)
{
    editMode_ = on ? 1 : 0;
    cInterfaceEditText* info = textPane_ ? textPane_->GetEditField() : nullptr;
    for (cInterfaceEditText* field : {titleField_, info}) {
        if (!field)
            continue;
        // A field in the middle of an edit ends it first, while editing is still enabled.
        if (!on && field->IsEditing())
            field->EndEdit();
        field->editEnabled = editMode_;
    }
}

const char* cProfileInfoBox::GetTitle() const
{
    // Gives "" without a field, so StoreTexts and GetRecord can use the result without a null
    // test.
    return titleField_ ? titleField_->GetText() : "";
}

const char* cProfileInfoBox::GetInfo() const
{
    const cInterfaceText* text = textPane_ ? textPane_->GetTextObject() : nullptr;
    return text ? text->GetText() : "";
}

void cProfileInfoBox::SetTitle(const char* text)
{
    if (titleField_)
        titleField_->SetText(text);
}

void cProfileInfoBox::SetInfo(const char* text)
{
    if (cInterfaceText* object = textPane_ ? textPane_->GetTextObject() : nullptr)
        object->SetText(text);
}

// The comparison is by content with the texts ApplyRecord kept. If a song brought the info "A" and
// the title "B" and the title is now "C", the test fails and both texts are stored.
void cProfileInfoBox::StoreTexts(size_t infoSetting, size_t titleSetting)
{
    Preferences::cPrefString* info = GetPrefString(infoSetting);
    Preferences::cPrefString* title = GetPrefString(titleSetting);
    // Texts a song brought are the song's, not defaults: they stay out unless the user changed one of them, the
    // title as much as the info text.
    if (!loadedInfo_.empty() && loadedInfo_ == GetInfo() && loadedTitle_ == GetTitle())
        return;
    if (title)
        title->value = GetTitle();
    if (info)
        info->value = GetInfo();
}

// Drops the pointers to fonts, sprite and slot without releasing anything. The texts and the bytes
// in picture_ stay, so LoadPicture can build the picture again from them.
void cProfileInfoBox::ForgetDeviceObjects()
{
    cInterfaceText* info = textPane_ ? textPane_->GetTextObject() : nullptr;
    if (info)
        info->font = nullptr;
    if (cInterfaceEditText* field = textPane_ ? textPane_->GetEditField() : nullptr)
        field->SetMeasureFont(nullptr, 0.0f);
    if (titleField_) {
        titleField_->font = nullptr;
        titleField_->SetMeasureFont(nullptr, 0.0f);
    }
    // With both null Render skips the picture and ClearPicture has nothing to release.
    sprite_ = nullptr;
    slot_ = nullptr;
}

// [SECTION] Pictures

std::string cProfileInfoBox::GetPicturePath() const
{
    const std::string folder = ProfilePictureFolder();
    // An empty result means there is no place to write, and SetPicture tests for it.
    return folder.empty() ? std::string() : folder + "/" + name_ + ".bmp";
}

void cProfileInfoBox::GetOriginalPicturePath(std::string& out) const
{
    out = GetGlobalScope().resolution.GetBitmapFolder() + "\\FileManager\\Orig" + name_ + ".bmp";
}

bool cProfileInfoBox::HasPicture() const
{
    return sprite_ && sprite_->texture;
}

// A given path is scaled into the box's own file. Null uses that file if it exists, else the
// original picture is scaled into it. Either way the picture shown is then read back from the
// box's file.
bool cProfileInfoBox::SetPicture(const char* path)
{
    const std::string target = GetPicturePath();
    std::string source = path ? path : "";
    if (!path && (target.empty() || !std::filesystem::exists(target)))
        GetOriginalPicturePath(source);
    const ProfileMask mask = GetProfileMask();
    if (!source.empty()) {
        // Needs a place to write and the mask's size, which the thumbnail takes. On failure the
        // picture shown before stays.
        if (target.empty() || mask.width <= 0 ||
            !MakeThumbnail(source.c_str(), target.c_str(), mask.width, mask.height)) {
            WriteDebugLog("cProfileInfoBox: cannot make a picture of %s\n", source.c_str());
            PlayInterfaceSound(SFX_NO);
            return false;
        }
    }
    // The file object ends with this function, so LoadPicture keeps its own copy of the bytes.
    MemoryFile file(target.c_str());
    return LoadPicture(file.GetData(), file.GetSize());
}

// Passes the original as a chosen picture, so it replaces the box's own file and a later
// SetPicture with null finds it there.
bool cProfileInfoBox::ResetPicture()
{
    std::string original;
    GetOriginalPicturePath(original);
    return SetPicture(original.c_str());
}

// slot_ keeps its pointer after the release, because LoadPicture loads the next picture into the
// same slot.
void cProfileInfoBox::ClearPicture()
{
    if (slot_)
        slot_->Release();
    if (sprite_)
        sprite_->texture = nullptr;
}

bool cProfileInfoBox::LoadPicture(const uint8_t* bytes, size_t size)
{
    GlobalScope& scope = GetGlobalScope();
    const ProfileMask mask = GetProfileMask();
    // The slot of the picture before is used again, or a fresh one taken.
    ClearPicture();
    if (!slot_ && scope.textureManager)
        slot_ = scope.textureManager->NewSlot();
    // ApplyRecord passes picture_'s own buffer, which is in place already. Other bytes are copied
    // first and then swapped in; null or a size of 0 leaves picture_ empty.
    if (bytes != picture_.data()) {
        std::vector<uint8_t> copy;
        if (bytes && size > 0)
            copy.assign(bytes, bytes + size);
        picture_.swap(copy);
    }
    bool loaded = false;
    // The size limit keeps the cast to UINT from cutting the length, and a mask width of 0 means
    // that no mask was loaded.
    if (slot_ && !picture_.empty() && picture_.size() <= UINT32_MAX && mask.width > 0) {
        const FileImage image{picture_.data(), static_cast<UINT>(picture_.size())};
        loaded = slot_->LoadFromMemory(scope.device, image, name_, TEXTURE_LOAD_ARGB, mask.width, mask.height,
                                       nullptr);
    }
    if (!loaded) {
        // The picture before must not go on showing in place of one that failed.
        ClearPicture();
        // Bytes that do not decode stay in picture_, so GetRecord still hands them on. An empty
        // picture returns false without a log line.
        if (!picture_.empty())
            WriteDebugLog("cProfileInfoBox: the %s picture does not decode\n", name_);
        return false;
    }
    // The rectangle is in pixels and covers the mask's size until PixelsToUV turns it into the
    // texture coordinates the sprite needs.
    float rect[4] = {0.0f, 0.0f, static_cast<float>(mask.width), static_cast<float>(mask.height)};
    slot_->PixelsToUV(rect);
    ApplyProfileMask(slot_);
    if (scope.spriteManager)
        sprite_ = scope.spriteManager->SetSpriteByName(name_, slot_, rect, sprite_);
    return true;
}

// [SECTION] The song's record

void cProfileInfoBox::GetRecord(SongProfileRecord& out) const
{
    // The record carries the picture as its file's bytes, not as decoded pixels, so saving does
    // not encode it again.
    out.picture = picture_;
    out.title = GetTitle();
    out.info = GetInfo();
}

void cProfileInfoBox::ApplyRecord(const SongProfileRecord& record)
{
    picture_ = record.picture;
    // The result is not tested: a record with no picture, or with one that fails, clears the old
    // picture and its texts still apply.
    LoadPicture(picture_.data(), picture_.size());
    SetTitle(record.title.c_str());
    SetInfo(record.info.c_str());
    // Kept so that StoreTexts can tell the song's texts from ones the user has changed since.
    loadedInfo_ = record.info;
    loadedTitle_ = record.title;
}

bool cProfileInfoBox::LoadSave(FILE* file, bool reading)
{
    SongProfileRecord record;
    if (!reading) {
        GetRecord(record);
        // Before "::" the language looks for types and namespaces only, so LoadSave here is the
        // scope of that name and not this method.
        return LoadSave::WriteProfileRecord(file, record);
    }
    // Reads into a local record, so a failed read leaves the picture and texts of the box
    // unchanged.
    if (!LoadSave::ReadProfileRecord(file, record))
        return false;
    ApplyRecord(record);
    return true;
}
