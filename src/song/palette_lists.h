// The palette lists that the global scope holds (clips and samples), and the clean-up that empties them.
#pragma once

class GlobalScope;

// Made with the scope's device-bound managers; the scope cannot make engine classes itself.
void CreatePaletteLists(GlobalScope& scope);
// Frees the lists' nodes just before the scope goes; the entries themselves are not released here.
void DeletePaletteLists(GlobalScope& scope);
// The application's clean-up: every clip (and FX chain) released, whatever its count.
void ClearClipAndChainPalettes();
