// The graphics fixture: managers made on the recording device, released and unbound afterwards.
#include "common/gfx_fixture.h"

#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/text_manager.h"
#include "gfx/batch_renderer.h"
#include "gfx/font.h"
#include "gfx/graphics_managers.h"
#include "gfx/sprite_manager.h"
#include "gfx/texture_manager.h"
#include "platform/window/window.h"

// Puts a recording device in front of the test's device and fills the global scope with managers
// made on it. The scope outlives a test, so the old screen size and texts are kept for TearDown to
// put back. The base fixture is set up first and torn down last, as the recorder wraps its device.
void GfxTest::SetUp()
{
    DeviceTest::SetUp();
    // An ASSERT in the base SetUp leaves only that function, so without this the code would go on
    // with no device.
    if (HasFatalFailure())
        return;
    recorder_ = new RecordingDevice(device_);
    GlobalScope& scope = GetGlobalScope();
    scope.device = recorder_;
    scope.mainWindow = HandleFromWindow(window_);
    savedWidth_ = scope.screenWidth;
    savedHeight_ = scope.screenHeight;
    scope.screenWidth = static_cast<float>(windowWidth_);
    scope.screenHeight = static_cast<float>(windowHeight_);
    scope.resolution.BuildPaths();
    SetSpriteStates();
    scope.batchRenderer = new BatchRenderer;
    scope.textureManager = new TextureManager(recorder_, textureCapacity_);
    scope.fontManager = new FontManager;
    scope.spriteManager = new SpriteManager(kSpriteCapacity);
    // Drops the calls made during set-up, so a test counts only its own.
    recorder_->ClearRecord();
    logStart_ = DebugLogMark();
}

void GfxTest::UseHighResolution()
{
    GlobalScope& scope = GetGlobalScope();
    // Read before the manager is deleted, as the new one takes the same capacity.
    const int32_t capacity = scope.spriteManager->capacity;
    delete scope.spriteManager;
    delete scope.fontManager;
    // The textures go too: the larger skin's sheets have the same names.
    delete scope.textureManager;
    scope.textureManager = new TextureManager(recorder_, textureCapacity_);
    scope.fontManager = new FontManager;
    scope.spriteManager = new SpriteManager(capacity);
    scope.spriteManager->LoadFolder((std::string(PULSEMILL_STAGE_DIR) + "/Bitmaps/1280x960").c_str(), true);
    scope.resolution.SetHiRes(true);
    scope.resolution.SetScaling(true);
    highResolution_ = true;
}

void GfxTest::UseShippedTexts()
{
    // The table must be in the test folder before the TextManager is made, as it is read from
    // there.
    WriteWholeFile(TestFolder() + "Language/Language.csv",
                   ReadWholeFile(std::string(PULSEMILL_STAGE_DIR) + "/Language/Language.csv"));
    GlobalScope& scope = GetGlobalScope();
    // The first call keeps the scope's own texts; a later one deletes only the table made here.
    if (!savedTexts_)
        savedTexts_ = scope.textManager;
    else
        delete scope.textManager;
    scope.textManager = new TextManager("English");
}

void GfxTest::TearDown()
{
    GlobalScope& scope = GetGlobalScope();
    if (savedTexts_) {
        delete scope.textManager;
        scope.textManager = savedTexts_;
        savedTexts_ = nullptr;
    }
    if (highResolution_) {
        scope.resolution.SetScaling(false);
        scope.resolution.SetHiRes(false);
        highResolution_ = false;
    }
    // The managers go while the recorder they were made on still exists.
    ReleaseGraphicsManagers(scope);
    scope.device = nullptr;
    scope.mainWindow = nullptr;
    scope.screenWidth = savedWidth_;
    scope.screenHeight = savedHeight_;
    if (recorder_)
        recorder_->Release();
    recorder_ = nullptr;
    // Comes last, because it expects the device's reference count to drop to zero.
    DeviceTest::TearDown();
}

int GfxTest::LogLinesWith(const std::string& text) const
{
    // Counts from the mark made at the end of SetUp, so lines logged by the set-up are left out.
    return static_cast<int>(logStart_.Count(text));
}

std::string GfxTest::File(const std::string& name)
{
    return TestFolder() + name;
}

int GfxTest::DrawsWith(IDirect3DBaseTexture9* texture) const
{
    int draws = 0;
    for (const RecordedDraw& draw : recorder_->Draws())
        if (draw.texture == texture)
            ++draws;
    return draws;
}
