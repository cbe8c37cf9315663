// GLWindowPresenter: how a finished frame reaches the device's window. The window's buffer is swapped onto the
// screen whole, unless the window system can show a part of it (GLX_MESA_copy_sub_buffer) or keeps the
// buffer across a swap (EGL's preserved swap behaviour): then a frame that changed only a part of the picture
// is drawn into the window's buffer and shown only there.
#pragma once

struct SDL_Window;

class GLWindowPresenter
{
public:
    // Asks the window system what it offers; the device's context must be current on window.
    void Bind(SDL_Window* window);

    // Whether a part of the window's buffer can be shown without the rest.
    bool ShowsParts() const { return kind_ != Kind::Swap; }
    // Whether the window's buffer still holds the frame last shown, so that a part drawn over it completes it.
    bool HoldsLastFrame() const { return holdsLastFrame_; }
    // The window's buffer is no longer what was shown (a new back buffer, a new size).
    void Forget() { holdsLastFrame_ = false; }
    // The whole buffer is drawn: show it.
    void ShowWhole();
    // The buffer is complete, and only this part (window pixels, GL's rows: bottom first) changed.
    void ShowPart(int x, int y, int width, int height);

private:
    enum class Kind
    {
        Swap,          // only whole swaps; the buffer is undefined after one
        CopySubBuffer, // a part is copied to the screen; the buffer stays as it is
        PreservedSwap, // swaps keep the buffer's contents
    };
    using CopySubBufferFunction = void (*)(void* display, unsigned long drawable, int x, int y, int width,
                                           int height);

    SDL_Window* window_ = nullptr;
    Kind kind_ = Kind::Swap;
    bool holdsLastFrame_ = false;
    CopySubBufferFunction copySubBuffer_ = nullptr;
    void* display_ = nullptr;
    unsigned long drawable_ = 0;
};
