// The preset load/save bar, its name field and its drop-down.
#include "ui/load_save_list.h"

#include "core/global_scope.h"
#include "core/sound_fx_manager.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "gfx/sprite.h"
#include "platform/log/debug_log.h"
#include "ui/interface_dialog.h"
#include "ui/interface_fonts.h"
#include "ui/interface_global.h"
#include "ui/interface_text.h"

// Builds the preset bar from a name field, a load button and a save button, and drives both
// commands. Saving calls the save callback at once if the name is free; otherwise a dialog asks
// first, and its yes reaches the same callback through OnOverwriteConfirmed. Loading fills the
// drop-down, opens it through the popup holder, and a chosen entry comes back through OnSelect to
// the bar's Load. The bar owns its save callback and its drop-down, while the three widgets belong
// to its child list.
const char* const kLoadSaveSpriteNames[3][4] = {
    {"PatternFieldOff", "PatternFieldOn", "PatternFieldOver", "PatternFieldColl"},
    {"LoadPatternOff", "LoadPatternOn", "LoadPatternOver", "PatternColl"},
    {"SavePatternOff", "SavePatternOn", "SavePatternOver", "PatternColl"},
};

namespace {

constexpr const char* kDefaultName = "Preset";
constexpr float kNameTextX = 4.0f;
constexpr float kNameTextY = 2.0f;
constexpr float kLoadX = 188.0f;
constexpr float kSaveX = 224.0f;
// Kept between bar and drop-down when it opens above, and added to the bar's y when it opens
// below.
constexpr float kDropDownGap = 25.0f;
constexpr float kFieldInset = 8.0f;  // the edit field is this much narrower than the button's face
constexpr float kFieldShiftX = 5.0f;
constexpr uint32_t kNameFlags = BUTTON_MOMENTARY;
constexpr uint32_t kCommandFlags = BUTTON_MOMENTARY | OBJ_CLICK_SOUND;
constexpr int32_t kNameFieldId = 0;
constexpr int32_t kLoadId = 1;
constexpr int32_t kSaveId = 2;

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The name field
// ---------------------------------------------------------------------------------------------------------------

cSnapshotNameButton::cSnapshotNameButton(cInterfaceObject* parentObject, const ButtonDescriptor* descriptor,
                                         const char* defaultText, float offsetX, float offsetY, uint32_t align)
    : cInterfaceButton(parentObject, descriptor), textOffsetX(offsetX), textOffsetY(offsetY)
{
    const cInterfaceGlobal* root = GetInterfaceRoot();
    // The named lookup lets the button be built even when there is no interface root to ask for
    // the font.
    Font* font = root ? root->GetFont(IFONT_GOTH_15PT) : FindInterfaceFont("Goth_15pt");
    // The hover sprite sets the face width, with the button's own width as the fallback: a sprite
    // 180 wide gives a field of 172.
    const float faceWidth = overSprite ? static_cast<float>(overSprite->GetWidth()) : width;
    editField = new cInterfaceEditText(defaultText, font, faceWidth - kFieldInset, textColour, align, nullptr);
    // The face is in screen pixels already, so the field's wrap width is not scaled again.
    editField->wrap = faceWidth - kFieldInset;
    editField->maxLength = kSnapshotNameLength;
    // Without EDIT_ENTER_ENDS the field would ignore Enter. EDIT_STARTS_EMPTY is left out, so an
    // edit begins with the present name, caret at its end.
    editField->flags |= EDIT_ENTER_ENDS | EDIT_FILE_NAME;
}

cSnapshotNameButton::~cSnapshotNameButton()
{
    delete editField;
}

const char* cSnapshotNameButton::GetName() const
{
    // This is the live text, so a save during an edit uses what has been typed so far. The pointer
    // holds only until the text changes.
    return editField->GetText();
}

void cSnapshotNameButton::Render(float atX, float atY)
{
    // The button draws first so that its face lies beneath the name.
    cInterfaceButton::Render(atX, atY);
    editField->colour = textColour;
    editField->Render(atX + textOffsetX + kFieldShiftX, atY + textOffsetY);
    // Comes after the field's Render, which may have ended the edit over a press on the face but
    // outside the narrower field; this begins it again. While the state stays on, further calls
    // find the edit running and only move the caret to the mouse.
    if (state == BUTTON_ON)
        editField->BeginEdit();
}

// ---------------------------------------------------------------------------------------------------------------
// The drop-down
// ---------------------------------------------------------------------------------------------------------------

cLoadSaveMenuList::cLoadSaveMenuList(cInterfaceObject* parentObject, int32_t visibleRows)
    : cInterfaceMenuList(parentObject, visibleRows)
{
}

void cLoadSaveMenuList::OnSelect(cMenuEntry* entry)
{
    // The entry can only be loaded by a cLoadSaveList, so this menu has to be created with the bar
    // as its parent. With another parent, or none, the choice is logged and dropped.
    auto* bar = dynamic_cast<cLoadSaveList*>(parent);
    ASSERT_AT(bar != nullptr, "SnapshotControl", 153);
    if (bar)
        bar->Load(entry);
}

// ---------------------------------------------------------------------------------------------------------------
// The bar
// ---------------------------------------------------------------------------------------------------------------

cLoadSaveList::cLoadSaveList(cInterfaceObject* parentObject) : cInterfaceComponent(parentObject)
{
    // The descriptors are locals of this constructor, so a button must not hold on to the pointer
    // it is given.
    const ButtonDescriptor name{kLoadSaveSpriteNames[0][0], kLoadSaveSpriteNames[0][1], kLoadSaveSpriteNames[0][2],
                                kLoadSaveSpriteNames[0][3], GetText(TEXT_PRESET_NAME_TIP), 0, kNameFlags};
    const ButtonDescriptor load{kLoadSaveSpriteNames[1][0], kLoadSaveSpriteNames[1][1], kLoadSaveSpriteNames[1][2],
                                kLoadSaveSpriteNames[1][3], GetText(TEXT_PRESET_LOAD_TIP), 0, kCommandFlags};
    const ButtonDescriptor save{kLoadSaveSpriteNames[2][0], kLoadSaveSpriteNames[2][1], kLoadSaveSpriteNames[2][2],
                                kLoadSaveSpriteNames[2][3], GetText(TEXT_PRESET_SAVE_TIP), 0, kCommandFlags};
    nameField = new cSnapshotNameButton(this, &name, kDefaultName, kNameTextX, kNameTextY, 0);
    loadButton = new cInterfaceButton(this, &load);
    saveButton = new cInterfaceButton(this, &save);
    loadButton->SetListener(new TSpecificFunctor<cLoadSaveList>(this, &cLoadSaveList::LoadButtonCallback), 0);
    saveButton->SetListener(new TSpecificFunctor<cLoadSaveList>(this, &cLoadSaveList::SaveButtonCallback), 0);
    children.AddChild(nameField, 0.0f, 0.0f, kNameFieldId, this, CHILD_OWNED);
    children.AddChild(loadButton, kLoadX, 0.0f, kLoadId, this, CHILD_OWNED);
    children.AddChild(saveButton, kSaveX, 0.0f, kSaveId, this, CHILD_OWNED);
    // Runs after the last AddChild, because the offsets given above are unscaled and a child added
    // later would miss this pass.
    children.ScaleAll();
}

cLoadSaveList::~cLoadSaveList()
{
    delete saveCallback;
    if (dropDown) {
        // The holder may still refer to the drop-down, so it has to let go before the delete. The
        // scope is fetched in the form that may be null, as the bar can be destroyed after it.
        if (GlobalScope* scope = GlobalScopeOrNull(); scope && scope->popupMenuHolder)
            scope->popupMenuHolder->Forget(dropDown);
        delete dropDown;
    }
}

void cLoadSaveList::SetSaveCallback(TFunctor* callback)
{
    // Handing in the callback already held must not delete it.
    if (callback != saveCallback)
        delete saveCallback;
    saveCallback = callback;
}

void cLoadSaveList::SetDropDown(cLoadSaveMenuList* menu)
{
    if (menu != dropDown)
        delete dropDown;
    dropDown = menu;
}

uint32_t cLoadSaveList::SaveButtonCallback(void* sender, void* data)
{
    OnSavePressed(sender, data);
    return 0;
}

uint32_t cLoadSaveList::LoadButtonCallback(void* sender, void* data)
{
    OnLoadPressed(sender, data);
    return 0;
}

uint32_t cLoadSaveList::OnOverwriteConfirmed(void*, void*)
{
    // Checked again because the answer comes later than the press, and SetSaveCallback may have
    // cleared the callback in between.
    if (saveCallback)
        saveCallback->Call(nullptr, nullptr);
    return 0;
}

void cLoadSaveList::OnSavePressed(void*, void*)
{
    ASSERT_AT(saveCallback != nullptr, "SnapshotControl", 51);
    if (!saveCallback)
        return;
    // A free name needs no question, so the callback runs within the button press.
    if (!NameExists()) {
        saveCallback->Call(nullptr, nullptr);
        return;
    }
    cInterfaceGlobal* root = GetInterfaceRoot();
    // Without a root nobody can be asked, so the existing preset is left alone and nothing is
    // saved.
    if (!root)
        return;
    // The dialog owns what it is given: a confirmation of its own, which calls the bar's save callback.
    root->ShowMessage(GetText(TEXT_CONFIRM_TITLE), GetText(TEXT_PRESET_NAME_TAKEN),
                      DIALOG_ICON_QUESTION | DIALOG_BUTTON_YES | DIALOG_BUTTON_NO,
                      new TSpecificFunctor<cLoadSaveList>(this, &cLoadSaveList::OnOverwriteConfirmed), nullptr, false);
}

void cLoadSaveList::OnLoadPressed(void*, void*)
{
    GlobalScope& scope = GetGlobalScope();
    if (!dropDown || !scope.popupMenuHolder)
        return;
    // The entries are refreshed on each press, and the order matters: the size follows from the
    // entries, and the position below needs the height.
    dropDown->FillEntries();
    dropDown->UpdateSize();
    // Opens above the bar when there is room. With y 300, height 120 and a scaled gap of 25 the
    // top is at 155 and the bottom at 275. With y 100 the top would be -45, so it opens below at
    // 125.
    float openY = y - dropDown->height - scope.resolution.ScaledY(kDropDownGap);
    if (openY < 0.0f)
        openY = y + scope.resolution.ScaledY(kDropDownGap);
    scope.popupMenuHolder->Open(this, dropDown, x, openY);
    PlayInterfaceSound(SFX_CLICK);
}
