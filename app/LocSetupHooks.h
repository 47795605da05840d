// Hands the location set-up dialogs what they use of the program (kernel, version, the current
// attenuation table).
#pragma once

class CKernel;

void InstallLocSetupHooks(CKernel& kernel);
