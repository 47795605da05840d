// The oscillogram window (window types 101 to 149): the latest waveform of every oscillograph
// record assigned to it, one plot buffer per record; the located position of the event whose
// waveforms are shown and the velocity of an open velocity measurement in the cursor read-out;
// the drag of a waveform's arrival marker that corrects an arrival time. Fed by WM_OSC_DATA
// (lists 2 and 8), live while the oscillograph records and frame by frame from an oscillogram file.
#pragma once

#include "views/2DView.h"
#include "views/LengthUnits.h"

#include "kernel/SdoFrame.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

struct TAG_EV_DATA_OUT;

class CSDOWnd : public C2DView
{
    Q_OBJECT
public:
    static constexpr int kFirstType = 101;
    static constexpr int kLastType = 149;
    static constexpr int32_t kNoValue = -1000000001; // a coordinate without value

    CSDOWnd();
    ~CSDOWnd() override;

    // The window number (its type minus 100) and the axes of an oscillogram plot.
    void InitWnd(int number);

    // The hits of the shown event: the located position of the last one (from the end) that
    // belongs to a record of this window and has an oscillogram frame.
    void SetLocation(int flag, unsigned count, const TAG_EV_DATA_OUT* hits);
    // The velocity of the velocity measurement, kept when the window shows one of its sensors.
    void SetMarkerVelocity(int velocity);
    // The operator moved the arrival marker of channel by shift microseconds.
    void MoveArrivalMarker(int channel, int shift);
    // The read-out's text replaced by the located position or the velocity; false: unchanged.
    bool GetLocationText(QString* text);
    // " [labels]" of the records' channels, empty without records.
    QString GetChannelListText();

    int m_nNumber = 0;
    unsigned m_nRecords = 0;
    uint32_t m_nRefRate = 1000;
    int m_nVelocity = 0;
    int m_bLocation = 0;
    int32_t m_nLocX = kNoValue;
    int32_t m_nLocY = kNoValue;
    int m_bRedraw = 0;
    std::vector<TAG_SDO_FRAME> m_pRecords;
    CLengthUnits m_Units;

protected:
    int OnCreate() override;
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int OnQueryStart();
    void OnWaveform(WPARAM wParam, LPARAM lParam);
    void Redraw();
    int FindRecord(unsigned channel, unsigned index) const;
};
