// TempFolder: the program's folder for temporary files, named after the application, handing out
// unused "file%d.tmp" names and deleting those files again.
#pragma once
#include <cstdint>
#include <string>

class TempFolder
{
public:
    // Makes (or takes over) the folder <TMP>\<applicationName>, where TMP is the TMP variable, else
    // TMPDIR, else "~temp" under the working folder, and deletes the temporary files left in it. An
    // empty or path-like name, or a folder that is not ours, leaves the object unusable (logged).
    explicit TempFolder(const std::string& applicationName);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool IsUsable() const { return usable; }
    // The folder as a program path.
    const std::string& GetFolder() const { return folder; }

    // out := the next "<folder>\file%d.tmp" that does not exist yet (the file is not made); false
    // when the folder is unusable.
    bool NewFileName(std::string& out);
    // Deletes the "file%d.tmp" files directly in the folder; any other file or folder stays.
    void DeleteAll();

private:
    std::string folder;
    uint32_t counter = 0;
    uint8_t removeFolder = 0;  // 1 when the folder lives under the system's temporary folder
    bool usable = false;
};
