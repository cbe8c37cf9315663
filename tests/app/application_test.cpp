// The application object in this process: start-up on the headless device, frames, close, device loss,
// a failed start and the gating of key shortcuts.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "common/debug_log_text.h"
#include "common/test_environment.h"
#include "core/app_settings.h"
#include "core/focus_manager.h"
#include "core/global_scope.h"
#include "core/language_table_fixture.h"
#include "app/my_d3d_application.h"
#include "core/preferences.h"
#include "core/text_manager.h"
#include "core/undo_action.h"
#include "core/undo_manager.h"
#include "gfx/batch_renderer.h"
#include "platform/d3d9/d3d9_gl.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/window/window_messages.h"
#include "platform/log/debug_log.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"

namespace {

// Looks a setting up by its index in the global list. at() throws for an index past the end, and
// an entry that is not a cPrefVal gives null.
Preferences::cPrefVal* Setting(int index)
{
    return dynamic_cast<Preferences::cPrefVal*>(GetGlobalScope().settings.at(static_cast<size_t>(index)));
}

// The real application with its device callbacks recorded in call order and each frame's pixels
// kept. The overrides pass on to the base class, so the program's own start-up and clean-up run;
// failStart alone cuts that short. Making Render3DEnvironment public lets a test step through
// single passes without entering Run.
class TestApp : public CMyD3DApplication
{
public:
    using CD3DApplication::Render3DEnvironment;

    // Counts calls of Render, so a pass that draws nothing because the device is lost leaves it
    // unchanged.
    int frames = 0;
    // The frame after which Render posts a close. The count is compared after it has been raised,
    // so -1 never matches and the application runs on.
    int closeAfterFrames = -1;
    bool failStart = false;
    std::vector<std::string> calls;
    std::vector<uint32_t> lastFrame;

protected:
    HRESULT InitDeviceObjects() override
    {
        calls.push_back("InitDeviceObjects");
        // Fails before the base class is reached, so its device objects are not made; the call is
        // already recorded by then.
        if (failStart)
            return E_FAIL;
        return CMyD3DApplication::InitDeviceObjects();
    }
    HRESULT Render() override
    {
        const HRESULT hr = CMyD3DApplication::Render();
        ++frames;
        // The frames counted on are asked for: the loop leaves out frames in which nothing changed.
        if (frames < closeAfterFrames)
            GetGlobalScope().frameDemand.RequestFrame();
        int width = 0, height = 0;
        // Copied before returning to the caller, so the pixels are those this frame has just
        // drawn.
        ReadBackBufferPixels(m_pd3dDevice, lastFrame, width, height);
        // Equality posts the close once, and posting rather than sending lets this frame finish
        // before the message loop handles it.
        if (frames == closeAfterFrames)
            PostMessage(m_hWnd, WM_CLOSE, 0, 0);
        return hr;
    }
    HRESULT InvalidateDeviceObjects() override
    {
        calls.push_back("InvalidateDeviceObjects");
        return CMyD3DApplication::InvalidateDeviceObjects();
    }
    HRESULT RestoreDeviceObjects() override
    {
        // The device must already be usable again when the states are restored.
        const bool usable = m_pd3dDevice && m_pd3dDevice->TestCooperativeLevel() == D3D_OK;
        // A restore that comes too early is recorded under another name, so the comparison of the
        // call lists fails and its output shows the reason.
        calls.push_back(usable ? "RestoreDeviceObjects" : "RestoreDeviceObjects(before reset)");
        return CMyD3DApplication::RestoreDeviceObjects();
    }
    HRESULT DeleteDeviceObjects() override
    {
        calls.push_back("DeleteDeviceObjects");
        return CMyD3DApplication::DeleteDeviceObjects();
    }
    HRESULT FinalCleanup() override
    {
        calls.push_back("FinalCleanup");
        return CMyD3DApplication::FinalCleanup();
    }
};

// Follows one complete life from Create to quit. The close posted after the third frame must end
// Run with 0, and the clean-up must undo the start-up in reverse order and leave no device.
TEST(Application, StartsRunsFramesAndQuitsOnAClose)
{
    // The shipped application settings name the window.
    WriteWholeFile(TestFolder() + "Scripts/AppSettings.script",
                   ReadWholeFile(std::string(PULSEMILL_STAGE_DIR) + "/Scripts/AppSettings.script"));
    TestApp app;
    app.closeAfterFrames = 3;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    EXPECT_EQ(GetGlobalScope().device, app.GetDevice());
    EXPECT_EQ(GetGlobalScope().mainWindow, app.GetWindow());
    EXPECT_EQ(GetGlobalScope().screenWidth, 1024.0f);
    EXPECT_EQ(GetGlobalScope().screenHeight, 768.0f);
    ASSERT_NE(GetGlobalScope().appSettings, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(WindowFromHandle(app.GetWindow())), "Pulsemill");
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.frames, 3);
    // Restored objects are invalidated before the initialised ones are deleted, and the final
    // clean-up comes last.
    const std::vector<std::string> expected = {"InitDeviceObjects", "RestoreDeviceObjects", "InvalidateDeviceObjects",
                                               "DeleteDeviceObjects", "FinalCleanup"};
    EXPECT_EQ(app.calls, expected);
    EXPECT_EQ(app.GetDevice(), nullptr);
}

