// The interface's shared fonts by name ("Goth_15pt", "Goth_12pt", ...).
#pragma once

class Font;

// The font of that name, or null (reported by the font manager) when it is missing.
Font* FindInterfaceFont(const char* name);
