// The long-lived globals, built by one explicit sequence and destroyed in reverse.
#pragma once

// Builds the globals in their fixed order; the program calls it first thing after changing to its folder.
void ConstructStaticGlobals();
// Destroys them in reverse order; the settings write themselves to the registry on the way.
void DestroyStaticGlobals();
