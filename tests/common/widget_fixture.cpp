// The widget fixture: the skin loaded on the device, the test clock, SDL input and the frame.
#include "common/widget_fixture.h"

#include <SDL.h>

#include <atomic>

#include "core/global_scope.h"
#include "core/sound_fx_manager.h"
#include "core/undo_manager.h"
#include "ui/interface_control.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gfx/sprite_manager.h"
#include "gfx/texture_manager.h"
#include "platform/time/timer.h"
#include "platform/window/window_messages.h"

namespace {

// Far from 0, so that no press counts as following a press at time 0.
constexpr uint32_t kClockStart = 1000000;
// Workers (a mixdown, a file load) read the clock while the test moves it.
std::atomic<uint32_t> g_now{kClockStart};

DWORD TestClock()
{
    return g_now;
}

// These records live in the global scope and outlast a test, so SetUp and TearDown both put them
// back to the same idle state.
void ResetInterfaceRecords(GlobalScope& scope)
{
    scope.inputState.EndDrag();
    scope.inputState.Reset();
    scope.inputState.SetLive(true);
    scope.inputState.wheelRemainder = 0;
    scope.inputState.wheelDirection = WHEEL_NONE;
    scope.inputState.markX = scope.inputState.markY = 0.0f;
    scope.inputState.clearMark = 0;
    scope.inputState.dropAllowed = 1;
    scope.keyboardState.Clear();
    scope.keyboardState.live = 1;
    scope.focusManager.focusId = 0;
    scope.toolTip.Hide();
    scope.toolTip.fadingText.clear();
    scope.toolTip.enabled = 1;
    scope.toolTip.mode = TOOLTIP_MODE_OWN_LINE;
    scope.toolTip.background = nullptr;
}

} // namespace

void WidgetTest::SetUp()
{
    GfxTest::SetUp();
    // A fatal failure in GfxTest::SetUp only returns from that function, so it has to be asked for
    // here before the scope's device and managers are used.
    if (HasFatalFailure())
        return;
    g_now = kClockStart;
    SetTimeSource(TestClock);
    GlobalScope& scope = Scope();
    scope.spriteManager->LoadFolder((std::string(PULSEMILL_STAGE_DIR) + "/Bitmaps/1024x768").c_str(), true);
    ResetInterfaceRecords(scope);
    // Has to come after ResetInterfaceRecords, which sets the tool tip's background to null, and
    // after LoadFolder has filled the sprite manager.
    scope.toolTip.LoadSprite();
    // When the scope already has an undo manager, ownUndo_ stays null and TearDown leaves that
    // manager alone.
    if (!scope.undoManager) {
        ownUndo_ = new UndoManager;
        scope.undoManager = ownUndo_;
    }
    // Whatever a test before left in the queue is not this test's input.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ClearMessageQueue();
    recorder_->ClearRecord();
}

void WidgetTest::TearDown()
{
    GlobalScope& scope = Scope();
    // The sprites go with the graphics managers: nothing may keep pointing at them.
    ResetInterfaceRecords(scope);
    SDL_ResetKeyboard(); // no key a test held stays held
    // Clears the scope's pointer only while it still names the fixture's manager, so another one a
    // test put there is kept.
    if (ownUndo_ && scope.undoManager == ownUndo_)
        scope.undoManager = nullptr;
    delete ownUndo_;
    ownUndo_ = nullptr;
    if (ownSounds_) {
        scope.interfaceSounds = savedSounds_;
        delete ownSounds_;
        ownSounds_ = nullptr;
    }
    SetTimeSource(nullptr);
    GfxTest::TearDown();
}

// Calling it again returns the same manager; without the check, savedSounds_ would take the
// fixture's own manager and TearDown would put a deleted object back into the scope.
SoundFXManager& WidgetTest::InstallInterfaceSounds()
{
    if (!ownSounds_) {
        ownSounds_ = new SoundFXManager();
        ownSounds_->Enable(true);
        savedSounds_ = Scope().interfaceSounds;
        Scope().interfaceSounds = ownSounds_;
    }
    return *ownSounds_;
}

uint32_t WidgetTest::Now()
{
    return g_now;
}

void WidgetTest::Advance(uint32_t milliseconds)
{
    g_now += milliseconds;
}

