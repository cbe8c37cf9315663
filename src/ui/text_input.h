// The text-entry flag: set when a text field used the keyboard, so key shortcuts skip that frame.
#pragma once

// True when a text field used the keyboard since the last call; clears the flag.
bool ConsumeTextInputFlag();
