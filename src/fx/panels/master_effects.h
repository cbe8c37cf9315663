// cMasterEffects: the lower panel in which the user edits the song's master chain, through the plug-in editor in
// chain-only mode (the four slots and the close button).
#pragma once
#include "ui/ravo_utility.h"

class cMasterEffects : public cRavoUtility
{
public:
    explicit cMasterEffects(cInterfaceObject* parentObject);
    // The ground, then the editor's slots on the master chain.
    void Render(float atX, float atY) override;
};
