// SDL events become the window messages that the application's handlers expect.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/window/messages.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window.h"
#include "platform/window/window_messages.h"

namespace {

// Hands hand-filled SDL events to TranslateEvent and checks the window messages that come out,
// their number, kind and parameters. A hidden window made for each test supplies the window ID
// that the events carry and the handle that the messages are made for. The last test leaves
// translation aside and checks the message queue, posting messages and taking them out again.
class WindowMessages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("test", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        id_ = SDL_GetWindowID(window_);
        // Messages left by an earlier test would otherwise be the first ones PeekMessage returns.
        ClearMessageQueue();
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp stopped early, so there may be no window to destroy.
        if (window_)
            SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Starts from an empty list on each call, so the size of the result is the number of messages
    // this one event gave.
    std::vector<MSG> Translate(const SDL_Event& event)
    {
        std::vector<MSG> out;
        TranslateEvent(event, HandleFromWindow(window_), out);
        return out;
    }

    SDL_Window* window_ = nullptr;
    Uint32 id_ = 0;
};

TEST_F(WindowMessages, MouseMovesCarrySignedClientCoordinates)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = id_;
    // Left of the window's edge. The coordinate travels in 16 bits as 0xFFFB and must be read back
    // with its sign, as -5 and not 65531.
    event.motion.x = -5;
    event.motion.y = 700;
    const auto out = Translate(event);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(GET_X_LPARAM(out[0].lParam), -5);
    EXPECT_EQ(GET_Y_LPARAM(out[0].lParam), 700);
}

TEST_F(WindowMessages, ButtonsNeverGiveDoubleClicks)
{
    struct Case {
        Uint32 type;
        Uint8 button;
        Uint8 clicks;
        UINT message;
    };
    // SDL counts clicks in the event itself. A second press arrives with a count of 2 and must
    // still give the plain button-down message.
    const Case cases[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, WM_LBUTTONDOWN},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, WM_LBUTTONDOWN},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, WM_LBUTTONUP},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2, WM_RBUTTONDOWN},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, WM_RBUTTONUP},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, WM_MBUTTONDOWN},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, WM_MBUTTONUP},
    };
    for (const Case& c : cases) {
        SDL_Event event{};
        event.type = c.type;
        event.button.windowID = id_;
        event.button.button = c.button;
        event.button.clicks = c.clicks;
        // Two different values, so swapped coordinates would be noticed.
        event.button.x = 10;
        event.button.y = 20;
        const auto out = Translate(event);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, c.message);
        EXPECT_EQ(GET_X_LPARAM(out[0].lParam), 10);
        EXPECT_EQ(GET_Y_LPARAM(out[0].lParam), 20);
    }
}

TEST_F(WindowMessages, WheelStepsAreMultiplesOf120)
{
    for (int steps : {1, -1, 3}) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = id_;
        event.wheel.y = steps;
        const auto out = Translate(event);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, WM_MOUSEWHEEL);
        // The delta is signed: one step back gives -120 and three steps forward give 360.
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(out[0].wParam), steps * 120);
    }
}

TEST_F(WindowMessages, KeysBecomeVirtualKeyMessages)
{
    struct Case {
        SDL_Keycode key;
        uint32_t vk;
    };
    // SDL names letter keys by their lower-case character while virtual keys use the capital, so l
    // becomes 'L'. Digits keep their character, and F5 lies four after F1.
    const Case cases[] = {
        {SDLK_RETURN, VK_RETURN}, {SDLK_SPACE, VK_SPACE},       {SDLK_EQUALS, VK_OEM_PLUS},
        {SDLK_MINUS, VK_OEM_MINUS}, {SDLK_COMMA, VK_OEM_COMMA}, {SDLK_PERIOD, VK_OEM_PERIOD},
        {SDLK_DELETE, VK_DELETE}, {SDLK_l, 'L'},                {SDLK_z, 'Z'},
        {SDLK_RIGHT, VK_RIGHT},   {SDLK_PAGEUP, VK_PRIOR},      {SDLK_PAGEDOWN, VK_NEXT},
        {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_5, '5'},                {SDLK_F5, VK_F1 + 4},
    };
    for (const Case& c : cases) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.windowID = id_;
        down.key.keysym.sym = c.key;
        const auto pressed = Translate(down);
        // A press may give further messages after WM_KEYDOWN, so only the first is fixed. A
        // release gives exactly one.
        ASSERT_GE(pressed.size(), 1u) << c.key;
        EXPECT_EQ(pressed[0].message, WM_KEYDOWN);
        EXPECT_EQ(pressed[0].wParam, c.vk);

        SDL_Event up = down;
        up.type = SDL_KEYUP;
        const auto released = Translate(up);
        ASSERT_EQ(released.size(), 1u);
        EXPECT_EQ(released[0].message, WM_KEYUP);
        EXPECT_EQ(released[0].wParam, c.vk);
    }
}

