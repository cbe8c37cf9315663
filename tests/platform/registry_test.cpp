// The registry file: typed values round-trip, damaged files are set aside, writes are atomic.
#include "platform/registry/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/debug_log_text.h"
#include "common/test_environment.h"

namespace {

namespace fs = std::filesystem;

// Drives the registry calls against a real file on disk and checks both what the calls answer and
// what the file and its folder then hold. The fixture points PULSEMILL_REGISTRY at a file of the
// test's own, and Set, Get and ExpectStored open and close a key around each access, so a value
// read back does not depend on a key left open by the write. Other tests write the file by hand,
// put a folder in its place or change the environment, then watch how the same calls respond.
constexpr const char* kKey = "SOFTWARE\\Norwick\\Pulsemill Demo\\7";

// Each test gets a folder and registry file of its own; the process's own file is put back afterwards.
class Registry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = getenv("PULSEMILL_REGISTRY");
        // The test's name makes the folder its own, and clearing it removes what an earlier run
        // left behind.
        folder = TestFolder() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        fs::remove_all(folder);
        file = folder + "registry";
        // The registry finds its file through this variable, so it must be set before the test's
        // first registry call.
        setenv("PULSEMILL_REGISTRY", file.c_str(), 1);
    }

    void TearDown() override { setenv("PULSEMILL_REGISTRY", saved.c_str(), 1); }

    // The caller owns the key and must close it. A helper that returns a value cannot use ASSERT,
    // so a failed open is recorded and the null key is still returned.
    static HKEY Open(const char* path = kKey)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, &key), ERROR_SUCCESS);
        return key;
    }

    // Writes the bytes exactly as given and hands back the result code, so tests can expect a
    // refusal as well as a success. A text's closing zero is up to the caller.
    static LONG Set(const char* name, DWORD type, const std::string& bytes)
    {
        HKEY key = Open();
        const LONG result =
            RegSetValueEx(key, name, type, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<DWORD>(bytes.size()));
        RegCloseKey(key);
        return result;
    }

    // The stored bytes of a value through a fresh key, as the settings read it: size first, then data.
    static LONG Get(const char* name, DWORD& type, std::string& bytes, const char* path = kKey)
    {
        HKEY key = Open(path);
        DWORD size = 0;
        LONG result = RegQueryValueEx(key, name, &type, nullptr, &size);
        if (result == ERROR_SUCCESS) {
            // The spare byte keeps the pointer non-null even for a value of size 0; a null buffer
            // would only ask for the size again.
            std::vector<uint8_t> data(size + 1);
            result = RegQueryValueEx(key, name, &type, data.data(), &size);
            bytes.assign(data.begin(), data.begin() + size);
        }
        RegCloseKey(key);
        return result;
    }

    // An ASSERT in here ends only this helper; the calling test is marked as failed but carries
    // on.
    static void ExpectStored(const char* name, DWORD expectedType, const std::string& expected, const char* path = kKey)
    {
        DWORD type = 0;
        std::string bytes;
        ASSERT_EQ(Get(name, type, bytes, path), ERROR_SUCCESS) << name;
        EXPECT_EQ(type, expectedType) << name;
        EXPECT_EQ(bytes, expected) << name;
    }

    // The four bytes as they lie in memory. Writes and expectations both go through here, so they
    // agree on the byte order.
    static std::string Dword(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

    // Sorted because a directory iterator promises no order. The folder must exist by then, or the
    // iterator throws.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The process's own PULSEMILL_REGISTRY value, which TearDown puts back.
    std::string saved;
    std::string folder;
    std::string file;
};

