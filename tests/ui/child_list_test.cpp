// Child lists: records, ownership of children and of copies, lookups, and placement from layout files on disk;
// the tool screens' base.
#include <gtest/gtest.h>

#include <string>

#include "common/case_names.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/script.h"
#include "ui/child_list.h"
#include "ui/interface_button.h"
#include "ui/interface_component.h"
#include "ui/ravo_utility.h"
#include "common/widget_fixture.h"

namespace {

// Counts how many of its kind were deleted.
class Counted : public cInterfaceObject
{
public:
    explicit Counted(int* deletions) : cInterfaceObject(nullptr), deletions_(deletions) {}
    ~Counted() override { ++*deletions_; }

private:
    // Points at a counter owned by the test, which has to outlive this object because the
    // destructor writes through it.
    int* deletions_;
};

// Remembers where it was last drawn.
class DrawnAt : public cInterfaceObject
{
public:
    DrawnAt() : cInterfaceObject(nullptr) {}
    // The x and y that the tests read are members of cInterfaceObject and are not written here, so
    // the call is passed on to the base before it is counted.
    void Render(float atX, float atY) override
    {
        cInterfaceObject::Render(atX, atY);
        ++renders;
    }
    int renders = 0;
};

using ChildListTest = WidgetTest;

// The container and the other parent are declared before the list, so the list goes first and
// deletes its owned children while both parents still exist.
TEST_F(ChildListTest, ChildrenAreAddedFoundAndDrawnAtTheirOffsets)
{
    cInterfaceObject container(nullptr);
    cInterfaceObject ownParent(nullptr);
    cInterfaceChildList list;
    auto* first = new DrawnAt;
    auto* second = new DrawnAt;
    auto* keepsItsId = new DrawnAt;
    // Has to be set before AddChild, which fills in a parent just for a child that has none.
    second->parent = &ownParent;
    keepsItsId->childId = 42;
    list.AddChild(first, 10, 20, 7, &container, CHILD_OWNED);
    list.AddChild(second, 30, 40, 8, &container, CHILD_OWNED);
    list.AddChild(keepsItsId, 0, 0, -1, &container, CHILD_OWNED);
    list.AddChild(nullptr, 0, 0, 9, &container, CHILD_OWNED); // refused
    ASSERT_EQ(list.GetCount(), 3u);

    EXPECT_EQ(first->childId, 7);
    EXPECT_EQ(first->parent, &container);
    EXPECT_EQ(second->parent, &ownParent) << "a parent it had stays";
    EXPECT_EQ(keepsItsId->childId, 42) << "child id -1 keeps the one it had";
    EXPECT_EQ(list.FindChild(8), second);
    EXPECT_EQ(list.FindChild(5), nullptr);
    EXPECT_EQ(list.GetChildAt(0), first);
    // Index -1 means the last record. Other indices outside the list, here 3 and -2 with three
    // records, give null, and so does -1 on an empty list.
    EXPECT_EQ(list.GetChildAt(-1), keepsItsId);
    EXPECT_EQ(list.GetChildAt(3), nullptr);
    EXPECT_EQ(list.GetChildAt(-2), nullptr);
    EXPECT_EQ(cInterfaceChildList().GetChildAt(-1), nullptr);

    // Each child is drawn at the given origin plus its own offset: the first at 100 + 10 and 200 +
    // 20, the second at 100 + 30 and 200 + 40.
    list.RenderAll(100, 200);
    EXPECT_EQ(first->x, 110.0f);
    EXPECT_EQ(first->y, 220.0f);
    EXPECT_EQ(second->x, 130.0f);
    EXPECT_EQ(second->y, 240.0f);
}

// The nested scopes fix the order of destruction: the two copies go first, then the list they came
// from, and the counter is read after each step.
TEST_F(ChildListTest, OnlyOwnedChildrenOfAnOwningListAreDeletedAndACopyDeletesNone)
{
    int deletions = 0;
    // Lives on the stack, so no list may delete it; it is added below without CHILD_OWNED. Its own
    // destructor runs after the last check and does not disturb the count of 2.
    Counted notOwned(&deletions);
    {
        cInterfaceChildList original;
        original.AddChild(new Counted(&deletions), 0, 0, 1, nullptr, CHILD_OWNED);
        original.AddChild(new Counted(&deletions), 0, 0, 2, nullptr, CHILD_OWNED);
        original.AddChild(&notOwned, 0, 0, 3, nullptr, 0);
        {
            cInterfaceChildList copy;
            // The copy takes the three records, whose pointers are the same as in the original,
            // but not CHILD_LIST_OWNS. If both lists owned the children, each would be deleted
            // twice.
            copy.CopyFrom(original);
            EXPECT_EQ(copy.GetCount(), 3u);
            EXPECT_EQ(copy.listFlags & CHILD_LIST_OWNS, 0u);
            cInterfaceChildList assigned;
            assigned = copy;
            // Assigning a list to itself must keep its records; clearing the target before copying
            // would leave none of the three.
            assigned = assigned;
            EXPECT_EQ(assigned.GetCount(), 3u);
        }
        EXPECT_EQ(deletions, 0) << "copies delete nothing";
    }
    EXPECT_EQ(deletions, 2) << "the list copied from still deletes its owned children";
}

TEST_F(ChildListTest, ScaleAllScalesTheOffsetsOnlyWhileScaling)
{
    cInterfaceChildList list;
    cInterfaceObject child(nullptr);
    list.AddChild(&child, 100, 40, 1, nullptr, 0);
    // Neither switch has been set by this test yet, so the call has to leave the offset at 100.
    list.ScaleAll();
    EXPECT_EQ(list.records[0].x, 100.0f);
    cResolution& resolution = Scope().resolution;
    resolution.SetHiRes(true);
    resolution.SetScaling(true);
    // With both switches on, the offsets grow by a factor of 1.25: 100 becomes 125 and 40 becomes
    // 50. The records themselves are changed, so a second call here would scale them again.
    list.ScaleAll();
    // The resolution is reached through the shared scope, so it is put back before the results are
    // checked.
    resolution.SetScaling(false);
    resolution.SetHiRes(false);
    EXPECT_EQ(list.records[0].x, 125.0f);
    EXPECT_EQ(list.records[0].y, 50.0f);
}

// Two square buttons of one name and a blank one at the top, and a square one inside a component.
struct LayoutCase
{
    // Also becomes part of the script's file name, so it may hold only characters that a file name
    // allows.
    const char* name;
    const char* script;
    // The offsets expected after loading. The buttons start at 1, 1, so a pair of ones means that
    // the button was not moved.
    float squareX, squareY;
    float blankX, blankY;
    // Kept apart from the square pair because XOff and YOff act differently on a button inside a
    // component.
    float nestedX, nestedY;
};

PRINT_CASE_NAME(LayoutCase)

class Layouts : public WidgetTest, public ::testing::WithParamInterface<LayoutCase>
{
};

// Builds a screen with a nested component, loads the case's script from disk over it and compares
// the offsets in the records. The nested button shows that loading also goes down into child
// components.
TEST_P(Layouts, MoveTheButtonsTheyName)
{
    const LayoutCase& c = GetParam();
    // Scripts refer to a button by the first string of its descriptor. Both descriptors are
    // declared before the screen, so they outlive the buttons that were given their addresses.
    const ButtonDescriptor square{"SquareButtonOff", "SquareButtonOn", nullptr, "SQUARE_BUTTON_COLL", nullptr, 0, 0};
    const ButtonDescriptor blank{"BlankButtonOff", "BlankButtonOn", nullptr, nullptr, nullptr, 0, 0};
    cInterfaceComponent screen(nullptr);
    // The screen deletes this component through the CHILD_OWNED record added last, and the
    // component's own list deletes the button inside it.
    auto* nested = new cInterfaceComponent(&screen);
    nested->children.AddChild(new cInterfaceButton(nested, &square), 1, 1, 1, nested, CHILD_OWNED);
    screen.children.AddChild(new cInterfaceButton(&screen, &square), 1, 1, 1, &screen, CHILD_OWNED);
    screen.children.AddChild(new cInterfaceButton(&screen, &blank), 1, 1, 2, &screen, CHILD_OWNED);
    screen.children.AddChild(new cInterfaceButton(&screen, &square), 1, 1, 3, &screen, CHILD_OWNED);
    screen.children.AddChild(new cInterfaceButton(&screen, nullptr), 1, 1, 4, &screen, CHILD_OWNED); // no name
    screen.children.AddChild(nested, 0, 0, 5, &screen, CHILD_OWNED);

    const std::string layout = std::string("Case") + c.name;
    // The file is written with folder and extension, while LoadLayoutFile is given the bare name
    // and finds the rest itself.
    WriteWholeFile(TestFolder() + "Scripts/Layouts/" + layout + ".script", c.script);
    screen.children.LoadLayoutFile(layout.c_str());

    // Records keep the order in which the children were added: square, blank, square, nameless,
    // then the component.
    const std::vector<ChildRecord>& top = screen.children.records;
    EXPECT_EQ(top[0].x, c.squareX);
    EXPECT_EQ(top[0].y, c.squareY);
    EXPECT_EQ(top[2].x, c.squareX) << "every button of the name moves";
    EXPECT_EQ(top[2].y, c.squareY);
    EXPECT_EQ(top[1].x, c.blankX);
    EXPECT_EQ(top[1].y, c.blankY);
    EXPECT_EQ(top[3].x, 1.0f) << "a button without a name never matches";
    EXPECT_EQ(nested->children.records[0].x, c.nestedX);
    EXPECT_EQ(nested->children.records[0].y, c.nestedY);
}

// X and Y replace an offset; XOff and YOff are added to it at the top level but replace it in a
// nested component. Two blocks with XOff = 10 therefore take a top button from 1 to 11 to 21,
// while the nested one is set to 10 twice and stays there. With both forms in a block the position
// comes first: 50 + 2 = 52 and 60 + 3 = 63. In the last case the button block stands outside a
// Layout node and is ignored.
const LayoutCase kLayoutCases[] = {
    {"AbsolutePlacesEveryButtonOfTheName", "Layout { Button = \"SquareButtonOff\" { X = 5; Y = 6; } }\n", 5, 6, 1,
     1, 5, 6},
    {"AnOffsetTwiceMovesTwiceAtTheTopButSetsANestedButton",
     "Layout {\nButton = \"SquareButtonOff\" { XOff = 10; YOff = 0; }\nButton = \"SquareButtonOff\" { XOff = 10; "
     "YOff = 0; }\n}\n",
     21, 1, 1, 1, 10, 0},
    {"BothFormsPlaceFirstThenMove", "Layout { Button = \"BlankButtonOff\" { X = 50; Y = 60; XOff = 2; YOff = 3; } }\n",
     1, 1, 52, 63, 1, 1},
    {"EachBlockItsOwnButton",
     "Layout {\nButton = \"SquareButtonOff\" { X = 7; Y = 8; }\nButton = \"BlankButtonOff\" { X = 9; Y = 10; }\n}\n", 7,
     8, 9, 10, 7, 8},
    {"AnUnknownNameMovesNothing", "Layout { Button = \"Nobody\" { X = 5; Y = 6; } }\n", 1, 1, 1, 1, 1, 1},
    {"WithoutALayoutNodeNothingMoves", "Button = \"SquareButtonOff\" { X = 5; Y = 6; }\n", 1, 1, 1, 1, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Scripts, Layouts, ::testing::ValuesIn(kLayoutCases),
                         CaseName<LayoutCase>);

TEST_F(ChildListTest, LoadLayoutAnswersWhetherTheScriptHasALayout)
{
    cInterfaceChildList list;
    WriteWholeFile(TestFolder() + "Scripts/Layouts/NoLayout.script", "Other { X = 1; }\n");
    Script script;
    ASSERT_TRUE(OpenLayoutScript("NoLayout", script));
    // The file opens, but it has no Layout node, and that alone makes the answer false.
    EXPECT_FALSE(list.LoadLayout(script));
    WriteWholeFile(TestFolder() + "Scripts/Layouts/EmptyLayout.script", "Layout { Other = 1; }\n");
    Script empty;
    ASSERT_TRUE(OpenLayoutScript("EmptyLayout", empty));
    // The answer depends on the Layout node being there, not on whether a button was placed: this
    // one names no button at all.
    EXPECT_TRUE(list.LoadLayout(empty));
    Script none;
    EXPECT_FALSE(OpenLayoutScript("NoSuchLayout", none));
    list.LoadLayoutFile("NoSuchLayout"); // nothing, and no complaint
}

TEST_F(ChildListTest, AChildPlacedFromScriptIsScaledUnlessTheScriptIsTheResolutionsOwn)
{
    cResolution& resolution = Scope().resolution;
    resolution.SetHiRes(true);
    resolution.SetScaling(true);
    // Runs after the switches are set, so that the paths include the folder of the current
    // resolution, and once more below after they are cleared.
    resolution.BuildPaths();
    WriteWholeFile(TestFolder() + "Scripts/Layouts/SharedPanel.script", "SharedPanel { X = 100; Y = 40; }\n");
    // The folder is named after the resolution in force, so this has to be written while the high
    // resolution is still on.
    WriteWholeFile(TestFolder() + "Scripts/Layouts/" + resolution.GetName() + "/OwnPanel.script",
                   "OwnPanel { X = 100; }\n");

    cInterfaceChildList list;
    cInterfaceObject shared(nullptr);
    cInterfaceObject own(nullptr);
    cInterfaceObject absent(nullptr);
    list.AddChild(&shared, 1, 2, 11, nullptr, 0);
    list.AddChild(&own, 3, 4, 12, nullptr, 0);
    Script sharedScript;
    list.PlaceChildFromScript("SharedPanel", sharedScript, &shared);
    Script ownScript;
    // Finds the child by the id 12 it was added with instead of by its pointer.
    list.PlaceChildByIdFromScript("OwnPanel", ownScript, 12);
    Script unused;
    list.PlaceChildFromScript("SharedPanel", unused, &absent); // not in the list: the script is not even read

    resolution.SetScaling(false);
    resolution.SetHiRes(false);
    resolution.BuildPaths();
    // The shared script gives 100 and 40, which are scaled by 1.25 to 125 and 50. The script from
    // the resolution's own folder keeps its 100, and the y of 4 that it leaves out is not scaled
    // either.
    EXPECT_EQ(list.records[0].x, 125.0f);
    EXPECT_EQ(list.records[0].y, 50.0f);
    EXPECT_EQ(list.records[1].x, 100.0f) << "authored for this screen size";
    EXPECT_EQ(list.records[1].y, 4.0f) << "a missing value leaves the offset";
    EXPECT_TRUE(unused.GetTokens().empty());
}

TEST_F(ChildListTest, AToolScreenDrawsItsChildrenBelowTheTitleAndKeepsItsPosition)
{
    cRavoUtility screen(nullptr);
    // A value that no drawing position in this test equals, so that Render overwriting it would
    // show in the last position check.
    screen.x = 7;
    auto* child = new DrawnAt;
    screen.children.AddChild(child, 10, 20, 1, &screen, CHILD_OWNED);
    screen.Render(100, 200);
    EXPECT_EQ(child->x, 110.0f);
    // The sum is origin 200, child offset 20, title offset 0 and the fixed gap of 3. With a title
    // offset of 30 the same sum gives 253.
    EXPECT_EQ(child->y, 223.0f) << "3 pixels below a title offset of 0";
    screen.titleOffsetY = 30;
    screen.Render(100, 200);
    EXPECT_EQ(child->y, 253.0f);
    EXPECT_EQ(screen.x, 7.0f) << "the root screen's position stays";

    // Close only notes which screen comes next; opening the screen again resets that to -1,
    // meaning none.
    EXPECT_TRUE(screen.Close(5));
    EXPECT_EQ(screen.pendingNextScreen, 5);
    screen.Open();
    EXPECT_EQ(screen.pendingNextScreen, -1);
}

TEST_F(ChildListTest, AToolScreenDrawsItsBackgroundAndTitle)
{
    cRavoUtility screen(nullptr);
    screen.backgroundSprite = SpriteNamed("BlankButtonOn");
    screen.titleSprite = SpriteNamed("SquareButtonOn");
    screen.titleOffsetX = 100;
    screen.titleOffsetY = 50;
    Frame([&] { screen.Render(10, 10); });
    // The background starts at the render position 10, 10, so its pixel 30, 10 lands at 40, 20.
    // The title begins further right and lower, so it cannot cover that spot.
    EXPECT_TRUE(ColoursNear(SpritePixel("BlankButtonOn", 30, 10), Pixel(40, 20), 8));
    // The title is shifted by its offsets: 10 + 100 and 10 + 50 put its corner at 110, 60, and its
    // pixel 11, 11 at 121, 71.
    EXPECT_TRUE(ColoursNear(SpritePixel("SquareButtonOn", 11, 11), Pixel(121, 71), 8));
}

} // namespace
