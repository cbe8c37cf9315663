// Real CD writers through libburn: audio tracks in session-at-once mode, each with its pause as the track's
// pregap. libburn takes audio little-endian, as a WAV's data chunk holds it, so no byte swap is asked for.
#include "platform/burn/burn.h"

#include <libburn/libburn.h>
// The header declares its C API inside namespace burn when compiled as C++.
using namespace burn;

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/log/debug_log.h"

namespace
{

// libburn is set up once for the program; its drive list lives as long as it does.
struct Libburn
{
    bool ready = false;
    burn_drive_info* infos = nullptr;
    unsigned count = 0;

    Libburn()
    {
        // Has to succeed before other libburn calls are made. When it fails, ready stays false and
        // the destructor has nothing to undo.
        ready = burn_initialize() == 1;
        if (!ready)
            return;
        burn_msgs_set_severities(const_cast<char*>("NEVER"), const_cast<char*>("SORRY"),
                                 const_cast<char*>("pulsemill: "));
        // 0 means the scan is still running; below 0 it failed and lists nothing.
        int scanned = 0;
        while ((scanned = burn_drive_scan(&infos, &count)) == 0)
            usleep(100000);
        if (scanned < 0)
        {
            WriteDebugLog("libburn found no drives (scan failed)");
            // ready stays true here, so the empty count is what keeps AddLibburnDrives from adding
            // drives.
            count = 0;
        }
    }
    ~Libburn()
    {
        if (!ready)
            return;
        // The drive list belongs to the library and has to go before the library is shut down.
        if (infos)
            burn_drive_info_free(infos);
        burn_finish();
    }
};

Libburn& TheLibburn()
{
    // Built by the first call and kept until the program exits. Later engines reuse the same scan,
    // so a drive attached afterwards is not listed.
    static Libburn libburn;
    return libburn;
}

// libburn's queued messages become warnings of the write.
void ForwardMessages(BurnEngine& engine)
{
    char text[BURN_MSGS_MESSAGE_LEN], severity[80];
    int code = 0, osError = 0;
    while (burn_msgs_obtain(const_cast<char*>("WARNING"), &code, text, &osError, severity) == 1)
    {
        BurnEvent event;
        event.kind = kBurnEventWarning;
        event.number = code;
        event.text1 = severity;
        event.text2 = text;
        engine.Post(event);
    }
}

// One scanned writer. CapacitySeconds and WriteTracks each grab the drive and release it before
// they return, because a drive that stays grabbed could not be grabbed by the next call. Neither
// ejects the disc.
class LibburnDrive : public BurnDrive
{
  public:
    explicit LibburnDrive(burn_drive_info& info) : info_(info)
    {
        name_ = std::string(info.vendor) + " " + info.product;
    }

    std::string Name() const override { return name_; }
    bool CanWrite() const override { return info_.write_cdr || info_.write_cdrw; }

    int CapacitySeconds() override
    {
        if (burn_drive_grab(info_.drive, 1) != 1)
            return -1;
        // Stays at -1 for a disc that is not blank, which the engine turns into its message about
        // a missing blank disc.
        int seconds = -1;
        if (burn_disc_get_status(info_.drive) == BURN_DISC_BLANK)
        {
            // An 80-minute disc reports about 737,280,000 bytes: divided by 2,048 that is 360,000
            // sectors, and by 75 it is 4,800 seconds.
            const off_t bytes = burn_disc_available_space(info_.drive, nullptr);
            // Available space counts data sectors of 2048 bytes; audio sectors hold the same count.
            if (bytes > 0)
                seconds = static_cast<int>(bytes / 2048 / kBurnSectorsPerSecond);
        }
        burn_drive_release(info_.drive, 0);
        return seconds;
    }

