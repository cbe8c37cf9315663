// The image drive: writes the tracks as a BIN/CUE pair laid out as on a disc. The first track's 2-second pregap
// lies before the disc's first sector, so only the part of its pause beyond that is stored; every later pause is
// stored as silence between INDEX 00 and INDEX 01, and each track is padded to whole sectors.
#include "platform/burn/burn.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

// Produces a raw audio image and a text cue sheet from the layout the engine has checked.
// WriteTracks lets WriteParts stream the samples into temporary files and then renames them into
// place. WriteParts builds the sheet in memory as it goes, from a running sector count that MSF
// turns into index times, so that count must advance by exactly what goes into the image. All of
// this runs on the engine's writer thread.
std::string MSF(uint64_t sectors)
{
    char text[16];
    // There are 75 sectors to a second and 4,500 to a minute, so sector 4,510 reads 01:00:10.
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", static_cast<unsigned>(sectors / (60 * kBurnSectorsPerSecond)),
                  static_cast<unsigned>(sectors / kBurnSectorsPerSecond % 60),
                  static_cast<unsigned>(sectors % kBurnSectorsPerSecond));
    return text;
}

class ImageBurnDrive : public BurnDrive
{
  public:
    // Both names come from the one path: "mix.img" gives "mix.cue" and "mix.bin", and a name
    // without an extension gets them added.
    explicit ImageBurnDrive(const std::string& path)
    {
        std::filesystem::path name(path);
        cue_ = name;
        cue_.replace_extension(".cue");
        bin_ = name;
        bin_.replace_extension(".bin");
    }

    std::string Name() const override { return "Image " + cue_.string(); }
    bool CanWrite() const override { return true; }
    int CapacitySeconds() override { return kBurnImageDiscSeconds; }

    bool WriteTracks(const std::vector<BurnTrackLayout>& tracks, BurnEngine& engine) override
    {
        // Written beside the real names and renamed at the end, so a failed or cancelled write leaves no image.
        const std::filesystem::path binPart = bin_.string() + ".part", cuePart = cue_.string() + ".part";
        // The streams are local to WriteParts, so both files are closed before they are renamed or
        // removed here.
        const bool ok = WriteParts(tracks, engine, binPart, cuePart);
        std::error_code error;
        if (ok)
        {
            // The audio is moved first, so a new cue sheet does not appear before the image it
            // names.
            std::filesystem::rename(binPart, bin_, error);
            if (!error)
                std::filesystem::rename(cuePart, cue_, error);
            if (error)
                engine.PostError(kBurnErrorOutputFile, error.value(), error.message(), cue_.string());
        }
        std::filesystem::remove(binPart, error);
        std::filesystem::remove(cuePart, error);
        return ok && !error;
    }

  private:
    bool WriteParts(const std::vector<BurnTrackLayout>& tracks, BurnEngine& engine,
                    const std::filesystem::path& binPart, const std::filesystem::path& cuePart)
    {
        std::ofstream bin(binPart, std::ios::binary | std::ios::trunc);
        if (!bin)
        {
            engine.PostError(kBurnErrorOutputFile, 0, "The image cannot be created", binPart.string());
            return false;
        }
        // Progress is measured in padded track bytes. Stored pauses are left out of both the total
        // and the count done, so the percentage cannot pass 100.
        uint64_t totalBytes = 0;
        for (const BurnTrackLayout& track : tracks)
            totalBytes += BurnTrackSectors(track.source) * kBurnSectorBytes;
        uint64_t doneBytes = 0;

        // Only the file name goes into the sheet, without its folder, so the pair can be moved
        // together.
        std::string cue = "FILE \"" + bin_.filename().string() + "\" BINARY\n";
        uint64_t sector = 0;
        // One second of sound, 176,400 bytes. It also sets how often an abort is noticed and a
        // status is posted.
        std::vector<char> buffer(kBurnSectorBytes * kBurnSectorsPerSecond);
        for (size_t t = 0; t < tracks.size(); ++t)
        {
            const BurnTrackLayout& track = tracks[t];
            const int number = static_cast<int>(t + 1);
            engine.PostStatus(kBurnStatusCaching, number, 0);
            int pause = track.pauseSeconds;
            // With two 4-second tracks and pauses of 2 seconds, track 1 stores no silence and
            // starts at 00:00:00. Track 2 gets INDEX 00 at 00:04:00 and INDEX 01 at 00:06:00.
            if (t == 0)
                pause = std::max(0, pause - kBurnFirstTrackPregapSeconds);
            char line[64];
            std::snprintf(line, sizeof line, "  TRACK %02d AUDIO\n", number);
            cue += line;
            if (pause > 0)
            {
                cue += "    INDEX 00 " + MSF(sector) + "\n";
                const std::vector<char> silence(kBurnBytesPerSecond, 0);
                for (int s = 0; s < pause; ++s)
                    bin.write(silence.data(), static_cast<std::streamsize>(silence.size()));
                sector += uint64_t(pause) * kBurnSectorsPerSecond;
            }
            cue += "    INDEX 01 " + MSF(sector) + "\n";

            // A failed open or seek is not tested here: the first read then fails too and reports
            // the track. The file may have changed since the engine checked it.
            std::ifstream source(track.source.path, std::ios::binary);
            source.seekg(static_cast<std::streamoff>(track.source.dataOffset));
            uint64_t left = track.source.dataBytes;
            while (left > 0)
            {
                if (engine.AbortRequested())
                    return false;
                const size_t chunk = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
                if (!source.read(buffer.data(), static_cast<std::streamsize>(chunk)))
                {
                    engine.PostError(kBurnErrorSourceFile, 0, "The track cannot be read", track.source.path);
                    return false;
                }
                bin.write(buffer.data(), static_cast<std::streamsize>(chunk));
                left -= chunk;
                doneBytes += chunk;
                engine.PostStatus(kBurnStatusWriting, number, static_cast<int>(doneBytes * 100 / totalBytes));
            }
            const uint64_t sectors = BurnTrackSectors(track.source);
            // A track of 705,604 bytes takes 301 sectors and needs 2,348 zero bytes. Without them
            // the next track would start inside a sector and its index would be wrong.
            const uint64_t padding = sectors * kBurnSectorBytes - track.source.dataBytes;
            const std::vector<char> zeros(padding, 0);
            bin.write(zeros.data(), static_cast<std::streamsize>(padding));
            doneBytes += padding;
            sector += sectors;
        }
        engine.PostStatus(kBurnStatusClosing, static_cast<int>(tracks.size()), 100);
        bin.close();
        std::ofstream cueFile(cuePart, std::ios::binary | std::ios::trunc);
        cueFile << cue;
        cueFile.close();
        // A failed write leaves its stream in a failed state, and close adds any failure of the
        // last flush, so this one test covers the writes above.
        if (!bin || !cueFile)
        {
            engine.PostError(kBurnErrorOutputFile, 0, "The image cannot be written", cue_.string());
            return false;
        }
        // An abort raised while the files were being finished still counts, and the caller then
        // drops both.
        return !engine.AbortRequested();
    }

    std::filesystem::path cue_, bin_;
};

} // namespace

std::unique_ptr<BurnDrive> MakeImageBurnDrive(const std::string& path)
{
    return std::make_unique<ImageBurnDrive>(path);
}
