// The modal dialog: requests and their queue, the buttons by flag, progress, text entry and the answers.
//
// Index:
//   [SECTION] Requests
//   [SECTION] The dialog: making, queueing and applying
//   [SECTION] Progress and cancel
//   [SECTION] Drawing and answers
#include "ui/interface_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include "core/global_scope.h"
#include "core/layout_scripts.h"
#include "core/script.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "gfx/batch_renderer.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "platform/window/virtual_keys.h"
#include "ui/interface_button.h"
#include "ui/interface_fonts.h"
#include "ui/interface_global.h"
#include "ui/interface_sprite.h"
#include "ui/interface_text.h"

namespace {

// Shows one message at a time, with up to three buttons. A request made by ShowNow or Queue owns
// its callbacks and entry field until Apply moves them into the dialog and decides which buttons
// show and what each one calls. Render draws the box, progress, field and buttons, then reads the
// keys; clicks and keys both reach OnButtonPressed through a button's listener, which calls the
// stored answer. The lock guards the queue, the shown request and the progress. It is taken again
// on the same thread, as when ShowNextQueued calls Apply, so it must be recursive.
constexpr const char* kOkCaption = "OK"; // not translated
constexpr float kEntryWidth = 180.0f;
constexpr float kTextWrap = 300.0f;
constexpr uint32_t kBarColour = 0xFF808080;
constexpr char kReturn = 13;

// Button flags: aligned captions with a shadow, momentary, with an over sprite and the click sound; the first
// right-aligned, the third centred.
constexpr uint32_t kButtonFlags[3] = {0x708408, 0x608408, 0x688408};
} // namespace

// One row a button, with the names in the order the constructor puts them into the descriptor. The
// row number is also the button's index in buttons, answers_ and kButtonTexts.
const char* const kDialogButtonSprites[3][4] = {
    {"PopUpConfirmOff", "PopUpConfirmOn", "PopUpConfirmOver", "PopUpConfirmColl"},
    {"PopUpCancelOff", "PopUpCancelOn", "PopUpCancelOver", "PopUpCancelColl"},
    {"PopUpCancel2Off", "PopUpCancel2On", "PopUp_Cancel2_Over", "PopUpCancel2Coll"},
};

