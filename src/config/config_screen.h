// cConfigScreen: the tool screen on which the user edits the settings and the key shortcuts. Four pages behind
// four tabs; each option edits a working value that Confirm applies (and saves, once for all of them), Defaults
// resets to the settings' defaults, and leaving with unapplied changes asks first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/child_list.h"
#include "ui/ravo_utility.h"

class AudioCapture;
class TFunctor;
class cConfigList;
class cConfigPage;
class cShortcutPage;

// The pages by their place.
enum ConfigPageId : int32_t {
    CONFIG_PAGE_DEVICES = 0,
    CONFIG_PAGE_DISPLAY = 1,
    CONFIG_PAGE_SHORTCUTS = 2,
    CONFIG_PAGE_INTERFACE = 3,
    CONFIG_PAGE_COUNT = 4,
};

class cConfigScreen : public cRavoUtility
{
public:
    // The parent is the root screen.
    explicit cConfigScreen(cInterfaceObject* parentObject);
    ~cConfigScreen() override;

    void Render(float atX, float atY) override;
    // A tab held down makes its page current.
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    // Every option shows its setting's stored value again.
    void Open() override;
    // True when nothing is left unapplied; otherwise asks, and goes to the screen asked for when confirmed.
    bool Close(int32_t nextScreenId) override;

    // The OR of the options' restart notices; what changed is saved to the registry in one write.
    uint8_t ApplyAll();
    void SetDefaultsAll();
    bool AnyChanged() const;
    void ShowRestartNotice(TFunctor* confirm);

    uint32_t GoToRequestedScreen(void* sender, void* data);
    uint32_t OnCloseButton(void* sender, void* data);
    uint32_t OnDefaultsButton(void* sender, void* data);
    uint32_t OnConfirmButton(void* sender, void* data);
    uint32_t OnDefaultsConfirmed(void* sender, void* data);
    // The capture-card list's item listener: the input lists show the clicked card's inputs at once.
    uint32_t OnCaptureDeviceSelected(void* sender, void* data);

    // Change functors: the rest of the program follows an applied value at once.
    uint32_t OnSoundCardChanged(void* sender, void* data);
    uint32_t OnCaptureCardChanged(void* sender, void* data);
    uint32_t OnAutoArchiveChanged(void* sender, void* data);
    uint32_t OnToolTipsChanged(void* sender, void* data);
    uint32_t OnPluginAppearanceChanged(void* sender, void* data);
    uint32_t OnSfxVolumeChanged(void* sender, void* data);
    uint32_t OnCaptureStereoInputChanged(void* sender, void* data);
    uint32_t OnCaptureCDInputChanged(void* sender, void* data);
    uint32_t OnCaptureLineInputChanged(void* sender, void* data);
    uint32_t OnCaptureMicInputChanged(void* sender, void* data);

    cConfigPage* GetPage(int32_t index) const;
    cShortcutPage* GetShortcutPage() const;
    int32_t GetCurrentPage() const { return currentPage; }
    cConfigList* GetCaptureCardList() const { return captureCard_; }
    class cConfigButton* GetTab(int32_t page) const { return tabs_[page]; }
    cConfigList* GetCaptureInputList(int32_t index) const { return captureInputs[index]; }

    cInterfaceChildList buttons; // the Close button, drawn over the page
    std::vector<cConfigPage*> pages;
    int32_t currentPage = CONFIG_PAGE_DEVICES;
    cConfigList* captureInputs[4] = {};
    uint8_t noticeFlag = 0;
    int32_t requestedScreen = 0;
    TFunctor* goToFunctor = nullptr;
    TFunctor* closeFunctor = nullptr;

private:
    void BuildDevicesPage();
    void BuildDisplayPage();
    void BuildShortcutsPage();
    void BuildInterfacePage();
    // "Auto" and the names of the probe's inputs.
    void FillCaptureInputItems(cConfigList* list, const std::vector<std::string>& inputs);
    void OnCaptureInputChanged(int32_t source, int32_t value);
    // The four input lists: "Auto" and the inputs of that card; the page restacked.
    void RefillCaptureInputs(int32_t card);
    AudioCapture* StudioCapture() const;

    cConfigList* captureCard_ = nullptr;
    int32_t inputsCard_ = -1; // whose inputs the four lists show
    class cConfigButton* tabs_[CONFIG_PAGE_COUNT] = {};
};
