// The track screen's level and load meters on the real driver: the peak of a full-scale sine, the band a tone
// lights, the load bar following a pump made slow on purpose, a click cycling the modes that the setting keeps,
// and each mode drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "arranger/cpu_meter.h"
#include "arranger/fft_bands.h"
#include "arranger/vu_meter.h"
#include "arranger_fixture.h"
#include "audio/dry_sound_player.h"
#include "audio/sound_driver.h"
#include "common/case_name.h"
#include "common/reference_picture.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/tfunctor.h"

namespace {

constexpr int kRate = 44100;

// Two seconds of a sine on both channels, 16-bit.
std::vector<int16_t> Sine(float hertz, float amplitude)
{
    std::vector<int16_t> pcm(static_cast<size_t>(2 * kRate * 2));
    for (size_t f = 0; f < pcm.size() / 2; ++f) {
        const auto v = static_cast<int16_t>(amplitude * std::sin(6.2831853 * hertz * static_cast<double>(f) / kRate));
        pcm[2 * f] = v;
        pcm[2 * f + 1] = v;
    }
    return pcm;
}

class Meters : public ArrangerTest
{
protected:
    void TearDown() override
    {
        GetSoundDriver().SetMixHook(nullptr);
        ArrangerTest::TearDown();
    }
    VUmeter& Meter() { return *grid_->GetVUmeter(); }
    // Frames until the driver's last buffer holds the sound.
    void PlayThroughTheDriver(std::vector<int16_t> sound)
    {
        // The player reads the samples while they play.
        sound_ = std::move(sound);
        const std::vector<int16_t>& pcm = sound_;
        // The one-shot player, on the hook the driver gives every block to.
        GetSoundDriver().SetMixHook(player_.GetMixFunctor());
        ASSERT_GE(player_.Play(pcm.data(), static_cast<uint32_t>(pcm.size()), 1.0f, 1.0f, false,
                                               false, nullptr),
                  0);
        for (int k = 0; k < 200; ++k) {
            float left = 0.0f, right = 0.0f;
            GetSoundDriver().GetPeaks(left, right);
            if (left > 1000.0f)
                break;
            SDL_Delay(10);
            GridFrame();
        }
        // One frame more, so the analysis runs on a buffer that is full of the sound.
        SDL_Delay(60);
        GridFrame();
    }

public:
    uint32_t SlowPump(void*, void*)
    {
        Advance(slowPumpMs_);
        return 0;
    }

protected:
    uint32_t slowPumpMs_ = 0;
    cDrySoundPlayer player_;
    std::vector<int16_t> sound_;
};

struct ToneCase
{
    const char* name;
    float hertz;
    int band;
};

void PrintTo(const ToneCase& c, std::ostream* out)
{
    *out << c.name;
}

class ToneBands : public Meters, public ::testing::WithParamInterface<ToneCase>
{
};

} // namespace

TEST_F(Meters, AFullScaleSineThroughTheDriverGivesAFullPeak)
{
    ASSERT_NE(grid_->GetVUmeter(), nullptr);
    PlayThroughTheDriver(Sine(440.0f, 32767.0f));
    int32_t left = 0, right = 0;
    VUmeter::ReadPeaks(left, right, 100);
    float peakLeft = 0.0f, peakRight = 0.0f;
    GetSoundDriver().GetPeaks(peakLeft, peakRight);
    EXPECT_GE(left, 98) << peakLeft;
    EXPECT_LE(left, 100);
    EXPECT_EQ(left, right);
}