TEST_F(WindowMessages, TextInputGivesSingleByteCharacters)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = id_;
    // "Ab 1", then Cyrillic capital A and small soft sign, which the code page holds as 0xC0 and 0xFC
    SDL_strlcpy(event.text.text, "Ab 1\xD0\x90\xD1\x8C\xE2\x98\x83", sizeof(event.text.text));
    const auto out = Translate(event);
    // Eleven bytes of UTF-8 go in: four single-byte characters, two of two bytes and one of three.
    // The last has no place in the code page, which leaves six messages. Stopping here on a wrong
    // count also keeps the loop below within the expected text.
    ASSERT_EQ(out.size(), 6u) << "a character outside the code page is dropped";
    const char expected[] = "Ab 1\xC0\xFC";
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].message, WM_CHAR);
        // Going through unsigned char keeps 0xC0 at 192; where char is signed, a direct cast would
        // extend the sign into a huge value.
        EXPECT_EQ(out[i].wParam, static_cast<WPARAM>(static_cast<unsigned char>(expected[i])));
    }
}

TEST_F(WindowMessages, WindowEventsAndTheDesktopsQuitRequest)
{
    struct Case {
        Uint8 windowEvent;
        UINT message;
        WPARAM wParam;
    };
    // Minimizing and restoring give the same message and differ only in wParam, so both fields are
    // compared.
    const Case cases[] = {
        {SDL_WINDOWEVENT_CLOSE, WM_CLOSE, 0},
        {SDL_WINDOWEVENT_MINIMIZED, WM_SIZE, SIZE_MINIMIZED},
        {SDL_WINDOWEVENT_RESTORED, WM_SIZE, SIZE_RESTORED},
        {SDL_WINDOWEVENT_FOCUS_LOST, WM_KILLFOCUS, 0},
    };
    for (const Case& c : cases) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = id_;
        event.window.event = c.windowEvent;
        const auto out = Translate(event);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, c.message);
        EXPECT_EQ(out[0].wParam, c.wParam);
    }

    // This event carries no window ID, so it has to be translated without one. It becomes a
    // question to the application, WM_QUERYENDSESSION, and not WM_QUIT.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const auto out = Translate(quit);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_QUERYENDSESSION);
}

TEST_F(WindowMessages, EventsOfOtherWindowsAreNotTranslated)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    // An ID other than the test window's; the event type is one that does give a message when the
    // ID matches.
    event.motion.windowID = id_ + 100;
    EXPECT_TRUE(Translate(event).empty());
}

TEST_F(WindowMessages, PostedMessagesComeFirstAndInOrder)
{
    const HWND hwnd = HandleFromWindow(window_);
    PostMessage(hwnd, WM_CLOSE, 0, 0);
    PostMessage(hwnd, WM_DESTROY, 0, 0);
    PostQuitMessage(3);
    MSG message;
    // Each successful call takes its message off the queue, so the next call sees the one posted
    // after it.
    ASSERT_TRUE(PeekMessage(&message, hwnd));
    EXPECT_EQ(message.message, WM_CLOSE);
    ASSERT_TRUE(PeekMessage(&message, hwnd));
    EXPECT_EQ(message.message, WM_DESTROY);
    ASSERT_TRUE(PeekMessage(&message, hwnd));
    EXPECT_EQ(message.message, WM_QUIT);
    // The exit code given to PostQuitMessage arrives in wParam.
    EXPECT_EQ(message.wParam, 3u);
}

} // namespace
