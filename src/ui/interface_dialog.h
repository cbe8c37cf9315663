// cInterfaceDialog: the one modal pop-up of the program, owned by the interface root. It shows one request at a
// time (a title, a message, buttons chosen by flags, an icon, an optional progress bar and text entry) and keeps
// the requests that arrive meanwhile in a queue. Worker threads update the progress and read the cancel flag,
// so the request, the queue, the progress and the drawing are guarded by the dialog's lock.
//
// Callbacks: the dialog owns the confirm and cancel callbacks of every request it is given, from the request's
// making until the next request replaces it (a callback that is running then is deleted only at the next draw).
// The buttons' own listeners only pass a press on to the callback of the request shown.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/tfunctor.h"
#include "interface_object.h"
#include "platform/threads/critical_section.h"

class Font;
class Sprite;
class cInterfaceButtonCaption;
class cInterfaceEditText;

// Dialog flags: the request's flags become the dialog's while it is shown.
constexpr uint32_t DIALOG_BUTTON_YES = 0x200;     // a button with text 167
constexpr uint32_t DIALOG_BUTTON_NO = 0x400;      // a button with text 168
constexpr uint32_t DIALOG_BUTTON_CANCEL = 0x800;  // a button with text 103
constexpr uint32_t DIALOG_ICON_QUESTION = 0x1000;
constexpr uint32_t DIALOG_ICON_INFO = 0x2000;
constexpr uint32_t DIALOG_ICON_WARNING = 0x4000;
constexpr uint32_t DIALOG_PROGRESS = 0x8000;
constexpr uint32_t DIALOG_OK = 0x10000;           // one button "OK"
constexpr uint32_t DIALOG_OK_CANCEL = 0x20000;    // "OK" and text 103
constexpr uint32_t DIALOG_CANCEL_ONLY = 0x40000;  // one button with text 103; with progress it leaves it open
constexpr uint32_t DIALOG_TEXT_ENTRY = 0x80000;
constexpr uint32_t DIALOG_NO_BUTTONS = 0x100000;

constexpr size_t kDialogTextSize = 1024; // the message keeps at most 1023 characters

// The three buttons' sprites, off, on, over and collision (the third's over sprite has a name of its own).
extern const char* const kDialogButtonSprites[3][4];

// One request. The title and text are copies; the callbacks and an entry field are owned until the request is
// shown, when they move to the dialog.
struct DialogRequest
{
    DialogRequest(const char* requestTitle, const char* requestText, uint32_t requestFlags, TFunctor* confirmCallback,
                  TFunctor* cancelCallback);
    ~DialogRequest();
    DialogRequest(DialogRequest&& other) noexcept;
    DialogRequest& operator=(DialogRequest&&) = delete;
    DialogRequest(const DialogRequest&) = delete;

    std::string title;
    std::string text;
    uint32_t flags;
    TFunctor* confirm; // owned
    TFunctor* cancel;  // owned; the same object as confirm is owned once
    uint8_t ownsEntry = 0;
    cInterfaceEditText* entry = nullptr;
    uint8_t focusEntry = 0;
};

class cInterfaceDialog : public cInterfaceObject
{
public:
    cInterfaceDialog(cInterfaceObject* parentObject, Font* dialogFont);
    ~cInterfaceDialog() override;

    // Replaces what the dialog shows; the click that caused it answers nothing.
    void ShowNow(const char* requestTitle, const char* requestText, uint32_t requestFlags, TFunctor* confirmCallback,
                 TFunctor* cancelCallback);
    void Queue(const char* requestTitle, const char* requestText, uint32_t requestFlags, TFunctor* confirmCallback,
               TFunctor* cancelCallback);
    // True when nothing was waiting; otherwise shows the oldest request.
    bool ShowNextQueued();
    bool HasQueuedRequests();
    // Main thread only: the entry of the newest waiting request is reached through it.
    DialogRequest* LastQueuedRequest();

    // From any thread. A total of 0 or less shows an empty bar.
    void SetProgressRange(int32_t total, int32_t current, bool reset);
    // -1 fills the bar; with add, value is added; the result is kept at most at the total.
    void SetProgress(int32_t value, bool add);
    void GetProgress(int32_t* total, int32_t* current);
    // Whether the request shown has a progress bar; from any thread.
    bool IsProgressShown();
    bool IsCancelRequested() const { return cancelFlag.load() != 0; }
    void RequestCancel() { cancelFlag.store(1); }

    // x or y -1 centres it on the screen.
    void Render(float atX, float atY) override;
    // A button's MSG_STATE_CHANGED closes the dialog (MSG_DIALOG_CLOSED to the root), unless a cancellable
    // progress is shown.
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;

    // The entry field of the request shown, or null.
    cInterfaceEditText* GetEntry() const { return entry; }
    const char* GetMessageText() const { return text; }
    const char* GetTitle() const { return title.c_str(); }
    int32_t GetButtonCount() const { return buttonCount; }
    // The button drawn in a place (0 to the count - 1), left to right, then the one below.
    cInterfaceButtonCaption* GetShownButton(int32_t place) const;
    cInterfaceButtonCaption* GetButton(int32_t index) const { return buttons[index]; }

    char text[kDialogTextSize] = {};
    std::string title;
    cInterfaceButtonCaption* buttons[3] = {};
    int32_t progressTotal = 0;
    int32_t progressCurrent = 0;
    std::atomic<uint8_t> cancelFlag{0};
    float buttonX0 = 0.0f, buttonY0 = 106.0f, buttonX1 = 212.0f, buttonY1 = 135.0f, buttonX2 = 125.0f;
    float textX0 = 142.0f, textY0 = 5.0f, textX1 = 47.0f, textY1 = 1.0f, textX2 = 74.0f;
    uint8_t ownsEntry = 0;
    cInterfaceEditText* entry = nullptr;
    uint8_t focusEntry = 0;
    CriticalSection lock;
    int32_t buttonCount = 0;
    std::deque<DialogRequest> queue;

private:
    void Apply(DialogRequest& request);
    uint32_t OnButtonPressed(void* sender, void* data);
    void PressButton(int32_t index);
    void HandleKeys();
    void LoadLayout();

    struct FrameSprites
    {
        Sprite* top = nullptr;
        Sprite* middle = nullptr;
        Sprite* bottom = nullptr;
        Sprite* question = nullptr;
        Sprite* info = nullptr;
        Sprite* warning = nullptr;
    };
    FrameSprites frame_;
    Font* font_;
    Font* textFont_;
    TFunctor* answers_[3] = {};           // the callback each button calls; not owned here
    std::vector<std::unique_ptr<TFunctor>> callbacks_; // the shown request's
    std::vector<std::unique_ptr<TFunctor>> retired_;   // replaced while perhaps running; go at the next draw
    int32_t shown_[3] = {-1, -1, -1};     // button index by place
    float barWidth_ = 250.0f;
    float barHeight_ = 10.0f;
    bool escapeWasHeld_ = false;
};

// The cancel callback of every cancellable progress request: sets the interface root's dialog's cancel flag.
class SetDialogCancelFlag : public TFunctor
{
public:
    uint32_t operator()(void* sender, void* data) override { return Call(sender, data); }
    uint32_t Call(void* sender, void* data) override;
};
