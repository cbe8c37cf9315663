// FileManagerArchive: where the song's components are saved in the folder the file browser shows, whether they
// exist there, their saves, and the backup copies kept in "AutoArchive" before a file is overwritten or
// deleted. Made on the stack for one operation.
//
// A backup copy is named "AutoArchive\" + a 20-character local time stamp ("Dec  9 08-05-03 2026"), a space and
// the file's name; a second copy within the same second gets "~2" (then "~3" ...) after the stamp, so no copy
// overwrites another. StripArchiveDatePrefix removes exactly that stamp again when a copy is opened.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/win32.h"

class SongData;
class SoundClip;
class cWaveObj;

// The folder of the copies, relative to the program's working folder.
constexpr const char* kAutoArchiveFolder = "AutoArchive\\";

class FileManagerArchive
{
public:
    // folder: the folder the browser shows (empty: the drive list, where nothing can be saved); autoArchive: the
    // file manager's flag, a copy of setting "Auto Archive" as it was when the file manager was built.
    FileManagerArchive(const std::string& folder, bool autoArchive);

    // The folder joined with the name's base name and extension; false (and out empty) on the drive list.
    bool GetTargetPath(const std::string& name, std::string& out) const;
    // Auto archive is on and the name's target exists.
    bool NeedsBackup(const std::string& name) const;

    // The given path, or with null the component's target path, exists.
    bool SampleExists(const cWaveObj& sample, const char* path) const;
    bool ClipExists(const SoundClip& clip, const char* path) const;
    bool SongExists(const char* path) const;

    // To the given path, or with null to the target path after the backup copy of what is there; a backup that
    // was needed and failed refuses the save (E_FAIL, the old file untouched, the failure shown).
    HRESULT SaveSample(cWaveObj& sample, const char* path);
    HRESULT SaveClip(SoundClip& clip, const char* path);
    // Clears the song's modified flag after a good save.
    HRESULT SaveSong(SongData& song, const char* path);

    // A copy of the component's target file when NeedsBackup; false only when a copy was needed and failed.
    bool BackupSample(const cWaveObj& sample);
    bool BackupClip(const SoundClip& clip);
    bool BackupSong();
    // A copy whatever the flag (before a delete); false when it could not be made.
    bool BackupFile(const std::string& path);

    // The clip's file name in the folder: its path's base name with ".scl".
    static std::string ClipFileName(const SoundClip& clip);
    // The song's: the name in the top bar's song-name field with ".PM7".
    static std::string SongFileName();

private:
    bool BackupWhenNeeded(const std::string& name);

    std::string folder_;
    uint8_t autoArchive_;
};

// A song name as a plain file name: what no file name holds ("/", "\", control characters and the characters
// other systems refuse, ':*?"<>|') becomes "_", a name of only dots and spaces, or none, becomes the default
// song name, and it is cut to leave room for the extension.
std::string MakePlainFileName(const std::string& name, const std::string& fallback);

// Setting "Auto Archive", read once by the file manager when it is built.
bool ReadAutoArchiveSetting();

// The copy's path for the file at path, made at time now: the folder, the stamp (with a counter when a copy of
// that name exists already), a space and the file name. The folder is made when it is missing.
std::string MakeBackupPath(const std::string& path, std::time_t now);
// The 20-character stamp of the local time.
std::string FormatArchiveStamp(std::time_t now);
// The path with the stamp (and its counter and space) removed from the front of its file name when the name
// begins with exactly what MakeBackupPath writes; any other path unchanged.
std::string StripArchiveDatePrefix(const std::string& path);