TEST_P(ToneBands, AToneLightsItsOwnBandAndNoOther)
{
    VUmeter::SetDisplayMode(VU_MODE_SPECTRUM);
    PlayThroughTheDriver(Sine(GetParam().hertz, 32767.0f));
    Meter().Analyse();
    EXPECT_EQ(Meter().GetFramesAnalysed(), 256);
    for (int band = 0; band < kSpectrumBands; ++band) {
        const float value = Meter().GetLeftBands()[band];
        // A column of less than one pixel of the meter's 19 is not lit.
        if (band == GetParam().band)
            EXPECT_GT(value, 0.5f) << "band " << band;
        else
            EXPECT_LT(value, 1.0f / 19.0f) << "band " << band;
        EXPECT_EQ(value, Meter().GetRightBands()[band]);
    }
}

INSTANTIATE_TEST_SUITE_P(Tones, ToneBands,
                         ::testing::Values(ToneCase{"OneKilohertz", 1000.0f, 0}, ToneCase{"TenKilohertz", 10000.0f, 5},
                                           ToneCase{"NineteenKilohertz", 19000.0f, 10}),
                         CaseName());

TEST(SpectrumFFT, SilenceGivesZeroAndAConstantFillsTheFirstBin)
{
    SpectrumFFT fft(32);
    std::vector<float> buffer(32, 0.0f);
    ASSERT_EQ(fft.Magnitude(buffer.data()), 0);
    for (float v : buffer)
        EXPECT_EQ(v, 0.0f);
    std::fill(buffer.begin(), buffer.end(), 1.0f);
    ASSERT_EQ(fft.Magnitude(buffer.data()), 0);
    EXPECT_NEAR(buffer[0], 32.0f, 1e-3f);
    for (size_t k = 1; k < buffer.size(); ++k)
        EXPECT_NEAR(buffer[k], 0.0f, 1e-3f);
    SpectrumFFT none(0);
    EXPECT_NE(none.Magnitude(buffer.data()), 0);
}

TEST_F(Meters, TheLoadBarFollowsAPumpMadeSlowOnPurpose)
{
    CPUmeter& meter = *grid_->GetCPUmeter();
    GridFrames(40);
    EXPECT_LT(meter.GetShownLoad(), 0.2f);
    TSpecificFunctor<Meters> hook(this, &Meters::SlowPump);
    GetSoundDriver().SetMixHook(&hook);
    // Nearly the whole reserve a pump measures against (four 50 ms buffers), however many buffers it fills.
    slowPumpMs_ = 190;
    // Two buffers' time between frames, so that every pump has buffers to fill and is slowed.
    for (int k = 0; k < 100 && meter.GetShownLoad() < 0.8f; ++k) {
        SDL_Delay(100);
        GridFrame();
    }
    GetSoundDriver().SetMixHook(nullptr);
    EXPECT_GE(meter.GetShownLoad(), 0.8f);
}

TEST_F(Meters, TheLoadAveragesHalfASecondAndFollowsAJumpAtOnce)
{
    CPUmeter meter(nullptr, 123.0f, 7.0f, 7.0f, nullptr);
    meter.SetTarget(0.1f);
    meter.Update(0.9f / 1.1f);
    EXPECT_NEAR(meter.GetShownLoad(), 0.9f, 1e-4f) << "a jump of more than a half is shown at once";
    meter.SetTarget(0.1f);
    meter.Update(0.5f / 1.1f);
    EXPECT_NEAR(meter.GetShownLoad(), 0.1f, 1e-4f) << "a smaller change waits for the window";
    Advance(501);
    meter.Update(0.5f / 1.1f);
    EXPECT_NEAR(meter.GetShownLoad(), 0.5f, 1e-4f);
}

