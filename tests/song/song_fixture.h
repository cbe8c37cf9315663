// Shared by the song grid's tests: a song of its own for each test, two clips to place, and the grid as bytes.
#pragma once
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/debug_log_text.h"
#include "platform/log/debug_log.h"
#include "platform/win32.h"
#include "song/song_data.h"

// Clips are only compared by address here, never looked into.
alignas(8) inline unsigned char g_clipStorage[3][8];
inline SoundClip* const kClipA = reinterpret_cast<SoundClip*>(g_clipStorage[0]);
inline SoundClip* const kClipB = reinterpret_cast<SoundClip*>(g_clipStorage[1]);

// Whether the song logged the assertion of this line.
inline ::testing::AssertionResult Logged(int line)
{
    return AssertionLogged("SongData", line);
}

inline uint32_t Bits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

class SongDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BeginDebugLog();
        song = std::make_unique<SongData>();
        ASSERT_EQ(song->Init(), S_OK);
    }

    SongCell& Cell(int track, int bar) { return *song->GetCell(track, bar); }

    // Every cell and track header as bytes, to show that a refused call changed nothing.
    std::vector<unsigned char> Snapshot()
    {
        std::vector<unsigned char> bytes;
        for (int track = 0; track < kSongTracks; ++track) {
            const auto* first = reinterpret_cast<const unsigned char*>(song->GetCell(track, 0));
            bytes.insert(bytes.end(), first, first + sizeof(SongTrack));
        }
        return bytes;
    }

    std::unique_ptr<SongData> song;
};

template <class Case> class SongCaseTest : public SongDataTest, public ::testing::WithParamInterface<Case>
{
};
