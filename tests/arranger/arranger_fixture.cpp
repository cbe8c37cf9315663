// The root-screen fixture.
#include "arranger_fixture.h"

#include "audio/sound_driver.h"
#include "common/plugin_folder.h"
#include "core/global_scope.h"
#include "fx/plugin_manager.h"
#include "sampleplayer/sample_player_riff.h"
#include "gfx/sprite_manager.h"
#include "core/undo_manager.h"

#include <cstdio>
#include "song/palette.h"
#include "song/palette_lists.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "song/sound_clip.h"
#include "ui/interface_global.h"
#include "ui/interface_menu.h"

// Builds the whole root screen around a track grid for each test, plays scripted input into it and
// takes it down again. SetUp connects the song, the pop-up holder, the interface root and the grid
// through the global scope, and TearDown undoes those links before freeing what they point to. The
// mouse helpers turn cells into pixels with CellX and CellY and go through Play, whose frames all
// end in GridFrame. The clip helpers skip the mouse and write to the song and the palette
// directly.
void ArrangerTest::SetUp()
{
    WidgetTest::SetUp();
    // A failed ASSERT returns only from the function it stands in, so SetUp has to ask before
    // going on.
    if (HasFatalFailure())
        return;
    BeforeBuild();
    if (HasFatalFailure())
        return;
    CreatePaletteLists(Scope());
    ASSERT_EQ(GetSongData().Init(), S_OK);
    GlobalScope& scope = Scope();
    scope.screenWidth = static_cast<float>(windowWidth_);
    scope.screenHeight = static_cast<float>(windowHeight_);
    holder_ = std::make_unique<cPopupMenuHolder>();
    savedHolder_ = scope.popupMenuHolder;
    scope.popupMenuHolder = holder_.get();
    // The root is in the scope and bound before the grid is built, so a lookup made during Build
    // finds this one.
    root_ = new cInterfaceGlobal;
    scope.interfaceRoot = root_;
    BindInterfaceRoot(root_);
    grid_ = new TrackGrid;
    grid_->Build();
    arranger_ = grid_->GetArranger();
    ASSERT_NE(arranger_, nullptr);
    ASSERT_EQ(GetTrackArranger(), arranger_);
    // The first frames lay the grid out and let the first scroll settle.
    GridFrames(2);
}

void ArrangerTest::TearDown()
{
    // A test that leaves early through an ASSERT may still hold a key down, so both are let go
    // here.
    HoldKey(SDL_SCANCODE_LSHIFT, false);
    HoldKey(SDL_SCANCODE_LCTRL, false);
    GetSongTransport().Stop(true);
    // TearDown also runs after a SetUp that stopped half way, hence the null check.
    if (Scope().undoManager)
        Scope().undoManager->Clear();
    delete grid_;
    grid_ = nullptr;
    GlobalScope& scope = Scope();
    BindInterfaceRoot(nullptr);
    if (scope.interfaceRoot == root_)
        scope.interfaceRoot = nullptr;
    delete root_;
    root_ = nullptr;
    // The scope gets its former holder back before this one is freed, so it is not left pointing
    // at a dead object.
    scope.popupMenuHolder = savedHolder_;
    holder_.reset();
    GetSongData().Init();
    ClearClipAndChainPalettes();
    GetSoundDriver().CloseOutput();
    WidgetTest::TearDown();
}

void ArrangerTest::GridFrame()
{
    root_->UpdatePulses();
    Frame([this] {
        holder_->Update();
        root_->BeginFrame();
        grid_->Render(0.0f, 0.0f);
        holder_->Render();
        root_->Render(-1.0f, -1.0f);
    });
}

void ArrangerTest::GridFrames(int frames)
{
    for (int i = 0; i < frames; ++i) {
        // The clock moves only here, 16 ms a frame, so 40 frames are 640 ms; a bare GridFrame
        // draws again at the same time.
        Advance(16);
        GridFrame();
    }
}

void ArrangerTest::Play(const std::vector<InputStep>& steps)
{
    PlaySteps(steps, [this](int frames) { GridFrames(frames); });
}

float ArrangerTest::CellX(int bar) const
{
    const float* rect = arranger_->GetGridRect();
    // At 60 pixels a bar and a grid starting at 159, bar 5 is at 159 + 5.5 * 60 = 489. Scrolled by
    // 80, the first visible bar is 1 and 20 pixels of it are hidden, which gives 159 + 4.5 * 60 -
    // 20 = 409.
    return rect[0] + (static_cast<float>(bar - arranger_->GetFirstVisibleBar()) + 0.5f) * arranger_->GetCellWidth() -
           static_cast<float>(arranger_->GetScrollX() % static_cast<int>(arranger_->GetCellWidth()));
}

