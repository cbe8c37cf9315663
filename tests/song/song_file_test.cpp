// Song files on disk: round trips of the whole song, files read and written by an independent implementation of
// the format, damaged files, saves that fail, the temporary files and the incremental load.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "common/case_name.h"
#include "common/delay_items.h"
#include "common/sample_song.h"
#include "common/test_environment.h"
#include "core/file_helpers.h"
#include "core/global_scope.h"
#include "core/modal_progress.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "feedbackdelay/feedback_delay_riff.h"
#include "fx/fx_chain.h"
#include "fx/fx_chain_palette.h"
#include "fx/master_fx.h"
#include "platform/files/paths.h"
#include "sampleplayer/sample_player_riff.h"
#include "song/load_save.h"
#include "song/palette.h"
#include "song/song_data.h"
#include "song/sound_clip.h"
#include "song_file_format.h"

namespace {

namespace fs = std::filesystem;
using namespace songfile;

// SetUp writes a sample under this path, so a clip that names it can take its sample again when a
// song loads. The path uses the program's backslash form.
constexpr const char* kImpulsePath = "Samples\\Impulse.wav";

// Builds the riff data of a sample player clip as the file holds it: the raw bytes of the struct,
// so the struct's layout is the format here. The size field covers header and data together, 440
// bytes in all. Tests pass an id such as 40 or 41 for a plug-in that the program does not have.
std::string PlayerRiff(const char* sample, uint32_t bars = 1, uint32_t pluginId = kSamplePlayerId)
{
    // The braces zero every field that is not set below. The sample slot therefore starts at 0,
    // and a test that finds another value after a load knows that the loader filled it in.
    SamplePlayerRiff riff{};
    riff.header.pluginId = pluginId;
    riff.header.size = sizeof(riff);
    riff.header.gain = 1.0f;
    riff.header.length = bars;
    std::snprintf(riff.samplePath, sizeof(riff.samplePath), "%s", sample);
    riff.gain = 1.0f;
    return std::string(reinterpret_cast<const char*>(&riff), sizeof(riff));
}

// The chunks for all 99 tracks, numbered 0 to 98, each with volume 100 and pan 0. A chunk is 8
// bytes of head and 12 of body, so the second one starts at byte 20; the damaged files that cut
// this string short rely on that.
std::string Tracks()
{
    std::string body;
    for (uint32_t track = 0; track < 99; ++track)
        body += Chunk("TRAK", U32(track) + F32(100.0f) + F32(0.0f));
    return body;
}

// One run per track that covers the whole curve: 70 bars of 16 points make 1120. The id picks the
// curve, "VPRF" for volume and "PPRF" for pan. A run holds the track, the number of points and the
// value they share.
std::string FlatCurves(const char* id, float value)
{
    std::string body;
    for (uint32_t track = 0; track < 99; ++track)
        body += Chunk(id, U32(track) + U32(1120) + F32(value));
    return body;
}

// The placements of the clip record written just before: a "CPHD" with their count, then one
// "CPOS" for each pair of track and bar, both counted from 0. The pairs are not checked, so a test
// can also write places outside the grid.
std::string Positions(std::initializer_list<std::pair<uint32_t, uint32_t>> at)
{
    std::string body = Chunk("CPHD", U32(static_cast<uint32_t>(at.size())));
    for (const auto& [track, bar] : at)
        body += Chunk("CPOS", U32(track) + U32(bar));
    return body;
}

// A whole stream as the format gives it, with clips between the palette and the curves.
std::string Body(const std::string& clips = "", const std::string& tail = "")
{
    return Tracks() + Chunk("FXPL", "") + clips + FlatCurves("VPRF", 0.7f) + FlatCurves("PPRF", 0.0f) +
           ChunkWithSize("MRFX", 0, "") + EmptyChain("Master") + EmptyProfiles() + tail;
}

std::string OneClipBody()
{
    // The clip keeps the record's default chain index of -1, which means no chain. Tests look for
    // it at track 2, bar 5.
    return Body(ClipRecord(PlayerRiff(kImpulsePath)) + Positions({{2, 5}}));
}

// Reads a saved song with the reader in song_file_format.h instead of the program's loader, so a
// mistake that the program's writer and loader share still shows up. The checks here do not stop
// the function; a file under 272 bytes goes on to fail by an exception from substr.
std::vector<WalkedChunk> WalkFile(const std::string& path)
{
    const std::string file = ReadWholeFile(path);
    EXPECT_GE(file.size(), 272u);
    EXPECT_EQ(file.substr(0, 4), "PLM7");
    EXPECT_EQ(file.substr(8, 4), "BPMS");
    // The packed stream starts at 272: 4 bytes of magic, 4 more bytes, then the header block of
    // 264, which is its 8-byte head and 256 bytes of body.
    return Walk(Unpack(file.substr(272)));
}

std::vector<std::string> Ids(const std::vector<WalkedChunk>& chunks)
{
    std::vector<std::string> ids;
    for (const WalkedChunk& chunk : chunks)
        ids.push_back(chunk.id);
    return ids;
}

// What the song in memory is, to show that a refused file changed none of it.
struct SongState
{
    // The raw bytes of each track from its first cell on, one track after the other, so any
    // changed byte makes two states differ.
    std::vector<unsigned char> grid;
    uint32_t clips = 0;
    float tempo = 0.0f;
    float gain = 0.0f;
    float swing = 0.0f;

    // Copies the state out of the program's global objects. Call it once before the file is opened
    // and once after; the copies share nothing with the live song, so later changes do not reach
    // the first one.
    static SongState Take()
    {
        SongState state;
        SongData& song = GetSongData();
        for (int track = 0; track < kSongTracks; ++track) {
            const auto* first = reinterpret_cast<const unsigned char*>(song.GetCell(track, 0));
            state.grid.insert(state.grid.end(), first, first + sizeof(SongTrack));
        }
        state.clips = GetGlobalScope().clipPalette->GetCount();
        state.tempo = GetSoundDriver().GetBPM();
        state.gain = GetSoundClipQue()->GetMasterGain();
        state.swing = song.GetSwing();
        return state;
    }
    // Compares the members in order, the grid byte by byte and the floats exactly. No tolerance is
    // needed because an untouched song gives back the very same values.
    bool operator==(const SongState&) const = default;
};

class SongFileTest : public SampleSongTest
{
protected:
    void SetUp() override
    {
        SampleSongTest::SetUp();
        WriteImpulse(kImpulsePath);
    }

