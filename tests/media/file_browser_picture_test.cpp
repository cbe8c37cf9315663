// The folder browser as the file manager shows it, compared with its stored picture: the path, the buttons, the
// rows of every kind with their texts, the chosen row and the row under the mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/reference_picture.h"
#include "file_screen_fixture.h"
#include "media/file_entries.h"

namespace {

class FileBrowserPicture : public FileScreenTest
{
};

TEST_F(FileBrowserPicture, MatchesTheStoredPicture)
{
    const std::string tree = MakeTree();
    MakeList(tree);
    for (int i = 0; i < list_->GetEntryCount(); ++i)
        dynamic_cast<cFileInfoListEntry*>(list_->EntryAt(i))->fileSize = 1024u * static_cast<uint32_t>(i + 1);
    list_->SetSelection(RowIndex("kick drum.wav"), 0x1);
    const cInterfaceEntry* over = list_->EntryAt(RowIndex("Tune.pm7"));
    MoveTo(static_cast<int>(over->x + 40), static_cast<int>(over->y + 10));
    ScreenFrames(2);
    int width = 0;
    int height = 0;
    std::vector<uint32_t> actual = Pixels(&width, &height);
    ASSERT_EQ(width, 1024);
    // The path names the test's own folder, which differs from run to run: its field is left out.
    for (int y = static_cast<int>(kListY) + 27; y < static_cast<int>(kListY) + 48; ++y)
        for (int x = static_cast<int>(kListX) + 90; x < static_cast<int>(kListX) + 504; ++x)
            actual[static_cast<size_t>(y) * 1024 + static_cast<size_t>(x)] = 0xFF000000;
    ExpectMatchesReference(std::string(PULSEMILL_SOURCE_DIR) + "/tests/media/reference/file_browser.png", width, height,
                           actual, PictureTolerance{8, 400});
}

} // namespace
