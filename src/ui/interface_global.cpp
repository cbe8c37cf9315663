// The interface root: pulses, shared fonts and sprites, the dialog, and the input withheld while it is open.
#include "ui/interface_global.h"

#include <atomic>
#include <mutex>

#include "core/global_scope.h"
#include "core/modal_progress.h"
#include "core/sound_fx_manager.h"
#include "core/tfunctor.h"
#include "gfx/font.h"
#include "gfx/sprite_manager.h"
#include "platform/log/debug_log.h"
#include "platform/window/message_box.h"
#include "ui/interface_button.h"
#include "ui/interface_dialog.h"

// The order follows InterfaceFont, since the constructor puts the font of name i into fonts[i].
// "Goth_15pt" stands at places 0 and 4, and a search by name from the front stops at place 0.
const char* const kInterfaceFontNames[IFONT_COUNT] = {
    "Goth_15pt", "Digi_15pt", "Digi_12pt", "Goth_12pt", "Goth_15pt", "Goth_bold_plugin", "Goth_bold_plugin_comp",
    "Goth_counter", "Goth_small_counter", "Goth_config", "Zoom50", "Zoom60", "Zoom70", "Zoom80", "Zoom90", "Zoom100",
};

const char* const kInterfaceSpriteNames[ISPRITE_COUNT] = {
    "DialNormal",      "DialRedBlue",    "SquareButtonOn", "SquareButtonOff", "BUTTON_REDX_UP", "BUTTON_REDX_DOWN",
    "BlankButtonOn",   "BlankButtonOff", "PlayButtonOn",   "PlayButtonOff",   "PlayButtonColl", "SQUARE_BUTTON_COLL",
};

cInterfaceGlobal* GetInterfaceRoot()
{
    GlobalScope* scope = GlobalScopeOrNull();
    return scope ? scope->interfaceRoot : nullptr;
}

namespace {

// Workers reach the dialog through this, not through the scope's pointer, which only the main thread changes.
std::atomic<cInterfaceGlobal*> g_boundRoot{nullptr};
constexpr const char* kAlertTitle = "Alert";

// The pointer is loaded once for both the test and the call, so an unbinding between the two
// cannot turn it null. With no root bound the report is dropped.
void BoundSetProgressRange(int32_t total, int32_t current, bool reset)
{
    if (cInterfaceGlobal* root = g_boundRoot.load())
        root->GetDialog()->SetProgressRange(total, current, reset);
}

void BoundSetProgress(int32_t value, bool add)
{
    if (cInterfaceGlobal* root = g_boundRoot.load())
        root->GetDialog()->SetProgress(value, add);
}

bool BoundCancelRequested()
{
    cInterfaceGlobal* root = g_boundRoot.load();
    return root && root->GetDialog()->IsCancelRequested();
}

bool BoundProgressShown()
{
    cInterfaceGlobal* root = g_boundRoot.load();
    return root && root->GetDialog()->IsProgressShown();
}

void BoundShowMessage(const char* title, const char* text, uint32_t flags)
{
    if (cInterfaceGlobal* root = g_boundRoot.load())
        root->ShowMessage(title, text, flags, nullptr, nullptr, false);
}

// Filled by position, so the order must match the fields of ModalProgressHooks. It has static
// lifetime, so the pointer given to BindModalProgress does not go stale.
const ModalProgressHooks kProgressHooks{BoundSetProgressRange, BoundSetProgress, BoundCancelRequested,
                                        BoundProgressShown, BoundShowMessage};

} // namespace

void BindInterfaceRoot(cInterfaceGlobal* root)
{
    // The root is stored before the hooks are bound, so a hook reached through them already finds
    // it. On unbinding, a hook still called finds null and has no effect.
    g_boundRoot.store(root);
    BindModalProgress(root ? &kProgressHooks : nullptr);
}

void ShowAlertInDialog(const char* text)
{
    if (cInterfaceGlobal* root = g_boundRoot.load())
        root->ShowMessage(kAlertTitle, text, DIALOG_OK | DIALOG_ICON_WARNING, nullptr, nullptr, false);
    else
        ShowAlert(text);
}

cInterfaceGlobal::cInterfaceGlobal() : cInterfaceObject(nullptr), mainThread_(std::this_thread::get_id())
{
    pulses[0].from = 0.0f;
    pulses[0].to = 1.0f;
    pulses[0].period = 500;
    pulses[1].from = 0.5f;
    pulses[1].to = 0.8f;
    pulses[1].period = 500;
    pulses[2].from = 0.0f;
    pulses[2].to = 1.0f;
    pulses[2].period = 1000;

    GlobalScope& scope = GetGlobalScope();
    if (scope.fontManager)
        for (int i = 0; i < IFONT_COUNT; ++i)
            fonts[i] = scope.fontManager->FindFont(kInterfaceFontNames[i]);
    if (scope.spriteManager)
        for (int i = 0; i < ISPRITE_COUNT; ++i)
            sprites[i] = scope.spriteManager->FindSprite(kInterfaceSpriteNames[i], true);
    // Made last, because it takes a font from the array filled above; without a font manager it
    // gets null.
    dialog = new cInterfaceDialog(this, fonts[IFONT_GOTH_BOLD_PLUGIN]);
}