GlobalScope& WidgetTest::Scope() const
{
    return GetGlobalScope();
}

void WidgetTest::PushEvent(const void* event)
{
    // SDL_PushEvent wants a pointer it may write to, hence the copy. It returns 1 only when the
    // event was queued; a filtered event or an error fails the test here, before Deliver runs.
    SDL_Event copy = *static_cast<const SDL_Event*>(event);
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
    Deliver();
}

void WidgetTest::Deliver()
{
    // The order of the program's message procedure.
    GlobalScope& scope = Scope();
    MSG message;
    // Runs until no message is left, so the records are up to date when PushEvent returns and the
    // next Frame sees the input.
    while (PeekMessage(&message, scope.mainWindow)) {
        scope.inputState.HandleWindowMessage(message.message, message.wParam, message.lParam);
        scope.keyboardState.HandleWindowMessage(message.message, message.wParam, message.lParam);
        scope.focusManager.HandleWindowMessage(message.message, message.wParam, message.lParam);
    }
}

namespace {

// The last position MoveTo set, which ButtonEvent copies into each press and release; a test moves
// first and then presses.
int g_mouseX = 0;
int g_mouseY = 0;

SDL_Event ButtonEvent(SDL_Window* window, bool down, uint8_t button)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = SDL_GetWindowID(window);
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = g_mouseX;
    event.button.y = g_mouseY;
    return event;
}

} // namespace

void WidgetTest::MoveTo(int x, int y)
{
    g_mouseX = x;
    g_mouseY = y;
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(window_);
    event.motion.x = x;
    event.motion.y = y;
    PushEvent(&event);
}

void WidgetTest::PressLeft()
{
    const SDL_Event event = ButtonEvent(window_, true, SDL_BUTTON_LEFT);
    PushEvent(&event);
}

void WidgetTest::ReleaseLeft()
{
    const SDL_Event event = ButtonEvent(window_, false, SDL_BUTTON_LEFT);
    PushEvent(&event);
}

void WidgetTest::PressRight()
{
    const SDL_Event event = ButtonEvent(window_, true, SDL_BUTTON_RIGHT);
    PushEvent(&event);
}

void WidgetTest::ReleaseRight()
{
    const SDL_Event event = ButtonEvent(window_, false, SDL_BUTTON_RIGHT);
    PushEvent(&event);
}

void WidgetTest::Wheel(int clicks)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = SDL_GetWindowID(window_);
    event.wheel.y = clicks;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    PushEvent(&event);
}

void WidgetTest::KeyDown(int sdlKey)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(window_);
    event.key.state = SDL_PRESSED;
    // Only the key symbol is filled in, so scancode and modifiers stay 0. A pushed event does not
    // touch SDL's key state array either; a key that must read as held needs HoldKey.
    event.key.keysym.sym = sdlKey;
    PushEvent(&event);
}

void WidgetTest::TypeText(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = SDL_GetWindowID(window_);
    // SDL's text field is a fixed array of 32 bytes, so longer text is cut to 31 bytes and a
    // terminating zero.
    SDL_strlcpy(event.text.text, utf8, sizeof(event.text.text));
    PushEvent(&event);
}

void WidgetTest::HoldKey(int sdlScancode, bool held)
{
    // Takes a scancode, not a key symbol as KeyDown does. SDL hands out its internal array as
    // const, and the cast writes to it directly, so no event or message follows; TearDown's
    // SDL_ResetKeyboard lets the key go.
    const_cast<Uint8*>(SDL_GetKeyboardState(nullptr))[sdlScancode] = held ? 1 : 0;
}

void WidgetTest::Message(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    GlobalScope& scope = Scope();
    scope.inputState.HandleWindowMessage(message, wParam, lParam);
    scope.keyboardState.HandleWindowMessage(message, wParam, lParam);
    scope.focusManager.HandleWindowMessage(message, wParam, lParam);
}

void WidgetTest::Frame(const std::function<void()>& draw)
{
    GlobalScope& scope = Scope();
    scope.inputState.BeginFrame();
    scope.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    scope.device->BeginScene();
    if (draw)
        draw();
    scope.toolTip.Update();
    if (scope.interfaceSounds)
        scope.interfaceSounds->Update();
    // Ends the input only after draw and the tool tip had their turn; the key record is cleared
    // next, so a KeyDown is seen by one frame only.
    scope.inputState.EndFrame();
    scope.keyboardState.Clear();
    scope.device->EndScene();
}

