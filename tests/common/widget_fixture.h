// Widgets on the real device, with the generated skin, a clock of the test's own, and input that arrives as a
// user's would: SDL events through the window-message translation into the input records.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/gfx_fixture.h"
#include "interface_object.h"

class Sprite;
class Font;
class SoundFXManager;
struct GlobalScope;
class UndoManager;

// What a parent heard: every message with its sender and, where the parameter points at one, the state or value.
struct HeardMessage
{
    cInterfaceObject* sender;
    uint32_t message;
    uintptr_t parameter;
    int32_t state;    // MSG_STATE_CHANGED
    float value;      // MSG_VALUE_CHANGED
    float oldValue;   // MSG_VALUE_CHANGED
};

class MessageLog : public cInterfaceObject
{
public:
    MessageLog() : cInterfaceObject(nullptr) {}
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    int Count(uint32_t message) const;
    std::vector<HeardMessage> heard;
};

// Counts the calls of a listener and keeps the last data it was given.
class CallCounter
{
public:
    uint32_t OnCall(void* sender, void* data)
    {
        ++calls;
        lastSender = sender;
        lastData = data;
        return 0;
    }
    int calls = 0;
    void* lastSender = nullptr;
    void* lastData = nullptr;
};

// One step of recorded input.
struct InputStep
{
    enum Kind { MOVE, PRESS_LEFT, RELEASE_LEFT, PRESS_RIGHT, RELEASE_RIGHT, FRAMES } kind;
    int x = 0; // MOVE: the position; FRAMES: how many
    int y = 0;
};

class cInterfaceObject;

class WidgetTest : public GfxTest
{
protected:
    WidgetTest()
    {
        windowWidth_ = 320;
        windowHeight_ = 240;
    }
    void SetUp() override;
    void TearDown() override;

    // The clock every widget reads; it only moves when a test moves it.
    static uint32_t Now();
    static void Advance(uint32_t milliseconds);

    // The mouse and keys as the window reports them; each is delivered to the input records at once.
    void MoveTo(int x, int y);
    void PressLeft();
    void ReleaseLeft();
    void PressRight();
    void ReleaseRight();
    void Wheel(int clicks);
    void KeyDown(int sdlKey);
    // Text as the window's text input reports it (UTF-8), one character message per code point.
    void TypeText(const char* utf8);
    // SDL has no call that holds a key; its state array is what the program reads held keys from.
    static void HoldKey(int sdlScancode, bool held);
    // A window message straight into the records, for what SDL cannot express (wheel deltas below a click).
    void Message(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // Replays the steps with frames(1) after each, FRAMES steps as frames(count).
    void PlaySteps(const std::vector<InputStep>& steps, const std::function<void(int)>& frames);
    // One frame as the program runs it: the input begins, draw runs in the scene, the tool tip and the interface
    // sounds update, the input ends and the keys of the frame are forgotten.
    void Frame(const std::function<void()>& draw = {});
    // frames frames, the clock moving step milliseconds before each.
    void Frames(int frames, uint32_t step, const std::function<void()>& draw = {});
    // A frame of the screen under test: fixtures of whole screens draw their screen in it.
    virtual void ScreenFrame() { Frame(); }
    // frames screen frames, 16 ms apart.
    void ScreenFrames(int frames);
    // A left press and release at the point, or the middle of an object as it was last drawn, a frame after each.
    void ClickAt(int x, int y);
    void ClickOn(const cInterfaceObject* object);

    Sprite* SpriteNamed(const char* name) const;
    Font* FontNamed(const char* name) const;
    GlobalScope& Scope() const;

    // An enabled interface-sound manager in the scope until the test ends; its requests are seen in pending, so
    // no sound file is needed.
    SoundFXManager& InstallInterfaceSounds();

    // The drawn frame's pixel, ARGB.
    uint32_t Pixel(int x, int y) const { return PixelAt(x, y); }
    // The colour a sprite's pixel shows in when drawn in white over the black clear colour (colour key gone).
    uint32_t SpritePixel(const char* name, int x, int y) const;

private:
    void PushEvent(const void* event);
    void Deliver();
    UndoManager* ownUndo_ = nullptr;
    SoundFXManager* ownSounds_ = nullptr;
    SoundFXManager* savedSounds_ = nullptr;
};
