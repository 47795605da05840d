// Hands the location set-up dialogs what they use of the program (kernel, version, the current
// attenuation table) and gives the channel calibration its location filter and options dialogs.
#pragma once

class CKernel;

void InstallLocSetupHooks(CKernel& kernel);
