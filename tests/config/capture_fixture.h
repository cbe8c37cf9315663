// What the capture and CD tests share: the sound driver running as the frame runs it, recordings caught by the
// data callback, the test discs in the CD drive list, and the debug log.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound_driver.h"
#include "common/cd_image.h"
#include "common/debug_log_text.h"
#include "common/test_environment.h"
#include "config/capture_manager.h"

// Pumps the sound driver as frames would for the time given, calling each (when set) in every frame, and
// stops early when until (when set) says so.
inline void PumpFor(std::chrono::milliseconds time, const std::function<void()>& each = {},
                    const std::function<bool()>& until = {})
{
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        GetSoundDriver().Pump();
        if (each)
            each();
        if (until && until())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The recordings handed to the data callback.
struct Recordings
{
    std::vector<std::vector<int16_t>> taken;

    static void Receive(void* owner, uint32_t bytes, const uint8_t* data)
    {
        std::vector<int16_t> samples(bytes / 2);
        if (bytes)
            std::memcpy(samples.data(), data, samples.size() * 2);
        static_cast<Recordings*>(owner)->taken.push_back(std::move(samples));
    }
};

// Three audio tracks of 2 s, 20 s and 3 s; a disc whose first track is data; an image whose samples are missing.
struct TestDiscs
{
    static constexpr uint32_t kTrackSectors[3] = {150, 1500, 225};
    std::string audioCue;
    int32_t audio = -1;
    int32_t dataFirst = -1;
    int32_t unreadable = -1;
};

// The first call writes the discs into the run's folder, names them in PULSEMILL_CD_IMAGES and lists the drives
// (the list is kept for the whole run, so every test that reaches it comes through here).
inline const TestDiscs& Discs()
{
    static TestDiscs discs = [] {
        TestDiscs made;
        const std::string folder = RunFolder() + "discs/";
        made.audioCue = WriteCdImage(folder, "audio", {{150}, {1500}, {225}});
        const std::string data = WriteCdImage(folder, "data", {{150, true}, {150}});
        WriteWholeFile(folder + "nosamples.cue", "FILE \"nosamples.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
        setenv("PULSEMILL_CD_IMAGES", (made.audioCue + ":" + data + ":" + folder + "nosamples.cue").c_str(), 1);
        EnumerateCDDrives();
        for (int32_t i = 0; i < GetCDDriveCount(); ++i) {
            const std::string name = GetCDDriveName(i);
            if (name == made.audioCue)
                made.audio = i;
            else if (name == data)
                made.dataFirst = i;
            else if (name == folder + "nosamples.cue")
                made.unreadable = i;
        }
        return made;
    }();
    return discs;
}

// The global sound driver open on the current SDL driver for one test, closed after it.
class SoundDriverRunning : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(GetSoundDriver().Init(), S_OK); }
    void TearDown() override { GetSoundDriver().CloseOutput(); }
};
