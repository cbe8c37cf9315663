// cProfileInfoBox: one of the file manager's two profile boxes ("Artist" and "Song"): a picture cut to the shared
// mask's outline, a one-line title and a scrolling info text, editable in edit mode. Both boxes travel with the
// song in its "USPR" chunk and lend their texts to four string settings as defaults.
//
// A box's current picture is kept as "<name>.bmp" in the user's data folder ($XDG_DATA_HOME/pulsemill/Profiles,
// else ~/.local/share/pulsemill/Profiles), since the program's own bitmap folder may not be writable. The
// default picture "FileManager\Orig<name>.bmp" and the mask "FileManager\artistmask.bmp" ship in the bitmap
// folder of the resolution and are only read.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/interface_component.h"

class Sprite;
class TextureSlot;
class cInterfaceEditText;
class cInterfaceTextPane;
struct SongProfileRecord;

class cProfileInfoBox : public cInterfaceComponent
{
public:
    static constexpr size_t kNameSize = 32;

    explicit cProfileInfoBox(const char* boxName);
    ~cProfileInfoBox() override;

    // The one-line title field, owned by the box.
    void CreateTitleEdit(const char* text);
    // The info text's pane, a child the caller has added to the box.
    void SetTextPane(cInterfaceTextPane* pane) { textPane_ = pane; }
    void SetCaption(const char* text) { caption_ = text ? text : ""; }

    void Render(float atX, float atY) override;
    void SetEditMode(bool on);
    bool IsEditMode() const { return editMode_ != 0; }
    void Show(bool on) { shown_ = on ? 1 : 0; }
    bool IsShown() const { return shown_ != 0; }

    // The texts into the two string settings, unless they are a song's, unchanged.
    void StoreTexts(size_t infoSetting, size_t titleSetting);
    // A picture file (any size) scaled to the mask into the box's picture file and shown; without a path the
    // box's own picture file, else the default picture. False, with interface sound 4 and nothing changed, when
    // the picture cannot be made.
    bool SetPicture(const char* path);
    bool ResetPicture();
    // The picture from a BMP file image; a picture that does not decode leaves the box without one.
    bool LoadPicture(const uint8_t* bytes, size_t size);
    void GetOriginalPicturePath(std::string& out) const;
    // The native path of the box's picture file in the user's data folder.
    std::string GetPicturePath() const;
    // Reads or writes the box's "USPR" record at the file's position; false when it fails or does not fit.
    bool LoadSave(FILE* file, bool reading);
    // The device's managers are going before the box: it lets go of their fonts, sprite and texture.
    void ForgetDeviceObjects();
    // The record as a song stores it, and a record a song brought.
    void GetRecord(SongProfileRecord& out) const;
    void ApplyRecord(const SongProfileRecord& record);

    const char* GetName() const { return name_; }
    const char* GetTitle() const;
    const char* GetInfo() const;
    void SetTitle(const char* text);
    void SetInfo(const char* text);
    const std::vector<uint8_t>& GetPictureBytes() const { return picture_; }
    bool HasPicture() const;
    cInterfaceEditText* GetTitleField() const { return titleField_; }
    cInterfaceTextPane* GetTextPane() const { return textPane_; }
    Sprite* GetSprite() const { return sprite_; }

private:
    void ClearPicture();

    char name_[kNameSize] = {};
    std::string caption_;
    cInterfaceEditText* titleField_ = nullptr; // owned
    cInterfaceTextPane* textPane_ = nullptr;   // a child
    Sprite* sprite_ = nullptr;
    TextureSlot* slot_ = nullptr; // the texture manager's
    std::vector<uint8_t> picture_;
    uint8_t shown_ = 0;
    uint8_t editMode_ = 0;
    std::string loadedInfo_;
    std::string loadedTitle_;
};

// The mask's alpha on the picture's pixels: the mask gives every profile picture its outline.
void ApplyProfileMask(TextureSlot* slot);
// The folder of the profile pictures, native, made when missing; empty when it cannot be made.
std::string ProfilePictureFolder();
