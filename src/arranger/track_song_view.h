// cTrackSongView: what the track screen shows of a song as the loader reads it: the bottom bar's sliders, the row
// headers' gauges and states, the loop button and the song's name.
#pragma once
#include "song/load_save.h"

class TrackGrid;

class cTrackSongView : public SongLoadView
{
public:
    // Registers itself with the loader; the grid outlives it.
    explicit cTrackSongView(TrackGrid* grid);
    ~cTrackSongView() override;
    cTrackSongView(const cTrackSongView&) = delete;
    cTrackSongView& operator=(const cTrackSongView&) = delete;

    void OnSongHeader(float tempo, float masterGain, float swing) override;
    void OnTrackMix(int track, float volume, float pan) override;
    void OnSongLoaded(const char* path) override;

private:
    TrackGrid* grid_;
};
