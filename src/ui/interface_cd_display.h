// cInterfaceCDDisplay: the status panel shown while audio is read from a CD (caption, track of track count,
// track length, elapsed time and a turning disc of eight segments); and SelectEntryByName, which selects a
// choice control's option by its visible name.
#pragma once
#include <cstdint>

#include "interface_object.h"

class Font;
class Sprite;
class cInterfaceControl;

constexpr int kCDDiscSegments = 8;

// One segment of the disc, shared by every display: its sprite and place in design pixels, and both scaled.
struct CDDiscSegment
{
    const char* spriteName;
    float x;
    float y;
    float scaledX;
    float scaledY;
    Sprite* sprite;
};

class cInterfaceCDDisplay : public cInterfaceObject
{
public:
    // The owner writes the four values every frame before drawing; the display never changes them.
    cInterfaceCDDisplay(cInterfaceObject* parentObject, Font* textFont, Font* elapsedFont);
    void Render(float atX, float atY) override;

    // The segment drawn brightest after seconds of reading.
    static int32_t BrightSegment(float seconds);
    static const CDDiscSegment* Segments();

    int32_t trackCount = 0;
    int32_t currentTrack = 0;
    int32_t trackLength = 0; // seconds
    float elapsed = 0.0f;    // seconds
    Font* font;
    Font* timeFont;
};

// Selects, with the control's SetValue(index, flags), the first option whose name equals name byte for byte;
// nothing when none does or the control has no options.
void SelectEntryByName(cInterfaceControl* chooser, const char* name, uint32_t flags);
