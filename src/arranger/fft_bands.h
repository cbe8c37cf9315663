// SpectrumFFT: a radix-2 fast Fourier transform of a fixed power-of-two size with its own buffers, and the
// magnitude spectrum the level meters' band display reads.
#pragma once
#include <cstdint>
#include <vector>

class SpectrumFFT
{
public:
    explicit SpectrumFFT(int32_t size);

    // Decimation in time: the inputs in bit-reversed order into the outputs (a null imaginary input counts as
    // zeros), then the butterflies. The inverse also divides by the size. A size below 2 only copies.
    void Transform(const float* realIn, const float* imagIn, float* realOut, float* imagOut, bool inverse) const;
    // The size floats of buffer replaced by the magnitudes of their spectrum; E_FAIL when the buffers are
    // missing.
    int32_t Magnitude(float* buffer);
    int32_t GetSize() const { return size_; }

private:
    float angleNumerator_ = 6.2831855f;
    int32_t size_;
    std::vector<float> realIn_;
    std::vector<float> imagIn_;
    std::vector<float> realOut_;
    std::vector<float> imagOut_;
};
