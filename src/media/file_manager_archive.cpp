// Component paths, saves and dated backup copies for the file manager.
#include "media/file_manager_archive.h"

#include <cctype>
#include <climits>
#include <string_view>
#include <cstdio>
#include <cstring>

#include "arranger/track_arranger.h"
#include "arranger/track_grid.h"
#include "arranger/track_top_bar.h"
#include "audio/wave_obj.h"
#include "core/file_helpers.h"
#include "core/file_io.h"
#include "core/global_scope_settings.h"
#include "core/preferences.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "platform/files/paths.h"
#include "platform/log/debug_log.h"
#include "song/song_data.h"
#include "song/sound_clip.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"

namespace {

// Shared by FormatArchiveStamp, which writes the stamp, and BeginsWithStamp, which recognises it.
// Every entry must stay three characters long, because the reader compares three and then expects
// a space at index 3.
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Month 3, space, day 2, space, time 8, space, year 4: 20 characters, so every field sits at a
// fixed index.
constexpr size_t kStampLength = 20;
constexpr int kMaxCopiesASecond = 9999;

std::string FileNameOf(const std::string& path)
{
    const PathParts parts = SplitPath(path);
    return parts.name + parts.extension;
}

bool IsDigit(char c)
{
    // The cast matters: isdigit is undefined for negative values, which a plain char can hold for
    // bytes above 0x7F.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Two digits at text[at] in 0..maximum.
bool TwoDigits(const std::string& text, size_t at, int maximum)
{
    if (!IsDigit(text[at]) || !IsDigit(text[at + 1]))
        return false;
    return (text[at] - '0') * 10 + (text[at + 1] - '0') <= maximum;
}

// "Mmm dd hh-mm-ss yyyy" at the start of name: the month's abbreviation, the day padded with a space.
bool BeginsWithStamp(const std::string& name)
{
    // This length check comes first because all the indexing below, including that in TwoDigits,
    // relies on it.
    if (name.size() < kStampLength)
        return false;
    bool month = false;
    for (const char* abbreviation : kMonths)
        month = month || name.compare(0, 3, abbreviation) == 0;
    if (!month || name[3] != ' ' || name[6] != ' ' || name[9] != '-' || name[12] != '-' || name[15] != ' ')
        return false;
    // The day must look the way %e prints it: " 9" and "31" pass, "09" and " 0" do not. The day is
    // not checked against the month, so "Feb 31" passes.
    const bool day = (name[4] == ' ' && IsDigit(name[5]) && name[5] != '0') || (TwoDigits(name, 4, 31) && name[4] != '0');
    // Seconds go up to 60 because strftime can report a leap second.
    if (!day || !TwoDigits(name, 7, 23) || !TwoDigits(name, 10, 59) || !TwoDigits(name, 13, 60))
        return false;
    for (size_t i = 16; i < kStampLength; ++i)
        if (!IsDigit(name[i]))
            return false;
    return true;
}

// The log line is written even when there is no root screen to show the message on.
void ShowBackupFailed(const std::string& path)
{
    WriteDebugLog("The backup copy of %s could not be made\n", path.c_str());
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->ShowMessage(GetText(TEXT_ERROR_TITLE), GetText(TEXT_BACKUP_FAILED), DIALOG_OK | DIALOG_ICON_WARNING,
                          nullptr, nullptr, false);
}

// The whole file copied; false when it could not be read or the copy not written.
bool BackupCopy(const std::string& path)
{
    FileIO file;
    if (!file.Load(NativePath(path).c_str(), "rb"))
        return false;
    const std::string backup = MakeBackupPath(path, std::time(nullptr));
    // An empty path means that the folder could not be made or the counter ran out, so nothing is
    // written then. The source file is only read.
    return !backup.empty() && FileIO::Save(NativePath(backup).c_str(), file.GetData(), file.GetSize(), "wb");
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

FileManagerArchive::FileManagerArchive(const std::string& folder, bool autoArchive)
    : folder_(folder), autoArchive_(autoArchive ? 1 : 0)
{
}

// Any folder in the name is dropped, so a component loaded from elsewhere lands in the shown
// folder: "songs" and "old/kick.wav" give "songs/kick.wav".
bool FileManagerArchive::GetTargetPath(const std::string& name, std::string& out) const
{
    out.clear();
    ASSERT_AT(!folder_.empty(), "FileManagerArchive", 65);
    if (folder_.empty())
        return false;
    out = folder_;
    if (out.back() != '/')
        out += '/';
    out += FileNameOf(name);
    return true;
}

bool FileManagerArchive::NeedsBackup(const std::string& name) const
{
    std::string target;
    return autoArchive_ && GetTargetPath(name, target) && FileExists(target);
}

bool FileManagerArchive::SampleExists(const cWaveObj& sample, const char* path) const
{
    std::string target;
    // The conditional binds more loosely than &&, so a given path is tested alone and the folder
    // plays no part.
    return path ? FileExists(path) : GetTargetPath(sample.GetFullName(), target) && FileExists(target);
}

bool FileManagerArchive::ClipExists(const SoundClip& clip, const char* path) const
{
    std::string target;
    return path ? FileExists(path) : GetTargetPath(ClipFileName(clip), target) && FileExists(target);
}

bool FileManagerArchive::SongExists(const char* path) const
{
    std::string target;
    return path ? FileExists(path) : GetTargetPath(SongFileName(), target) && FileExists(target);
}

HRESULT FileManagerArchive::SaveSample(cWaveObj& sample, const char* path)
{
    std::string target;
    // The backup has to come before the save, which would overwrite the old content. With an
    // explicit path neither the target lookup nor the backup runs, whatever the auto archive flag
    // says.
    if (!path && (!GetTargetPath(sample.GetFullName(), target) || !BackupSample(sample)))
        return E_FAIL;
    return sample.Save(path ? path : target.c_str());
}

HRESULT FileManagerArchive::SaveClip(SoundClip& clip, const char* path)
{
    std::string target;
    if (!path && (!GetTargetPath(ClipFileName(clip), target) || !BackupClip(clip)))
        return E_FAIL;
    return clip.Save(path ? path : target.c_str());
}

HRESULT FileManagerArchive::SaveSong(SongData& song, const char* path)
{
    std::string target;
    if (!path && (!GetTargetPath(SongFileName(), target) || !BackupSong()))
        return E_FAIL;
    const HRESULT result = song.SaveSong(path ? path : target.c_str());
    // The flag is cleared only on success, so a song whose save failed still counts as modified.
    if (SUCCEEDED(result))
        song.SetModified(false);
    return result;
}

bool FileManagerArchive::BackupSample(const cWaveObj& sample)
{
    return BackupWhenNeeded(sample.GetFullName());
}

bool FileManagerArchive::BackupClip(const SoundClip& clip)
{
    return BackupWhenNeeded(ClipFileName(clip));
}

bool FileManagerArchive::BackupSong()
{
    return BackupWhenNeeded(SongFileName());
}

// Does not look at the auto archive flag; BackupWhenNeeded tests that first. The failure is shown
// here, so callers only have to stop on false.
bool FileManagerArchive::BackupFile(const std::string& path)
{
    if (BackupCopy(path))
        return true;
    ShowBackupFailed(path);
    return false;
}

bool FileManagerArchive::BackupWhenNeeded(const std::string& name)
{
    std::string target;
    // Nothing to copy counts as success, and that includes an empty folder. The save methods
    // therefore check GetTargetPath themselves before they ask for a backup.
    if (!NeedsBackup(name) || !GetTargetPath(name, target))
        return true;
    return BackupFile(target);
}

std::string FileManagerArchive::ClipFileName(const SoundClip& clip)
{
    return SplitPath(clip.path).name + ".scl";
}

// The name is read from the top bar at each call, and a missing arranger, grid, bar or name leads
// to the default song name. "My/Song" gives "My_Song.PM7".
std::string FileManagerArchive::SongFileName()
{
    const cTrackArranger* arranger = GetTrackArranger();
    const TrackGrid* grid = arranger ? arranger->GetParentGrid() : nullptr;
    const cTrackTopBar* top = grid ? grid->GetTopBar() : nullptr;
    const char* name = top ? top->GetSongName() : nullptr;
    const std::string fallback = GetText(TEXT_DEFAULT_SONG_NAME);
    return MakePlainFileName(name && *name ? name : fallback, fallback) + ".PM7";
}

std::string MakePlainFileName(const std::string& name, const std::string& fallback)
{
    std::string plain;
    plain.reserve(name.size());
    for (const char c : name) {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, are kept instead of comparing as
        // less than 0x20.
        const auto u = static_cast<unsigned char>(c);
        const bool refused = u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        plain += refused ? '_' : c;
    }
    // Room for ".PM7" or ".wav" and a backup stamp's 22 characters in front, within one name.
    constexpr size_t kMaxName = NAME_MAX - 4 - 22;
    // Counted in bytes: where NAME_MAX is 255 the limit is 255 - 4 - 22 = 229.
    if (plain.size() > kMaxName)
        plain.resize(kMaxName);
    // Also true for an empty name. The fallback is cleaned in the same way, with "Untitled" as its
    // own fallback; that name always passes, so the recursion ends after two further calls at
    // most.
    if (plain.find_first_not_of(". ") == std::string::npos)
        return fallback.empty() ? std::string("Untitled") : MakePlainFileName(fallback, "Untitled");
    return plain;
}

// ---------------------------------------------------------------------------------------------------------------

bool ReadAutoArchiveSetting()
{
    const Preferences::cPrefVal* setting = GetPrefVal(SETTING_AUTO_ARCHIVE);
    // A missing setting counts as on.
    return !setting || setting->value != 0;
}

std::string FormatArchiveStamp(std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    char rest[32] = {};
    // %e pads the day with a space, which keeps the length fixed: 5 March 2024, 09:07:02 becomes
    // "Mar  5 09-07-02 2024". BeginsWithStamp must change together with this format.
    std::strftime(rest, sizeof(rest), "%e %H-%M-%S %Y", &local);
    // The month from our own table: the stamp must not follow the locale, or loading could not strip it.
    return std::string(kMonths[local.tm_mon % 12]) + " " + rest;
}

std::string MakeBackupPath(const std::string& path, std::time_t now)
{
    if (!CreateFolders(kAutoArchiveFolder, true))
        return {};
    const std::string stamp = FormatArchiveStamp(now);
    const std::string name = FileNameOf(path);
    std::string backup = std::string(kAutoArchiveFolder) + stamp + " " + name;
    // The first copy has no counter, so the second one gets "~2". Past "~9999" the result is
    // empty, which BackupCopy reports as a failure.
    for (int copy = 2; FileExists(backup); ++copy) {
        if (copy > kMaxCopiesASecond)
            return {};
        backup = std::string(kAutoArchiveFolder) + stamp + "~" + std::to_string(copy) + " " + name;
    }
    return backup;
}

std::string StripArchiveDatePrefix(const std::string& path)
{
    // Both separators are searched because kAutoArchiveFolder ends in a backslash while
    // GetTargetPath joins with "/".
    const size_t slash = path.find_last_of("\\/");
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string name = path.substr(start);
    if (!BeginsWithStamp(name))
        return path;
    // The end of the stamp moves past a counter if there is one: with "~12" it goes from 20 to 23.
    // A "~" without digits is not something MakeBackupPath writes, so that path stays as it is.
    size_t end = kStampLength;
    if (end < name.size() && name[end] == '~') {
        size_t digits = end + 1;
        while (digits < name.size() && IsDigit(name[digits]))
            ++digits;
        if (digits == end + 1)
            return path;
        end = digits;
    }
    // The stamp, its space and at least one character of the name it was put in front of.
    if (end + 1 >= name.size() || name[end] != ' ')
        return path;
    // The folder part is kept and a single stamp is removed: "AutoArchive\Mar  5 09-07-02 2024~2
    // kick.wav" becomes "AutoArchive\kick.wav". A backup of a backup keeps its inner stamp.
    return path.substr(0, start) + name.substr(end + 1);
}