TEST_F(Meters, AClickCyclesTheFourModesAndTheSettingKeepsThem)
{
    VUmeter::SetDisplayMode(VU_MODE_PEAKS);
    GridFrames(1);
    const VUmeter& meter = Meter();
    const int x = static_cast<int>(meter.x + meter.width / 2);
    const int y = static_cast<int>(meter.y + meter.height / 2);
    for (int expected : {1, 2, 3, 0}) {
        Play({{InputStep::MOVE, x, y}, {InputStep::PRESS_LEFT}, {InputStep::RELEASE_LEFT}});
        EXPECT_EQ(VUmeter::GetDisplayMode(), expected);
        EXPECT_EQ(GetPrefVal(SETTING_VU_METER)->value, expected);
    }
    VUmeter::SetDisplayMode(VU_MODE_WAVEFORM);
    GetPrefVal(SETTING_VU_METER)->Save();
    GetPrefVal(SETTING_VU_METER)->value = 0;
    GetPrefVal(SETTING_VU_METER)->Load();
    EXPECT_EQ(VUmeter::GetDisplayMode(), VU_MODE_WAVEFORM) << "kept across a restart";
    VUmeter::SetDisplayMode(VU_MODE_PEAKS);
    GetPrefVal(SETTING_VU_METER)->Save();
}

TEST_F(Meters, AStoredModeOutsideTheFourIsBroughtBackIntoThem)
{
    GetPrefVal(SETTING_VU_METER)->value = 4;
    EXPECT_EQ(VUmeter::GetDisplayMode(), VU_MODE_WAVEFORM);
    VUmeter fresh(nullptr, 195.0f, 19.0f, 7.0f, 18.0f, nullptr);
    EXPECT_EQ(GetPrefVal(SETTING_VU_METER)->value, VU_MODE_WAVEFORM);
    VUmeter::SetDisplayMode(VU_MODE_PEAKS);
}

// Every mode draws something over the dark top bar while a tone plays; mode 2's caps sit on the bottom edge even
// in silence.
TEST_F(Meters, EveryModeDrawsWhileAToneSounds)
{
    PlayThroughTheDriver(Sine(3000.0f, 20000.0f));
    const VUmeter& meter = Meter();
    for (int mode = 0; mode < VU_MODE_COUNT; ++mode) {
        VUmeter::SetDisplayMode(mode);
        GridFrame();
        int frameWidth = 0;
        const std::vector<uint32_t> frame = Pixels(&frameWidth, nullptr);
        int lit = 0;
        for (int py = static_cast<int>(meter.y); py < static_cast<int>(meter.y + meter.height); ++py)
            for (int px = static_cast<int>(meter.x); px < static_cast<int>(meter.x + meter.width); ++px) {
                const uint32_t c = frame[static_cast<size_t>(py * frameWidth + px)];
                lit += ((c >> 16) & 0xFF) > 0xA0 ? 1 : 0;
            }
        EXPECT_GT(lit, 10) << "mode " << mode;
    }
    VUmeter::SetDisplayMode(VU_MODE_PEAKS);
}

namespace {

struct PictureModeCase
{
    const char* name;
    int32_t mode;
};

void PrintTo(const PictureModeCase& c, std::ostream* out)
{
    *out << c.name;
}

class MeterPicture : public Meters, public ::testing::WithParamInterface<PictureModeCase>
{
};

} // namespace

// The track screen while a full-scale 1 kHz tone plays: full bars in the peak mode, one full column a side in the
// spectrum.
TEST_P(MeterPicture, TheTrackScreenWithItsMetersMatchesTheStoredPicture)
{
    VUmeter::SetDisplayMode(GetParam().mode);
    PlayThroughTheDriver(Sine(1000.0f, 32767.0f));
    GridFrame();
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = Pixels(&width, &height);
    ExpectMatchesReference(std::string(PULSEMILL_SOURCE_DIR) + "/tests/arranger/reference/meters_" +
                               GetParam().name + ".png",
                           width, height, pixels, PictureTolerance{8, 40});
    VUmeter::SetDisplayMode(VU_MODE_PEAKS);
}

INSTANTIATE_TEST_SUITE_P(Modes, MeterPicture,
                         ::testing::Values(PictureModeCase{"Peaks", VU_MODE_PEAKS},
                                           PictureModeCase{"FrequencyBands", VU_MODE_SPECTRUM}),
                         CaseName());