TEST_F(Registry, NumbersRoundTrip)
{
    // Covers an empty name and numbers with the top bit set, which must not be lost or turned into
    // a sign.
    const struct
    {
        const char* name;
        uint32_t value;
    } cases[] = {{"Tool Tips", 2}, {"Shortcut.Play", 13}, {"Default BPM Setting", 600}, {"minus one", 0xFFFFFFFFu},
                 {"", 0x1F}, {"Shortcut.MoveNotesDownOctave", 0x80000000u}};
    for (const auto& c : cases)
        ASSERT_EQ(Set(c.name, REG_DWORD, Dword(c.value)), ERROR_SUCCESS) << c.name;
    // Read back only after all the writes, so a write that disturbed an earlier value would show.
    for (const auto& c : cases)
        ExpectStored(c.name, REG_DWORD, Dword(c.value));
    // Numbers are stored as eight hexadecimal digits: 600 is 0x258, hence 00000258.
    EXPECT_NE(ReadWholeFile(file).find("\"Default BPM Setting\"=dword:00000258\n"), std::string::npos);
}

TEST_F(Registry, TextsRoundTripWhateverTheirBytes)
{
    using namespace std::string_literals;
    // The s suffix keeps all three bytes of the text with a zero inside. The look-alikes are
    // literal backslashes followed by letters, so the four characters \x41 must come back as four
    // characters and not as the letter A.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"ArtName", ""},
        {"Name With Spaces", "plain text"},
        {"Dots.In.The.Name", "with \"quotes\" and \\back\\slashes\\"},
        {"quote\"and\\backslash", "line\nbreak\r\ttab"},
        {"High", "\xC0\xFC\xFF\x80 and \x7F"},
        {"Controls\x01", "\x01\x1B\x1F"},
        {"Embedded zero", "a\0b"s},
        {"Escape look-alikes", "\\x41 \\n \\\" \\"},
    };
    for (const auto& c : cases)
        ASSERT_EQ(Set(c.name, REG_SZ, c.text + '\0'), ERROR_SUCCESS) << c.name;
    for (const auto& c : cases)
        ExpectStored(c.name, REG_SZ, c.text + '\0');
    // One line per value: nothing in a text breaks the file's lines.
    const std::string text = ReadWholeFile(file);
    // Two lines for the header and the key, plus eight values, make ten.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + static_cast<long>(std::size(cases)));
}

TEST_F(Registry, ATextWithoutItsZeroGetsOne)
{
    ASSERT_EQ(Set("Language", REG_SZ, "English"), ERROR_SUCCESS);
    // Seven bytes went in and eight come back.
    ExpectStored("Language", REG_SZ, std::string("English") + '\0');
}

