// The statistical criterion's hit parameters as the kernel converts them, with the hit channel's
// own gain and scale.
#pragma once

#include "EntropyCalc.h"

class CKernel;

class CEntropyHitValues : public IEntropyHitValues
{
public:
    explicit CEntropyHitValues(CKernel& kernel) : m_Kernel(kernel) {}
    // Keys 4 amplitude uV, 5 amplitude dB, 7 amplitude / RMS amplitude (0 for no RMS), 10 energy,
    // 11 energy dB, 13 to 16 duration, rise time, counts, frequency, 62 duration / rise time, 65 RMS
    // amplitude uV; 0 for any other key.
    double Value(const TAG_EV_DATA_OUT& hit, int key) override;

private:
    CKernel& m_Kernel;
};
