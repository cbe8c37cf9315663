// The plug-in host against real libraries: discovery in name order, the calls in id order, refused libraries,
// a library that exports only QueryPlugin, the instance map and the dispatchers.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/case_names.h"
#include "common/plugin_folder.h"
#include "audio/sound_driver.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/language_table_fixture.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "fx/plugin_manager.h"
#include "song/song_transport.h"
#include "song/sound_clip.h"

namespace {

using Lines = std::vector<std::string>;

// Gathers the start-up lines the host hands to the splash.
class SplashLines : public TFunctor
{
public:
    // Both ways of calling a functor end in Call, so a line is gathered whichever one the host
    // uses.
    uint32_t operator()(void* sender, void* data) override { return Call(sender, data); }
    uint32_t Call(void*, void* data) override
    {
        // The text is copied into a string, so the list does not depend on how long the sender
        // keeps its buffer.
        lines.emplace_back(static_cast<const char*>(data));
        return 0;
    }
    Lines lines;
};

// Each test has a host of its own and a folder with just the libraries it names. The spy libraries
// write their calls to the debug log, and a test reads what was added since mark_, so moving the
// mark discards earlier lines.
class PluginManagerTest : public ::testing::Test
{
protected:
    // Loads a folder of its own holding these libraries; the spies' lines from then on are in Spies().
    void Load(const std::vector<std::string>& libraries, TFunctor* splash = nullptr)
    {
        // The folder is named after the running test, and for a parameterised one the name
        // includes the case, so no two tests share libraries.
        folder_ = MakePluginFolder("sets/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()),
                                   libraries);
        // Marked before Init, so the start-up calls are part of what Spies returns.
        mark_ = DebugLogSize();
        ASSERT_EQ(manager_.Init(splash, folder_.c_str()), S_OK);
    }
    void TearDown() override
    {
        // The transport functor points at this test's manager, which is about to go.
        delete GetGlobalScope().transportCallback;
        // Cleared after deletion, so that nothing calls or deletes the old functor; deleting null
        // does nothing if no new one is set.
        GetGlobalScope().transportCallback = nullptr;
    }
    Lines Spies() const { return DebugLogLinesSince(mark_, "Spy "); }
    Lines Log() const { return DebugLogLinesSince(mark_); }
    bool StillLoaded(const std::string& file) const
    {
        // With RTLD_NOLOAD dlopen loads nothing and answers a handle only if the library is
        // already in the process.
        void* handle = dlopen((folder_ + "/" + file).c_str(), RTLD_NOW | RTLD_NOLOAD);
        // A handle obtained this way counts as one more reference, which would keep the library in
        // memory if it were not closed.
        if (handle)
            dlclose(handle);
        return handle != nullptr;
    }
    static bool Contains(const Lines& lines, const std::string& fragment)
    {
        for (const std::string& line : lines) {
            if (line.find(fragment) != std::string::npos)
                return true;
        }
        return false;
    }

    PluginManager manager_;
    std::string folder_;
    size_t mark_ = 0;
};

// Lists the five calls each spy must log when it is initialised, in their order.
Lines StartUpCalls(const std::string& spy)
{
    Lines calls;
    for (const char* call : {"SetGlobalScope", "SetModuleAddress", "InitialisePlugin", "GetRiffDataSizePlugin",
                             "GetClipInfo"})
        calls.push_back("Spy " + spy + ": " + call);
    return calls;
}

TEST_F(PluginManagerTest, QueriesInNameOrderThenInitialisesInIdOrder)
{
    // Alpha (id 30) sorts before Beta (id 20): both are queried first, in name order, then driven by id.
    Load({TestPluginLibrary("spy_beta.so"), TestPluginLibrary("spy_alpha.so")});
    // The file names decide here, and spy_alpha sorts before spy_beta although it is given second.
    Lines expected = {"Spy Alpha: QueryPlugin", "Spy Beta: QueryPlugin"};
    // Ids decide from here on: Beta with 20 goes through all five calls before Alpha with 30
    // begins.
    for (const char* spy : {"Beta", "Alpha"}) {
        const Lines calls = StartUpCalls(spy);
        expected.insert(expected.end(), calls.begin(), calls.end());
    }
    // Then the driver's tempo, to every plug-in in id order, as a plug-in message and as an application one.
    const std::string tempo = std::to_string(static_cast<int>(GetSoundDriver().GetBPM()));
    // One round over all plug-ins for each kind of message, not both kinds to one plug-in and then
    // to the next.
    for (const char* spy : {"Beta", "Alpha"})
        expected.push_back(std::string("Spy ") + spy + ": SendMessagePlugin B6300000 " + tempo + " 0");
    for (const char* spy : {"Beta", "Alpha"})
        expected.push_back(std::string("Spy ") + spy + ": SendApplicationMessage 1 " + tempo + " 0");
    // The whole list is compared, so an extra, missing or misplaced call fails as well.
    EXPECT_EQ(Spies(), expected);

    EXPECT_TRUE(manager_.IsPluginLoaded(20));
    EXPECT_TRUE(manager_.IsPluginLoaded(30));
    EXPECT_EQ(manager_.GetRiffDataSize(30), 200);
    // The largest size of the loaded plug-ins, so Beta's can be no greater than Alpha's 200.
    EXPECT_EQ(manager_.GetMaxRiffDataSize(), 200);
    const PluginRecord* record = manager_.GetPluginRecord(30);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, PLUGIN_TYPE_INSTRUMENT);
    EXPECT_STREQ(record->info->name, "Alpha");
    EXPECT_EQ(record->clipInfo.colour, 0xFF102030u);
    EXPECT_STREQ(record->clipInfo.clipName, "Alpha clip");
}