    // The cast holds only for clips whose riff belongs to the sample player, as its struct begins
    // with the common riff header. For a clip of another plug-in the fields after the header would
    // mean something else.
    static const SamplePlayerRiff* Riff(const SoundClip* clip)
    {
        return reinterpret_cast<const SamplePlayerRiff*>(clip->riff);
    }

    // A song in memory that touches every chunk kind.
    void BuildSong()
    {
        // Every value set from here on differs from what an empty song has, so a value that a load
        // leaves out cannot pass for one that was kept.
        SongData& song = GetSongData();
        SoundClip* plain = MakeClip(kImpulsePath, 1, 0.5f);
        plain->colour = 0xFF123456;
        plain->SetPath("Sound Clips\\Plain.SCL");
        SoundClip* echoed = MakeClip("Samples\\Other.wav", 2);
        auto* chain = new FXChain;
        // This is the only clip with a chain, so the file must give it chain index 0 while the
        // plain clip gets -1.
        chain->SetName("Echo");
        chain->SetItem(0, MakeDelayItem(120, 0.5f, 0.4f), true);
        echoed->SetFXChain(chain);
        song.PlaceClip(plain, 3, 10);
        song.PlaceClip(plain, 7, 20);
        song.PlaceClip(echoed, 0, 0);
        // The volume points rise from 0 to 0.75 in steps of 0.05, so the writer cannot join them
        // into one run. The pan points alternate in the last bar of the last track, which shows
        // that the curves reach the far corner of the grid.
        for (int k = 0; k < kCurvePointsPerBar; ++k) {
            song.GetCell(3, 10)->SetVolumePoint(k, 0.05f * static_cast<float>(k));
            song.GetCell(98, 69)->SetPanPoint(k, k % 2 ? -0.5f : 0.5f);
        }
        song.GetTrackHeader(5)->volume = 42.0f;
        song.GetTrackHeader(5)->pan = -0.25f;
        // Mute is set only to show that it does not come back, as the file has no place for it.
        song.GetTrackHeader(6)->mute = 1;
        song.SetSwing(0.25f);
        GetSoundDriver().SetBPM(133.0f);
        GetSoundClipQue()->SetMasterGain(0.8f);
        // The delay goes into slot 1 and slot 0 stays empty, so a loader that moved items up to
        // the first free slot would be caught.
        GetMasterFX()->SetItem(1, MakeDelayItem(200, 0.3f, 0.2f), true);
    }
};

// Saves, overwrites the song in memory, loads and compares. Gain, swing and the delay's feedback
// are compared with a small tolerance; tempo, curves and track values must come back exactly,
// since the file stores floats as their four bytes.
TEST_F(SongFileTest, RoundTripKeepsTheWholeSong)
{
    BuildSong();
    ASSERT_EQ(GetSongData().SaveSong("song.pm7"), S_OK);
    // The points are copied before Init, because the cell they are read from is cleared with the
    // rest of the song.
    std::vector<float> volumes(GetSongData().GetCell(3, 10)->volumePoints,
                               GetSongData().GetCell(3, 10)->volumePoints + kCurvePointsPerBar);

    // Another song in between, so nothing of the first one is left by chance.
    GetSongData().Init();
    GetMasterFX()->ClearItems();
    // A tempo other than the saved 133 shows that the load sets it again.
    GetSoundDriver().SetBPM(90.0f);
    ASSERT_EQ(LoadSave::LoadSong("song.pm7", true), S_OK);

    SongData& song = GetSongData();
    EXPECT_EQ(GetSoundDriver().GetBPM(), 133.0f);
    EXPECT_FLOAT_EQ(song.GetSwing(), 0.25f);
    EXPECT_FLOAT_EQ(GetSoundClipQue()->GetMasterGain(), 0.8f);
    EXPECT_FLOAT_EQ(GetGlobalScope().masterVolume, 0.8f);
    EXPECT_FALSE(song.IsModified());
    ASSERT_EQ(GetGlobalScope().clipPalette->GetCount(), 2u);

    SoundClip* plain = song.GetClipAt(3, 10);
    SoundClip* echoed = song.GetClipAt(0, 0);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(echoed, nullptr);
    EXPECT_EQ(song.GetClipAt(7, 20), plain);
    EXPECT_EQ(song.GetClipAt(0, 1), echoed) << "the two-bar clip keeps its span";
    // The plain clip was placed at two spots and the file holds its data once, so both cells must
    // lead to one clip object and not to two equal ones.
    EXPECT_EQ(song.CountClipPlacements(plain), 2u);
    EXPECT_STREQ(Riff(plain)->samplePath, kImpulsePath);
    EXPECT_FLOAT_EQ(Riff(plain)->gain, 0.5f);
    EXPECT_NE(Riff(plain)->sampleSlot, 0u) << "the player took its sample again";
    EXPECT_EQ(plain->colour, 0xFF123456u);
    EXPECT_STREQ(plain->path, "Sound Clips\\Plain.SCL");
    EXPECT_EQ(plain->fxChain, nullptr);

    ASSERT_NE(echoed->fxChain, nullptr);
    EXPECT_EQ(echoed->fxChain->GetName(), "Echo");
    EXPECT_EQ(GetFXChainPalette()->GetCount(), 1u);
    const auto* delay = reinterpret_cast<const FeedbackDelayRiff*>(echoed->fxChain->GetItemRiff(0));
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->delayMs, 120u);
    EXPECT_FLOAT_EQ(delay->feedback, 0.5f);

    const auto* master = reinterpret_cast<const FeedbackDelayRiff*>(GetMasterFX()->GetItemRiff(1));
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->delayMs, 200u);
    EXPECT_EQ(GetMasterFX()->GetItemRiff(0), nullptr);

    for (int k = 0; k < kCurvePointsPerBar; ++k) {
        EXPECT_EQ(song.GetCell(3, 10)->volumePoints[k], volumes[k]);
        EXPECT_EQ(song.GetCell(98, 69)->panPoints[k], k % 2 ? -0.5f : 0.5f);
    }
    // A cell that nobody edited comes back with the default, though the file stores it as part of
    // a long run and not on its own.
    EXPECT_EQ(song.GetCell(50, 50)->volumePoints[3], kDefaultVolumePoint);
    EXPECT_EQ(song.GetTrackHeader(5)->volume, 42.0f);
    EXPECT_EQ(song.GetTrackHeader(5)->pan, -0.25f);
    EXPECT_EQ(song.GetTrackHeader(6)->mute, 0) << "mute is not stored";
    EXPECT_EQ(LoadSave::CountTempFiles(), 0u) << "the unpacked song is deleted when its load ends";
}

