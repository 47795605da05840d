// CRadioStatusDlg: the radio-station status panel "Индикаторная панель работы ППС": five coloured
// bars per station (transmitter and receiver levels, data and error intensities, battery charge),
// eight stations a tab on two tabs. The stations' state lives in a CRadioStations that the
// acquisition thread updates; the panel only repaints from it. Closing only hides the panel.
#pragma once

#include "RadioStations.h"

#include <QDialog>

class QTabBar;

class CRadioStatusDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CRadioStatusDlg(uint32_t controllerVersion, QWidget* parent = nullptr);

    // A radio status record's ten words (any thread): the stations change, a repaint is asked for.
    void UpdateStation(const uint16_t* record);

    CRadioStations& Stations() { return m_Stations; }
    int FirstShown() const { return m_nFirst; }
    QTabBar* Tabs() const { return m_pTabs; }
    // The title of the frame of slot s on the shown tab.
    QString FrameTitle(int slot) const;

    // Brush colours as 0x00BBGGRR, bar order: transmitter, receiver, data, errors, battery.
    static constexpr uint32_t kColours[5] = {0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0x00FFFF};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CRadioStations m_Stations;
    QTabBar* m_pTabs;
    int m_nFirst = 0;
};
