// The song's playback position and how bars follow each other: start and stop, looping over a marked range,
// fast forward and rewind, and the start of every clip whose span begins in the bar just reached. The sound
// driver's clock moves it: NextBar at every bar end, SetTickPosition after every tick-sized piece.
#pragma once
#include <cstdint>

#include "platform/win32.h"

class SoundClip;

class SongTransport
{
public:
    enum WindMode : uint32_t { WIND_NONE = 0, WIND_FORWARD = 1, WIND_REWIND = 2 };
    static constexpr int32_t kToTheEnd = -1;
    static constexpr float kTicksToBar = 0.0019569471f; // 1/511: the last tick ends the bar

    // count bars from startBar (kToTheEnd: to the song's end), looped or not; the preview clip sounds on its
    // track whenever the loop start bar begins, and that track's own clips do not start.
    HRESULT Play(int32_t startBar, int32_t count, bool loop, int32_t previewTrack, SoundClip* previewClip);
    HRESULT Stop(bool stopVoices);
    void FastForward();
    void Rewind();
    void EndWind();

    // The driver's clock: a bar has ended; the tick (0..511) after a piece.
    HRESULT NextBar();
    HRESULT SetTickPosition(uint32_t tick);
    // Starts the clips whose span begins in the bar.
    HRESULT TriggerBar(int32_t bar);

    // In 1/100 s.
    uint32_t GetElapsed() const { return elapsed_; }
    bool IsPlaying() const { return playing_ != 0; }
    int32_t GetCurrentBar() const { return currentBar_; }
    float GetInBarPosition() const { return inBarPosition_; }
    int32_t GetEndBar() const { return endBar_; }
    int32_t GetLoopStartBar() const { return loopStartBar_; }
    bool IsLooping() const { return loop_ != 0; }
    bool IsReverse() const { return reverse_ != 0; }
    uint32_t GetWindMode() const { return windMode_; }

private:
    void Wind(WindMode mode);
    float SongTempo() const;

    uint32_t playing_ = 0;
    int32_t currentBar_ = 0;
    float inBarPosition_ = 0.0f;
    int32_t endBar_ = 0;
    int32_t loopStartBar_ = 0;
    uint8_t loop_ = 0;
    uint8_t reverse_ = 0;
    uint32_t windMode_ = WIND_NONE;
    uint32_t elapsed_ = 0;
    uint32_t startTime_ = 0;
    SoundClip* previewClip_ = nullptr;
    int32_t previewTrack_ = -1;
    // The tempo the song had when winding began, to go back to.
    float tempoBeforeWind_ = 0.0f;
};

// The one transport of the run, once the start-up sequence has bound it.
SongTransport& GetSongTransport();
void BindSongTransport(SongTransport* transport);