TEST(Application, EveryFrameIsClearedToTheClearColour)
{
    Setting(24)->value = 1; // a 32-bit back buffer keeps every colour exact
    Setting(12)->value = 0; // the main menu would cover the frame with its picture of the track screen
    TestApp app;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    // Each colour differs from the one before, so pixels left over from an earlier frame would not
    // pass.
    for (uint32_t colour : {0xFF000000u, 0xFF336699u, 0xFFFFFFFFu}) {
        GetGlobalScope().clearColour = colour;
        ASSERT_EQ(app.Render3DEnvironment(), S_OK);
        // Stops the test here if nothing was read back, since front and back need at least one
        // pixel.
        ASSERT_FALSE(app.lastFrame.empty());
        // The top byte is left out on both sides: 0xFF336699 is compared as 0x336699.
        const uint32_t rgb = colour & 0x00FFFFFFu;
        EXPECT_EQ(app.lastFrame.front() & 0x00FFFFFFu, rgb);
        EXPECT_EQ(app.lastFrame.back() & 0x00FFFFFFu, rgb);
        // On a 1024 by 768 frame this is pixel 393216, the first one of row 384, so the three
        // samples lie in the top, bottom and middle rows.
        EXPECT_EQ(app.lastFrame[app.lastFrame.size() / 2] & 0x00FFFFFFu, rgb);
    }
}

// Takes the device from loss to recovery in three passes: the first draws and then finds the loss,
// the second draws nothing, and the third resets the device and draws again.
TEST(Application, ADeviceLossInvalidatesResetsAndRestoresInOrder)
{
    TestApp app;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    ASSERT_EQ(app.Render3DEnvironment(), S_OK);
    // Drops the calls Create made, so the list compared at the end holds only those of the loss.
    app.calls.clear();

    ForceDeviceLoss(app.GetDevice());
    ASSERT_EQ(app.Render3DEnvironment(), S_OK); // the frame's Present finds the device lost
    EXPECT_TRUE(app.IsDeviceLost());
    // Read after the pass that found the loss, because that pass still rendered a frame.
    const int framesWhileLost = app.frames;
    ASSERT_EQ(app.Render3DEnvironment(), S_OK); // not yet resettable: no frame
    EXPECT_EQ(app.frames, framesWhileLost);
    ASSERT_EQ(app.Render3DEnvironment(), S_OK); // reset, then a frame
    EXPECT_FALSE(app.IsDeviceLost());
    EXPECT_EQ(app.frames, framesWhileLost + 1);
    // Neither InitDeviceObjects nor DeleteDeviceObjects may appear: a reset keeps the device. The
    // plain restore name also shows that the device was usable again by then.
    const std::vector<std::string> expected = {"InvalidateDeviceObjects", "RestoreDeviceObjects"};
    EXPECT_EQ(app.calls, expected);
}

