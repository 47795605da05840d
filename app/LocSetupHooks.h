// Hands the location set-up dialogs what they use of the program itself: its version and the
// attenuation table the application object keeps (the kernel and the scheme editors are set by the
// location module).
#pragma once

void InstallLocSetupHooks();