TEST_F(PluginManagerTest, IteratesTheLoadedPluginsInIdOrder)
{
    Load({TestPluginLibrary("spy_alpha.so"), TestPluginLibrary("spy_beta.so"), TestPluginLibrary("effect_only.so")});
    std::vector<uint32_t> ids;
    std::vector<uint32_t> types;
    const char* name = nullptr;
    uint32_t id = 0;
    uint32_t type = 0;
    // GetFirstPlugin starts the walk and GetNextPlugin goes on from a place the manager keeps, so
    // one walk must end before another begins.
    for (HRESULT hr = manager_.GetFirstPlugin(&name, &id, &type, nullptr); hr == S_OK;
         hr = manager_.GetNextPlugin(&name, &id, &type, nullptr)) {
        ids.push_back(id);
        types.push_back(type);
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{20, 30, 41}));
    EXPECT_EQ(types, (std::vector<uint32_t>{PLUGIN_TYPE_INSTRUMENT, PLUGIN_TYPE_INSTRUMENT, PLUGIN_TYPE_EFFECT}));
    // Asking again past the end goes on failing and does not start over at the first plug-in.
    EXPECT_EQ(manager_.GetNextPlugin(nullptr, nullptr, nullptr, nullptr), E_FAIL);
}

TEST_F(PluginManagerTest, EachPluginNamesItselfOnTheSplash)
{
    // The table must be there before Load, since the host builds the splash lines from its texts
    // while starting.
    const ScopedLanguageTable texts(ReadWholeFile(PULSEMILL_SOURCE_DIR "/data/Language/Language.csv"));
    SplashLines splash;
    Load({TestPluginLibrary("spy_alpha.so"), TestPluginLibrary("query_only.so")}, &splash);
    // The lines come in file name order: query_only before spy_alpha, although its id 40 is
    // greater than 30.
    EXPECT_EQ(splash.lines, (Lines{"Loading the Query Only plug-in", "Loading the Alpha plug-in"}));
}

// A library the host leaves out is logged and unloaded; the libraries after it still load.
struct RefusedCase
{
    const char* name;
    std::string library; // copied into the folder, or a file of these bytes when not a path
    const char* file;
    // Part of the log line that gives the reason for the refusal.
    const char* logged;
};
PRINT_CASE_NAME(RefusedCase)

class RefusedLibraries : public PluginManagerTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedLibraries, AreLoggedAndUnloadedAndTheRestGoesOn)
{
    const RefusedCase& c = GetParam();
    std::vector<std::string> libraries = {TestPluginLibrary("spy_alpha.so"), TestPluginLibrary("spy_beta.so")};
    // A slash marks a path to a built library; the text used as a damaged file has none.
    const bool isFile = c.library.find('/') != std::string::npos;
    // A library that exists is copied with the others, while damaged bytes can only be written
    // once the folder has been made.
    if (isFile)
        libraries.push_back(c.library);
    Load(libraries);
    if (!isFile) {
        // A damaged file goes into the folder of its own test, which loads again.
        std::ofstream(folder_ + "/" + c.file, std::ios::binary) << c.library;
        // The first start succeeded without the damaged file, so its lines are left out of the
        // checks.
        mark_ = DebugLogSize();
        // The same manager is started a second time, so this case also covers loading again over
        // plug-ins already there.
        ASSERT_EQ(manager_.Init(nullptr, folder_.c_str()), S_OK);
    }