// SDL has no call that presses a key; the state array it hands out is what it reads the keyboard from.
void HoldKey(SDL_Scancode key, bool held)
{
    // The entry keeps what is written here, so a hold must be paired with a release or later
    // frames still see the key down.
    const_cast<Uint8*>(SDL_GetKeyboardState(nullptr))[key] = held ? 1 : 0;
}

// Checks three situations in turn: the focus stays without the key, goes in each frame while the
// key is held, and stays again after the release.
TEST(Application, HoldingEscapeFreesTheMouseFocusInEveryFrame)
{
    TestApp app;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    FocusManager& focus = GetGlobalScope().focusManager;
    ASSERT_TRUE(focus.TakeFocus(7));
    ASSERT_EQ(app.Render3DEnvironment(), S_OK);
    EXPECT_EQ(focus.focusId, 7u) << "without Escape the focus stays";

    HoldKey(SDL_SCANCODE_ESCAPE, true);
    // Two frames, with the focus taken again after each, tell freeing in every frame from freeing
    // only at the moment of the press.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(app.Render3DEnvironment(), S_OK);
        EXPECT_EQ(focus.focusId, 0u) << "frame " << frame;
        ASSERT_TRUE(focus.TakeFocus(8));
    }
    HoldKey(SDL_SCANCODE_ESCAPE, false);
    ASSERT_EQ(app.Render3DEnvironment(), S_OK);
    EXPECT_EQ(focus.focusId, 8u) << "released, Escape frees nothing";
    // The focus manager belongs to the global scope, so the focus taken last is given up by hand.
    focus.focusId = 0;
}

// A failed start must set both display settings back to 0 and log the message. In the table, the
// language line is followed by 401 empty lines, numbers 0 to 400, which puts the message at number
// 401.
TEST(Application, AFailedStartFallsBackToTheSmallScreenAndReportsIt)
{
    // Both settings begin at 1, so the zeros checked below can only come from the failed start.
    Setting(23)->value = 1;
    Setting(24)->value = 1;
    // Text 401 of a table of the test's own: the failed start-up releases the text manager before the
    // message is shown.
    const ScopedLanguageTable texts("English\n" + std::string(401, '\n') + "Pulsemill could not start.\n");
    {
        // The application lives in a block of its own, so the settings and the log are checked
        // after it has been destroyed.
        TestApp app;
        app.failStart = true;
        EXPECT_TRUE(FAILED(app.Create(nullptr, 109, 105)));
        EXPECT_EQ(app.GetDevice(), nullptr);
    }
    EXPECT_EQ(Setting(23)->value, 0);
    EXPECT_EQ(Setting(24)->value, 0);
    EXPECT_TRUE(DebugLogHas("Start-up failed: Pulsemill could not start.\n"));
}

TEST(Application, AnEndSessionRequestWithoutAHookMayEndAndQuits)
{
    TestApp app;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    // The direct call shows the answer given to the system, 1 for yes; the posted message below
    // then takes the way through the message loop.
    EXPECT_EQ(app.MsgProc(app.GetWindow(), WM_QUERYENDSESSION, 0, 0), 1);
    PostMessage(app.GetWindow(), WM_QUERYENDSESSION, 0, 0);
    // That Run returns at all is part of the check, as closeAfterFrames is still -1 and no close
    // is posted by the frames.
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.GetDevice(), nullptr);
}

// One row of the table below: the two settings and the desktop size go in, the window size and the
// back buffer format are expected out.
struct DisplayCase
{
    int resolution;
    int bpp;
    int desktopWidth;
    int desktopHeight;
    uint32_t width;
    uint32_t height;
    D3DFORMAT format;
};

