// The child list: records, drawing, messages, ownership and placement from layout scripts.
#include "ui/child_list.h"

#include <cstring>

#include "core/global_scope.h"
#include "core/layout_scripts.h"
#include "core/script.h"
#include "platform/log/debug_log.h"
#include "ui/interface_button.h"
#include "ui/interface_component.h"
#include "ui/interface_object.h"

namespace {

// Whether the block being read has the value, asked without a report of its absence.
bool HasValue(Script& script, const char* name)
{
    // The old setting is put back instead of a plain true, so a script loaded with reports off, as
    // LoadLayoutFile does, keeps them off.
    const bool report = script.GetReportMissing();
    script.SetReportMissing(false);
    const bool found = script.FindNode(name) != nullptr;
    script.SetReportMissing(report);
    return found;
}

// Neither a parsed root nor tokens. PlaceFromNode takes this as the sign that it may load a file
// into the caller's script.
bool ScriptIsEmpty(const Script& script)
{
    return script.GetRoot() == nullptr && script.GetTokens().empty();
}

} // namespace

// listFlags starts as CHILD_LIST_OWNS by its default; CopyFrom clears that bit, so the copy's
// destructor deletes nothing.
cInterfaceChildList::cInterfaceChildList(const cInterfaceChildList& other)
{
    CopyFrom(other);
}

cInterfaceChildList& cInterfaceChildList::operator=(const cInterfaceChildList& other)
{
    // Must come before the clear, which in a self-assignment would empty the source too; the same
    // test in CopyFrom would be too late.
    if (this == &other)
        return *this;
    // The records go, not the children: what this list owned before is still owned elsewhere or lost to it.
    records.clear();
    CopyFrom(other);
    return *this;
}

void cInterfaceChildList::AddChild(cInterfaceObject* object, float atX, float atY, int32_t childId,
                                   cInterfaceObject* parent, uint32_t recordFlags)
{
    ASSERT(object != nullptr);
    if (!object)
        return;
    // Destroy deletes once for each record marked CHILD_OWNED, so an object may carry that mark in
    // only one record of one owning list.
    records.push_back({atX, atY, recordFlags, object});
    if (childId != -1)
        object->childId = childId;
    if (parent && !object->parent)
        object->parent = parent;
}

void cInterfaceChildList::RenderAll(float atX, float atY)
{
    // Indexed: a child's Render may add children to the list it is drawn from.
    for (size_t i = 0; i < records.size(); ++i) {
        // A copy, not a reference: when a child adds to this list the vector may move its storage,
        // and a reference would dangle. The size is read again on each turn, so children added on
        // the way are drawn in the same pass.
        const ChildRecord record = records[i];
        record.object->Render(atX + record.x, atY + record.y);
    }
}

void cInterfaceChildList::Broadcast(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    // Indexed as in RenderAll, so a handler may add children; those added are told the message
    // too.
    for (size_t i = 0; i < records.size(); ++i)
        SendMessage(sender, records[i].object, message, parameter);
}

cInterfaceObject* cInterfaceChildList::FindChild(int32_t childId) const
{
    for (const ChildRecord& record : records)
        if (record.object->childId == childId)
            return record.object;
    return nullptr;
}

cInterfaceObject* cInterfaceChildList::GetChildAt(int32_t index) const
{
    // -1 is settled before the range test, which would refuse it; lower indices give null.
    if (index == -1)
        return records.empty() ? nullptr : records.back().object;
    if (index < 0 || static_cast<size_t>(index) >= records.size())
        return nullptr;
    return records[static_cast<size_t>(index)].object;
}

void cInterfaceChildList::ScaleAll()
{
    // The scaled offsets replace the authored ones, so a second call scales them again, as it
    // would an offset that PlaceFromNode has already scaled.
    const cResolution& resolution = GetGlobalScope().resolution;
    for (ChildRecord& record : records)
        resolution.ScalePoint(&record.x, &record.y);
}

void cInterfaceChildList::PlaceButtonByName(const char* name, float atX, float atY, bool relative)
{
    if (!name)
        return;
    // The loop does not stop at a match: several buttons may share an off sprite, and each of them
    // moves.
    for (ChildRecord& record : records) {
        if (const auto* button = dynamic_cast<const cInterfaceButton*>(record.object)) {
            const char* buttonName = button->GetButtonName();
            // strcmp must not see null, which GetButtonName gives for a button without a named off
            // sprite.
            if (!buttonName || std::strcmp(buttonName, name) != 0)
                continue;
            if (relative) {
                record.x += atX;
                record.y += atY;
            } else {
                record.x = atX;
                record.y = atY;
            }
        } else if (auto* component = dynamic_cast<cInterfaceComponent*>(record.object)) {
            component->children.PlaceButtonByName(name, atX, atY, false);
        }
    }
}