// Checks the bytes that the program writes: first the header through the program's own reader,
// then the order of the chunks and the bodies through the independent one.
TEST_F(SongFileTest, WrittenSongReadsWithAnIndependentReader)
{
    BuildSong();
    ASSERT_EQ(GetSongData().SaveSong("song.pm7"), S_OK);
    SongFileHeader header{};
    ASSERT_TRUE(LoadSave::ReadSongHeader("song.pm7", &header));
    EXPECT_EQ(header.tempo, 133.0f);
    EXPECT_EQ(header.version, 6u);
    // The two-bar clip at bar 0 ends the song at bar 21 (the plain clip's last placement).
    EXPECT_EQ(header.lengthCentiseconds,
              static_cast<int32_t>(21 * GetSoundDriver().GetSecondsPerBar() * 100.0));

    const std::vector<WalkedChunk> chunks = WalkFile("song.pm7");
    // The order the format asks for: the tracks, the chain palette, then each clip followed at
    // once by its own placements. The placements name no clip, so their position in the file is
    // the only link between the two.
    std::vector<std::string> expected(99, "TRAK");
    expected.push_back("FXPL");
    for (const char* id : {"CLIP", "CPHD", "CPOS", "CPOS", "CLIP", "CPHD", "CPOS"})
        expected.push_back(id);
    std::vector<std::string> ids = Ids(chunks);
    // The size is checked first because the next comparison takes a range of that length from the
    // front of the list, which must not run past its end.
    ASSERT_GT(ids.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(ids.back(), "USPR");
    // The master chain after "MRFX" and the two boxes after "USPR" have no chunk of their own in
    // the list, because Walk adds them to the chunk before. These two are therefore the last
    // entries.
    EXPECT_EQ(ids[ids.size() - 2], "MRFX");

    // The plain clip was added first: its placements in track order.
    const size_t cphd = 101;
    // The tracks take places 0 to 98, "FXPL" 99 and the plain clip's "CLIP" 100. Its "CPHD" is
    // then 101, its positions are 102 and 103, and the echoed clip's "CLIP" is 104.
    EXPECT_EQ(GetU32(chunks[cphd].body, 0), 2u);
    EXPECT_EQ(GetU32(chunks[cphd + 1].body, 0), 3u);
    EXPECT_EQ(GetU32(chunks[cphd + 1].body, 4), 10u);
    EXPECT_EQ(GetU32(chunks[cphd + 2].body, 0), 7u);
    EXPECT_EQ(GetU32(chunks[cphd + 2].body, 4), 20u);
    // The chain index is at 304 in the record: 8 bytes of head, 12 of fields and 284 of name come
    // before it. The walked body leaves out the head, which makes it 296.
    EXPECT_EQ(static_cast<int32_t>(GetU32(chunks[100].body, 296)), -1) << "the plain clip has no chain";
    EXPECT_EQ(static_cast<int32_t>(GetU32(chunks[cphd + 3].body, 296)), 0) << "the echoed clip's chain index";

    // Track 3's volume runs: 16 points of its bar 10 differ (0 and 0.05 ... 0.75), the rest are flat.
    uint32_t points = 0;
    // How the writer splits the curve into runs is left open; only the sum is fixed. The runs of
    // one track must cover all 70 bars of 16 points, or the loader would place the later ones too
    // early.
    for (const WalkedChunk& chunk : chunks) {
        if (chunk.id == "VPRF" && GetU32(chunk.body, 0) == 3)
            points += GetU32(chunk.body, 4);
    }
    EXPECT_EQ(points, 1120u);
}

// With nothing edited every curve is flat and takes a single run. That puts the volume runs at 100
// to 198, the pan runs at 199 to 297, and the master chain and profiles at 298 and 299, or 300
// chunks together.
TEST_F(SongFileTest, EmptySongStoresOneRunPerTrackAndCurve)
{
    ASSERT_EQ(GetSongData().SaveSong("empty.pm7"), S_OK);
    const std::vector<WalkedChunk> chunks = WalkFile("empty.pm7");
    ASSERT_EQ(chunks.size(), 99u + 1 + 99 + 99 + 2);
    EXPECT_EQ(chunks[99].id, "FXPL");
    for (int track = 0; track < 99; ++track) {
        const WalkedChunk& volume = chunks[100 + track];
        const WalkedChunk& pan = chunks[199 + track];
        ASSERT_EQ(volume.id, "VPRF");
        ASSERT_EQ(pan.id, "PPRF");
        EXPECT_EQ(GetU32(volume.body, 0), static_cast<uint32_t>(track));
        EXPECT_EQ(GetU32(volume.body, 4), 1120u);
        EXPECT_EQ(GetF32(volume.body, 8), 0.7f);
        EXPECT_EQ(GetU32(pan.body, 4), 1120u);
        EXPECT_EQ(GetF32(pan.body, 8), 0.0f);
    }
    EXPECT_EQ(chunks[298].id, "MRFX");
    EXPECT_EQ(chunks[299].id, "USPR");
}

TEST_F(SongFileTest, IndependentlyWrittenSongLoads)
{
    // Sixteen runs of one point each for track 2, written before the flat runs that Body adds.
    // Point 3 is first set to 0.03 and then to 0.7 by the flat run, so the test also shows that a
    // later run replaces an earlier one.
    std::string curve;
    for (int k = 0; k < 16; ++k)
        curve += Chunk("VPRF", U32(2) + U32(1) + F32(0.01f * static_cast<float>(k)));
    // Bar 69 is the last of the grid, so the second placement checks that the upper bound is still
    // accepted.
    const std::string body = Body(ClipRecord(PlayerRiff(kImpulsePath), -1, "Sound Clips\\Mine.SCL") +
                                  Positions({{2, 5}, {4, 69}}) + curve);
    WriteWholeFile(TestFolder() + "theirs.pm7", File(Header(0.9f, 150.0f, 6, 0.3f), body));
    ASSERT_EQ(LoadSave::LoadSong("theirs.pm7", true), S_OK);

    SongData& song = GetSongData();
    EXPECT_EQ(GetSoundDriver().GetBPM(), 150.0f);
    EXPECT_FLOAT_EQ(GetSoundClipQue()->GetMasterGain(), 0.9f);
    EXPECT_FLOAT_EQ(song.GetSwing(), 0.3f);
    SoundClip* clip = song.GetClipAt(2, 5);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(song.GetClipAt(4, 69), clip);
    EXPECT_STREQ(clip->path, "Sound Clips\\Mine.SCL");
    EXPECT_NE(Riff(clip)->sampleSlot, 0u);
    // The first VPRF records of track 2 set bar 0 point by point; the later flat run starts over at bar 0.
    EXPECT_EQ(song.GetCell(2, 0)->volumePoints[3], 0.7f);
}

TEST_F(SongFileTest, ProfileStringsOfNoBytesAreEmptyTexts)
{
    // No writer stores a string record of 0 bytes, but one in a file is the empty text.
    const std::string box = U32(0) + U32(0) + U32(0);
    const std::string body = Tracks() + Chunk("FXPL", "") + FlatCurves("VPRF", 0.7f) + FlatCurves("PPRF", 0.0f) +
                             ChunkWithSize("MRFX", 0, "") + EmptyChain("Master") + ChunkWithSize("USPR", 0, "") +
                             box + box;
    WriteWholeFile(TestFolder() + "noprofile.pm7", File(Header(1.0f, 120.0f), body));
    EXPECT_EQ(LoadSave::LoadSong("noprofile.pm7", true), S_OK);

    // The four letters after the length stand for whatever follows in a real file. The read must
    // stop at byte 4, straight after the length, and leave them for the next record.
    WriteWholeFile(TestFolder() + "empty.bin", U32(0) + "rest");
    FILE* file = std::fopen((TestFolder() + "empty.bin").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The old text shows that the call empties the string instead of leaving it as it was.
    std::string text = "old";
    EXPECT_TRUE(LoadSave::ReadString(file, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(std::ftell(file), 4);
    std::fclose(file);
}

TEST_F(SongFileTest, EnvelopePointsThatAreNotNumbersKeepTheirValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Track 2: a bar of NaN, a bar of infinity, then 0.5; track 3's pan: a bar of minus infinity, then -0.5.
    const std::string volume = Chunk("VPRF", U32(2) + U32(16) + F32(nan)) + Chunk("VPRF", U32(2) + U32(16) + F32(inf)) +
                               Chunk("VPRF", U32(2) + U32(1088) + F32(0.5f));
    const std::string pan = Chunk("PPRF", U32(3) + U32(16) + F32(-inf)) + Chunk("PPRF", U32(3) + U32(1104) + F32(-0.5f));
    const std::string body = Tracks() + Chunk("FXPL", "") + volume + pan + ChunkWithSize("MRFX", 0, "") +
                             EmptyChain("Master") + EmptyProfiles();
    WriteWholeFile(TestFolder() + "nan.pm7", File(Header(1.0f, 120.0f), body));
    ASSERT_EQ(LoadSave::LoadSong("nan.pm7", true), S_OK);

    SongData& song = GetSongData();
    // A run of values that are not numbers still uses up its 16 points. Track 2's run of 0.5
    // therefore starts at point 32, which is bar 2, and track 3's run of -0.5 at point 16, which
    // is bar 1.
    for (int k = 0; k < kCurvePointsPerBar; ++k) {
        EXPECT_EQ(song.GetCell(2, 0)->volumePoints[k], kDefaultVolumePoint) << k;
        EXPECT_EQ(song.GetCell(2, 1)->volumePoints[k], kDefaultVolumePoint) << k;
        EXPECT_EQ(song.GetCell(2, 2)->volumePoints[k], 0.5f) << "the runs after keep their places";
        EXPECT_EQ(song.GetCell(3, 0)->panPoints[k], 0.0f) << k;
        EXPECT_EQ(song.GetCell(3, 1)->panPoints[k], -0.5f);
    }
    EXPECT_EQ(song.GetCell(2, 0)->flatVolume, kDefaultVolumePoint);

    // Nor can an edit put one in a cell, where the voice mixer would multiply every sample by it.
    SongCell* cell = song.GetCell(4, 4);
    cell->SetVolumePoint(3, 0.25f);
    // Point 3 already holds 0.25 when this comes, so the check can tell an ignored edit from one
    // that falls back to the default. The pan point was not set before and must still be 0.
    cell->SetVolumePoint(3, nan);
    cell->SetPanPoint(3, inf);
    EXPECT_EQ(cell->volumePoints[3], 0.25f);
    EXPECT_EQ(cell->panPoints[3], 0.0f);
}

// Two of the three clips need plug-in 40. Their placements must be dropped with them and must not
// go to another clip, while the third clip after them loads as usual. The load counts as done,
// with a result of its own instead of a failure.
TEST_F(SongFileTest, MissingPluginClipsAreSkippedAndReportedOnce)
{
    const std::string missing = PlayerRiff("x.wav", 1, 40);
    const std::string body = Body(ClipRecord(missing) + Positions({{1, 1}}) + ClipRecord(missing) +
                                  Positions({{1, 2}}) + ClipRecord(PlayerRiff(kImpulsePath)) + Positions({{3, 3}}));
    WriteWholeFile(TestFolder() + "missing.pm7", File(Header(1.0f, 120.0f), body));
    LoadSave& loader = GetSongData().GetLoader();
    loader.SetQuiet(true);
    ASSERT_EQ(GetSongData().OpenSong("missing.pm7"), S_OK);
    // The load runs in slices, and the call returns true once there is nothing left to read. The
    // result can be asked for only after that.
    while (!GetSongData().ReadNextSongChunk()) {
    }
    EXPECT_EQ(loader.GetLoadResult(), LoadSave::kLoadedWithMissing);
    ASSERT_EQ(loader.GetReportedMissing().size(), 1u);
    EXPECT_EQ(GetSongData().GetClipAt(1, 1), nullptr);
    EXPECT_EQ(GetSongData().GetClipAt(1, 2), nullptr);
    EXPECT_NE(GetSongData().GetClipAt(3, 3), nullptr);
    EXPECT_EQ(GetGlobalScope().clipPalette->GetCount(), 1u);
}

// The hook in the next test captures nothing, so it leaves its messages here, outside the test.
// Each is stored as title, text and flags with bars between them.
std::vector<std::string> g_messages;

TEST_F(SongFileTest, MissingPluginsAreShownInOneMessageEachUnlessQuiet)
{
    ModalProgressHooks hooks;
    hooks.showMessage = [](const char* title, const char* text, uint32_t flags) {
        g_messages.push_back(std::string(title) + "|" + text + "|" + std::to_string(flags));
    };
    g_messages.clear();
    BindModalProgress(&hooks);
    // Texts name the plug-in by the name in the clip's riff header.
    std::string missing = PlayerRiff("x.wav", 1, 40);
    std::string otherMissing = PlayerRiff("x.wav", 1, 41);
    // The name is at byte 24 of the riff header. Five letters replace five bytes, so the block
    // keeps its length and the sizes written around it stay right.
    missing.replace(24, 5, "Organ");
    otherMissing.replace(24, 5, "Drums");
    WriteWholeFile(TestFolder() + "missing.pm7",
                   File(Header(1.0f, 120.0f), Body(ClipRecord(missing) + ClipRecord(otherMissing) + ClipRecord(missing))));
    // The same file is loaded twice. The quiet load must give the same result as the other one, so
    // quiet holds back the messages and not the finding itself.
    EXPECT_EQ(LoadSave::LoadSong("missing.pm7", true), LoadSave::kLoadedWithMissing);
    EXPECT_TRUE(g_messages.empty()) << "quiet";
    EXPECT_EQ(LoadSave::LoadSong("missing.pm7", false), LoadSave::kLoadedWithMissing);
    // The hook is taken off before the first check that can end the test early, so a failure there
    // does not leave it bound for the tests that follow.
    BindModalProgress(nullptr);
    ASSERT_EQ(g_messages.size(), 2u);
    const std::string start = std::string(GetText(TEXT_MISSING_PLUGINS_TITLE)) + "|" +
                              GetText(TEXT_SONG_MISSING_PLUGIN) + "^";
    // Three clips lack their plug-in but only two plug-ins are missing, which gives two messages.
    // Their order is left open; each must begin with the title and the text, and carry the
    // expected flags.
    for (const std::string& message : g_messages) {
        EXPECT_EQ(message.rfind(start, 0), 0u) << message;
        EXPECT_NE(message.find("|73728"), std::string::npos) << message;
    }
}

TEST_F(SongFileTest, StampedClipSizeUsesItsLow24Bits)
{
    std::string record = ClipRecord(PlayerRiff(kImpulsePath));
    // The riff has 440 bytes and the record adds 304, so the true size is 744, or 0x2E8. With the
    // stamp the field reads 0xCC0002E8; the loader must drop the top byte before it takes off the
    // 304 to get 440 again.
    const uint32_t stamped = 0xCC000000u | (440u + 304u);
    // The size at 308, right before the riff data, is the one that is stamped. The chunk's first
    // size at byte 4 stays as it was.
    std::memcpy(record.data() + 308, &stamped, 4);
    WriteWholeFile(TestFolder() + "stamped.pm7", File(Header(1.0f, 120.0f), Body(record + Positions({{0, 0}}))));
    ASSERT_EQ(LoadSave::LoadSong("stamped.pm7", true), S_OK);
    ASSERT_NE(GetSongData().GetClipAt(0, 0), nullptr);
    EXPECT_EQ(GetSongData().GetClipAt(0, 0)->riffSize, 440u);
}

TEST_F(SongFileTest, ClipBlockStatingMoreThanItsDataIsNotGrownToIt)
{
    // A few hundred bytes in the file must not become a block of many megabytes in memory.
    std::string riff = PlayerRiff(kImpulsePath);
    // Only the size inside the riff header is raised. The record around it still gives the true
    // 440 bytes, so the two disagree and the loader must go by the data that is there.
    const uint32_t stated = SoundClip::kMaxRiffBytes;
    std::memcpy(riff.data() + offsetof(ClipRiffHeader, size), &stated, 4);
    WriteWholeFile(TestFolder() + "bloated.pm7",
                   File(Header(1.0f, 120.0f), Body(ClipRecord(riff) + Positions({{0, 0}}))));
    ASSERT_EQ(LoadSave::LoadSong("bloated.pm7", true), S_OK);
    const SoundClip* clip = GetSongData().GetClipAt(0, 0);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->riffSize, riff.size());
    EXPECT_LE(clip->riffAllocated, riff.size());
    // The header must be corrected too, as code that goes by the block's own size would otherwise
    // read past its end.
    EXPECT_EQ(clip->riff->size, riff.size()) << "the block still claims more than it holds";
}

// ---------------------------------------------------------------------------------------------------------------
struct DemoPathCase
{
    const char* name;
    const char* folder;
    // Whether the loaded clip must carry the preset name "Lib" and be marked as having a stored
    // preset.
    bool lib;
};

class DemoPathTest : public SongFileTest, public ::testing::WithParamInterface<DemoPathCase>
{
};

TEST_P(DemoPathTest, OnlyTheTwoSpellingsGetTheLibraryPreset)
{
    const std::string folder = GetParam().folder;
    fs::create_directories(TestFolder() + folder);
    const std::string path = folder + "\\Song.pm7";
    // The file is made with a native path while the load gets the backslash form. The folder name
    // is the same in both, since its upper and lower case is what the cases are about.
    WriteWholeFile(TestFolder() + folder + "/Song.pm7", File(Header(1.0f, 120.0f), OneClipBody()));
    ASSERT_EQ(LoadSave::LoadSong(path.c_str(), true), S_OK);
    const SoundClip* clip = GetSongData().GetClipAt(2, 5);
    ASSERT_NE(clip, nullptr);
    // Both sides are truth values, so the mixed spelling is checked as well: there the name must
    // not be "Lib" and the mark must not be 1.
    EXPECT_EQ(std::string(clip->riff->presetName) == "Lib", GetParam().lib);
    EXPECT_EQ(clip->riff->presetStored == 1, GetParam().lib);
}

INSTANTIATE_TEST_SUITE_P(Folders, DemoPathTest,
                         ::testing::Values(DemoPathCase{"Lower", "demo songs", true},
                                           DemoPathCase{"Upper", "DEMO SONGS", true},
                                           DemoPathCase{"Mixed", "Demo Songs", false}),
                         CaseName());

// ---------------------------------------------------------------------------------------------------------------
struct DamagedCase
{
    const char* name;
    std::string file;
    bool opens;     // false: refused, the song in memory untouched
    HRESULT result; // of the whole load, when it opens
};

// Overwrites bytes in place and keeps the length, so everything after them stays at its offset. It
// works on a copy, which lets several cases start from the same good file.
std::string Replace(std::string bytes, size_t at, const std::string& with)
{
    bytes.replace(at, with.size(), with);
    return bytes;
}

// Changes only the size at byte 308 and leaves the 440 bytes of data alone. For -10 the sum wraps
// round to 294, which is less than the 304 bytes of the record itself.
std::string ClipWithDataSize(uint32_t riffBytes)
{
    std::string record = ClipRecord(PlayerRiff(kImpulsePath));
    const uint32_t stored = riffBytes + 304;
    std::memcpy(record.data() + 308, &stored, 4);
    return record;
}

// The cases fall into three groups. Damage to the magic or the header is refused when the file is
// opened. Sizes that leave no way to find the next chunk open but end in a failure. Counts, tracks
// or bars outside the grid and unknown chunks are passed over, and the load succeeds.
std::vector<DamagedCase> DamagedCases()
{
    const std::string header = Header(1.0f, 120.0f);
    const std::string good = File(header, OneClipBody());
    const std::string body = OneClipBody();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Only 15 below the largest signed 32-bit number, so adding a head and a few fields to it
    // would overflow signed arithmetic. The loader has to compare it with what is left of the file
    // before it adds anything.
    const std::string huge = U32(0x7FFFFFF0);
    // In the cut bodies the first track takes 20 bytes. A cut at 30 leaves the second track its
    // head and 2 bytes of body, and a cut at 24 leaves only its id. For the grid, track 99 and bar
    // 70 are the first values past the end.
    return {
        {"BadMagic", Replace(good, 0, "PLM6"), false, E_FAIL},
        {"BadVersion", File(Header(1.0f, 120.0f, 5), body), false, E_FAIL},
        {"GainNotANumber", File(Header(nan, 120.0f), body), false, E_FAIL},
        {"NoHeaderChunk", Replace(good, 8, "XXXX"), false, E_FAIL},
        {"CutInsideTheHeader", good.substr(0, 100), false, E_FAIL},
        {"EmptyFile", "", false, E_FAIL},
        {"BodyCutInsideAChunk", File(header, Tracks().substr(0, 30)), true, E_FAIL},
        {"BodyCutInsideAHead", File(header, Tracks().substr(0, 24)), true, E_FAIL},
        {"ClipDataLargerThanTheFile", File(header, Body(ClipWithDataSize(0x00FFFFFF))), true, E_FAIL},
        {"ClipDataShorterThanItsHeader", File(header, Body(ClipWithDataSize(100))), true, E_FAIL},
        {"ClipDataSizeBelowTheRecord", File(header, Body(ClipWithDataSize(static_cast<uint32_t>(-10)))), true, E_FAIL},
        {"TrackSizeTooLarge", File(header, ChunkWithSize("TRAK", 0x7FFFFFF0, U32(0)) + body), true, E_FAIL},
        {"PaletteSizeTooLarge", File(header, Tracks() + ChunkWithSize("FXPL", 0x7FFFFFF0, "")), true, E_FAIL},
        {"CurveSizeTooLarge", File(header, Tracks() + ChunkWithSize("VPRF", 0x7FFFFFF0, U32(0) + U32(1) + F32(1))),
         true, E_FAIL},
        {"UnknownChunkSizeTooLarge", File(header, Tracks() + ChunkWithSize("ZZZZ", 0x7FFFFFF0, "")), true, E_FAIL},
        // A profile record that does not fit is left out; the song before it is whole and loads.
        {"ProfileTextLongerThanTheFile", File(header, Tracks() + ChunkWithSize("USPR", 0, "") + U32(0) + huge),
         true, S_OK},
        {"ProfilePictureLongerThanTheFile", File(header, Tracks() + ChunkWithSize("USPR", 0, "") + huge), true,
         S_OK},
        {"PositionCountTooLarge",
         File(header, Body(ClipRecord(PlayerRiff(kImpulsePath)) + Chunk("CPHD", huge) + Chunk("CPOS", U32(2) + U32(5)))),
         true, S_OK},
        {"PositionsOutsideTheGrid", File(header, Body(ClipRecord(PlayerRiff(kImpulsePath)) + Positions({{99, 0}, {0, 70}}))),
         true, S_OK},
        {"CurveRunPastTheGrid", File(header, Tracks() + Chunk("VPRF", U32(0) + huge + F32(0.5f))), true, S_OK},
        {"CurveOfATrackOutsideTheGrid", File(header, Tracks() + Chunk("VPRF", U32(500) + U32(5) + F32(0.5f))), true,
         S_OK},
        {"UnknownChunkIsSkipped", File(header, Chunk("ZZZZ", std::string(40, 'z')) + body), true, S_OK},
        {"PositionWithoutHeader", File(header, Chunk("CPOS", U32(1) + U32(1)) + body), true, S_OK},
        {"ZeroTempo", File(Header(1.0f, 0.0f), body), true, S_OK},
    };
}

class DamagedSongTest : public SongFileTest, public ::testing::WithParamInterface<DamagedCase>
{
};

TEST_P(DamagedSongTest, IsRefusedOrLoadedAsFarAsItGoes)
{
    // A song in memory that a refused file must leave as it is.
    SoundClip* clip = MakeClip(kImpulsePath);
    GetSongData().PlaceClip(clip, 10, 10);
    GetSoundDriver().SetBPM(99.0f);
    // Taken after the clip and the tempo are set, so the comparison covers a song with content and
    // not only an empty one.
    const SongState before = SongState::Take();

    WriteWholeFile(TestFolder() + "damaged.pm7", GetParam().file);
    LoadSave& loader = GetSongData().GetLoader();
    loader.SetQuiet(true);
    const HRESULT opened = GetSongData().OpenSong("damaged.pm7");
    if (!GetParam().opens) {
        EXPECT_EQ(opened, E_FAIL);
        EXPECT_FALSE(loader.GetErrorText().empty());
        EXPECT_TRUE(SongState::Take() == before) << "a refused file changed the song in memory";
        EXPECT_EQ(LoadSave::CountTempFiles(), 0u);
        // A refused file has nothing to read on, so the slices below are only for files that
        // opened.
        return;
    }
    ASSERT_EQ(opened, S_OK) << loader.GetErrorText();
    // The limit ends the test if the loader stops moving forward on a damaged chunk; without it
    // the loop would run for ever.
    int slices = 0;
    while (!GetSongData().ReadNextSongChunk())
        ASSERT_LT(++slices, 1000);
    EXPECT_EQ(loader.GetLoadResult(), GetParam().result) << loader.GetErrorText();
    if (FAILED(GetParam().result)) {
        EXPECT_FALSE(loader.GetErrorText().empty());
    }
    // Holds for each file that opens, the one with tempo 0 included, because a tempo of 0 would
    // leave a bar without a finite length.
    EXPECT_GE(GetSoundDriver().GetBPM(), 40.0f);
    EXPECT_EQ(LoadSave::CountTempFiles(), 0u);
}

// The cases are built when the tests are registered, before SetUp has run. DamagedCases may
// therefore only put bytes together and must not use the test folder or the program's objects.
INSTANTIATE_TEST_SUITE_P(Files, DamagedSongTest, ::testing::ValuesIn(DamagedCases()), CaseName());

// The header also gives a swing of 5, far over its range, and it must be held to 0.99. Values out
// of range are moved to the nearest limit, whereas a gain that is not a number refuses the file.
TEST_F(SongFileTest, ZeroTempoIsHeldToTheSlowestTempo)
{
    WriteWholeFile(TestFolder() + "slow.pm7", File(Header(1.0f, 0.0f, 6, 5.0f), OneClipBody()));
    ASSERT_EQ(LoadSave::LoadSong("slow.pm7", true), S_OK);
    EXPECT_EQ(GetSoundDriver().GetBPM(), 40.0f);
    EXPECT_FLOAT_EQ(GetSongData().GetSwing(), 0.99f);
}

// ---------------------------------------------------------------------------------------------------------------
// A small file system of the test's own, when the test may mount one.
class SmallFileSystem
{
public:
    // The folder is made in either case, so a test can go on in it when the mount fails. Mounting
    // needs rights that an ordinary user lacks; ask Mounted() before relying on the size.
    explicit SmallFileSystem(const std::string& folder, const char* size) : folder_(folder)
    {
        fs::create_directories(folder_);
        const std::string options = std::string("size=") + size;
        mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallFileSystem()
    {
        // Detaching works even while a file in the folder is still open, so a test that ends early
        // does not leave the mount behind. It is done only for a mount of its own.
        if (mounted_)
            umount2(folder_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    // Remounts the same file system, so the files already in it stay readable. It fails while a
    // file there is open for writing, and callers must close theirs first.
    bool MakeReadOnly()
    {
        return mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::string folder_;
    bool mounted_ = false;
};

TEST_F(SongFileTest, SaveIntoAFolderThatCannotBeWrittenKeepsTheOldSong)
{
    const std::string folder = TestFolder() + "locked";
    SmallFileSystem disk(folder, "1m");
    // The first song is saved while the folder can still be written. Its bytes are what must be
    // found again after the failed save.
    ASSERT_EQ(GetSongData().SaveSong("locked/song.pm7"), S_OK);
    const std::string old = ReadWholeFile(folder + "/song.pm7");
    ASSERT_FALSE(old.empty());
    const bool readOnly = disk.Mounted() && disk.MakeReadOnly();
    if (!readOnly) {
        // Permissions do not hold back root, so without the read-only mount the save would succeed
        // and the test would prove nothing.
        if (geteuid() == 0)
            GTEST_SKIP() << "needs a file system it may mount read-only";
        // Reading and entering stay allowed, as the old song has to be read again below; only
        // making and removing files is barred.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    BuildSong();
    EXPECT_EQ(GetSongData().SaveSong("locked/song.pm7"), E_FAIL);
    EXPECT_TRUE(ReadWholeFile(folder + "/song.pm7") == old) << "the old song changed";
    // Write access is given back so that the folder's content can be deleted afterwards.
    if (!readOnly)
        fs::permissions(folder, fs::perms::owner_all);
}

TEST_F(SongFileTest, SaveOntoAFullDiskKeepsTheOldSong)
{
    const std::string folder = TestFolder() + "full";
    SmallFileSystem disk(folder, "48k");
    ASSERT_EQ(GetSongData().SaveSong("full/song.pm7"), S_OK);
    const std::string old = ReadWholeFile(folder + "/song.pm7");
    ASSERT_FALSE(old.empty());
    // A song whose clips' data does not compress to fit what is left.
    BuildSong();
    // A fixed seed gives the same letters on every run, so the size of the song does not change
    // from one run to the next.
    std::mt19937 random(11);
    for (int k = 0; k < 300; ++k) {
        SoundClip* clip = MakeClip(kImpulsePath);
        auto* riff = reinterpret_cast<SamplePlayerRiff*>(clip->riff);
        // The path has 19 characters and its zero is at 19. Letters from 20 on lie behind the end
        // of the text, so the clip still names its sample while its bytes become hard to pack. The
        // last byte of the field is left alone.
        for (size_t i = 20; i < sizeof(riff->samplePath) - 1; ++i)
            riff->samplePath[i] = static_cast<char>('A' + random() % 26);
    }
    rlimit before{};
    if (!disk.Mounted()) {
        // Without a file system of its own, the test holds every file to a small size instead.
        std::signal(SIGXFSZ, SIG_IGN);
        // Going over the limit sends SIGXFSZ, which would end the process. With the signal ignored
        // the write fails with an error instead, much as on a full disk.
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit small = before;
        // The limit leaves 4096 bytes more than the old song took, too little for 300 clips of
        // random letters. Only the soft limit is lowered, so it can be raised again without
        // special rights.
        small.rlim_cur = old.size() + 4096;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    const HRESULT saved = GetSongData().SaveSong("full/song.pm7");
    // The limit holds for every file of the process, so it is lifted before the checks read files
    // and report.
    if (!disk.Mounted())
        setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(saved, E_FAIL);
    EXPECT_TRUE(ReadWholeFile(folder + "/song.pm7") == old) << "the old song changed";
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 1u) << "the unfinished file is gone";
    EXPECT_EQ(LoadSave::CountTempFiles(), 0u);
}

// ---------------------------------------------------------------------------------------------------------------
TEST_F(SongFileTest, TemporaryFilesAreNamedInTheFolderAndDeletedAtExit)
{
    CreateFolders(LoadSave::kTempFolder, false);
    std::string first;
    std::string second;
    FILE* a = LoadSave::CreateTempFile("Bin\\", &first);
    FILE* b = LoadSave::CreateTempFile("Bin\\", &second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(first, second);
    const std::string owner = "-" + std::to_string(getpid()) + ".tmp";
    for (const std::string& path : {first, second}) {
        ASSERT_EQ(path.size(), 4 + 5 + owner.size()) << path;
        EXPECT_EQ(path.substr(0, 4), "Bin\\");
        // unused
        for (char c : path.substr(4, 5))
            EXPECT_TRUE(c >= 'A' && c <= 'Y') << path;
        EXPECT_EQ(path.substr(9), owner) << "the maker's process id tells a later run whether it still runs";
    }
    std::fclose(a);
    std::fclose(b);
    // Closing a file does not take it off the list; it counts until DeleteTempFiles removes it.
    EXPECT_EQ(LoadSave::CountTempFiles(), 2u);
    LoadSave::DeleteTempFiles();
    EXPECT_EQ(LoadSave::CountTempFiles(), 0u);
    EXPECT_FALSE(fs::exists(NativePath(first)));
    EXPECT_FALSE(fs::exists(NativePath(second)));
}

// The id of a process that has ended.
long EndedProcessId()
{
    // The child leaves by _exit, so it neither runs the exit handlers of the test program nor
    // writes out buffers copied from it. The wait is needed because an ended child keeps its
    // process id until its parent has collected it.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<long>(child);
}

TEST_F(SongFileTest, TemporaryFilesOfEndedRunsAreRemovedAndOthersKept)
{
    CreateFolders("Bin\\", false);
    CreateFolders("CutOff\\", false);
    const std::string ended = std::to_string(EndedProcessId());
    // The parent is a process that is surely another one and still running, so its file stands for
    // one that a second copy of the program is using.
    const std::string running = std::to_string(getppid());
    const std::string own = std::to_string(getpid());
    // Of the six names only "ABCDE" with the ended id and ".tmp" may go. The others each miss one
    // condition: the maker still runs or is this process, there is no id, the name has small
    // letters, or the ending differs.
    for (const char* folder : {"Bin", "CutOff"}) {
        for (const std::string& name : {"ABCDE-" + ended + ".tmp", "FGHIJ-" + running + ".tmp", "KLMNO-" + own + ".tmp",
                                        std::string("PQRST.tmp"), "Notes-" + ended + ".tmp", "ABCDE-" + ended + ".wav"})
            WriteWholeFile(NativePath(std::string(folder) + "\\" + name), "left");
    }
    EXPECT_EQ(LoadSave::RemoveStaleTempFiles("Bin\\"), 1u);
    EXPECT_FALSE(fs::exists(NativePath("Bin\\ABCDE-" + ended + ".tmp")));
    for (const std::string& kept : {"FGHIJ-" + running + ".tmp", "KLMNO-" + own + ".tmp", std::string("PQRST.tmp"),
                                    "Notes-" + ended + ".tmp", "ABCDE-" + ended + ".wav"})
        EXPECT_TRUE(fs::exists(NativePath("Bin\\" + kept))) << kept;

    // A save into a folder clears what a cut-off save left beside its song.
    BuildSong();
    ASSERT_EQ(GetSongData().SaveSong("CutOff\\song.pm7"), S_OK);
    // The earlier call cleaned only "Bin", so this file was still there until the save into its
    // own folder.
    EXPECT_FALSE(fs::exists(NativePath("CutOff\\ABCDE-" + ended + ".tmp")));
    EXPECT_TRUE(fs::exists(NativePath("CutOff\\FGHIJ-" + running + ".tmp")));
    EXPECT_EQ(LoadSave::LoadSong("CutOff\\song.pm7", true), S_OK);
}

TEST_F(SongFileTest, SavingAndLoadingLeaveNoTemporaryFileBehind)
{
    BuildSong();
    ASSERT_EQ(GetSongData().SaveSong("song.pm7"), S_OK);
    ASSERT_EQ(LoadSave::LoadSong("song.pm7", true), S_OK);
    size_t files = 0;
    // Looks at the folder itself as well as the program's own count, since a file that was dropped
    // from the count but not from the disk would show only here.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(NativePath("Bin")))
        files += entry.path().extension() == ".tmp" ? 1 : 0;
    EXPECT_EQ(files, 0u);
    EXPECT_EQ(LoadSave::CountTempFiles(), 0u);
}

TEST_F(SongFileTest, StringsArePaddedToEightAndBoundedByTheFile)
{
    FILE* file = std::fopen("strings.bin", "w+b");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(LoadSave::WriteString(file, "seven77"));
    ASSERT_TRUE(LoadSave::WriteString(file, "eight888"));
    // With its zero "seven77" fills 8 bytes exactly, while "eight888" needs 9 and is rounded up to
    // 16. Each has a length of 4 bytes in front, which makes 32 together.
    EXPECT_EQ(std::ftell(file), 4 + 8 + 4 + 16);
    // A length of 1000 with only 4 bytes behind it; the read must fail and not return a text that
    // the file does not hold.
    const uint32_t tooLong = 1000;
    std::fwrite(&tooLong, 4, 1, file);
    std::fwrite("abc", 1, 4, file);
    // A stream open for both needs a change of position between writing and reading, and the
    // records are read from the start.
    std::rewind(file);
    std::string text;
    ASSERT_TRUE(LoadSave::ReadString(file, text));
    EXPECT_EQ(text, "seven77");
    ASSERT_TRUE(LoadSave::ReadString(file, text));
    EXPECT_EQ(text, "eight888");
    EXPECT_FALSE(LoadSave::ReadString(file, text));
    std::fclose(file);
}

TEST_F(SongFileTest, MissingFileIsRefused)
{
    // A file that does not exist must behave like a refused one: an error text, and the song in
    // memory as it was.
    const SongState before = SongState::Take();
    EXPECT_EQ(GetSongData().OpenSong("nowhere.pm7"), E_FAIL);
    EXPECT_FALSE(GetSongData().GetLoader().GetErrorText().empty());
    EXPECT_TRUE(SongState::Take() == before);
    SongFileHeader header{};
    EXPECT_FALSE(LoadSave::ReadSongHeader("nowhere.pm7", &header));
}

} // namespace