    bool WriteTracks(const std::vector<BurnTrackLayout>& tracks, BurnEngine& engine) override
    {
        burn_drive* drive = info_.drive;
        // From here on there is no early return: failures clear ok and fall through to the cleanup
        // at the end, so the drive is released.
        if (burn_drive_grab(drive, 1) != 1)
        {
            engine.PostError(kBurnErrorDevice, 0, "The drive cannot be opened", name_);
            return false;
        }
        burn_disc* disc = burn_disc_create();
        burn_session* session = burn_session_create();
        burn_disc_add_session(disc, session, BURN_POS_END);
        std::vector<int> files;
        std::vector<burn_source*> sources;
        bool ok = true;
        for (size_t t = 0; t < tracks.size() && ok; ++t)
        {
            engine.PostStatus(kBurnStatusCaching, static_cast<int>(t + 1), 0);
            const int fd = open(tracks[t].source.path.c_str(), O_RDONLY);
            // The source reads from the descriptor's current position, so the seek is what skips
            // the WAV header.
            if (fd < 0 || lseek(fd, static_cast<off_t>(tracks[t].source.dataOffset), SEEK_SET) < 0)
            {
                // The error is posted before close, which could change errno. The descriptor is
                // not in files yet, so it has to be closed here.
                engine.PostError(kBurnErrorSourceFile, errno, "The track cannot be read", tracks[t].source.path);
                if (fd >= 0)
                    close(fd);
                ok = false;
                break;
            }
            files.push_back(fd);
            burn_track* track = burn_track_create();
            // The 1 asks libburn to fill the last sector with zeros when the sound ends inside it.
            burn_track_define_data(track, 0, 0, 1, BURN_AUDIO);
            // The pregap is counted in sectors, so a pause of 2 seconds becomes 150.
            burn_track_set_pregap_size(track, tracks[t].pauseSeconds * static_cast<int>(kBurnSectorsPerSecond), 0);
            // The size stops the reading at the end of the samples; chunks that follow them in the
            // WAV would otherwise be written as noise. The -1 says there is no separate subchannel
            // data.
            burn_source* source = burn_fd_source_new(fd, -1, static_cast<off_t>(tracks[t].source.dataBytes));
            sources.push_back(source);
            if (!source || burn_track_set_source(track, source) != BURN_SOURCE_OK)
                ok = false;
            burn_session_add_track(session, track, BURN_POS_END);
            // The session holds its own reference to the track, so this gives up only ours.
            burn_track_free(track);
        }
        burn_write_opts* options = burn_write_opts_new(drive);
        char reasons[BURN_REASONS_LEN] = {};
        if (ok)
        {
            burn_write_opts_set_perform_opc(options, 0);
            burn_write_opts_set_underrun_proof(options, 1);
            // Session-at-once is asked for first. Only when the drive refuses it does libburn
            // choose a type that suits the disc, and if there is none, reasons says why and goes
            // out with the error.
            if (burn_write_opts_set_write_type(options, BURN_WRITE_SAO, BURN_BLOCK_SAO) != 1 &&
                burn_write_opts_auto_write_type(options, disc, reasons, 0) == BURN_WRITE_NONE)
            {
                engine.PostError(kBurnErrorDevice, 0, "The drive cannot write this disc", name_, reasons);
                ok = false;
            }
        }
        if (ok)
        {
            // Returns while libburn writes on its own thread, so the options, the disc and the
            // open files must last until the drive is idle again.
            burn_disc_write(options, disc);
            burn_progress progress{};
            burn_drive_status status;
            bool cancelled = false;
            while ((status = burn_drive_get_status(drive, &progress)) != BURN_DRIVE_IDLE)
            {
                // The cancel is sent once, and the loop goes on because the drive needs time to
                // stop. Freeing things before it is idle would pull them from under the write.
                if (engine.AbortRequested() && !cancelled)
                {
                    burn_drive_cancel(drive);
                    cancelled = true;
                }
                // The sector total can still be zero early on, so it is tested before the
                // division. The track is counted from 0 here and from 1 in the events.
                if (status == BURN_DRIVE_WRITING && progress.sectors > 0)
                    engine.PostStatus(kBurnStatusWriting, progress.track + 1,
                                      static_cast<int>(int64_t(progress.sector) * 100 / progress.sectors));
                else if (status == BURN_DRIVE_CLOSING_TRACK || status == BURN_DRIVE_CLOSING_SESSION)
                    engine.PostStatus(kBurnStatusClosing, progress.track + 1, 100);
                ForwardMessages(engine);
                // Five looks a second, so an abort is passed on within about 0.2 seconds.
                usleep(200000);
            }
            // The result means something only once the drive is idle. A cancelled write counts as
            // failed whatever the drive says.
            ok = burn_drive_wrote_well(drive) && !cancelled;
            // A cancel gets no error here, because the engine posts its own message when a write
            // fails after an abort.
            if (!ok && !cancelled)
                engine.PostError(kBurnErrorWrite, 0, "The disc was not written completely");
        }
        // Reached by failed preparations as well as finished writes, so what was created above is
        // let go on either path.
        ForwardMessages(engine);
        burn_write_opts_free(options);
        burn_disc_free(disc);
        for (burn_source* source : sources)
            if (source)
                burn_source_free(source);
        for (int fd : files)
            close(fd);
        burn_drive_release(drive, 0);
        return ok;
    }

  private:
    // Points into the scanned list, which stays in place until the program exits.
    burn_drive_info& info_;
    std::string name_;
};

} // namespace

void AddLibburnDrives(std::vector<std::unique_ptr<BurnDrive>>& drives)
{
    Libburn& libburn = TheLibburn();
    if (!libburn.ready)
    {
        WriteDebugLog("libburn could not be started: no CD writers");
        return;
    }
    // Each drive keeps a reference to its entry in the list, not a copy, so the list must not be
    // freed or scanned again while an engine exists.
    for (unsigned i = 0; i < libburn.count; ++i)
        drives.push_back(std::make_unique<LibburnDrive>(libburn.infos[i]));
}
