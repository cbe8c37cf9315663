// FX-chain items of the feedback delay with the given settings, for tests of chains, the bus and the master chain.
#pragma once
#include <cstdint>

class FXChainItem;

// A new item of the delay (loaded into the global host): delay time in ms, feedback and mix shares.
FXChainItem* MakeDelayItem(uint32_t ms, float feedback, float mix);