TEST(Application, DisplaySettingsChooseTheWindowSize)
{
    // Resolution 0 gives 1024 by 768 and 1 gives 1280 by 960 on whatever desktop is listed. 2
    // takes the larger size only if the desktop holds it both ways: 1280 by 959 and 1279 by 1200
    // each miss by one pixel and get the smaller one. The last row has values beyond the known
    // ones, 7 and 5, which are treated like 1 and 1.
    const DisplayCase cases[] = {
        {0, 0, 1920, 1080, 1024, 768, D3DFMT_R5G6B5},  {0, 1, 1920, 1080, 1024, 768, D3DFMT_X8R8G8B8},
        {1, 0, 1024, 768, 1280, 960, D3DFMT_R5G6B5},   {1, 1, 800, 600, 1280, 960, D3DFMT_X8R8G8B8},
        {2, 0, 1024, 768, 1024, 768, D3DFMT_R5G6B5},   {2, 0, 1280, 1024, 1280, 960, D3DFMT_R5G6B5},
        {2, 1, 1280, 960, 1280, 960, D3DFMT_X8R8G8B8}, {2, 1, 1280, 959, 1024, 768, D3DFMT_X8R8G8B8},
        {2, 1, 1279, 1200, 1024, 768, D3DFMT_X8R8G8B8}, {7, 5, 640, 480, 1280, 960, D3DFMT_X8R8G8B8},
    };
    for (const DisplayCase& c : cases) {
        // Fresh for each case, so a result that was not written cannot pass on the previous case's
        // values.
        uint32_t width = 0, height = 0;
        D3DFORMAT format = D3DFMT_UNKNOWN;
        CD3DApplication::ChooseDisplay(c.resolution, c.bpp, c.desktopWidth, c.desktopHeight, &width, &height, &format);
        EXPECT_EQ(width, c.width) << c.resolution << " on " << c.desktopWidth << "x" << c.desktopHeight;
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(format, c.format);
    }
}

// Counts its undos in a variable of the test, which must still exist whenever Undo runs.
class RecordedAction : public cUndoAction
{
public:
    explicit RecordedAction(int* undone) : undone_(undone) { size = 16; }
    void Redo() override {}
    void Undo() override { ++*undone_; }

private:
    int* undone_;
};

// Tries the same key against each thing that holds shortcuts back: the text-entry flag, a keyboard
// that is not live and a disabled table. DispatchShortcuts is called directly, so neither Create
// nor a frame is needed, and the test supplies the undo manager itself.
TEST(Application, ShortcutsWaitWhileTypingAndFollowTheLiveKeyboard)
{
    TestApp app;
    app.CreateKeyShortcuts();
    GlobalScope& scope = GetGlobalScope();
    UndoManager undo;
    scope.undoManager = &undo;
    int undone = 0;
    undo.AddAction(new RecordedAction(&undone), false);

    // Set once for the whole test: a dispatch that is held back must leave the key in place, since
    // the third one still acts on it.
    scope.keyboardState.lastKeyDown = 'Z';
    scope.textEntryFlag = 1;
    app.DispatchShortcuts();
    EXPECT_EQ(app.GetShortcutTable().GetPressedAction(), -1);
    // With the flag gone, only the keyboard state can hold back the next dispatch.
    EXPECT_EQ(scope.textEntryFlag, 0u) << "the flag is consumed";
    EXPECT_EQ(undone, 0);

    scope.keyboardState.live = 0;
    app.DispatchShortcuts();
    EXPECT_EQ(app.GetShortcutTable().GetPressedAction(), -1);
    EXPECT_EQ(undone, 0);

    scope.keyboardState.live = 1;
    app.DispatchShortcuts();
    EXPECT_EQ(app.GetShortcutTable().GetPressedAction(), 45);
    EXPECT_EQ(undone, 1) << "plain Z undoes on the track screen";

    app.GetShortcutTable().enabled = 0;
    app.DispatchShortcuts();
    EXPECT_EQ(app.GetShortcutTable().GetPressedAction(), -1);
    // Still 1 from the dispatch before, so the disabled table added no second undo.
    EXPECT_EQ(undone, 1);
    // The manager is a local object, so the global pointer must not outlast it.
    scope.undoManager = nullptr;
}

