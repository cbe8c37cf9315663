// cInterfaceGlobal: the interface root, owned by the global scope. It holds what every screen shares (three
// pulses, the shared fonts and button sprites) and owns the modal dialog. While the dialog is open the screens
// draw with the neutral input set and the dialog alone sees the live one.
//
// ShowMessage may be called from any thread. Off the main thread the request is handed over under the dialog's
// lock and taken up at the start of the next frame, so the root's flag, the tool tip and the interface sounds
// are only ever touched by the main thread; a worker closes its dialog the same way (MSG_DIALOG_CLOSED).
//
// Plug-ins read the shared fonts through the global scope, so the fields keep their order.
#pragma once
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "interface_object.h"
#include "ui/pulse_animation.h"

class Font;
class Sprite;
class TFunctor;
class cInterfaceButton;
class cInterfaceDialog;

// Flag of the root: a dialog is open and input is withheld from the screens.
constexpr uint32_t ROOT_DIALOG_OPEN = 0x200;

// The shared fonts by their place.
enum InterfaceFont : int {
    IFONT_GOTH_15PT = 0,
    IFONT_DIGI_15PT,
    IFONT_DIGI_12PT,
    IFONT_GOTH_12PT,
    IFONT_DIALOG_TEXT, // "Goth_15pt" again
    IFONT_GOTH_BOLD_PLUGIN,
    IFONT_GOTH_BOLD_PLUGIN_COMP,
    IFONT_GOTH_COUNTER,
    IFONT_GOTH_SMALL_COUNTER,
    IFONT_GOTH_CONFIG,
    IFONT_ZOOM50,
    IFONT_ZOOM60,
    IFONT_ZOOM70,
    IFONT_ZOOM80,
    IFONT_ZOOM90,
    IFONT_ZOOM100,
    IFONT_COUNT
};

// The shared button sprites by their place.
enum InterfaceSprite : int {
    ISPRITE_DIAL_NORMAL = 0,
    ISPRITE_DIAL_RED_BLUE,
    ISPRITE_SQUARE_ON,
    ISPRITE_SQUARE_OFF,
    ISPRITE_REDX_UP,
    ISPRITE_REDX_DOWN,
    ISPRITE_BLANK_ON,
    ISPRITE_BLANK_OFF,
    ISPRITE_PLAY_ON,
    ISPRITE_PLAY_OFF,
    ISPRITE_PLAY_COLL,
    ISPRITE_SQUARE_COLL,
    ISPRITE_COUNT
};

// The names the shared fonts are looked up by, in their order.
extern const char* const kInterfaceFontNames[IFONT_COUNT];
extern const char* const kInterfaceSpriteNames[ISPRITE_COUNT];

class cInterfaceGlobal : public cInterfaceObject
{
public:
    // Once the sprite and font managers hold the skin; the thread that makes it is the main thread.
    cInterfaceGlobal();
    ~cInterfaceGlobal() override;

    // The dialog over everything, with the live input, while one is open.
    void Render(float atX, float atY) override;
    // MSG_DIALOG_CLOSED from the dialog: the next waiting request, or the input released.
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    // Before the screens draw: what workers handed over is taken up, then while a dialog is open the input
    // is withheld.
    virtual void BeginFrame();

    // The confirm and cancel callbacks become the dialog's (it deletes them); either may be null. The title is
    // copied.
    void ShowMessage(const char* messageTitle, const char* messageText, uint32_t messageFlags, TFunctor* confirm,
                     TFunctor* cancel, bool force);
    // The shared square or blank face; text becomes the button's tool tip (not owned).
    void SetupSquareButton(cInterfaceButton* button, const char* text);
    void SetupBlankButton(cInterfaceButton* button, const char* text);
    void UpdatePulses();

    bool IsDialogOpen() const { return HasFlags(ROOT_DIALOG_OPEN); }
    Font* GetFont(InterfaceFont which) const { return fonts[which]; }
    cInterfaceDialog* GetDialog() const { return dialog; }

    PulseAnimation pulses[3];
    Font* fonts[IFONT_COUNT] = {};
    Sprite* sprites[ISPRITE_COUNT] = {};
    cInterfaceDialog* dialog = nullptr; // owned

private:
    // A request or a close that a worker handed over, taken up on the main thread.
    struct HandedOver
    {
        bool close;
        std::string title;
        std::string text;
        uint32_t flags;
        TFunctor* confirm;
        TFunctor* cancel;
        bool force;
    };
    bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }
    void ShowOnMainThread(const char* messageTitle, const char* messageText, uint32_t messageFlags,
                          TFunctor* confirm, TFunctor* cancel, bool force);
    void OnDialogClosed();
    void TakeUpHandedOver();

    std::thread::id mainThread_;
    std::vector<HandedOver> handedOver_; // under the dialog's lock
};

// The interface root of the global scope, or null before it is built.
cInterfaceGlobal* GetInterfaceRoot();
// Binds (or with null, unbinds) the root whose dialog reports the progress of the layers below the interface
// (core/modal_progress.h) and shows the alerts.
void BindInterfaceRoot(cInterfaceGlobal* root);
// The alert handler once the root exists: the alert in the dialog, else in the system's message box. Any thread.
void ShowAlertInDialog(const char* text);