    EXPECT_TRUE(Contains(Log(), c.logged)) << c.logged;
    // Refusal must also give the library back, not just leave it out of the table.
    EXPECT_FALSE(StillLoaded(c.file));
    for (uint32_t id : {20u, 30u})
        EXPECT_TRUE(manager_.IsPluginLoaded(id)) << id;
    const PluginRecord* alpha = manager_.GetPluginRecord(30);
    ASSERT_NE(alpha, nullptr);
    // When a second library answers id 30, the one that came first in name order keeps the record.
    EXPECT_STREQ(alpha->info->name, "Alpha");
    EXPECT_TRUE(Contains(Spies(), "Spy Alpha: InitialisePlugin"));
}

// Ids 0 and 63 are the nearest values on either side of the allowed range, so both ends of the
// check are tried.
INSTANTIATE_TEST_SUITE_P(
    PluginManager, RefusedLibraries,
    ::testing::Values(RefusedCase{"NoQueryPlugin", TestPluginLibrary("testplugin.so"), "testplugin.so", "Error Loading dll"},
                      RefusedCase{"NotALibrary", "this is not a library", "zz_broken.so", "zz_broken.so did not load"},
                      RefusedCase{"IdZero", TestPluginLibrary("id_zero.so"), "id_zero.so", "answers id 0, outside 1..62"},
                      RefusedCase{"Id63", TestPluginLibrary("id_high.so"), "id_high.so", "answers id 63, outside 1..62"},
                      RefusedCase{"IdTaken", TestPluginLibrary("spy_twin.so"), "spy_twin.so",
                                  "spy_twin.so answers id 30, which \"Alpha\" already has"}),
    CaseName<RefusedCase>);

TEST_F(PluginManagerTest, ALibraryWithOnlyQueryPluginIsBoundAndEveryOtherCallSkipped)
{
    Load({TestPluginLibrary("query_only.so")});
    ASSERT_TRUE(manager_.IsPluginLoaded(40));
    const PluginRecord* record = manager_.GetPluginRecord(40);
    ASSERT_NE(record, nullptr);
    // Exports the library lacks stay null in its record, and the calls below must test for that
    // before going through them.
    EXPECT_EQ(record->ProcessSoundMixPlugin, nullptr);
    EXPECT_EQ(record->GetClipInfo, nullptr);

    float buffer[4] = {1, 2, 3, 4};
    ClipRiffHeader riff{};
    riff.pluginId = 40;
    // The answer is 0 and the buffer is left alone, so a plug-in without this call neither changes
    // the sound nor stops it.
    EXPECT_EQ(manager_.ProcessSoundMix(40, &riff, buffer, buffer, 4), 0);
    EXPECT_EQ(manager_.UpdateRiffPosition(40, &riff, 7), 0);
    EXPECT_EQ(manager_.SendApplicationMessage(40, APP_MSG_SET_TEMPO, 120, 0), 0);
    EXPECT_EQ(manager_.BroadcastMessage(PLUGIN_MSG_STOP, 0, 0), 0);
    EXPECT_EQ(buffer[0], 1.0f);
    ClipInfo info;
    // False tells the caller that info was not filled in.
    EXPECT_FALSE(manager_.FetchClipInfo(40, info));

    // No panel object comes back: asserted, and null to the caller.
    mark_ = DebugLogSize();
    EXPECT_EQ(manager_.GetPluginObject(40, 0), nullptr);
    // Comparing the whole log shows that one assertion is raised and nothing else.
    EXPECT_EQ(Log(), (Lines{"Assertion Failure in pluginmanager Line 659"}));
    // The failed request leaves no object behind as the open one.
    EXPECT_EQ(manager_.GetOpenPluginObject(), nullptr);
}

