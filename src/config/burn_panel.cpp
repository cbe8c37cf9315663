// The CD screen's panel: its boxes, times and buttons, and the CD indicator's picture with its marks.
#include "config/burn_panel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "config/cd_burner.h"
#include "config/command_button.h"
#include "core/global_scope.h"
#include "core/memory_file.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gfx/texture_manager.h"
#include "platform/log/debug_log.h"
#include "ui/interface_button.h"
#include "ui/interface_fonts.h"
#include "ui/interface_sprite.h"

namespace {

// Shows how much of the disc is used, as two times and as a picture whose marks are painted in
// memory. The constructor builds the boxes and buttons, reads the bitmap and finds the sprite that
// draws it. SetCDSpaceBar turns a used fraction into a count of marks and, when that count
// changes, has the image repaint its copy and reloads the sprite's texture from the bytes. Render
// reads the times from the owner each frame but never touches the picture, so a change in use
// shows on the indicator only after SetCDSpaceBar.
constexpr int kClearTip = 94;
constexpr int kBurnTip = 95;
constexpr int kRemainingLabel = 96;
constexpr int kUsedLabel = 97;
constexpr int kClearCaption = 258;
constexpr int kBurnCaption = 259;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kIndicatorTint = 0x80FFFFFF;
// Where the second box starts, in design pixels, when the screen is not scaling or the first box's
// sprite is missing.
constexpr float kFirstBoxWidth = 233.0f;
constexpr const char* kIndicatorFile = "\\filemanager\\cd_indicator.bmp";

// The lit mark's colour, blue, green, red, alpha as the file stores it.
constexpr uint8_t kLitMark[4] = {40, 255, 40, 255};
// Magenta in the file's byte order. LightMarks compares only the first three bytes, so the alpha
// of a keyed pixel does not matter.
constexpr uint8_t kKey[4] = {255, 0, 255, 255};

// Bitmap header fields.
constexpr size_t kFileHeaderBytes = 14;
// Load reads width, height, depth and compression at fixed places that hold only for an info
// header of at least this size.
constexpr size_t kInfoHeaderMinBytes = 40;
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitFields = 3;

// Builds the value from the highest byte down, so it reads little-endian whatever the alignment:
// bytes 54, 0, 0, 0 give 54. The cast to uint8_t keeps a negative char from spilling into the
// upper bits. Nothing is checked here; the caller must know that four bytes follow.
uint32_t Read32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

uint16_t Read16(const std::string& bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

} // namespace

// The floor means that a mark lights only when its whole sixtieth is used, and the clamp lifts
// small amounts: 0.01 gives 0.6, floored to 0 and raised to 4; 0.5 gives 30; 1.2 gives 72, cut to
// 60.
int CDIndicatorMarks(float fraction)
{
    // Written as a negated test so that a NaN also ends here with no marks, as zero and negative
    // fractions do.
    if (!(fraction > 0.0f))
        return 0;
    const int marks = static_cast<int>(std::floor(fraction * kCDIndicatorMarks));
    return std::clamp(marks, 4, kCDIndicatorMarks);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The indicator's picture
// ---------------------------------------------------------------------------------------------------------------

bool CDIndicatorImage::Load(const std::string& fileBytes)
{
    *this = CDIndicatorImage();
    // The object was reset just above, so each early return leaves it unloaded. This size test
    // covers all the header reads up to the compression field; only the masks need more bytes and
    // have their own test.
    if (fileBytes.size() < kFileHeaderBytes + kInfoHeaderMinBytes || fileBytes.compare(0, 2, "BM") != 0)
        return false;
    const uint32_t offset = Read32(fileBytes, 10);
    const uint32_t infoBytes = Read32(fileBytes, kFileHeaderBytes);
    const auto width = static_cast<int32_t>(Read32(fileBytes, 18));
    const auto height = static_cast<int32_t>(Read32(fileBytes, 22));
    const uint16_t bits = Read16(fileBytes, 28);
    const uint32_t compression = Read32(fileBytes, 30);
    // A negative height is valid and means that rows are stored from the top down. INT32_MIN is
    // refused because it has no positive counterpart in 32 bits.
    if (infoBytes < kInfoHeaderMinBytes || bits != 32 || width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    if (compression == kCompressionBitFields) {
        // The masks follow a plain info header, or sit inside a larger one.
        const size_t masks = kFileHeaderBytes + kInfoHeaderMinBytes;
        // Only the masks that put blue in byte 0, green in byte 1 and red in byte 2 pass. That is
        // the layout of an uncompressed picture too, so GetPixel and LightMarks need no second
        // case.
        if (fileBytes.size() < masks + 12 || Read32(fileBytes, masks) != 0x00FF0000 ||
            Read32(fileBytes, masks + 4) != 0x0000FF00 || Read32(fileBytes, masks + 8) != 0x000000FF)
            return false;
    } else if (compression != kCompressionNone) {
        return false;
    }
    const uint64_t rows = static_cast<uint64_t>(std::abs(static_cast<int64_t>(height)));
    // Worked out in 64 bits, where even the largest width and height that pass the tests above
    // fit, so a huge size in the header cannot wrap to a small number.
    const uint64_t pixels = static_cast<uint64_t>(width) * rows * 4;
    // The offset is compared with the file size before the subtraction, which is unsigned and
    // would wrap if the offset lay beyond the end.
    if (offset < kFileHeaderBytes + infoBytes || offset > fileBytes.size() || pixels > fileBytes.size() - offset)
        return false;
    pristine_ = fileBytes;
    bytes_ = fileBytes;
    pixelOffset_ = offset;
    width_ = width;
    height_ = static_cast<int>(rows);
    topDown_ = height < 0;
    return true;
}

// Finds a pixel counted from the top left in either row order; px and py must lie inside the
// picture. For a 10 by 4 picture with its pixels at 54, (2, 1) is row 2 when stored bottom up, so
// 54 + 22 * 4 = 142; stored top down it is row 1, so 54 + 12 * 4 = 102. Rows need no padding at
// four bytes a pixel.
size_t CDIndicatorImage::PixelOffset(int px, int py) const
{
    const int row = topDown_ ? py : height_ - 1 - py;
    return pixelOffset_ + (static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(px)) * 4;
}

uint32_t CDIndicatorImage::GetPixel(int px, int py) const
{
    if (!IsLoaded() || px < 0 || py < 0 || px >= width_ || py >= height_)
        return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes_.data() + PixelOffset(px, py));
    return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 |
           p[0];
}

void CDIndicatorImage::LightMarks(int marks, int left, int top, int rectWidth, int rectHeight)
{
    if (!IsLoaded())
        return;
    // Painting starts from the untouched copy each time, so marks lit earlier go dark again when
    // the count drops.
    bytes_ = pristine_;
    // The corner is clamped before the size: the room left to the right and below is then never
    // negative, and the loops stay inside the picture.
    left = std::clamp(left, 0, width_);
    top = std::clamp(top, 0, height_);
    rectWidth = std::clamp(rectWidth, 0, width_ - left);
    rectHeight = std::clamp(rectHeight, 0, height_ - top);
    marks = std::clamp(marks, 0, kCDIndicatorMarks);
    // Multiplying before dividing keeps the bands even: with left 5, width 100 and 4 marks, 400 /
    // 60 is 6, so columns 5 to 10 are lit. At 60 marks the whole width is.
    const int litRight = left + rectWidth * marks / kCDIndicatorMarks;
    for (int py = top; py < top + rectHeight; ++py)
        for (int px = left; px < litRight; ++px) {
            auto* p = reinterpret_cast<uint8_t*>(bytes_.data() + PixelOffset(px, py));
            if (std::memcmp(p, kKey, 3) == 0)
                continue;
            // The slot's own edge keeps its softness.
            std::memcpy(p, kLitMark, 3);
        }
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The panel
// ---------------------------------------------------------------------------------------------------------------

cBurnPanel::cBurnPanel(cCDBurner* owner) : cInterfaceComponent(owner), owner_(owner)
{
    const GlobalScope& scope = GetGlobalScope();
    Sprite* firstBox = FindInterfaceSprite("CDInfoBox1");
    // The second box starts where the first ends, in design pixels.
    const float secondX = scope.resolution.IsScaling() && firstBox
                              ? static_cast<float>(firstBox->GetWidth()) * 0.8f
                              : kFirstBoxWidth;
    children.AddChild(new cInterfaceSprite(firstBox), 0, 0, -1, this, CHILD_OWNED);
    children.AddChild(new cInterfaceSprite(FindInterfaceSprite("CDInfoBox2")), secondX, 0, -1, this, CHILD_OWNED);
    children.AddChild(new cInterfaceSprite(FindInterfaceSprite("CDBurnerLogo")), secondX + 407.0f, 49, -1, this,
                      CHILD_OWNED);

    Font* font = FindInterfaceFont("Goth_bold_plugin_comp");
    const struct
    {
        int tip;
        int caption;
        const char* icon;
        float iconY;
        float atX;
        float atY;
        uint32_t (cCDBurner::*action)(void*, void*);
    } commands[] = {
        {kClearTip, kClearCaption, "CDClearListIcon", 6, 37, 64, &cCDBurner::ConfirmClearList},
        {kBurnTip, kBurnCaption, "CDBurnIcon", 2, 77, 105, &cCDBurner::StartBurn},
    };
    cInterfaceButtonCaption* made[2] = {};
    for (int i = 0; i < 2; ++i) {
        const auto& command = commands[i];
        const CommandButtonLook look = {GetText(command.tip), GetText(command.caption), command.icon, 43,
                                        command.iconY, -30, -2, OBJ_CLICK_SOUND};
        // The functor binds the button to a method of the owner; without an owner the button is
        // made with no action.
        made[i] = MakeCommandButton(this, look, font,
                                    owner ? new TSpecificFunctor<cCDBurner>(owner, command.action) : nullptr);
        children.AddChild(made[i], command.atX, command.atY, i, this, CHILD_OWNED);
    }
    clear_ = made[0];
    burn_ = made[1];

    // The indicator's texture is made again from this picture whenever its marks change.
    const std::string path = scope.resolution.GetBitmapFolder() + kIndicatorFile;
    const MemoryFile file(path.c_str());
    const std::string bytes(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
    // A picture that cannot be read is only logged. The panel still works, and SetCDSpaceBar then
    // leaves the texture alone.
    if (!image_.Load(bytes))
        WriteDebugLog("Couldn't read the CD indicator %s: not a 32-bit bitmap\n", path.c_str());
    indicator_ = FindInterfaceSprite("CDIndicator");
    // The mark count starts at -1, so this call counts as a change and loads the unlit picture. It
    // needs the image and the sprite set above.
    SetCDSpaceBar(0.0f);
    children.ScaleAll();
}

cBurnPanel::~cBurnPanel() = default;

void cBurnPanel::SetCDSpaceBar(float fraction)
{
    ASSERT_AT(dynamic_cast<cCDBurner*>(parent) != nullptr, "CDBurner", 910);
    // Until the owner's discReady is set the bar stays dark, whatever the fraction.
    const int marks = owner_ && owner_->discReady ? CDIndicatorMarks(fraction) : 0;
    // Reloading a texture is costly next to this test, and many changes of the used time land on
    // the same mark.
    if (marks == litMarks_)
        return;
    litMarks_ = marks;
    if (!image_.IsLoaded() || !indicator_ || !indicator_->texture)
        return;
    // The rectangle is the sprite's own part of the texture, so other pictures on the same bitmap
    // keep their pixels.
    image_.LightMarks(marks, indicator_->GetTextureX(), indicator_->GetTextureY(), indicator_->GetWidth(),
                      indicator_->GetHeight());
    const std::string& bytes = image_.GetBytes();
    indicator_->texture->ReloadFromMemory(FileImage{bytes.data(), static_cast<UINT>(bytes.size())});
}

void cBurnPanel::Render(float atX, float atY)
{
    ASSERT_AT(dynamic_cast<cCDBurner*>(parent) != nullptr, "CDBurner", 938);
    cInterfaceComponent::Render(atX, atY);
    const cResolution& resolution = GetGlobalScope().resolution;
    auto sx = [&](float v) { return resolution.ScaledX(v); };
    auto sy = [&](float v) { return resolution.ScaledY(v); };
    if (Font* labels = FindInterfaceFont("Goth_bold_plugin_comp")) {
        labels->DrawText(atX + sx(153), atY + sy(15), GetText(kRemainingLabel), kWhiteColour, FONT_RIGHT);
        labels->DrawText(atX + sx(153), atY + sy(39), GetText(kUsedLabel), kWhiteColour, FONT_RIGHT);
    }
    const int32_t capacity = owner_ ? owner_->capacity : 0;
    const int32_t used = owner_ ? owner_->used : 0;
    // Held at 0 when the tracks are longer than the disc: capacity 4440 and used 4500 show 0, in
    // red, while the used time still shows 4500.
    const int32_t remaining = std::max(0, capacity - used);
    if (Font* counter = FindInterfaceFont("Goth_counter")) {
        counter->DrawTime(atX + sx(160), atY + sy(10), static_cast<float>(remaining),
                          remaining == 0 ? kRed : kWhiteColour);
        counter->DrawTime(atX + sx(160), atY + sy(32), static_cast<float>(used), kWhiteColour);
    }
    if (indicator_)
        indicator_->Draw(atX + sx(278), atY + sy(14), kIndicatorTint);
}