float ArrangerTest::CellY(int track) const
{
    const float* rect = arranger_->GetGridRect();
    // Inside the clip strip, above the cell's lower 5 of 28.
    return rect[1] + static_cast<float>(track - arranger_->GetFirstVisibleTrack()) * arranger_->GetCellHeight() +
           arranger_->GetCellHeight() * 0.4f -
           static_cast<float>(arranger_->GetScrollY() % static_cast<int>(arranger_->GetCellHeight()));
}

void ArrangerTest::ClickCell(int track, int bar)
{
    Play({{InputStep::MOVE, static_cast<int>(CellX(bar)), static_cast<int>(CellY(track))},
          {InputStep::PRESS_LEFT},
          {InputStep::RELEASE_LEFT}});
}

void ArrangerTest::DragCell(int fromTrack, int fromBar, int toTrack, int toBar)
{
    // Both ends are worked out before the first step is played, so scrolling during the drag does
    // not shift the target.
    const int x1 = static_cast<int>(CellX(toBar));
    const int y1 = static_cast<int>(CellY(toTrack));
    Play({{InputStep::MOVE, static_cast<int>(CellX(fromBar)), static_cast<int>(CellY(fromTrack))},
          {InputStep::PRESS_LEFT},
          {InputStep::MOVE, x1, y1},
          {InputStep::MOVE, x1 + 1, y1},
          {InputStep::RELEASE_LEFT}});
}

void ArrangerTest::ClickOn(const cInterfaceObject* object)
{
    ASSERT_NE(object, nullptr);
    Play({{InputStep::MOVE, static_cast<int>(object->x + object->width / 2),
           static_cast<int>(object->y + object->height / 2)},
          {InputStep::PRESS_LEFT},
          {InputStep::RELEASE_LEFT}});
}

SoundClip* ArrangerTest::PlaceClip(int track, int bar, int bars)
{
    auto* clip = new SoundClip;
    clip->length = bars;
    clip->colour = 0xFF40A0E0;
    clip->oneBarSprite = Scope().spriteManager->FindSprite("SoundClipSingle", false);
    clip->firstCellSprite = Scope().spriteManager->FindSprite("SampleClipFirst", false);
    clip->SetPath("Clips\\Test.clp");
    Scope().clipPalette->Add(clip);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(GetSongData().PlaceClip(clip, track, bar, bars), track);
    return clip;
}

SoundClip* ArrangerTest::ClipAt(int track, int bar) const
{
    return GetSongData().GetClipAt(track, bar);
}

UndoManager& ArrangerTest::History() const
{
    return *Scope().undoManager;
}

void ArrangerTest::CancelTheDialog()
{
    ASSERT_TRUE(root_->IsDialogOpen());
    GridFrame();
    HoldKey(SDL_SCANCODE_ESCAPE, true);
    GridFrame();
    HoldKey(SDL_SCANCODE_ESCAPE, false);
    GridFrames(2);
}

void ArrangerTest::LoadSamplePlayer()
{
    const std::string folder = MakePluginFolder("arranger-plugins", {ShippedPluginLibrary("sampleplayer.so")});
    ASSERT_EQ(GetPluginManager().Init(nullptr, folder.c_str()), S_OK);
    ASSERT_TRUE(GetPluginManager().IsPluginLoaded(kSamplePlayerId));
}

SoundClip* ArrangerTest::SampleClip(const char* samplePath, const char* clipPath, bool inPalette)
{
    auto* clip = new SoundClip;
    // The record is used without a null check, so LoadSamplePlayer has to come first.
    const PluginRecord* record = GetPluginManager().GetPluginRecord(kSamplePlayerId);
    EXPECT_NE(clip->NewClip(static_cast<uint32_t>(record->riffSize), kSamplePlayerId, 1, 0, 0, record->clipInfo),
              nullptr);
    auto* riff = reinterpret_cast<SamplePlayerRiff*>(clip->riff);
    std::snprintf(riff->samplePath, sizeof(riff->samplePath), "%s", samplePath);
    riff->gain = 1.0f;
    record->SetRiffDataPlugin(clip->riff);
    clip->SetPath(clipPath);
    if (inPalette)
        Scope().clipPalette->Add(clip);
    return clip;
}
