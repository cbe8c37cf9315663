// Opening files from the browser on the test screen: WAV files into the sample palette (large ones on a worker
// behind the progress dialog, which Cancel ends with the palette as it was), clip files into the clip palette, a
// song that replaces the current one, the name question on a clash, and previews.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sound_driver.h"
#include "audio/wave_file.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "file_screen_fixture.h"
#include "media/file_entries.h"
#include "media/file_palette_entries.h"
#include "song/palette.h"
#include "song/sample_palette.h"
#include "song/song_data.h"
#include "song/sound_clip.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/interface_text.h"

namespace {

// A stereo 16-bit WAV of that many bytes of silence, written in blocks (too large to build in memory first).
void WriteLargeWav(const std::string& path, uint32_t dataBytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Packed, so the fields follow one another without padding and can be written in one call as
    // the 44-byte WAV header. The integers go out in the host's byte order, which has to be
    // little-endian as RIFF wants it.
    struct
    {
        char riff[4] = {'R', 'I', 'F', 'F'};
        uint32_t size;
        char wave[4] = {'W', 'A', 'V', 'E'};
        char fmt[4] = {'f', 'm', 't', ' '};
        uint32_t fmtSize = 16;
        uint16_t tag = 1;
        uint16_t channels = 2;
        uint32_t rate = 44100;
        uint32_t byteRate = 44100 * 4;
        uint16_t align = 4;
        uint16_t bits = 16;
        char data[4] = {'d', 'a', 't', 'a'};
        uint32_t dataSize;
    } __attribute__((packed)) header;
    static_assert(sizeof(header) == 44);
    // The RIFF size counts what follows its own field: the 44 header bytes less the first 8, plus
    // the data. For 3 MiB of data that is 3145728 + 36 = 3145764.
    header.size = 36 + dataBytes;
    header.dataSize = dataBytes;
    std::fwrite(&header, sizeof(header), 1, file);
    std::vector<char> block(1 << 20, 0);
    // The step is a whole block even when the last write is shorter, so written may pass dataBytes
    // and end the loop. The min keeps that last write to the bytes still owed, so the file matches
    // the sizes in its header.
    for (uint32_t written = 0; written < dataBytes; written += static_cast<uint32_t>(block.size()))
        std::fwrite(block.data(), 1, std::min<size_t>(block.size(), dataBytes - written), file);
    std::fclose(file);
}

class OpenFiles : public FileScreenTest
{
protected:
    Palette<cSamplePaletteEntry>& Samples() const { return *Scope().samplePalette; }
    Palette<SoundClip>& Clips() const { return *Scope().clipPalette; }
    std::string Text(int id) const { return GetText(id); }
    // Frames until the condition holds, at most limit of them; how many it took.
    template <class Condition> int FramesUntil(Condition done, int limit)
    {
        // The condition is tested before a frame runs, so one that already holds gives 0. After
        // the last frame it is not tested again: a return of limit says nothing about it, and
        // callers check the state themselves afterwards.
        for (int i = 0; i < limit; ++i) {
            if (done())
                return i;
            ScreenFrames(1);
        }
        return limit;
    }
};

// A double click opens the file silently, while Activate() in the next test ends the same load
// with a confirmation. The sample's name is the file's without the extension.
TEST_F(OpenFiles, ADoubleClickedWavBecomesASampleWithoutAMessage)
{
    MakeList(MakeTree());
    DoubleClickRow("kick drum.wav");
    ASSERT_EQ(Samples().GetCount(), 1u);
    EXPECT_EQ(Samples().GetEntries().front()->GetName(), "kick drum");
    EXPECT_EQ(Samples().GetEntries().front()->GetFrames(), 4410u);
    EXPECT_FALSE(DialogOpen());
}

TEST_F(OpenFiles, OpeningAWavByTheCommandConfirmsIt)
{
    MakeList(MakeTree());
    Row("kick drum.wav")->Activate();
    ScreenFrame();
    ASSERT_EQ(Samples().GetCount(), 1u);
    ASSERT_TRUE(DialogOpen());
    EXPECT_EQ(DialogText(), Text(TEXT_ITEM_ADDED));
}

// Activate() is used because it reports its outcome in a dialog. The refusal must leave the
// palette empty as well as show its text.
TEST_F(OpenFiles, ADamagedWavIsRefusedWithAMessage)
{
    MakeList(MakeTree());
    Row("damaged.wav")->Activate();
    ScreenFrame();
    EXPECT_EQ(Samples().GetCount(), 0u);
    ASSERT_TRUE(DialogOpen());
    EXPECT_EQ(DialogText(), Text(TEXT_CANNOT_ADD_SAMPLE));
}

// The first load takes the name, so the second has to ask. The question starts with the clashing
// name in its entry field and comes back until an answer can be used.
TEST_F(OpenFiles, ANameClashAsksUntilThePlainNameIsFree)
{
    MakeList(MakeTree());
    DoubleClickRow("kick drum.wav");
    ASSERT_EQ(Samples().GetCount(), 1u);
    DoubleClickRow("kick drum.wav");
    ASSERT_TRUE(DialogOpen());
    EXPECT_EQ(DialogText(), Text(TEXT_NAME_TAKEN));
    ASSERT_NE(root_->GetDialog()->GetEntry(), nullptr);
    EXPECT_STREQ(root_->GetDialog()->GetEntry()->GetText(), "kick drum");
    // A name that leads out of the folder is no name: the question comes again.
    for (const char* refused : {"../x", "/x", "..", "kick drum"}) {
        // The first three answers are paths instead of names, and the last is the name still in
        // use. The count staying at 1 shows that a refused answer adds nothing before the question
        // returns.
        TypeIntoDialog(refused);
        ClickDialogButton(0);
        ScreenFrame();
        ASSERT_TRUE(DialogOpen()) << refused;
        EXPECT_EQ(DialogText(), Text(TEXT_NAME_TAKEN)) << refused;
        EXPECT_EQ(Samples().GetCount(), 1u) << refused;
    }
    TypeIntoDialog("Kick 2");
    ClickDialogButton(0);
    ScreenFrames(2);
    ASSERT_EQ(Samples().GetCount(), 2u);
    const cSamplePaletteEntry* added = Samples().GetEntries().back();
    EXPECT_EQ(added->GetName(), "Kick 2");
    // The answer replaces only the name part of the path: the folder stays that of the opened
    // file, and the .wav ending is put back on.
    EXPECT_EQ(added->GetFullName(), TestFolder() + "tree/Kick 2.wav");
}

// A date and time in front of the name marks a backup copy. The 21 characters of "Dec 19 10-20-49
// 2026 " and the extension are dropped, which leaves "Hat".
TEST_F(OpenFiles, ABackupCopyOpensUnderTheNameItHadBefore)
{
    const std::string tree = MakeTree();
    WriteWav(tree + "/Dec 19 10-20-49 2026 Hat.wav", 100);
    MakeList(tree);
    DoubleClickRow("Dec 19 10-20-49 2026 Hat.wav");
    ASSERT_EQ(Samples().GetCount(), 1u);
    EXPECT_EQ(Samples().GetEntries().front()->GetName(), "Hat");
}

TEST_F(OpenFiles, AWavOfSomeMegabytesLoadsOnAWorkerBehindTheProgressDialog)
{
    const std::string tree = MakeTree();
    WriteLargeWav(tree + "/big.wav", 3 * 1024 * 1024);
    MakeList(tree);
    auto* big = dynamic_cast<cWavListEntry*>(Row("big.wav"));
    ASSERT_NE(big, nullptr);
    big->Activate();
    // Checked before a frame has run: the load must be under way when Activate() returns, not
    // finished inside the call.
    EXPECT_NE(big->GetLoadState(), cWavListEntry::LOAD_IDLE);
    const int frames = FramesUntil([&] { return Samples().GetCount() == 1u; }, 2000);
    ASSERT_EQ(Samples().GetCount(), 1u);
    // FramesUntil gives 0 if the sample is there before the first frame, so a count above 0 shows
    // that the load was spread over frames.
    EXPECT_GT(frames, 0);
    // A stereo 16-bit frame takes 4 bytes, so 3145728 bytes make 786432 frames.
    EXPECT_EQ(Samples().GetEntries().front()->GetFrames(), 3u * 1024 * 1024 / 4);
    // The worker's close of the progress reaches the dialog at the start of a frame; the confirmation follows it.
    ScreenFrames(1);
    ASSERT_TRUE(DialogOpen());
    EXPECT_EQ(DialogText(), Text(TEXT_ITEM_ADDED));
}

TEST_F(OpenFiles, CancelEndsALargeLoadWithThePaletteAsItWas)
{
    const std::string tree = MakeTree();
    // The size is chosen for time: the load must still be running after the dialog has opened and
    // three more frames have passed. The assertion on LOAD_RUNNING below tells a machine that was
    // too quick from a cancel that failed.
    WriteLargeWav(tree + "/huge.wav", 200u * 1024 * 1024);
    MakeList(tree);
    auto* huge = dynamic_cast<cWavListEntry*>(Row("huge.wav"));
    ASSERT_NE(huge, nullptr);
    huge->Activate();
    // Frames keep coming while the worker reads; the dialog shows its progress and its cancel button.
    FramesUntil([&] { return DialogOpen(); }, 50);
    ASSERT_TRUE(DialogOpen());
    EXPECT_EQ(DialogText(), Text(TEXT_LOADING_FILE));
    ScreenFrames(3);
    ASSERT_EQ(huge->GetLoadState(), cWavListEntry::LOAD_RUNNING) << "the load ended before it could be cancelled";
    ClickDialogButton(0);
    // Cancelling takes effect over later frames, so both ends are awaited: the row back at idle
    // and the dialog gone. Either one alone could come first.
    FramesUntil([&] { return huge->GetLoadState() == cWavListEntry::LOAD_IDLE && !DialogOpen(); }, 3000);
    EXPECT_EQ(huge->GetLoadState(), cWavListEntry::LOAD_IDLE);
    EXPECT_FALSE(DialogOpen());
    EXPECT_EQ(Samples().GetCount(), 0u);
    // The row must not keep a partly read sample after the cancel.
    EXPECT_EQ(huge->GetLoadedSample(), nullptr);
}

TEST_F(OpenFiles, ARelistWhileAWorkerLoadsWaitsForIt)
{
    const std::string tree = MakeTree();
    WriteLargeWav(tree + "/huge.wav", 200u * 1024 * 1024);
    MakeList(tree);
    Row("huge.wav")->Activate();
    // These frames let the load get going, so that the relist below meets a worker at work.
    ScreenFrames(2);
    // The rows go with the load still running: the row cancels it and waits, so nothing writes into it after.
    list_->Refresh();
    // The relist drops the rows, so a row pointer taken before it must not be used here. Only the
    // dialog and the palette can show how the load ended.
    FramesUntil([&] { return !DialogOpen(); }, 3000);
    EXPECT_FALSE(DialogOpen());
    EXPECT_EQ(Samples().GetCount(), 0u);
}

TEST_F(OpenFiles, AClipFileBecomesAClipOfTheClipPalette)
{
    // Clip files need the sample player, so it is loaded before the clip is written and the folder
    // listed.
    LoadSamplePlayer();
    const std::string tree = MakeTree();
    WriteClipFile(tree + "/Beat.scl");
    MakeList(tree);
    // Checking the kind first separates a file listed wrongly from a clip that fails to load.
    ASSERT_EQ(Row("Beat.scl")->GetFileKind(), FILE_KIND_CLIP);
    DoubleClickRow("Beat.scl");
    ASSERT_EQ(Clips().GetCount(), 1u);
    EXPECT_EQ(Clips().GetEntries().front()->GetName(), "Beat");
    EXPECT_FALSE(DialogOpen());
}

TEST_F(OpenFiles, ASongFileReplacesTheCurrentSongOneChunkAFrame)
{
    const std::string tree = MakeTree();
    // With unsaved changes the program would ask before replacing the song, as the next test
    // shows, and the load would not start at once.
    GetSongData().SetModified(false);
    MakeList(tree);
    auto* tune = dynamic_cast<cSongListEntry*>(Row("Tune.pm7"));
    ASSERT_NE(tune, nullptr);
    DoubleClickRow("Tune.pm7");
    // Right after the double click the load may still be running or may already have come to its
    // dialog, so either is accepted.
    EXPECT_TRUE(tune->IsLoading() || DialogOpen());
    FramesUntil([&] { return !tune->IsLoading(); }, 500);
    ScreenFrame();
    EXPECT_FALSE(tune->IsLoading());
    // The driver must be running again once the song is in, or the new song could not be heard.
    EXPECT_FALSE(GetSoundDriver().IsPaused());
    ASSERT_TRUE(DialogOpen());
    EXPECT_EQ(DialogText(), Text(TEXT_ITEM_ADDED));
}

TEST_F(OpenFiles, UnsavedChangesAreAskedAboutAndNoKeepsTheSong)
{
    const std::string tree = MakeTree();
    MakeList(tree);
    // Set after the list is built and just before the opening, so the question depends on this
    // flag alone.
    GetSongData().SetModified(true);
    auto* tune = dynamic_cast<cSongListEntry*>(Row("Tune.pm7"));
    tune->Activate();
    ScreenFrame();
    ASSERT_TRUE(DialogOpen());
    EXPECT_EQ(DialogText(), Text(TEXT_DISCARD_SONG_QUESTION));
    ClickDialogButton(1);
    ScreenFrames(2);
    EXPECT_FALSE(tune->IsLoading());
    // The flag still being set shows that No left the song alone and did not mark it as saved
    // either.
    EXPECT_TRUE(GetSongData().IsModified());
    EXPECT_FALSE(DialogOpen());
}

TEST_F(OpenFiles, ASingleClickPreviewsAndTheNextPreviewLetsTheLastSampleGo)
{
    const std::string tree = MakeTree();
    MakeList(tree);
    ClickRow("kick drum.wav");
    Advance(500);
    ScreenFrames(2);
    auto* kick = dynamic_cast<cWavListEntry*>(Row("kick drum.wav"));
    ASSERT_NE(kick->GetLoadedSample(), nullptr);
    // A preview's sample belongs to the row and never enters the palette. A click taken as a
    // double click would have raised this count to 1.
    EXPECT_EQ(Samples().GetCount(), 0u);
    // A second preview of the same row replaces its sample (the sanitizer's leak check holds the old one to it).
    ClickRow("kick drum.wav");
    Advance(500);
    ScreenFrames(2);
    EXPECT_NE(kick->GetLoadedSample(), nullptr);
    EXPECT_EQ(Samples().GetCount(), 0u);
}

TEST_F(OpenFiles, MovingTheMouseAwayEndsAPreviewLoadSilently)
{
    const std::string tree = MakeTree();
    WriteLargeWav(tree + "/huge.wav", 200u * 1024 * 1024);
    MakeList(tree);
    ClickRow("huge.wav");
    Advance(500);
    ScreenFrames(1);
    auto* huge = dynamic_cast<cWavListEntry*>(Row("huge.wav"));
    // The preview must still be loading here, or the mouse move below would have nothing to end.
    ASSERT_EQ(huge->GetLoadState(), cWavListEntry::LOAD_RUNNING);
    const cInterfaceEntry* row = huge;
    // The pointer goes to a spot 30 to the right of the row's middle at the same height, without a
    // button. For a row at x 270 and 200 wide that is 270 + 100 + 30 = 400.
    Play({{InputStep::MOVE, static_cast<int>(row->x + row->width / 2 + 30), static_cast<int>(row->y + row->height / 2)}});
    FramesUntil([&] { return huge->GetLoadState() == cWavListEntry::LOAD_IDLE && !DialogOpen(); }, 3000);
    EXPECT_EQ(huge->GetLoadState(), cWavListEntry::LOAD_IDLE);
    // Unlike a finished opening by Activate(), an abandoned preview leaves no message behind.
    EXPECT_FALSE(DialogOpen());
    EXPECT_EQ(huge->GetLoadedSample(), nullptr);
}

TEST_F(OpenFiles, TheAcceptedExtensionsEndWithTheProgramsOwnAndIgnoreCase)
{
    LoadSamplePlayer();
    BuildAcceptedExtensions();
    const std::vector<std::string>& extensions = GetAcceptedExtensions();
    // Fewer than three entries would put end() - 3 before the start of the vector, so the test has
    // to stop here.
    ASSERT_GE(extensions.size(), 3u);
    // Only the last three and their order are fixed. What comes before them is left open.
    EXPECT_EQ(std::vector<std::string>(extensions.end() - 3, extensions.end()),
              (std::vector<std::string>{"wav", "PM7", "scl"}));
    // Both directions are tried: PM7 is stored in capitals and asked for in small letters, wav the
    // other way round.
    EXPECT_TRUE(IsAcceptedExtension("pm7"));
    EXPECT_TRUE(IsAcceptedExtension("WAV"));
    EXPECT_FALSE(IsAcceptedExtension("txt"));
}

} // namespace
