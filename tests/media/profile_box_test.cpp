// The profile boxes: their texts and pictures travel with the song in its "USPR" chunk, damaged records leave the
// rest of the song loaded, and the texts become the settings' defaults only when the user changed them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/test_environment.h"
#include "core/global_scope_settings.h"
#include "core/lzss.h"
#include "core/preferences.h"
#include "file_manager_fixture.h"
#include "gfx/sprite.h"
#include "media/file_info_list.h"
#include "media/profile_info_box.h"
#include "song/load_save.h"
#include "song/song_data.h"

namespace fs = std::filesystem;

namespace {

std::string OriginalPicture(const char* box)
{
    return std::string(PULSEMILL_STAGE_DIR) + "/Bitmaps/1024x768/FileManager/Orig" + box + ".bmp";
}

std::string Le32(uint32_t value)
{
    // The bytes are copied in the host's order, so the result is little-endian only on a
    // little-endian host.
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// A string record as the song file holds it.
std::string StringRecord(const std::string& text)
{
    // The length covers the text and its terminating zero, rounded up to a multiple of 8. "Kept"
    // gives (4 + 1 + 7) / 8 * 8 = 8 and a record of 12 bytes, an empty text also gives 8, and a
    // text of 8 characters gives 16.
    const uint32_t n = static_cast<uint32_t>((text.size() + 1 + 7) / 8 * 8);
    std::string bytes = Le32(n) + text;
    bytes.resize(4 + n, '\0');
    return bytes;
}

// The song file at path with everything after its "USPR" chunk head replaced by tail.
void RewriteProfiles(const std::string& path, const std::string& tail)
{
    const std::string file = ReadWholeFile(path);
    ASSERT_GT(file.size(), kSongBodyOffset);
    const std::string packedPath = TestFolder() + "packed.tmp";
    const std::string plainPath = TestFolder() + "plain.tmp";
    // The first kSongBodyOffset bytes of a song file are not compressed, so only the rest goes
    // through the codec.
    WriteWholeFile(packedPath, file.substr(kSongBodyOffset));
    {
        FILE* in = std::fopen(packedPath.c_str(), "rb");
        FILE* out = std::fopen(plainPath.c_str(), "wb");
        LZSSCodec codec;
        ASSERT_EQ(codec.Decompress(in, out), S_OK);
        std::fclose(in);
        std::fclose(out);
    }
    std::string plain = ReadWholeFile(plainPath);
    // The search is for the chunk's name with four zero bytes after it, and from the end, so that
    // the same bytes earlier in the song are not taken for the chunk.
    const std::string head = std::string("USPR") + Le32(0);
    const size_t at = plain.rfind(head);
    ASSERT_NE(at, std::string::npos);
    plain = plain.substr(0, at + head.size()) + tail;
    WriteWholeFile(plainPath, plain);
    FILE* in = std::fopen(plainPath.c_str(), "rb");
    FILE* out = std::fopen(path.c_str(), "wb");
    // The uncompressed start goes back unchanged, and the compressor then writes on from that
    // position. The order matters, as both use the same file.
    ASSERT_EQ(std::fwrite(file.data(), 1, kSongBodyOffset, out), kSongBodyOffset);
    LZSSCodec codec;
    ASSERT_EQ(codec.Compress(in, out), S_OK);
    std::fclose(in);
}

} // namespace

TEST_F(FileManagerTest, ProfileBoxesTravelWithTheSong)
{
    cProfileInfoBox* artist = files_->GetArtistBox();
    cProfileInfoBox* song = files_->GetSongBox();
    artist->SetTitle("The Band");
    artist->SetInfo("Four people and a drum machine");
    song->SetTitle("Night Drive");
    song->SetInfo("Written in one night^on the way home");
    ASSERT_TRUE(song->SetPicture(OriginalPicture("Artist").c_str())) << "any picture goes into any box";
    // Kept as a copy, because the box's own picture is reset and loaded again before the
    // comparison.
    const std::vector<uint8_t> picture = song->GetPictureBytes();
    ASSERT_FALSE(picture.empty());
    PlaceClip("Bass", 3, 4);
    const std::string path = TestFolder() + "profiles.pm7";
    ASSERT_EQ(GetSongData().SaveSong(path.c_str()), S_OK);

    files_->ResetProfileBoxes();
    artist->SetTitle("Someone else");
    // If the reset left the same picture in the box, the comparison after loading would prove
    // nothing.
    ASSERT_NE(song->GetPictureBytes(), picture);
    ASSERT_EQ(LoadSave::LoadSong(path.c_str(), true), S_OK);

    EXPECT_STREQ(artist->GetTitle(), "The Band");
    EXPECT_STREQ(artist->GetInfo(), "Four people and a drum machine");
    EXPECT_STREQ(song->GetTitle(), "Night Drive");
    EXPECT_STREQ(song->GetInfo(), "Written in one night^on the way home");
    EXPECT_EQ(song->GetPictureBytes(), picture);
    EXPECT_TRUE(song->HasPicture());
    // The clip shows that the rest of the song came through together with the boxes.
    EXPECT_NE(GetSongData().GetClipAt(3, 4), nullptr);
}

// tail is what RewriteProfiles puts after the chunk's head, so it begins with the artist's record.
struct DamagedProfileCase
{
    const char* name;
    std::string tail;
    bool textsTaken; // the artist's record is whole
};

class DamagedProfiles : public FileManagerTest, public ::testing::WithParamInterface<DamagedProfileCase>
{
};

TEST_P(DamagedProfiles, LoadTheRestOfTheSong)
{
    cProfileInfoBox* artist = files_->GetArtistBox();
    PlaceClip("Bass", 2, 1);
    const std::string path = TestFolder() + "damaged.pm7";
    ASSERT_EQ(GetSongData().SaveSong(path.c_str()), S_OK);
    RewriteProfiles(path, GetParam().tail);
    // The default, the box's present title and the title in the records all differ, so the title
    // after loading tells which of them was used.
    GetPrefString(SETTING_ART_NAME)->value = "Default Artist";
    artist->SetTitle("Before");
    ASSERT_TRUE(artist->HasPicture());

    ASSERT_EQ(LoadSave::LoadSong(path.c_str(), true), S_OK);
    EXPECT_NE(GetSongData().GetClipAt(2, 1), nullptr) << "the song itself is whole";
    // A record whose sizes fit the chunk is taken even if its picture is unusable. One that runs
    // past the end is refused as a whole, including a title that could be read.
    if (GetParam().textsTaken) {
        EXPECT_STREQ(artist->GetTitle(), "Kept");
        EXPECT_FALSE(artist->HasPicture()) << "no picture, or one that does not decode, shows none";
    } else {
        // A refused record leaves the box as a new song has it: the defaults, with a picture.
        EXPECT_EQ(artist->GetTitle(), GetPrefString(SETTING_ART_NAME)->value);
        EXPECT_TRUE(artist->HasPicture());
    }
}

// A record is a picture size, the picture, the title and the info; the artist's comes first, then
// the song's. The first case claims 16777215 picture bytes where 2 follow, and the third a title
// of 4096 where 4 follow. CutShort has a whole title but no info, so it is refused too. ZeroSizes
// has an info of size 0, which counts as an empty text and not as damage.
INSTANTIATE_TEST_SUITE_P(
    Records, DamagedProfiles,
    ::testing::Values(
        DamagedProfileCase{"PictureBeyondTheChunk", Le32(0x00FFFFFF) + "BM", false},
        DamagedProfileCase{"PictureSizeAllOnes", Le32(0xFFFFFFFF), false},
        DamagedProfileCase{"TitleBeyondTheChunk", Le32(0) + Le32(4096) + "Kept", false},
        DamagedProfileCase{"CutShort", Le32(0) + StringRecord("Kept"), false},
        DamagedProfileCase{"ZeroSizes", Le32(0) + StringRecord("Kept") + Le32(0) + Le32(0) + StringRecord("") +
                                            StringRecord(""),
                           true},
        DamagedProfileCase{"PictureThatDoesNotDecode",
                           Le32(16) + std::string(16, 'x') + StringRecord("Kept") + StringRecord("info") + Le32(0) +
                               StringRecord("") + StringRecord(""),
                           true}),
    [](const ::testing::TestParamInfo<DamagedProfileCase>& info) { return std::string(info.param.name); });

TEST_F(FileManagerTest, ASongsTextsBecomeDefaultsOnlyWhenChanged)
{
    cProfileInfoBox* artist = files_->GetArtistBox();
    artist->SetTitle("Loaded Artist");
    artist->SetInfo("Loaded info");
    const std::string path = TestFolder() + "texts.pm7";
    ASSERT_EQ(GetSongData().SaveSong(path.c_str()), S_OK);
    // Loading marks the texts as the song's own. Without it the titles set above would still count
    // as the user's edits.
    ASSERT_EQ(LoadSave::LoadSong(path.c_str(), true), S_OK);
    GetPrefString(SETTING_ART_NAME)->value = "Default Artist";
    GetPrefString(SETTING_ART_INFO)->value = "Default info";

    // The setting for the info comes first and the one for the name second.
    artist->StoreTexts(SETTING_ART_INFO, SETTING_ART_NAME);
    EXPECT_EQ(GetPrefString(SETTING_ART_NAME)->value, "Default Artist") << "a song's own texts are no defaults";

    artist->SetTitle("Edited title");
    artist->StoreTexts(SETTING_ART_INFO, SETTING_ART_NAME);
    EXPECT_EQ(GetPrefString(SETTING_ART_NAME)->value, "Edited title") << "an edited title alone is kept";
    // The info was not edited, yet it replaces its default too: one changed text makes StoreTexts
    // write both.
    EXPECT_EQ(GetPrefString(SETTING_ART_INFO)->value, "Loaded info");
}

// The two ways in fail differently. A file that SetPicture cannot use leaves the old picture,
// while bytes given to LoadPicture replace it even when they do not decode, so the box shows none.
TEST_F(FileManagerTest, APictureThatCannotBeMadeChangesNothingAndOneThatDoesNotDecodeShowsNone)
{
    cProfileInfoBox* artist = files_->GetArtistBox();
    ASSERT_TRUE(artist->HasPicture());
    const std::vector<uint8_t> before = artist->GetPictureBytes();
    WriteWholeFile(TestFolder() + "broken.bmp", "BM not a picture");
    EXPECT_FALSE(artist->SetPicture((TestFolder() + "broken.bmp").c_str()));
    EXPECT_EQ(artist->GetPictureBytes(), before);
    EXPECT_TRUE(artist->HasPicture());

    // The bytes begin with the BMP mark but end before the 14-byte file header is complete.
    const uint8_t junk[8] = {'B', 'M', 1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(artist->LoadPicture(junk, sizeof(junk)));
    EXPECT_FALSE(artist->HasPicture()) << "the picture before does not go on showing";
}

TEST_F(FileManagerTest, ProfilePicturesAreKeptInTheUsersDataFolder)
{
    // The test's data folder lies inside the test folder, so the picture file is looked for there.
    const std::string expected = TestFolder() + "data-home/pulsemill/Profiles/Artist.bmp";
    EXPECT_EQ(files_->GetArtistBox()->GetPicturePath(), expected);
    EXPECT_TRUE(fs::exists(expected));
}

TEST_F(FileManagerTest, APictureOpenedFromTheListGoesToTheBoxInEditMode)
{
    const std::string folder = TestFolder() + "pictures";
    fs::create_directories(folder);
    // The picture has to be in the folder before the screen opens, so that an empty list means it
    // was filtered out and not that it was missing.
    fs::copy_file(OriginalPicture("Song"), folder + "/cover.bmp");
    OpenScreen(folder);
    cFileInfoListMulti* list = files_->GetFileList();
    EXPECT_EQ(list->GetEntryCount(), 0) << "pictures are listed only while a box is edited";

    // Edit mode does two things: it makes the artist's box the target for pictures and lets the
    // list show them. The frames after it give the list time to change.
    Command(FM_ARTIST_EDIT);
    ScreenFrames(2);
    ASSERT_EQ(files_->GetPictureTarget(), files_->GetArtistBox());
    ASSERT_EQ(list->GetEntryCount(), 1);
    // The box already has a picture, so a change of its bytes is what shows that the opened one
    // arrived.
    const std::vector<uint8_t> before = files_->GetArtistBox()->GetPictureBytes();
    list->SetSelection(0, 1);
    Command(FM_OPEN);
    EXPECT_NE(files_->GetArtistBox()->GetPictureBytes(), before);
    EXPECT_TRUE(files_->GetArtistBox()->HasPicture());

    // Showing the song's box ends the artist's editing, so the target is cleared and the picture
    // leaves the list again.
    Command(FM_SONG_INFO);
    ScreenFrames(2);
    EXPECT_EQ(files_->GetPictureTarget(), nullptr) << "the song box shown is not in edit mode";
    EXPECT_EQ(list->GetEntryCount(), 0);
}
