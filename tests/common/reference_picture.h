// Drawn screens compared with stored pictures: a channel may be off by the tolerance, and so many pixels further.
// With PULSEMILL_UPDATE_REFERENCE set the drawn picture is stored instead (and the test skipped).
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PictureTolerance
{
    int channel = 8;
    size_t pixels = 200;
};

// pixels: ARGB, top row first. A failure keeps the drawn picture beside the build's program folder, named after
// the reference.
void ExpectMatchesReference(const std::string& reference, int width, int height, const std::vector<uint32_t>& pixels,
                            PictureTolerance tolerance = {});

struct PictureRegion
{
    int x, y, width, height;
};

// The region of a drawn screen against the same region of a stored picture of another test's screen (never
// written here): for screens that share only part of what they show.
void ExpectRegionMatchesReference(const std::string& reference, int width, int height,
                                  const std::vector<uint32_t>& pixels, PictureRegion region,
                                  PictureTolerance tolerance = {});
