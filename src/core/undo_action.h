// cUndoAction: one edit that can be reverted and applied again, with the memory it holds.
#pragma once
#include <cstdint>

// Plug-ins derive their own actions from this class and hand them to the host's undo manager, so the
// slot order (destructor, Redo, Undo, GetSize, GetName) and the size field stay as they are.
class cUndoAction
{
public:
    virtual ~cUndoAction();
    // Applies the edit again. The edit has already been made when the action is recorded.
    virtual void Redo() = 0;
    virtual void Undo() = 0;
    virtual int32_t GetSize();
    virtual const char* GetName();

    int32_t size = 0; // bytes of memory the action holds; set by each derived action
};
