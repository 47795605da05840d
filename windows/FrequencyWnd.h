// CSpectrWnd, the spectrum window (window types 151 to 199): the amplitude spectrum of the latest waveform of every
// oscillograph record assigned to it, and for channels in the calibration test mode the share of spectra whose
// energy lies within the channel's band. Fed by WM_OSC_DATA (list 2).
#pragma once

#include "FrequencyCalc.h"

#include "views/2DView.h"

#include "kernel/SdoFrame.h"

#include <QString>

#include <cstdint>
#include <vector>

class CSpectrWnd : public C2DView
{
    Q_OBJECT
public:
    static constexpr int kFirstType = 151;
    static constexpr int kLastType = 199;

    CSpectrWnd();
    ~CSpectrWnd() override;

    // The window number (its type minus 150) and the axes of a spectrum plot (0 to 500 kHz).
    void InitWnd(int number);
    // Clears the spectra shown, keeping the thresholds, and redraws.
    void ResetBuffers();
    QString GetChannelListText();

    uint32_t m_nTransform = 2048;
    uint32_t m_nRefSize = 2048;
    int m_nNumber = 0;
    unsigned m_nRecords = 0;
    int m_bRedraw = 0;
    std::vector<TAG_SDO_FRAME> m_pRecords;
    std::vector<double> m_pWork;
    std::vector<double> m_pImag;
    std::vector<uint32_t> m_pSizes;
    std::vector<uint32_t> m_pTested;
    std::vector<uint32_t> m_pGood;
    // What the last spectrum of each record gave (legend values).
    std::vector<CFrequencyCalc::SResult> m_arResults;

protected:
    int OnCreate() override;
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int OnQueryStart();
    void OnWaveform(WPARAM wParam);
    void Redraw();
    int FindRecord(unsigned channel, unsigned index) const;
};
