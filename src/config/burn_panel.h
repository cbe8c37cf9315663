// cBurnPanel: the CD screen's panel under the burn list: the remaining and used times, the CD indicator that
// fills as tracks are added, and the Clear and Burn buttons. CDIndicatorImage is the indicator's picture held in
// memory, whose marks are lit on a copy of the picture as read and made the indicator's texture again.
#pragma once
#include <cstdint>
#include <string>

#include "ui/interface_component.h"

class Sprite;
class cCDBurner;
class cInterfaceButtonCaption;

constexpr int kCDIndicatorMarks = 60;

// The marks a fraction of the disc lights: its part of 60, at least 4 once anything is used, at most 60.
int CDIndicatorMarks(float fraction);

class CDIndicatorImage
{
public:
    // A 32-bit BMP (uncompressed, or bit fields in blue, green, red, alpha order), its pixel offset, size and row
    // order from its own header. False, and nothing kept, for anything else.
    bool Load(const std::string& fileBytes);
    // The picture as read with the first marks lit: of the 60 column bands of the rectangle {left, top, width,
    // height} (image pixels from the top left), every drawn (not keyed) pixel of the bands 0..marks-1.
    void LightMarks(int marks, int left, int top, int rectWidth, int rectHeight);

    bool IsLoaded() const { return !pristine_.empty(); }
    const std::string& GetBytes() const { return bytes_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // The pixel at (x, y) from the top left, 0xAARRGGBB; 0 outside.
    uint32_t GetPixel(int px, int py) const;

private:
    size_t PixelOffset(int px, int py) const;

    std::string pristine_;
    std::string bytes_;
    uint32_t pixelOffset_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool topDown_ = false;
};

class cBurnPanel : public cInterfaceComponent
{
public:
    explicit cBurnPanel(cCDBurner* owner);
    ~cBurnPanel() override;

    void Render(float atX, float atY) override;
    // The indicator shows the fraction of the disc used (nothing while the disc is not known).
    void SetCDSpaceBar(float fraction);

    cInterfaceButtonCaption* GetClearButton() const { return clear_; }
    cInterfaceButtonCaption* GetBurnButton() const { return burn_; }
    const CDIndicatorImage& GetIndicatorImage() const { return image_; }
    int GetLitMarks() const { return litMarks_; }

private:
    cCDBurner* owner_;
    Sprite* indicator_ = nullptr;
    CDIndicatorImage image_;
    cInterfaceButtonCaption* clear_ = nullptr; // children, owned by the list
    cInterfaceButtonCaption* burn_ = nullptr;
    int litMarks_ = -1;
};
