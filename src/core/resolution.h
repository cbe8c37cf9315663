// cResolution: whether the interface runs at 1024x768 or 1280x960, the scale helpers that turn
// 1024x768 layout values into screen pixels, and the bitmap folder of the resolution.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>

class cResolution
{
public:
    cResolution() = default;

    // Bitmap folder and resolution name from the high-resolution flag and the application folder.
    void BuildPaths();
    void SetHiRes(bool on);
    // Scaling is only ever on at the high resolution; asked for before it, it is ignored.
    void SetScaling(bool on)
    {
        if (hiRes)
            scaling = on ? 1 : 0;
    }
    bool IsHiRes() const { return hiRes != 0; }
    bool IsScaling() const { return scaling != 0; }
    const std::string& GetBitmapFolder() const { return bitmapFolder; }
    const std::string& GetName() const { return name; }

    // Rounded half up, for negative values too: ScaledX(-3) is -4 at 1.25.
    float ScaledX(float v) const { return scaling ? std::floor(v * xScale + 0.5f) : v; }
    float ScaledY(float v) const { return scaling ? std::floor(v * yScale + 0.5f) : v; }
    void ScaleX(float* v) const { *v = ScaledX(*v); }
    void ScaleY(float* v) const { *v = ScaledY(*v); }
    void ScalePoint(float* x, float* y) const
    {
        ScaleX(x);
        ScaleY(y);
    }
    // rect = {left, top, right, bottom}.
    void ScaleRect(float* rect) const
    {
        ScaleX(&rect[0]);
        ScaleY(&rect[1]);
        ScaleX(&rect[2]);
        ScaleY(&rect[3]);
    }
    static float GetBaseWidth() { return 1024.0f; }
    static float GetHiResWidth() { return 1280.0f; }

private:
    uint8_t scaling = 0;
    uint8_t hiRes = 0;
    uint8_t reserved = 1;
    float xScale = 1.25f;
    float yScale = 1.25f;
    std::string bitmapFolder;
    std::string name;
};