TEST_F(Registry, AskingTheSizeAndTooLittleRoom)
{
    ASSERT_EQ(Set("SongName", REG_SZ, std::string("Tune") + '\0'), ERROR_SUCCESS);
    HKEY key = Open();
    DWORD type = 0;
    DWORD size = 0;
    // A null buffer asks for type and size only. The size is 5: four letters and the closing zero.
    EXPECT_EQ(RegQueryValueEx(key, "SongName", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 5u);
    uint8_t small[2] = {0xAA, 0xAA};
    size = sizeof(small);
    EXPECT_EQ(RegQueryValueEx(key, "SongName", nullptr, small, &size), ERROR_MORE_DATA);
    // On ERROR_MORE_DATA the size is set to the room needed, 5, and no longer holds the 2 passed
    // in.
    EXPECT_EQ(size, 5u);
    // A DWORD read of a text does not fit either.
    int32_t number = 0;
    size = sizeof(number);
    EXPECT_EQ(RegQueryValueEx(key, "SongName", &type, reinterpret_cast<uint8_t*>(&number), &size), ERROR_MORE_DATA);
    RegCloseKey(key);
}

TEST_F(Registry, MissingValuesAreNotFound)
{
    DWORD type = 0;
    std::string bytes;
    EXPECT_EQ(Get("Tool Tips", type, bytes), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(fs::exists(file)); // opening a key writes nothing
    ASSERT_EQ(Set("Tool Tips", REG_DWORD, Dword(1)), ERROR_SUCCESS);
    // One letter short of a stored name, so a match on the beginning alone would be caught here.
    EXPECT_EQ(Get("Tool Tip", type, bytes), ERROR_FILE_NOT_FOUND);
    // The same value name under a different key: values belong to their key.
    EXPECT_EQ(Get("Tool Tips", type, bytes, "SOFTWARE\\Norwick\\Pulsemill Demo\\8"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, NamesMatchIgnoringCase)
{
    ASSERT_EQ(Set("Tool Tips", REG_DWORD, Dword(1)), ERROR_SUCCESS);
    // This replaces the first value instead of adding a second. The file keeps the spelling of the
    // first write, as the last check shows, and key paths ignore case too.
    ASSERT_EQ(Set("TOOL TIPS", REG_DWORD, Dword(2)), ERROR_SUCCESS);
    ExpectStored("tool tips", REG_DWORD, Dword(2), "software\\NORWICK\\pulsemill demo\\7");
    EXPECT_NE(ReadWholeFile(file).find("\"Tool Tips\"=dword:00000002"), std::string::npos);
}

TEST_F(Registry, ValuesWrittenThroughAnotherOpenKeyAreKept)
{
    // Both keys are open before either writes. If a key wrote back the contents it saw when it was
    // opened, the second write would lose One.
    HKEY first = Open();
    HKEY second = Open();
    const std::string one = Dword(1);
    const std::string two = Dword(2);
    EXPECT_EQ(RegSetValueEx(first, "One", REG_DWORD, reinterpret_cast<const uint8_t*>(one.data()), 4), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(second, "Two", REG_DWORD, reinterpret_cast<const uint8_t*>(two.data()), 4), ERROR_SUCCESS);
    RegCloseKey(first);
    RegCloseKey(second);
    ExpectStored("One", REG_DWORD, one);
    ExpectStored("Two", REG_DWORD, two);
}

TEST_F(Registry, BadCallsAreRefused)
{
    // Three bytes, where a REG_DWORD takes exactly four.
    EXPECT_EQ(Set("Odd", REG_DWORD, "abc"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Set("Odd", 3 /* REG_BINARY */, "abc"), ERROR_INVALID_PARAMETER);
    HKEY key = nullptr;
    // An empty component in the middle, at the start and at the end, then a line break, which
    // would split the key's line in the file.
    for (const char* path : {"SOFTWARE\\\\Norwick", "\\SOFTWARE", "SOFTWARE\\", "SOFT\nWARE"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, &key), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(key, nullptr);
    }
    EXPECT_EQ(RegCreateKeyEx(nullptr, kKey, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueEx(nullptr, "x", nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    // None of the refused calls may have created the file.
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(Registry, ADamagedFileIsSetAsideAndANewOneBegun)
{
    // The last entry gives its length because a plain literal would end at the first zero: 21
    // characters of header line and three zeros make 24.
    const std::string damaged[] = {
        "garbage\n",
        "Pulsemill Registry 1\n\"Tool Tips\"=dword:00000002\n",                               // no key
        "Pulsemill Registry 1\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"Tool Tips\"=dword:2\n",         // short number
        "Pulsemill Registry 1\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"Tool Tips=dword:00000002\n",    // open quote
        "Pulsemill Registry 1\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"Lang\"=sz:\"a\\q\"\n",          // bad escape
        "Pulsemill Registry 1\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"Lang\"=sz:\"a\\x4\"\n",         // short escape
        "Pulsemill Registry 1\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"Lang\"=sz:\"a\" trailing\n",    // text after it
        "Pulsemill Registry 1\n[HKEY_LOCAL_MACHINE\\SOFTWARE\n",                                 // open bracket
        std::string("Pulsemill Registry 1\n\0\0\0", 24),
    };
    for (size_t i = 0; i < std::size(damaged); ++i) {
        SCOPED_TRACE(i);
        WriteWholeFile(file, damaged[i]);
        // Files set aside in earlier rounds stay in the folder, so the number climbs with each
        // round: the first text ends up in damaged-1, the ninth in damaged-9.
        const std::string aside = file + ".damaged-" + std::to_string(i + 1);
        DWORD type = 0;
        std::string bytes;
        EXPECT_EQ(Get("Tool Tips", type, bytes), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(ReadWholeFile(aside), damaged[i]);
        EXPECT_TRUE(DebugLogHas("damaged-" + std::to_string(i + 1)));
        // Reading moves the damaged file away but does not start a new one; the Set below does
        // that.
        EXPECT_FALSE(fs::exists(file));
        ASSERT_EQ(Set("Zoom", REG_DWORD, Dword(7)), ERROR_SUCCESS);
        ExpectStored("Zoom", REG_DWORD, Dword(7));
        // Checked again because the write of the new registry must leave the copy set aside
        // untouched.
        EXPECT_EQ(ReadWholeFile(aside), damaged[i]);
    }
}

TEST_F(Registry, AnEmptyFileIsAnEmptyRegistry)
{
    WriteWholeFile(file, "");
    DWORD type = 0;
    std::string bytes;
    EXPECT_EQ(Get("Tool Tips", type, bytes), ERROR_FILE_NOT_FOUND);
    // Nothing was set aside, so a file of zero length does not count as damaged.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"registry"});
}

TEST_F(Registry, AFileThatCannotBeReadIsNeverReplaced)
{
    fs::create_directories(file); // a folder where the file should be
    DWORD type = 0;
    std::string bytes;
    // Reading treats the unreadable file like a missing value; only the write below reports the
    // trouble.
    EXPECT_EQ(Get("Tool Tips", type, bytes), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Set("Tool Tips", REG_DWORD, Dword(1)), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(Registry, WritesLeaveOnlyTheFileBehind)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Set(("Value " + std::to_string(i)).c_str(), REG_DWORD, Dword(i)), ERROR_SUCCESS);
    // A temporary file left over from a write would be listed here.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"registry"});
    // Rewritten whole each time, in the order the values came.
    const std::string text = ReadWholeFile(file);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with these two lines.
    EXPECT_EQ(text.rfind("Pulsemill Registry 1\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norwick\\Pulsemill Demo\\7]\n", 0), 0u);
    EXPECT_LT(text.find("\"Value 0\""), text.find("\"Value 4\""));
}

TEST_F(Registry, TheFileLivesInTheUsersConfigurationFolder)
{
    // The order matters: the values array below and had[1] further down rely on the same
    // positions.
    const char* names[] = {"PULSEMILL_REGISTRY", "XDG_CONFIG_HOME", "HOME"};
    std::string before[3];
    // Tells an unset variable from an empty one, so that each is restored as it was.
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* value = getenv(names[i]);
        had[i] = value != nullptr;
        before[i] = value ? value : "";
    }
    // Null means unset. An empty PULSEMILL_REGISTRY counts as unset, and a relative
    // XDG_CONFIG_HOME is passed over in favour of HOME.
    const struct
    {
        const char* registry;
        const char* config;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/somewhere/reg", "/cfg", "/home/u", "/somewhere/reg"},
        {nullptr, "/cfg", "/home/u", "/cfg/Pulsemill/registry"},
        {"", "/cfg", "/home/u", "/cfg/Pulsemill/registry"},
        {nullptr, "relative", "/home/u", "/home/u/.config/Pulsemill/registry"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/Pulsemill/registry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const char* values[] = {c.registry, c.config, c.home};
        for (int i = 0; i < 3; ++i)
            values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
        EXPECT_EQ(RegistryFilePath(), c.expected);
    }
    for (int i = 0; i < 3; ++i)
        had[i] ? setenv(names[i], before[i].c_str(), 1) : unsetenv(names[i]);

    // And it is made there, folders and all.
    unsetenv("PULSEMILL_REGISTRY");
    // Points into the test's own folder, so the write below does not reach the user's real
    // configuration.
    setenv("XDG_CONFIG_HOME", (folder + "config").c_str(), 1);
    EXPECT_EQ(Set("Tool Tips", REG_DWORD, Dword(1)), ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_regular_file(folder + "config/Pulsemill/registry"));
    // PULSEMILL_REGISTRY is still unset here; TearDown restores it.
    had[1] ? setenv(names[1], before[1].c_str(), 1) : unsetenv(names[1]);
}

} // namespace