namespace {
constexpr int kButtonTexts[3] = {TEXT_YES, TEXT_NO, TEXT_CANCEL};

float SpriteWidth(const Sprite* sprite)
{
    // A missing sprite counts as size 0, so the sums of the box layout still work without it.
    return sprite ? static_cast<float>(sprite->GetWidth()) : 0.0f;
}

float SpriteHeight(const Sprite* sprite)
{
    return sprite ? static_cast<float>(sprite->GetHeight()) : 0.0f;
}

void Draw(const Sprite* sprite, float atX, float atY)
{
    if (sprite)
        sprite->Draw(atX, atY, kWhiteColour);
}

const char* Text(int id)
{
    const char* text = GetText(id);
    return text ? text : "";
}

char FirstLetter(int id)
{
    // The cast to unsigned char is needed because tolower is undefined for the negative values
    // that bytes beyond ASCII have where char is signed.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(Text(id)[0])));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Requests
// ---------------------------------------------------------------------------------------------------------------

DialogRequest::DialogRequest(const char* requestTitle, const char* requestText, uint32_t requestFlags,
                             TFunctor* confirmCallback, TFunctor* cancelCallback)
    : title(requestTitle ? requestTitle : ""), text(requestText ? requestText : ""), flags(requestFlags),
      confirm(confirmCallback), cancel(cancelCallback)
{
    if (!(flags & DIALOG_TEXT_ENTRY))
        return;
    const GlobalScope& scope = GetGlobalScope();
    Font* entryFont = scope.interfaceRoot ? scope.interfaceRoot->GetFont(IFONT_DIALOG_TEXT)
                                          : FindInterfaceFont("Goth_15pt");
    // The field scales its wrap width itself; its own width is the scaled one too.
    entry = new cInterfaceEditText("", entryFont, kEntryWidth, kWhiteColour, 0, nullptr);
    entry->width = scope.resolution.ScaledX(kEntryWidth);
    entry->flags |= EDIT_WIDTH_LIMIT;
    ownsEntry = 1;
    focusEntry = 1;
}

DialogRequest::DialogRequest(DialogRequest&& other) noexcept
    : title(std::move(other.title)), text(std::move(other.text)), flags(other.flags), confirm(other.confirm),
      cancel(other.cancel), ownsEntry(other.ownsEntry), entry(other.entry), focusEntry(other.focusEntry)
{
    // The source gives up its callbacks and field; otherwise both destructors would delete them.
    other.confirm = other.cancel = nullptr;
    other.ownsEntry = 0;
    other.entry = nullptr;
}

DialogRequest::~DialogRequest()
{
    // One functor may serve as both answers, and then it is deleted only once, as confirm.
    if (cancel != confirm)
        delete cancel;
    delete confirm;
    if (ownsEntry)
        delete entry;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The dialog: making, queueing and applying
// ---------------------------------------------------------------------------------------------------------------

cInterfaceDialog::cInterfaceDialog(cInterfaceObject* parentObject, Font* dialogFont)
    : cInterfaceObject(parentObject), font_(dialogFont)
{
    const auto* root = dynamic_cast<cInterfaceGlobal*>(parentObject);
    textFont_ = root && root->GetFont(IFONT_DIALOG_TEXT) ? root->GetFont(IFONT_DIALOG_TEXT)
                                                         : FindInterfaceFont("Goth_15pt");
    // The frame and the icons, looked up once: the program has one dialog.
    frame_.top = FindInterfaceSprite("PopUpTop");
    frame_.middle = FindInterfaceSprite("PopUpMiddle");
    frame_.bottom = FindInterfaceSprite("PopUpBottom");
    frame_.question = FindInterfaceSprite("PopUpQuestion");
    frame_.info = FindInterfaceSprite("PopUpInfo");
    frame_.warning = FindInterfaceSprite("PopUpWarning");
    // This has to come before the caption offsets are set below, since it reads them from the
    // layout.
    LoadLayout();
    for (int i = 0; i < 3; ++i) {
        const ButtonDescriptor descriptor{kDialogButtonSprites[i][0], kDialogButtonSprites[i][1], kDialogButtonSprites[i][2],
                                          kDialogButtonSprites[i][3], nullptr, 0, kButtonFlags[i]};
        buttons[i] = new cInterfaceButtonCaption(this, &descriptor, Text(kButtonTexts[i]), nullptr, nullptr, font_);
        // The buttons' listeners stay for the dialog's life; a press is passed on to the request's callback.
        buttons[i]->SetListener(new TSpecificFunctor<cInterfaceDialog>(this, &cInterfaceDialog::OnButtonPressed),
                                static_cast<uintptr_t>(i));
    }
    // The first two buttons share the text height textY0; the third, which stands alone or in the
    // lower row, has its own.
    buttons[0]->SetCaptionOffset(textX0, textY0);
    buttons[1]->SetCaptionOffset(textX1, textY0);
    buttons[2]->SetCaptionOffset(textX2, textY1);
}

cInterfaceDialog::~cInterfaceDialog()
{
    for (cInterfaceButtonCaption* button : buttons)
        delete button;
    if (ownsEntry)
        delete entry;
}

void cInterfaceDialog::LoadLayout()
{
    Script script;
    // Without the script or its Layout node the members keep the values they had, and the scaling
    // below still applies to them.
    if (LoadLayoutScript("Dialog", script, false) && script.EnterNode("Layout")) {
        script.GetFloat("ButtonY0", buttonY0);
        script.GetFloat("ButtonY1", buttonY1);
        script.GetFloat("ButtonX0", buttonX0);
        script.GetFloat("ButtonX1", buttonX1);
        script.GetFloat("ButtonX2", buttonX2);
        script.GetFloat("TextY0", textY0);
        script.GetFloat("TextY1", textY1);
        script.GetFloat("TextX0", textX0);
        script.GetFloat("TextX1", textX1);
        script.GetFloat("TextX2", textX2);
        script.LeaveNode();
    }
    const cResolution& resolution = GetGlobalScope().resolution;
    // Scaling is done in place, so a second call would scale the bar a second time, along with any
    // button place the script did not set again.
    barWidth_ = resolution.ScaledX(barWidth_);
    barHeight_ = resolution.ScaledY(barHeight_);
    buttonX0 = resolution.ScaledX(buttonX0);
    buttonX1 = resolution.ScaledX(buttonX1);
    buttonX2 = resolution.ScaledX(buttonX2);
    buttonY0 = resolution.ScaledY(buttonY0);
    buttonY1 = resolution.ScaledY(buttonY1);
}

void cInterfaceDialog::ShowNow(const char* requestTitle, const char* requestText, uint32_t requestFlags,
                               TFunctor* confirmCallback, TFunctor* cancelCallback)
{
    // The click that led here is used up, so it does not also press a button of the dialog it
    // opens.
    GetGlobalScope().inputState.GetLeftButton().Consume();
    DialogRequest request(requestTitle, requestText, requestFlags, confirmCallback, cancelCallback);
    // Apply empties the request of its callbacks and field, so its destructor leaves alone what
    // the dialog now uses.
    Apply(request);
}

void cInterfaceDialog::Queue(const char* requestTitle, const char* requestText, uint32_t requestFlags,
                             TFunctor* confirmCallback, TFunctor* cancelCallback)
{
    std::lock_guard guard(lock);
    // From here the queued request owns both callbacks; a text entry request also makes its field
    // now, not when it is shown.
    queue.emplace_back(requestTitle, requestText, requestFlags, confirmCallback, cancelCallback);
}

bool cInterfaceDialog::ShowNextQueued()
{
    std::lock_guard guard(lock);
    // True tells the caller that nothing was waiting; false means that the next request now fills
    // the dialog.
    if (queue.empty())
        return true;
    // The request is moved out first because pop_front destroys the queued one, which by then owns
    // nothing.
    DialogRequest request(std::move(queue.front()));
    queue.pop_front();
    Apply(request);
    GetGlobalScope().inputState.GetLeftButton().Consume();
    return false;
}

bool cInterfaceDialog::HasQueuedRequests()
{
    std::lock_guard guard(lock);
    return !queue.empty();
}

DialogRequest* cInterfaceDialog::LastQueuedRequest()
{
    std::lock_guard guard(lock);
    // The pointer is used after the lock is released, so it holds only while that request stays in
    // the queue.
    return queue.empty() ? nullptr : &queue.back();
}

void cInterfaceDialog::Apply(DialogRequest& request)
{
    std::lock_guard guard(lock);
    // One byte is kept for the terminator; longer text is cut to fit the fixed buffer.
    const size_t length = std::min(request.text.size(), kDialogTextSize - 1);
    std::memcpy(text, request.text.data(), length);
    text[length] = '\0';
    title = request.title;

    uint32_t requestFlags = request.flags;
    // Both flags together mean the pair. They are folded into DIALOG_OK_CANCEL because the tests
    // below check DIALOG_OK first and would show that button alone.
    if ((requestFlags & DIALOG_OK) && (requestFlags & DIALOG_CANCEL_ONLY))
        requestFlags = (requestFlags & ~(DIALOG_OK | DIALOG_CANCEL_ONLY)) | DIALOG_OK_CANCEL;
    flags = requestFlags;

    // The callbacks shown before may be running (an answer that shows the next message): they go at the next draw.
    for (auto& callback : callbacks_)
        retired_.push_back(std::move(callback));
    callbacks_.clear();
    TFunctor* confirm = request.confirm;
    TFunctor* cancel = request.cancel;
    // The dialog takes ownership here. A functor used for both answers is stored once, so that it
    // is not deleted twice, and the request's pointers are then cleared for the same reason.
    if (confirm)
        callbacks_.emplace_back(confirm);
    if (cancel && cancel != confirm)
        callbacks_.emplace_back(cancel);
    request.confirm = request.cancel = nullptr;

    // What each shown button says and calls, in the order of their places.
    struct Shown
    {
        const char* caption;
        TFunctor* answer;
    };
    std::vector<Shown> shown;
    // The first flag that matches decides, so the separate Yes, No and Cancel flags count only
    // when none of the fixed sets is asked for.
    if (flags & DIALOG_OK)
        shown = {{kOkCaption, confirm}};
    else if (flags & DIALOG_CANCEL_ONLY)
        shown = {{Text(TEXT_CANCEL), cancel}};
    else if (flags & DIALOG_OK_CANCEL)
        shown = {{kOkCaption, confirm}, {Text(TEXT_CANCEL), cancel}};
    else if (!(flags & DIALOG_NO_BUTTONS)) {
        // Any two of the three buttons show as a pair in the first two places, so the pair is always drawn with
        // its own captions.
        if (flags & DIALOG_BUTTON_YES)
            shown.push_back({Text(TEXT_YES), confirm});
        if (flags & DIALOG_BUTTON_NO)
            shown.push_back({Text(TEXT_NO), cancel});
        // This Cancel has no callback: OnButtonPressed finds a null answer and returns 0.
        if (flags & DIALOG_BUTTON_CANCEL)
            shown.push_back({Text(TEXT_CANCEL), nullptr});
    }
    buttonCount = static_cast<int32_t>(shown.size());
    // Clearing both tables keeps a button that is no longer shown from calling an answer of the
    // previous request.
    std::fill(std::begin(answers_), std::end(answers_), nullptr);
    std::fill(std::begin(shown_), std::end(shown_), -1);
    // One button stands in the middle (button 2); two take the first two; three all of them.
    for (int32_t place = 0; place < buttonCount; ++place) {
        // Yes with Cancel puts Yes on button 0 and Cancel on button 1, with button 1 taking over
        // Cancel's caption and answer. A lone OK goes to button 2.
        const int32_t index = buttonCount == 1 ? 2 : place;
        shown_[place] = index;
        buttons[index]->caption = shown[static_cast<size_t>(place)].caption;
        answers_[index] = shown[static_cast<size_t>(place)].answer;
        // The buttons are reused from request to request, so the face is reset, silently to keep
        // it from counting as a press.
        buttons[index]->SetState(BUTTON_OFF, STATE_SILENT);
    }

    if (flags & DIALOG_TEXT_ENTRY) {
        // The previous field is deleted only when another takes its place. A request without text
        // entry leaves it as it is, until the next entry request or the destructor.
        if (ownsEntry && entry != request.entry)
            delete entry;
        entry = request.entry;
        ownsEntry = request.ownsEntry;
        focusEntry = request.focusEntry;
        request.entry = nullptr;
        request.ownsEntry = 0;
    }
}

cInterfaceButtonCaption* cInterfaceDialog::GetShownButton(int32_t place) const
{
    // Null for a place outside the buttons now shown, such as place 1 of a dialog with one button.
    if (place < 0 || place >= buttonCount || shown_[place] < 0)
        return nullptr;
    return buttons[shown_[place]];
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Progress and cancel
// ---------------------------------------------------------------------------------------------------------------

void cInterfaceDialog::SetProgressRange(int32_t total, int32_t current, bool reset)
{
    std::lock_guard guard(lock);
    progressTotal = total;
    progressCurrent = current;
    // Without reset, a cancel already asked for stays in force under the new range.
    if (reset)
        cancelFlag.store(0);
}

void cInterfaceDialog::SetProgress(int32_t value, bool add)
{
    std::lock_guard guard(lock);
    // -1 means finished, even when add is set, so it cannot be used to step back by one.
    if (value == -1)
        progressCurrent = progressTotal;
    else if (add)
        progressCurrent += value;
    else
        progressCurrent = value;
    // Only the upper end is held here: at 8 of 10, adding 5 gives 10. Render clamps the lower end
    // when it draws the bar.
    progressCurrent = std::min(progressCurrent, progressTotal);
}

void cInterfaceDialog::GetProgress(int32_t* total, int32_t* current)
{
    std::lock_guard guard(lock);
    *total = progressTotal;
    *current = progressCurrent;
}

bool cInterfaceDialog::IsProgressShown()
{
    std::lock_guard guard(lock);
    return HasFlags(DIALOG_PROGRESS);
}

uint32_t SetDialogCancelFlag::Call(void*, void*)
{
    // The dialog is looked up at each call, so the functor holds no pointer to it and does nothing
    // when there is none.
    if (cInterfaceGlobal* root = GetInterfaceRoot(); root && root->GetDialog())
        root->GetDialog()->RequestCancel();
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Drawing and answers
// ---------------------------------------------------------------------------------------------------------------

uint32_t cInterfaceDialog::OnButtonPressed(void* sender, void* data)
{
    const uintptr_t index = reinterpret_cast<uintptr_t>(data);
    // The data word is the button index given to SetListener. The answer is copied out before the
    // call because it may apply another request, which rewrites answers_.
    TFunctor* answer = index < 3 ? answers_[index] : nullptr;
    return answer ? answer->Call(sender, nullptr) : 0;
}

void cInterfaceDialog::PressButton(int32_t index)
{
    cInterfaceButtonCaption* button = buttons[index];
    // Turning the button on with notification takes the same way as a click, through its listener.
    button->SetState(BUTTON_ON, STATE_NOTIFY);
    // A key press has no release to bring the face back.
    button->SetState(BUTTON_OFF, STATE_SILENT);
}

void cInterfaceDialog::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    // Only state changes from the dialog's own side count as an answer; the rest goes to the base
    // class.
    if (message != MSG_STATE_CHANGED || sender == parent) {
        cInterfaceObject::HandleMessage(sender, message, parameter);
        return;
    }
    // A progress dialog with a lone Cancel does not report itself closed when pressed; only the
    // button's callback takes effect.
    if (HasFlags(DIALOG_PROGRESS) && HasFlags(DIALOG_CANCEL_ONLY))
        return;
    SendMessage(this, parent, MSG_DIALOG_CLOSED, 0);
}

void cInterfaceDialog::Render(float atX, float atY)
{
    std::lock_guard guard(lock);
    // Callbacks replaced since the last draw are deleted before the buttons are drawn, as an
    // answer given there can retire more.
    retired_.clear();
    GlobalScope& scope = GetGlobalScope();
    const cResolution& resolution = scope.resolution;
    auto sx = [&](float v) { return resolution.ScaledX(v); };
    auto sy = [&](float v) { return resolution.ScaledY(v); };
    const FrameSprites& sprites = frame_;

    // Only three buttons need a second row, and the middle strip makes the room for it.
    const bool threeButtons = buttonCount == 3 && !HasFlags(DIALOG_NO_BUTTONS);
    const float boxWidth = SpriteWidth(sprites.top);
    const float boxHeight = SpriteHeight(sprites.top) + SpriteHeight(sprites.bottom) +
                            (threeButtons ? SpriteHeight(sprites.middle) : 0.0f);
    // -1 asks for centring, separately for each axis. A box 325 wide on a screen of 800 gives
    // 237.5, cut to 237 so that it starts on a whole pixel.
    if (atX == -1.0f)
        atX = std::trunc(scope.screenWidth * 0.5f - boxWidth * 0.5f);
    if (atY == -1.0f)
        atY = std::trunc(scope.screenHeight * 0.5f - boxHeight * 0.5f);
    x = atX;
    y = atY;
    width = boxWidth;
    height = boxHeight;

    Draw(sprites.top, atX, atY);
    float below = atY + SpriteHeight(sprites.top);
    if (threeButtons) {
        Draw(sprites.middle, atX, below);
        below += SpriteHeight(sprites.middle);
    }
    if (textFont_)
        textFont_->DrawTextWrapped(atX + std::trunc(boxWidth * 0.5f), atY + sy(33.0f), sx(kTextWrap), text,
                                   kWhiteColour, FONT_CENTRE, 0, 99999);
    if (font_)
        font_->DrawText(atX + sx(16.0f), atY + sy(5.0f), title.c_str(), kWhiteColour, 0);

    if (HasFlags(DIALOG_PROGRESS)) {
        const float barX = atX + std::trunc(boxWidth * 0.5f) - sx(125.0f);
        const float barY = atY + sy(80.0f);
        // Nothing is done of a job whose size is not known yet.
        const float done = progressTotal > 0 ? std::clamp(static_cast<float>(progressCurrent) /
                                                               static_cast<float>(progressTotal), 0.0f, 1.0f)
                                             : 0.0f;
        // The filled part is cut to whole pixels: 3 of 8 in a bar 250 wide is 93.75, drawn as 93.
        if (done > 0.0f)
            FillRect(barX, barY, std::trunc(done * barWidth_), barHeight_, kBarColour);
        const float outline[4] = {barX, barY, barX + barWidth_, barY + barHeight_};
        if (scope.batchRenderer)
            scope.batchRenderer->DrawRectOutline(outline, kWhiteColour);
    }

    if (HasFlags(DIALOG_TEXT_ENTRY) && entry) {
        const float entryX = atX + sx(112.0f);
        const float entryY = atY + sy(70.0f);
        entry->Render(entryX, entryY);
        // Editing starts once, on the first draw of a new field. Pending clicks are dropped first,
        // so that they do not reach the field as it opens.
        if (focusEntry) {
            scope.inputState.ConsumeClicks();
            entry->BeginEdit();
            focusEntry = 0;
        }
        const float lineHeight = textFont_ ? textFont_->lineHeight : 0.0f;
        // The outline stands 2 pixels outside the field on each side; its lower edge works out as
        // entryY + lineHeight + 2.
        const float outline[4] = {entryX - 2.0f, entryY - 2.0f, entryX + entry->width + 2.0f,
                                  entryY - 2.0f + lineHeight + 4.0f};
        if (scope.batchRenderer)
            scope.batchRenderer->DrawRectOutline(outline, kWhiteColour);
    }

    // Drawing a button may answer the dialog and apply the next request: the places are read before each.
    if (!HasFlags(DIALOG_NO_BUTTONS) && buttonCount > 0) {
        if (buttonCount == 1) {
            buttons[2]->Render(atX + buttonX2, atY + buttonY0);
        } else {
            // The third button needs three at the start, for which the box was measured, and three
            // still after the first two were drawn, since an answer may have changed the count.
            const int32_t count = buttonCount;
            buttons[0]->Render(atX + buttonX0, atY + buttonY0);
            buttons[1]->Render(atX + buttonX1 + kCaptionShiftX, atY + buttonY0);
            if (count == 3 && buttonCount == 3)
                buttons[2]->Render(atX + buttonX2, atY + buttonY1);
        }
    }

    // One icon at most is drawn; with several flags set, question goes before info and info before
    // warning.
    const Sprite* icon = HasFlags(DIALOG_ICON_QUESTION) ? sprites.question
                         : HasFlags(DIALOG_ICON_INFO)   ? sprites.info
                         : HasFlags(DIALOG_ICON_WARNING) ? sprites.warning
                                                         : nullptr;
    if (icon)
        Draw(icon, atX + boxWidth - SpriteWidth(icon) - sx(20.0f), atY + sy(6.0f));
    // The value in below already includes the middle strip when there is one, so the bottom closes
    // the box in both layouts.
    Draw(sprites.bottom, atX, below);

    // The buttons have read the mouse by now; using up the clicks keeps them from whatever is
    // handled after the dialog.
    scope.inputState.ConsumeClicks();
    HandleKeys();
}

void cInterfaceDialog::HandleKeys()
{
    const KeyboardState& keys = GetGlobalScope().keyboardState;
    // Escape counts once a hold: one press never answers two dialogs in a row.
    const bool escapeHeld = IsVirtualKeyDown(VK_ESCAPE);
    const bool escape = escapeHeld && !escapeWasHeld_;
    // Stored before the early return below, so an Escape already held while no button was shown
    // does not count as a new press once one appears.
    escapeWasHeld_ = escapeHeld;
    if (!keys.live || HasFlags(DIALOG_NO_BUTTONS) || buttonCount == 0)
        return;
    const char typed = static_cast<char>(keys.character);
    const bool enter = typed == kReturn;
    // In a text entry dialog letters belong to the field, so only Enter and Escape answer it.
    const char c = HasFlags(DIALOG_TEXT_ENTRY) ? 0 : static_cast<char>(std::tolower(static_cast<unsigned char>(typed)));
    const char yes = FirstLetter(TEXT_YES);
    const char no = FirstLetter(TEXT_NO);
    // The test for a nonzero c keeps a frame without a typed letter from matching.
    const bool isYes = c && c == yes;
    const bool isNo = c && c == no;
    if (buttonCount == 1) {
        // A lone button is button 2 whatever its caption, and each of the answer keys presses it.
        if (enter || isYes || isNo || escape)
            PressButton(2);
    } else if (buttonCount == 2) {
        // The keys go by place, not caption: with OK and Cancel, the letter of No presses Cancel
        // just as Escape does.
        if (enter || isYes)
            PressButton(0);
        else if (isNo || escape)
            PressButton(1);
    } else {
        // With three buttons Escape belongs to the third, so the second is reached only by its
        // letter. If Yes and No began with the same letter, Yes would win.
        if (enter || isYes)
            PressButton(0);
        else if (isNo)
            PressButton(1);
        else if (escape)
            PressButton(2);
    }
}
