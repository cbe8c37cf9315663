// SpectrumFFT: the transform and the magnitude spectrum.
#include "arranger/fft_bands.h"

#include <cmath>

#include "platform/win32.h"

// All four work buffers take their full length here; a zero or negative size leaves them empty,
// which Magnitude answers with E_FAIL.
SpectrumFFT::SpectrumFFT(int32_t size)
    : size_(size), realIn_(static_cast<size_t>(size > 0 ? size : 0)), imagIn_(realIn_.size()),
      realOut_(realIn_.size()), imagOut_(realIn_.size())
{
}

// The inputs must not be the output arrays, because the reordering scatters into the outputs while
// it still reads the inputs.
void SpectrumFFT::Transform(const float* realIn, const float* imagIn, float* realOut, float* imagOut,
                            bool inverse) const
{
    const int32_t n = size_;
    if (n <= 0)
        return;
    // With a power-of-two size every index has its bit mirror below n: for n = 8, index 3 (011)
    // goes to 6 (110).
    int32_t bits = 0;
    while ((1 << bits) < n)
        ++bits;
    for (int32_t i = 0; i < n; ++i) {
        int32_t reversed = 0;
        for (int32_t b = 0; b < bits; ++b)
            reversed |= ((i >> b) & 1) << (bits - 1 - b);
        realOut[reversed] = realIn[i];
        imagOut[reversed] = imagIn ? imagIn[i] : 0.0f;
    }
    if (n < 2)
        return;

    const double numerator = inverse ? -angleNumerator_ : angleNumerator_;
    for (int32_t blockEnd = 1, blockSize = 2; blockSize <= n; blockEnd = blockSize, blockSize <<= 1) {
        // The twiddle factors of one pass come from a recurrence on the sine and cosine of two angles.
        const double delta = numerator / static_cast<double>(blockSize);
        // The recurrence is seeded one and two steps before angle zero, so k = 0 yields cosine 1
        // and sine 0, and each later k advances by delta without another library call.
        const double sm2 = std::sin(-2.0 * delta), sm1 = std::sin(-delta);
        const double cm2 = std::cos(-2.0 * delta), cm1 = std::cos(-delta);
        const double w = 2.0 * cm1;
        for (int32_t start = 0; start < n; start += blockSize) {
            double ar[3] = {cm1, cm2, 0.0};
            double ai[3] = {sm1, sm2, 0.0};
            for (int32_t j = start, k = 0; k < blockEnd; ++j, ++k) {
                ar[2] = ar[1];
                ar[1] = ar[0];
                ar[0] = w * ar[1] - ar[2];
                ai[2] = ai[1];
                ai[1] = ai[0];
                ai[0] = w * ai[1] - ai[2];
                const int32_t m = j + blockEnd;
                // The twiddled value from the block's upper half is added to and subtracted from
                // its partner; m is written first because both results need the old j.
                const double tr = ar[0] * realOut[m] - ai[0] * imagOut[m];
                const double ti = ar[0] * imagOut[m] + ai[0] * realOut[m];
                realOut[m] = static_cast<float>(realOut[j] - tr);
                imagOut[m] = static_cast<float>(imagOut[j] - ti);
                realOut[j] = static_cast<float>(realOut[j] + tr);
                imagOut[j] = static_cast<float>(imagOut[j] + ti);
            }
        }
    }
    if (inverse) {
        for (int32_t i = 0; i < n; ++i) {
            realOut[i] /= static_cast<float>(n);
            imagOut[i] /= static_cast<float>(n);
        }
    }
}

int32_t SpectrumFFT::Magnitude(float* buffer)
{
    if (!buffer || size_ <= 0 || realIn_.empty())
        return static_cast<int32_t>(E_FAIL);
    for (int32_t i = 0; i < size_; ++i) {
        realIn_[i] = buffer[i];
        imagIn_[i] = 0.0f;
        realOut_[i] = 0.0f;
        imagOut_[i] = 0.0f;
    }
    Transform(realIn_.data(), imagIn_.data(), realOut_.data(), imagOut_.data(), false);
    // The magnitudes are not divided by the size: eight samples of 1.0 give 8 in bin 0.
    for (int32_t i = 0; i < size_; ++i)
        buffer[i] = std::sqrt(realOut_[i] * realOut_[i] + imagOut_[i] * imagOut_[i]);
    return 0;
}