cInterfaceGlobal::~cInterfaceGlobal()
{
    // Unbinds only when this root is the bound one, so another root keeps its hooks. A copy of
    // this is needed because a failed exchange writes the bound pointer into it.
    cInterfaceGlobal* self = this;
    if (g_boundRoot.compare_exchange_strong(self, nullptr))
        BindModalProgress(nullptr);
    {
        // Requests that were not taken up still own their callbacks; one object given as both
        // confirm and cancel is deleted once. The guard's block ends before the dialog goes, since
        // the lock is a member of the dialog.
        std::lock_guard guard(dialog->lock);
        for (HandedOver& request : handedOver_) {
            if (request.cancel != request.confirm)
                delete request.cancel;
            delete request.confirm;
        }
        handedOver_.clear();
    }
    delete dialog;
}

void cInterfaceGlobal::UpdatePulses()
{
    for (PulseAnimation& pulse : pulses)
        pulse.Update();
}

void cInterfaceGlobal::ShowMessage(const char* messageTitle, const char* messageText, uint32_t messageFlags,
                                   TFunctor* confirm, TFunctor* cancel, bool force)
{
    if (OnMainThread()) {
        ShowOnMainThread(messageTitle, messageText, messageFlags, confirm, cancel, force);
        return;
    }
    std::lock_guard guard(dialog->lock);
    // The strings are copied, as the worker's buffers may be gone by the next frame, and null
    // becomes an empty string because std::string cannot be built from null.
    handedOver_.push_back({false, messageTitle ? messageTitle : "", messageText ? messageText : "", messageFlags,
                           confirm, cancel, force});
}

void cInterfaceGlobal::ShowOnMainThread(const char* messageTitle, const char* messageText, uint32_t messageFlags,
                                        TFunctor* confirm, TFunctor* cancel, bool force)
{
    // Tested before the flag is set below: the other way round, the first request would queue
    // behind nothing. With force the request shown is replaced at once.
    if (HasFlags(ROOT_DIALOG_OPEN) && !force)
        dialog->Queue(messageTitle, messageText, messageFlags, confirm, cancel);
    else
        dialog->ShowNow(messageTitle, messageText, messageFlags, confirm, cancel);
    flags |= ROOT_DIALOG_OPEN;
    GlobalScope& scope = GetGlobalScope();
    scope.toolTip.Hide();
    scope.toolTip.enabled = 0;
    PlayInterfaceSound(SFX_MESSAGE);
}

void cInterfaceGlobal::TakeUpHandedOver()
{
    std::vector<HandedOver> taken;
    {
        // The swap keeps the lock short and leaves requests that arrive during the loop for the
        // next frame. The order is kept: with nothing queued, a close followed by a message first
        // releases the input, then opens the dialog anew.
        std::lock_guard guard(dialog->lock);
        taken.swap(handedOver_);
    }
    for (HandedOver& request : taken) {
        if (request.close)
            OnDialogClosed();
        else
            ShowOnMainThread(request.title.c_str(), request.text.c_str(), request.flags, request.confirm,
                             request.cancel, request.force);
    }
}

void cInterfaceGlobal::BeginFrame()
{
    // Taken up first, as it can open or close the dialog and so decide the test below.
    TakeUpHandedOver();
    if (!HasFlags(ROOT_DIALOG_OPEN))
        return;
    GlobalScope& scope = GetGlobalScope();
    scope.inputState.SetLive(false);
    scope.keyboardState.live = 0;
}

void cInterfaceGlobal::Render(float atX, float atY)
{
    if (!HasFlags(ROOT_DIALOG_OPEN))
        return;
    GlobalScope& scope = GetGlobalScope();
    // Undoes what BeginFrame withheld, so the screens must draw between the two calls.
    scope.inputState.SetLive(true);
    scope.keyboardState.live = 1;
    dialog->Render(atX, atY);
}

void cInterfaceGlobal::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t)
{
    if (message != MSG_DIALOG_CLOSED || sender != dialog)
        return;
    if (OnMainThread()) {
        OnDialogClosed();
        return;
    }
    std::lock_guard guard(dialog->lock);
    // Kept in the same list as the requests, so a worker's close and its next message stay in
    // order.
    handedOver_.push_back({true, {}, {}, 0, nullptr, nullptr, false});
}

void cInterfaceGlobal::OnDialogClosed()
{
    // False means another request has just taken the dialog, so the flag and the withheld input
    // stay.
    if (!dialog->ShowNextQueued())
        return;
    GlobalScope& scope = GetGlobalScope();
    // Needed here too, because Render returns early once the flag is cleared.
    scope.inputState.SetLive(true);
    scope.keyboardState.live = 1;
    flags &= ~ROOT_DIALOG_OPEN;
    scope.toolTip.Hide();
    scope.toolTip.enabled = 1;
}

// The button keeps the caller's text without owning it, so the text must outlive the button.
void cInterfaceGlobal::SetupSquareButton(cInterfaceButton* button, const char* text)
{
    if (!button)
        return;
    button->SetSpriteHandles(sprites[ISPRITE_SQUARE_OFF], sprites[ISPRITE_SQUARE_ON], nullptr,
                             sprites[ISPRITE_SQUARE_COLL]);
    button->flags |= BUTTON_LATCHING;
    button->toolTipText = text;
}

void cInterfaceGlobal::SetupBlankButton(cInterfaceButton* button, const char* text)
{
    if (!button)
        return;
    button->SetSpriteHandles(sprites[ISPRITE_BLANK_OFF], sprites[ISPRITE_BLANK_ON], nullptr,
                             sprites[ISPRITE_SQUARE_COLL]);
    button->flags |= BUTTON_MOMENTARY;
    button->toolTipText = text;
}