void WidgetTest::Frames(int frames, uint32_t step, const std::function<void()>& draw)
{
    for (int i = 0; i < frames; ++i) {
        Advance(step);
        Frame(draw);
    }
}

// A missing sprite fails the test without stopping it and still returns null, so callers have to
// check the pointer as SpritePixel does.
Sprite* WidgetTest::SpriteNamed(const char* name) const
{
    Sprite* sprite = Scope().spriteManager->FindSprite(name, false);
    EXPECT_NE(sprite, nullptr) << name;
    return sprite;
}

Font* WidgetTest::FontNamed(const char* name) const
{
    Font* font = Scope().fontManager->FindFont(name);
    EXPECT_NE(font, nullptr) << name;
    return font;
}

// Returns 0 when the pixel cannot be read; no real result equals it, because a pixel that was read
// comes back with alpha 0xFF.
uint32_t WidgetTest::SpritePixel(const char* name, int x, int y) const
{
    const Sprite* sprite = SpriteNamed(name);
    if (!sprite || !sprite->texture || !sprite->texture->texture)
        return 0;
    IDirect3DTexture9* texture = sprite->texture->texture;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return 0;
    const uint32_t argb = sprite->texture->GetLockedPixel(sprite->GetTextureX() + x, sprite->GetTextureY() + y, locked);
    texture->UnlockRect(0);
    // Blended over black at its own alpha.
    const uint32_t a = argb >> 24;
    // Scales one channel by the alpha and puts it back in its place: 200 at alpha 128 gives 200 *
    // 128 / 255 = 100, rounded down.
    auto channel = [&](int shift) { return (((argb >> shift) & 0xFF) * a / 255) << shift; };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// The state or value pointed to is copied during the call, because the sender's record need not
// exist once the call is over.
void MessageLog::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    HeardMessage heardMessage{sender, message, parameter, 0, 0.0f, 0.0f};
    if (message == MSG_STATE_CHANGED && parameter)
        heardMessage.state = *reinterpret_cast<const int32_t*>(parameter);
    if (message == MSG_VALUE_CHANGED && parameter) {
        const auto* record = reinterpret_cast<const ControlValueMessage*>(parameter);
        heardMessage.value = record->value;
        heardMessage.oldValue = record->oldValue;
    }
    heard.push_back(heardMessage);
}

int MessageLog::Count(uint32_t message) const
{
    int count = 0;
    for (const HeardMessage& one : heard)
        if (one.message == message)
            ++count;
    return count;
}

void WidgetTest::PlaySteps(const std::vector<InputStep>& steps, const std::function<void(int)>& frames)
{
    for (const InputStep& step : steps) {
        switch (step.kind) {
        case InputStep::MOVE:
            MoveTo(step.x, step.y);
            break;
        case InputStep::PRESS_LEFT:
            PressLeft();
            break;
        case InputStep::RELEASE_LEFT:
            ReleaseLeft();
            break;
        case InputStep::PRESS_RIGHT:
            PressRight();
            break;
        case InputStep::RELEASE_RIGHT:
            ReleaseRight();
            break;
        case InputStep::FRAMES:
            // The continue skips the single frame after the switch: MOVE, PRESS_LEFT and FRAMES
            // with x = 5 run 1 + 1 + 5 = 7 frames.
            frames(step.x);
            continue;
        }
        frames(1);
    }
}

void WidgetTest::ScreenFrames(int frames)
{
    for (int i = 0; i < frames; ++i) {
        Advance(16);
        ScreenFrame();
    }
}

// The frames between let the move, the press and the release reach the screen separately; the
// three together move the clock 48 ms.
void WidgetTest::ClickAt(int x, int y)
{
    MoveTo(x, y);
    ScreenFrames(1);
    PressLeft();
    ScreenFrames(1);
    ReleaseLeft();
    ScreenFrames(1);
}

void WidgetTest::ClickOn(const cInterfaceObject* object)
{
    ASSERT_NE(object, nullptr);
    // The fraction is dropped: x 10 and width 25 give 22.
    ClickAt(static_cast<int>(object->x + object->width / 2), static_cast<int>(object->y + object->height / 2));
}
