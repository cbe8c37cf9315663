// cSamplePaletteEntry is declared with the sample palette's operations; this name stays for the file lists.
#pragma once

#include "song/sample_palette.h"
