// The panel object a plug-in hands out for PLUGIN_MSG_GET_OBJECT: the virtual operations the host calls on it, in
// the order every plug-in compiles them. The plug-in owns the object; the host never deletes it.
//
// The panel is an interface object: its first three slots (destructor, Render, HandleMessage) are the base's, so a
// plug-in with a panel compiles its own copy of the interface object (src/ui/interface_object.cpp) and the core
// records that uses.
#pragma once
#include <cstdint>

#include "interface_object.h"

struct ClipRiffHeader;
class SoundClip;

class cRavoPlugin : public cInterfaceObject
{
public:
    // No parent; made when the library loads, before the host hands its global scope over.
    cRavoPlugin() : cInterfaceObject(nullptr) {}
    // Copied into an FX item's riff name when the item is saved.
    virtual const char* GetName() = 0;
    virtual void SpareSetter(uint32_t value) = 0;
    // Files with this extension are listed in the file manager; "" for none.
    virtual const char* GetFileExtension() = 0;
    virtual void SetLinkedObject(void* object) = 0;
    virtual void DrawTitle(float x, float y) = 0;
    virtual void SpareHook() = 0;
    virtual int32_t SpareQueryA(uintptr_t a, uintptr_t b) = 0;
    virtual int32_t SpareQueryB(uintptr_t a, uintptr_t b) = 0;
    // The clip the editor opens.
    virtual void SetClip(SoundClip* clip) = 0;
    // The riff block of an FX item shown in a slot.
    virtual void SetRiff(ClipRiffHeader* riff) = 0;
    // The host's stop button while this panel is open.
    virtual void OnHostStop() = 0;
};
