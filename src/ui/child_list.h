// cInterfaceChildList: the ordered widgets inside a container, each placed at an offset from the container's
// top-left corner and owned or not; drawn in order, told messages in order, found by child id, and moved to
// positions read from layout scripts, so a screen can be rearranged without rebuilding the program.
//
// A layout reads, in the script language:
//     Layout { Button = "MainPlayOff" { X = 10; Y = 20; } Button = "MainStopOff" { XOff = 4; YOff = 0; } }
// X and Y place every button of that name, XOff and YOff move it. A button's name is the name of its off sprite.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class cInterfaceObject;
class Script;

constexpr uint32_t CHILD_LIST_OWNS = 0x1; // list flag: the list deletes its owned children
constexpr uint32_t CHILD_OWNED = 0x2;     // record flag: the child is the list's to delete

struct ChildRecord
{
    float x;
    float y;
    uint32_t flags;
    cInterfaceObject* object;
};

class cInterfaceChildList
{
public:
    cInterfaceChildList() = default;
    // A copy never owns: it draws and tells the same children, which the list copied from still deletes.
    cInterfaceChildList(const cInterfaceChildList& other);
    cInterfaceChildList& operator=(const cInterfaceChildList& other);
    ~cInterfaceChildList() { Destroy(); }

    // A child id other than -1 becomes the object's; parent becomes its parent when it has none yet.
    void AddChild(cInterfaceObject* object, float atX, float atY, int32_t childId, cInterfaceObject* parent,
                  uint32_t recordFlags);
    void RenderAll(float atX, float atY);
    void Broadcast(cInterfaceObject* sender, uint32_t message, uintptr_t parameter);
    // The first child of that child id; null when none.
    cInterfaceObject* FindChild(int32_t childId) const;
    // The child of record index; -1 gives the last. Null outside the list.
    cInterfaceObject* GetChildAt(int32_t index) const;
    // Offsets scaled for the screen size (nothing while the layout scaler is off).
    void ScaleAll();

    // Moves every button of that name, unscaled: by x, y when relative, to x, y otherwise. Components among the
    // children are searched through their own lists, where the offset is always set.
    void PlaceButtonByName(const char* name, float atX, float atY, bool relative);
    // The "Layout" node's "Button" blocks; false without a "Layout" node.
    bool LoadLayout(Script& script);
    // The named layout file applied, when it is found and loads; missing values are not reported.
    void LoadLayoutFile(const char* layoutName);
    // The child's offset from the node's X and Y (the layout file of that name is loaded when script holds
    // nothing yet); values of the shared layout folder are scaled, those of the resolution's own are not.
    void PlaceChildFromScript(const char* nodeName, Script& script, cInterfaceObject* object);
    void PlaceChildByIdFromScript(const char* nodeName, Script& script, int32_t childId);

    // Appends the other list's records as owned records and stops owning, so this list deletes nothing.
    void CopyFrom(const cInterfaceChildList& other);
    // Deletes the owned children, in order, when the list owns them; then the list is empty.
    void Destroy();

    size_t GetCount() const { return records.size(); }

    std::vector<ChildRecord> records;
    uint32_t listFlags = CHILD_LIST_OWNS;

private:
    ChildRecord* FindRecordOf(const cInterfaceObject* object);
    ChildRecord* FindRecordById(int32_t childId);
    void PlaceFromNode(const char* nodeName, Script& script, ChildRecord* record);
};

// Loads the named layout script (the resolution's folder first, then the shared one) with missing values
// reported; whether it loaded.
bool OpenLayoutScript(const char* layoutName, Script& script);
