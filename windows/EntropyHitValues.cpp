/*
 * Gives the value of one hit for a parameter key by passing the hit to the kernel's conversion for
 * that key; nothing is kept between calls.
 */
#include "EntropyHitValues.h"

#include "kernel/Kernel.h"

double CEntropyHitValues::Value(const TAG_EV_DATA_OUT& hit, int key)
{
    void* h = const_cast<TAG_EV_DATA_OUT*>(&hit);
    switch (key) {
    case 4:
        return m_Kernel.Calc_Exact_Amp_mkV(h);
    case 5:
        return m_Kernel.Calc_Exact_Amp_dB(h);
    case 7: {
        double rms = 0;
        m_Kernel.Calc_Exact_AmpRms_dB(h, &rms);
        // A hit whose RMS is 0 gives 0 instead of a division by zero; an amplitude of 300 with an
        // RMS of 100 gives 3.
        return rms != 0 ? m_Kernel.Calc_Exact_Amp_mkV(h) / rms : 0.0;
    }
    case 10:
        return m_Kernel.Calc_Exact_Ener_J(h);
    case 11:
        return m_Kernel.Calc_Exact_Ener_dB(h);
    case 13:
        return m_Kernel.ExtractData(h, 15);
    case 14:
        return m_Kernel.ExtractData(h, 16);
    case 15:
        return m_Kernel.ExtractData(h, 17);
    case 16:
        return m_Kernel.ExtractData(h, 18);
    case 62:
        return m_Kernel.ExtractData(h, 9);
    case 65: {
        double rms = 0;
        m_Kernel.Calc_Exact_AmpRms_dB(h, &rms);
        return rms;
    }
    default:
        // Key 64, the sample interval, also ends here, as no case above takes it.
        return 0.0;
    }
}
