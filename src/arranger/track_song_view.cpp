// cTrackSongView: the loader's reports shown on the track screen.
#include "arranger/track_song_view.h"

#include <string>

#include "arranger/track_arranger.h"
#include "arranger/track_bottom_bar.h"
#include "arranger/track_grid.h"
#include "arranger/track_row_header.h"
#include "arranger/track_top_bar.h"
#include "core/file_helpers.h"
#include "media/file_manager_archive.h"
#include "song/song_data.h"

cTrackSongView::cTrackSongView(TrackGrid* grid) : grid_(grid)
{
    LoadSave::SetView(this);
}

cTrackSongView::~cTrackSongView()
{
    if (LoadSave::GetView() == this)
        LoadSave::SetView(nullptr);
}

void cTrackSongView::OnSongHeader(float tempo, float masterGain, float swing)
{
    // A new song: every track plays, at full volume and in the middle, until its track chunk says otherwise.
    if (cTrackArranger* arranger = grid_->GetArranger()) {
        for (int track = 0; track < kSongTracks; ++track) {
            if (cTrackRowHeader* row = arranger->GetRowHeader(track)) {
                row->SetVolumeSilent(kDefaultTrackVolume);
                row->SetPanSilent(0.0f);
                row->SetRowState(ROW_NORMAL, STATE_SILENT);
            }
        }
    }
    if (cTrackArrangerBottomBar* bar = grid_->GetArrangerBottomBar()) {
        bar->SetBPM(tempo);
        bar->SetVolume(masterGain * 100.0f);
        bar->SetSwing(swing * 100.0f);
    }
}

void cTrackSongView::OnTrackMix(int track, float volume, float pan)
{
    cTrackArranger* arranger = grid_->GetArranger();
    if (cTrackRowHeader* row = arranger ? arranger->GetRowHeader(track) : nullptr) {
        row->SetVolumeSilent(volume);
        row->SetPanSilent(pan);
    }
}

void cTrackSongView::OnSongLoaded(const char* path)
{
    if (cTrackArrangerBottomBar* bar = grid_->GetArrangerBottomBar())
        bar->SetLoopLit(false);
    // Every curve is the loaded song's now.
    if (cTrackArranger* arranger = grid_->GetArranger())
        arranger->InvalidateOverlay();
    // A backup copy opened from the archive is named as the song it kept.
    if (cTrackTopBar* top = grid_->GetTopBar(); top && path && *path)
        top->SetSongName(SplitPath(StripArchiveDatePrefix(path)).name.c_str());
}
