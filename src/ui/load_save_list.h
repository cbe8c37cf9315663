// The preset load/save bar: cLoadSaveList holds a name field (cSnapshotNameButton, a button whose face holds an
// edit field), a Load button that drops down the stored items (a cLoadSaveMenuList) and a Save button that
// stores the current item under the typed name, asking first when the name is taken. Subclasses decide what is
// stored: they fill the drop-down, load a chosen entry, say whether a name is taken and install the save callback.
#pragma once
#include <cstdint>

#include "ui/interface_button.h"
#include "ui/interface_component.h"
#include "ui/interface_menu.h"

class TFunctor;
class cInterfaceEditText;
class cMenuEntry;

// A name field's longest name.
constexpr int32_t kSnapshotNameLength = 16;

class cSnapshotNameButton : public cInterfaceButton
{
public:
    cSnapshotNameButton(cInterfaceObject* parentObject, const ButtonDescriptor* descriptor, const char* defaultText,
                        float offsetX, float offsetY, uint32_t align);
    ~cSnapshotNameButton() override;
    // The button, then its field on it; a press on the button starts editing.
    void Render(float atX, float atY) override;
    const char* GetName() const;

    uint32_t textColour = kWhiteColour;
    cInterfaceEditText* editField; // owned
    float textOffsetX;
    float textOffsetY;
};

class cLoadSaveMenuList : public cInterfaceMenuList
{
public:
    cLoadSaveMenuList(cInterfaceObject* parentObject, int32_t visibleRows);
    // The parent bar loads the entry.
    void OnSelect(cMenuEntry* entry) override;
    // Clears and refills the rows from the store, right before the drop-down opens.
    virtual void FillEntries() = 0;
};

class cLoadSaveList : public cInterfaceComponent
{
public:
    explicit cLoadSaveList(cInterfaceObject* parentObject);
    ~cLoadSaveList() override;

    virtual void Load(cMenuEntry* entry) = 0;
    // Stores at once under a new name; under a taken one only once the user confirms.
    virtual void OnSavePressed(void* sender, void* data);
    // Fills and opens the drop-down above the bar, or below it where there is no room above.
    virtual void OnLoadPressed(void* sender, void* data);
    // Whether an item of the name field's name is stored already.
    virtual bool NameExists() = 0;

    uint32_t SaveButtonCallback(void* sender, void* data);
    uint32_t LoadButtonCallback(void* sender, void* data);
    // Owned; the one it replaces is deleted. Called as Call(null, null) to store.
    void SetSaveCallback(TFunctor* callback);
    // Owned, made by the subclass.
    void SetDropDown(cLoadSaveMenuList* menu);

    cSnapshotNameButton* nameField = nullptr; // owned through the child list
    cInterfaceButton* saveButton = nullptr;
    cInterfaceButton* loadButton = nullptr;
    cLoadSaveMenuList* dropDown = nullptr;    // owned
    TFunctor* saveCallback = nullptr;         // owned

private:
    // What the overwrite question's confirmation calls: the bar's own save callback, which stays the bar's.
    uint32_t OnOverwriteConfirmed(void* sender, void* data);
};

// The names the bar's buttons are drawn with, off, on, over and collision, as the skin must carry them.
extern const char* const kLoadSaveSpriteNames[3][4];