TEST_F(PluginManagerTest, HandsOutThePanelObjectForTheSlotAsked)
{
    Load({TestPluginLibrary("spy_alpha.so")});
    mark_ = DebugLogSize();
    cRavoPlugin* object = manager_.GetPluginObject(30, 2);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->GetName(), "Alpha");
    // The slot number must reach the plug-in in the message, since that is how it learns which
    // slot the panel is for.
    EXPECT_EQ(Spies(), (Lines{"Spy Alpha: SendMessagePlugin GET_OBJECT slot 2"}));
}

TEST_F(PluginManagerTest, BroadcastsGoToEveryPluginInIdOrder)
{
    // query_only.so has neither of the two calls, so the broadcasts pass over it and it leaves no
    // line.
    Load({TestPluginLibrary("spy_alpha.so"), TestPluginLibrary("query_only.so"), TestPluginLibrary("spy_beta.so")});
    mark_ = DebugLogSize();
    manager_.BroadcastSamplesChanged();
    manager_.BroadcastApplicationMessage(APP_MSG_SET_TEMPO, 133, 0);
    // Each broadcast reaches both spies before the next starts, and the lower id comes first.
    EXPECT_EQ(Spies(), (Lines{"Spy Beta: SendMessagePlugin B6350000 0 0", "Spy Alpha: SendMessagePlugin B6350000 0 0",
                              "Spy Beta: SendApplicationMessage 1 133 0", "Spy Alpha: SendApplicationMessage 1 133 0"}));
}

TEST_F(PluginManagerTest, RecordAccessorsAssertIdsOutsideTheTable)
{
    // An empty folder is a valid start: Init succeeds and the table simply has no plug-ins.
    Load({});
    // The first id on each side of the range and two further out, the last far beyond any entry of
    // the table.
    for (uint32_t id : {0u, 63u, 64u, 0x10000u}) {
        // The mark moves in each round, so every id has to produce a log line of its own.
        mark_ = DebugLogSize();
        EXPECT_EQ(manager_.GetPluginRecord(id), nullptr) << id;
        EXPECT_FALSE(manager_.IsPluginLoaded(id)) << id;
        EXPECT_EQ(manager_.GetRiffDataSize(id), -1) << id;
        EXPECT_EQ(manager_.AllocateInstance(id), PluginManager::kNoInstance) << id;
        EXPECT_FALSE(Log().empty()) << id;
    }
    // An id in the table that no library answered: no assertion, just not loaded.
    mark_ = DebugLogSize();
    EXPECT_FALSE(manager_.IsPluginLoaded(5));
    EXPECT_TRUE(Log().empty());
}

struct InstanceCase
{
    const char* name;
    const char* library;
    uint32_t id;
    // How many instances a plug-in of this kind can have in use at once.
    uint32_t instances;
};
PRINT_CASE_NAME(InstanceCase)

class Instances : public PluginManagerTest, public ::testing::WithParamInterface<InstanceCase>
{
};

TEST_P(Instances, TheLowestFreeOneUntilNoneIsLeft)
{
    const InstanceCase& c = GetParam();
    Load({TestPluginLibrary(c.library)});
    for (uint32_t expected = 0; expected < c.instances; ++expected) {
        const uint32_t instance = manager_.AllocateInstance(c.id);
        ASSERT_EQ(instance, expected);
        // Allocation only finds the free number. Without marking it, the next round would be given
        // the same one.
        manager_.SetInstanceUsed(c.id, instance, true);
    }
    // One more would share an instance with a sounding voice: refused.
    EXPECT_EQ(manager_.AllocateInstance(c.id), PluginManager::kNoInstance);
    // Instance 8 exists in both cases, as the smaller count is 16. With all others taken, it is
    // the only one that can come back.
    manager_.SetInstanceUsed(c.id, 8, false);
    EXPECT_EQ(manager_.AllocateInstance(c.id), 8u);
    manager_.ResetInstances();
    EXPECT_EQ(manager_.AllocateInstance(c.id), 0u);
    // The allocation just above has set no bit, which shows that finding an instance and marking
    // it are separate steps.
    EXPECT_EQ(manager_.GetPluginRecord(c.id)->instanceMap, 0u);
}

// An instrument can fill all 64 bits of the map, an effect just the first 16, so the limit depends
// on the type of plug-in.
INSTANTIATE_TEST_SUITE_P(PluginManager, Instances,
                         ::testing::Values(InstanceCase{"Instrument", "query_only.so", 40, 64},
                                           InstanceCase{"Effect", "effect_only.so", 41, 16}),
    CaseName<InstanceCase>);

