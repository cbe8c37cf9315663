// Palettes: counted holders, one node per entry, releases at zero, clearing whatever the counts, and names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_environment.h"
#include "song/palette.h"

namespace {

// An entry that says when it goes.
class CountedEntry : public cPaletteEntry
{
public:
    // Keeps a reference to the test's list and writes to it on destruction, so the list has to
    // outlive the entry.
    CountedEntry(std::vector<std::string>& gone, std::string name) : gone_(gone), name_(std::move(name)) {}
    ~CountedEntry() override { gone_.push_back(name_); }
    std::string GetName() const { return name_; }

private:
    std::vector<std::string>& gone_;
    std::string name_;
};

// An entry that will not go when asked.
class StubbornEntry : public cPaletteEntry
{
public:
    // False tells the palette that the entry is still alive, so it must stay listed. The counter
    // shows that it was asked at all.
    bool Release() override
    {
        ++asked;
        return false;
    }
    std::string GetName() const { return "stubborn"; }
    int asked = 0;
};

class PaletteTest : public ::testing::Test
{
protected:
    CountedEntry* Make(const char* name) { return new CountedEntry(gone_, name); }

    // Declared before gone_ and so destroyed after it. Entries write to gone_ as they go, which is
    // why each test releases or clears its entries before it ends.
    Palette<CountedEntry> palette_;
    std::vector<std::string> gone_;
};

// The count goes 1, 2, 1, 0. Add returns true only for the first holder and Release only when the
// last one lets go, which is also when the entry is deleted.
TEST_F(PaletteTest, AddingTwiceCountsTwiceButListsOnce)
{
    CountedEntry* entry = Make("a");
    EXPECT_TRUE(palette_.Add(entry));
    EXPECT_FALSE(palette_.Add(entry));
    EXPECT_EQ(palette_.GetCount(), 1u);
    EXPECT_EQ(entry->referenceCount, 2u);

    EXPECT_FALSE(palette_.Release(entry));
    EXPECT_TRUE(gone_.empty());
    EXPECT_EQ(palette_.IndexOf(entry), 0);

    EXPECT_TRUE(palette_.Release(entry));
    EXPECT_EQ(gone_, std::vector<std::string>{"a"});
    EXPECT_EQ(palette_.GetCount(), 0u);
}

TEST_F(PaletteTest, ClearingDeletesEntriesWhateverTheirCount)
{
    CountedEntry* a = Make("a");
    CountedEntry* b = Make("b");
    palette_.Add(a);
    palette_.Add(a);
    palette_.Add(b);
    // Takes the mark left by the adds, so the one seen below can only come from Clear. Taking it
    // resets it, hence false the second time.
    palette_.TakeChanged();
    palette_.Clear();
    EXPECT_EQ(gone_, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(palette_.GetCount(), 0u);
    EXPECT_TRUE(palette_.TakeChanged());
    EXPECT_FALSE(palette_.TakeChanged());
}

TEST_F(PaletteTest, PositionsFollowTheOrderOfAdding)
{
    CountedEntry* a = Make("a");
    CountedEntry* b = Make("b");
    CountedEntry* c = Make("c");
    for (CountedEntry* entry : {a, b, c})
        palette_.Add(entry);
    EXPECT_EQ(palette_.IndexOf(c), 2);
    // Erase drops the node but not the holder: the count is still 1, so the Release further down
    // deletes b though it is no longer listed. The entry behind it moves up from 2 to 1.
    palette_.Erase(b);
    EXPECT_EQ(palette_.IndexOf(b), -1);
    EXPECT_EQ(palette_.IndexOf(c), 1);
    // Erased from the list, it is still alive: its holders let it go.
    EXPECT_TRUE(gone_.empty());
    EXPECT_TRUE(palette_.Release(b));
    palette_.Clear();
}

// Only the case may differ, the whole name has to match: "Drum" does not find "Drums". A null name
// finds nothing.
TEST_F(PaletteTest, FindsNamesWithoutRegardToCase)
{
    palette_.Add(Make("Bass Line"));
    palette_.Add(Make("Drums"));
    ASSERT_NE(palette_.FindByName("bass LINE"), nullptr);
    EXPECT_EQ(palette_.FindByName("bass LINE")->GetName(), "Bass Line");
    EXPECT_EQ(palette_.FindByName("Drum"), nullptr);
    EXPECT_EQ(palette_.FindByName(nullptr), nullptr);
    palette_.Clear();
}

TEST_F(PaletteTest, NullEntriesAreAssertedAndRefused)
{
    const std::string before = ReadWholeFile(TestFolder() + "bin/debuglog.txt");
    EXPECT_FALSE(palette_.Add(nullptr));
    EXPECT_FALSE(palette_.Release(nullptr));
    // The log is only added to, so cutting off its earlier length leaves the text of these two
    // calls.
    const std::string log = ReadWholeFile(TestFolder() + "bin/debuglog.txt").substr(before.size());
    EXPECT_EQ(log, "Assertion Failure in Palette Line 106\nAssertion Failure in Palette Line 159\n");
    EXPECT_EQ(palette_.GetCount(), 0u);
}

TEST_F(PaletteTest, AnEntryThatWillNotGoStaysListed)
{
    Palette<StubbornEntry> palette;
    // Lives on the stack, so nothing may delete it. It is destroyed before the palette, and Erase
    // takes it off the list first.
    StubbornEntry entry;
    palette.Add(&entry);
    EXPECT_FALSE(palette.Release(&entry));
    EXPECT_EQ(entry.asked, 1);
    EXPECT_EQ(palette.IndexOf(&entry), 0);
    palette.Erase(&entry);
}

} // namespace
