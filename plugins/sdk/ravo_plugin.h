// The panel object a plug-in hands out for PLUGIN_MSG_GET_OBJECT: the virtual operations the host calls on it, in
// the order every plug-in compiles them, and the base that draws a panel's title, slides it open and shut and
// keeps the clip or the FX item it shows. The plug-in owns the object; the host never deletes it.
//
// The panel is an interface object: its first three slots (destructor, Render, HandleMessage) are the base's, so a
// plug-in with a panel compiles its own copy of the interface object (src/ui/interface_object.cpp), of this base
// (src/fx/panels/ravo_plugin.cpp) and of the core records those use; the host compiles the same base for the
// calls it makes on every plug-in's object (SetCollapsed, StorePresetName). The host writes maxClipLength through
// this declaration, so the fields keep their order.
#pragma once
#include <cstdint>
#include <vector>

#include "interface_object.h"
#include "plugin_interface.h"

class GlobalScope;
class SoundClip;
class Sprite;
class cInterfaceControl;

// Flag of the panel object: the panel is collapsed.
constexpr uint32_t PANEL_COLLAPSED = 0x200;
// The share of the slide done per millisecond: a panel opens in 250 ms.
constexpr float kPanelSlidePerMs = 0.004f;

class cRavoPlugin : public cInterfaceObject
{
public:
    // No parent; made when the library loads, before the host hands its global scope over.
    cRavoPlugin() : cInterfaceObject(nullptr) {}
    ~cRavoPlugin() override = default;

    // The virtual operations are written out here, so that the class has no key function and its type
    // information is made wherever it is needed (the host's engine calls through panels too). Their work is
    // done by members defined in src/fx/panels/ravo_plugin.cpp.

    // Copied into an FX item's riff name when the item is saved.
    virtual const char* GetName() { return "Base Plugin"; }
    virtual void SpareSetter(uint32_t) {}
    // Files with this extension are listed in the file manager; "" for none.
    virtual const char* GetFileExtension() = 0;
    virtual void SetLinkedObject(void* object) { linkedObject = object; }
    // The title (the name, and the clip's file name), the slide and the panel sprite; the derived panel draws its
    // controls over it.
    virtual void DrawTitle(float atX, float atY) { DrawTitleAndPanel(atX, atY); }
    virtual void SpareHook() {}
    virtual int32_t SpareQueryA(uintptr_t, uintptr_t) { return 0; }
    virtual int32_t SpareQueryB(uintptr_t, uintptr_t) { return 0; }
    // The clip the editor opens; a null clip is refused with an assertion.
    virtual void SetClip(SoundClip* newClip) { AttachClip(newClip); }
    // The riff block of an FX item shown in a slot.
    virtual void SetRiff(ClipRiffHeader* newRiff) { riff = newRiff; }
    // The host's stop button while this panel is open.
    virtual void OnHostStop() {}

    void AttachClip(SoundClip* newClip);
    void DrawTitleAndPanel(float atX, float atY);
    // Unless forced, nothing while held. Collapsed: flag PANEL_COLLAPSED and both heights 0; open: both heights
    // the panel sprite's. With notify the object tells itself MSG_PANEL_COLLAPSED or MSG_PANEL_EXPANDED; the
    // controls of the collapsed group are enabled while collapsed, those of the open group while open.
    void SetCollapsed(bool collapsed, bool force, bool notify);
    // The same from the riff's collapsed byte, without the slide.
    void UpdateCollapsedState();
    // The selected preset's name into the clip's riff; the host's, with an assertion for a null clip.
    void StorePresetName(SoundClip* clip);
    // The open or close slide, once a frame while the title is drawn; nothing without a riff.
    void UpdateSlide();
    // Starts the slide towards open or collapsed, as the panel's open/close button does; the riff keeps it.
    void BeginSlide(bool collapse);
    // The riff the panel edits now: the clip's, or the FX item's.
    ClipRiffHeader* GetRiff() const { return riff; }
    // The panel sprite of the current side; null before the derived panel has one.
    Sprite* GetPanelSprite() const { return panelSprites[panelSide & 1]; }

    uint32_t cleared[5] = {};
    GlobalScope* scope = nullptr;
    std::vector<cInterfaceObject*> firstChildren; // drawn always; not owned
    uint32_t panelSide = 0;                      // 0 the left half of the screen, 1 the right half
    Sprite* panelSprites[2] = {};
    float layoutOffsets[14] = {};
    void* linkedObject = nullptr;
    uint32_t spareWord = 0;
    std::vector<cInterfaceObject*> openChildren; // enabled while the panel is open; not owned
    cInterfaceObject* openCloseButton = nullptr;
    cInterfaceControl* presetControl = nullptr; // the preset choice; null: the panel keeps no presets
    float currentHeight = 0.0f;
    float targetHeight = 0.0f;
    uint32_t slideStart = 0;
    uint8_t hold = 0;
    std::vector<cInterfaceObject*> collapsedChildren; // enabled while the panel is collapsed; not owned
    ClipInfo clipInfo{};
    SoundClip* clip = nullptr;
    ClipRiffHeader* riff = nullptr;
    uint32_t spareWord2 = 0;
    float presetArea[4] = {61.0f, 88.0f, 150.0f, 124.0f};
    float moreLayout[2] = {};
    int32_t maxClipLength = 0; // the longest span the clip may take in the song; written by the host

protected:
    // The collapsed and open groups enabled as the collapsed flag says.
    void ApplyGroupStates();
};