TEST_F(PluginManagerTest, AnInstanceSetsItsOwnBitOnly)
{
    Load({TestPluginLibrary("query_only.so")});
    manager_.SetInstanceUsed(40, 40, true);
    // Bit 40 lies beyond 32 bits, so the shift has to be made on a 64-bit value.
    EXPECT_EQ(manager_.GetPluginRecord(40)->instanceMap, uint64_t{1} << 40);
    manager_.SetInstanceUsed(40, 8, true);
    // Freeing 40 must leave bit 8, which was set in between, as it is.
    manager_.SetInstanceUsed(40, 40, false);
    EXPECT_EQ(manager_.GetPluginRecord(40)->instanceMap, uint64_t{1} << 8);
    // Numbers past the map change nothing.
    manager_.SetInstanceUsed(40, 64, true);
    EXPECT_EQ(manager_.GetPluginRecord(40)->instanceMap, uint64_t{1} << 8);
}

TEST_F(PluginManagerTest, MissingPluginTextsUseTheBuiltInNameOrTheOneTheClipKept)
{
    const ScopedLanguageTable texts(ReadWholeFile(PULSEMILL_SOURCE_DIR "/data/Language/Language.csv"));
    // With no libraries loaded, every id asked for below is missing.
    Load({});
    ASSERT_STRNE(GetText(361), "");
    ClipRiffHeader header{};
    std::snprintf(header.name, sizeof(header.name), "%s", "My Clip");
    const std::string instrument = std::string(") - ") + GetText(361);
    const std::string effect = std::string(") - ") + GetText(362);
    // Id 7 has a built-in name, which is used even though the header carries "My Clip".
    header.pluginId = 7;
    EXPECT_EQ(manager_.GetMissingPluginText(true, header), "(REVERB" + instrument);
    // The flag picks the ending, text 361 for true and 362 for false; the name in brackets is the
    // same.
    EXPECT_EQ(manager_.GetMissingPluginText(false, header), "(REVERB" + effect);
    // These ids have no built-in name, so the clip's own is used. 70000 is also far outside the
    // table and must still give a text.
    for (uint32_t id : {5u, 20u, 70000u}) {
        header.pluginId = id;
        EXPECT_EQ(manager_.GetMissingPluginText(true, header), "(My Clip" + instrument) << id;
    }
}

TEST_F(PluginManagerTest, PanelsStopTheSongThroughTheTransportFunctor)
{
    Load({});
    ASSERT_EQ(GetSoundDriver().Init(), S_OK);
    // Starting the host in Load has put this functor in the global scope, and TearDown deletes it.
    TFunctor* transport = GetGlobalScope().transportCallback;
    ASSERT_NE(transport, nullptr);
    SongTransport& song = GetSongTransport();
    song.Play(0, 4, false, -1, nullptr);
    // An event that means nothing, and no record at all: both ignored.
    uint32_t unknown[5] = {0, 0, 9, 0, 0};
    // The third word is the event, here 9; for event 4 the fourth word tells whether it is in the
    // song and the fifth gives the number of bars.
    EXPECT_EQ(transport->Call(nullptr, unknown), 0u);
    EXPECT_EQ(transport->Call(nullptr, nullptr), 0u);
    // The song must still be playing here, or the stop below would prove nothing.
    EXPECT_TRUE(song.IsPlaying());
    // Event 4 outside the song: the transport stops.
    uint32_t stop[5] = {0, 0, 4, 0, 0};
    EXPECT_EQ(transport->Call(nullptr, stop), 0u);
    EXPECT_FALSE(song.IsPlaying());
    // Event 4 in the song: the song plays looped from the editor's bar for the bars asked.
    uint32_t inSong[5] = {0, 0, 4, 1, 2};
    EXPECT_EQ(transport->Call(nullptr, inSong), 0u);
    EXPECT_TRUE(song.IsPlaying());
    EXPECT_TRUE(song.IsLooping());
    // The fifth word was 2, so the end lies two bars after the loop's start.
    EXPECT_EQ(song.GetEndBar(), song.GetLoopStartBar() + 2);
    // Transport and driver are global, so the song is stopped and the output then closed before
    // another test uses them.
    song.Stop(true);
    GetSoundDriver().CloseOutput();
}

} // namespace