// An edit whose undo repaints, as the envelope overlay's curve edits do.
class DrawingAction : public cUndoAction
{
public:
    DrawingAction() { size = 16; }
    void Redo() override { Draw(); }
    void Undo() override { Draw(); }

private:
    // Undo and Redo share this drawing, so either key leads to a batch that needs an open scene.
    static void Draw()
    {
        BatchRenderer* renderer = GetGlobalScope().batchRenderer;
        const float rect[4] = {10, 10, 40, 20};
        renderer->BeginBatch(nullptr);
        renderer->AddRect(rect, 0xFF3F7FBF);
        renderer->EndBatch();
    }
};

// Z and its redo act inside the frame's scene, so what they repaint is drawn, not refused with an alert.
TEST(Application, UndoAndRedoByKeyDrawInsideTheScene)
{
    TestApp app;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    GlobalScope& scope = GetGlobalScope();
    ASSERT_EQ(app.Render3DEnvironment(), S_OK);
    scope.undoManager->AddAction(new DrawingAction, false);
    // Set before the pass, so the shortcut is dispatched by the frame itself and not by a direct
    // call as in the other shortcut tests.
    scope.keyboardState.lastKeyDown = 'Z';
    ASSERT_EQ(app.Render3DEnvironment(), S_OK);
    // Redo needs an action that has been undone, so this pass must follow the one with Z.
    scope.keyboardState.lastKeyDown = 'Y';
    ASSERT_EQ(app.Render3DEnvironment(), S_OK);
    // A refused draw would show in two places, as a line in the log and as an alert in the dialog;
    // both are checked.
    EXPECT_EQ(DebugLogText().find("Couldn't draw indexed prim"), std::string::npos) << DebugLogText();
    EXPECT_FALSE(scope.interfaceRoot->IsDialogOpen()) << "no alert";
}

} // namespace

// The program's alerts once the interface root exists: in the dialog (whose drawing the dialog tests check), and
// while it is open no key shortcut runs.
TEST(Application, AlertsShowInTheDialogAndHoldTheShortcuts)
{
    TestApp app;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    GlobalScope& scope = GetGlobalScope();
    ASSERT_NE(scope.interfaceRoot, nullptr);
    ASSERT_EQ(app.Render3DEnvironment(), S_OK);
    // The handler is installed for this one alert and removed straight after it, so later alerts
    // do not reach the dialog through it.
    SetAlertHandler(ShowAlertInDialog);
    AlertBox("The sound card went away\n");
    SetAlertHandler(nullptr);
    ASSERT_EQ(app.Render3DEnvironment(), S_OK);
    EXPECT_TRUE(scope.interfaceRoot->IsDialogOpen());
    EXPECT_STREQ(scope.interfaceRoot->GetDialog()->GetMessageText(), "The sound card went away\n");

    UndoManager undo;
    // Create has run here, so the application's own manager is kept aside. It must be back before
    // the test ends, because the local one is destroyed before the application.
    UndoManager* savedUndo = scope.undoManager;
    scope.undoManager = &undo;
    int undone = 0;
    undo.AddAction(new RecordedAction(&undone), false);
    scope.keyboardState.lastKeyDown = 'Z';
    app.DispatchShortcuts();
    // The same key and action undo once in the test without a dialog, so the open dialog accounts
    // for the 0.
    EXPECT_EQ(undone, 0) << "no shortcut under an open dialog";
    scope.undoManager = savedUndo;
}
