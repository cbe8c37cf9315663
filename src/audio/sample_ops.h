// The sample editor's operations: each builds an edited copy of a float sample (44,100 Hz, +-32,768 scale,
// mono or interleaved stereo) and never writes to its input.
//
// Every operation has the shape of SampleOperation:
//   out, outFrames     the result: one buffer of outFrames x channels floats allocated with new[] for the
//                      caller to adopt (cWaveObj::AttachSamples), or null with outFrames 0
//   mono               1 for a mono sample, 0 for stereo
//   anchor             the frame the view last clicked; only insert reads it
//   first, end         the edited frames [first, end), clamped to the sample; an empty range gives null
//   parameter          the operation's percentage, 0 when it has none
//   source, frames     the sample
//   second, secondFrames  the other sample in the source's channel count (mix-in and insert)
// Unless said otherwise the result has the source's length and differs from it only inside the range.
// Amplify, mix-in and the stretch run on a worker: they report the frames done to the modal progress dialog
// every 256 frames and give null when its cancel flag is set.
#pragma once
#include <cstddef>
#include <cstdint>

// The shared shape of the operations (see above); SampleOperation points to one.
using SampleOperationFunction = void(float*& out, uint32_t& outFrames, uint8_t mono, int32_t anchor, int32_t first,
                                     int32_t end, int32_t parameter, const float* source, uint32_t frames,
                                     const float* second, uint32_t secondFrames);
using SampleOperation = SampleOperationFunction*;

// Gain rising linearly from silence at first; the last frame keeps (n - 1) / n of its level.
SampleOperationFunction SampleOpFadeIn;
// Gain falling linearly from full at first to 1 / n at the last frame.
SampleOperationFunction SampleOpFadeOut;
SampleOperationFunction SampleOpInvert;
// Multiplies by parameter percent, clipped to +-32768.
SampleOperationFunction SampleOpAmplify;
// Scales the range so that its peak reaches 32768; a silent range stays as it is.
SampleOperationFunction SampleOpNormalise;
// Subtracts, per channel, the midpoint of the range's minimum and maximum.
SampleOperationFunction SampleOpRemoveDcOffset;
SampleOperationFunction SampleOpReverse;
// Cross-mixes the second sample over the range with parameter percent of it, clipped to +-32768; frames of
// the range beyond the second sample's length stay. Null when the second sample is empty.
SampleOperationFunction SampleOpMixIn;
// With a range covering the whole sample, the second sample goes in at the anchor; otherwise it replaces
// the range, cut to the range's length when longer. Null when the second sample is empty.
SampleOperationFunction SampleOpInsert;
// Exchanges left and right; null for a mono sample.
SampleOperationFunction SampleOpSwapChannels;
// Changes the range's length without changing its pitch: parameter 50 halves it, 100 keeps it and 200
// doubles it (the tempo change is linear between). The stretched range is exactly
// SampleStretchedFrames(end - first, parameter) frames long.
SampleOperationFunction SampleOpTimeStretch;

// The stretch's tempo change in percent for a parameter of 50..200 (parameters beyond are held at the ends).
double SampleStretchTempoChange(int32_t parameter);
// The length a range of the given frames has after the stretch with this parameter.
uint32_t SampleStretchedFrames(uint32_t frames, int32_t parameter);

// Copies count frames from source frame sourceIndex to destination frame destinationIndex; returns
// destinationIndex in floats (destinationIndex x channels).
size_t SampleCopyFrames(uint32_t destinationIndex, uint32_t sourceIndex, uint32_t count, float* destination,
                        const float* source, uint8_t mono);