bool cInterfaceChildList::LoadLayout(Script& script)
{
    if (!script.EnterNode("Layout"))
        return false;
    if (script.EnterNode("Button")) {
        do {
            const char* name = script.GetBlockValue();
            float bx = 0.0f;
            float by = 0.0f;
            // A block may hold both forms, and X is applied first: X = 10 with XOff = 4 puts a
            // button of this list at 14. Only X is tested here, so a Y alone places nothing.
            if (HasValue(script, "X")) {
                script.GetFloat("X", bx);
                script.GetFloat("Y", by);
                PlaceButtonByName(name, bx, by, false);
            }
            if (HasValue(script, "XOff")) {
                // Cleared so that the position just read cannot pass for an offset when the block
                // has no YOff.
                bx = 0.0f;
                by = 0.0f;
                script.GetFloat("XOff", bx);
                script.GetFloat("YOff", by);
                PlaceButtonByName(name, bx, by, true);
            }
        } while (script.NextBlock());
        script.LeaveNode();
    }
    // Each EnterNode that succeeded is paired with a LeaveNode, so the caller gets the script back
    // at the level it passed in.
    script.LeaveNode();
    return true;
}

void cInterfaceChildList::LoadLayoutFile(const char* layoutName)
{
    Script script;
    if (LoadLayoutScript(layoutName, script, false))
        LoadLayout(script);
}

void cInterfaceChildList::PlaceChildFromScript(const char* nodeName, Script& script, cInterfaceObject* object)
{
    PlaceFromNode(nodeName, script, FindRecordOf(object));
}

void cInterfaceChildList::PlaceChildByIdFromScript(const char* nodeName, Script& script, int32_t childId)
{
    PlaceFromNode(nodeName, script, FindRecordById(childId));
}

void cInterfaceChildList::PlaceFromNode(const char* nodeName, Script& script, ChildRecord* record)
{
    if (!record || !nodeName)
        return;
    // The file stays loaded in the caller's script: further calls with the same Script look their
    // nodes up in it and load nothing. A child not in the list has returned above, so no file is
    // opened for it.
    if (ScriptIsEmpty(script) && !OpenLayoutScript(nodeName, script))
        return;
    // An earlier call may have read further on in the same script; rewinding lets nodes be asked
    // for in any order.
    script.RewindBlock();
    if (!script.EnterNode(nodeName))
        return;
    const cResolution& resolution = GetGlobalScope().resolution;
    const bool asAuthored = script.IsResolutionSpecific();
    float value = 0.0f;
    // X and Y are independent: a node with only X leaves the record's y as it was.
    if (script.GetFloat("X", value))
        record->x = asAuthored ? value : resolution.ScaledX(value);
    if (script.GetFloat("Y", value))
        record->y = asAuthored ? value : resolution.ScaledY(value);
    script.LeaveNode();
}

void cInterfaceChildList::CopyFrom(const cInterfaceChildList& other)
{
    if (&other == this)
        return;
    records.reserve(records.size() + other.records.size());
    // Marked as owned whatever the source record says. The mark has no effect while
    // CHILD_LIST_OWNS is off; setting that bit on a copy later could make two lists delete the
    // same objects.
    for (const ChildRecord& record : other.records)
        records.push_back({record.x, record.y, CHILD_OWNED, record.object});
    listFlags &= ~CHILD_LIST_OWNS;
}

void cInterfaceChildList::Destroy()
{
    // Taken out first: a child's destructor never sees itself in a list that is being emptied.
    std::vector<ChildRecord> doomed;
    doomed.swap(records);
    if (listFlags & CHILD_LIST_OWNS)
        for (const ChildRecord& record : doomed)
            if (record.flags & CHILD_OWNED)
                delete record.object;
}

// The pointer goes into the vector, so it is good only until records grows or is cleared.
ChildRecord* cInterfaceChildList::FindRecordOf(const cInterfaceObject* object)
{
    for (ChildRecord& record : records)
        if (record.object == object)
            return &record;
    return nullptr;
}

ChildRecord* cInterfaceChildList::FindRecordById(int32_t childId)
{
    for (ChildRecord& record : records)
        if (record.object->childId == childId)
            return &record;
    return nullptr;
}

bool OpenLayoutScript(const char* layoutName, Script& script)
{
    return LoadLayoutScript(layoutName, script, true);
}
