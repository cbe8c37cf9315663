// The interface's managers of the global scope, made and deleted at their places in the scope's orders.
#pragma once

class GlobalScope;

// The pop-up menu holder, the interface root and the interface sounds, at the "SFX Volume" setting's volume.
void CreateInterfaceManagers(GlobalScope& scope);
// The interface root, the pop-up menu holder and the interface sounds.
void ReleaseInterfaceManagers(GlobalScope& scope);
