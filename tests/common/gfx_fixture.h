// The graphics managers of the global scope on a headless device of their own, with a recording device in front
// of it so that tests can check both the calls and the pixels.
#pragma once
#include <string>
#include <vector>

#include "common/debug_log_text.h"
#include "common/device_fixture.h"
#include "common/recording_device.h"

class GfxTest : public DeviceTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // How often the debug log received text since the test began.
    int LogLinesWith(const std::string& text) const;
    // A path in the test folder.
    static std::string File(const std::string& name);
    // The draws since the record was last cleared that used the texture.
    int DrawsWith(IDirect3DBaseTexture9* texture) const;

    // Before the screens are built: the larger screen's skin and layout scaling, undone when the test ends.
    void UseHighResolution();
    // The shipped language table as the scope's texts, read from the test's own folder; undone when it ends.
    void UseShippedTexts();

    RecordingDevice* recorder_ = nullptr;
    int textureCapacity_ = 1024;
    bool highResolution_ = false;

private:
    class TextManager* savedTexts_ = nullptr;
    float savedWidth_ = 0;
    float savedHeight_ = 0;
    DebugLogMark logStart_;
};
