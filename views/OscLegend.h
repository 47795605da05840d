// The legend in the corner of an oscillogram or spectrum plot: one line per shown buffer with the
// channel name and the frame's measured values (peak dB and RMS microvolts of an oscillogram, the
// frequency, share and extra value of a spectrum), each in a box of the channel's colour with text
// in the contrasting colour.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QFont;
class QPainter;

class COscLegend
{
public:
    // What the drawing needs of the program: channel names and colours, and the fonts.
    struct SEnv {
        std::function<QString(int)> name;      // channel name (trailing blanks are removed here)
        std::function<uint32_t(int)> colour;   // channel colour (COLORREF)
        const QFont* screenFont = nullptr;     // user font 0
        const QFont* printFont = nullptr;      // user font 3
    };

    void AddEntry(int channel, int shown);
    void Clear();
    // Index out of range: nothing (the callers pass buffer indices that exist).
    void SetValues(unsigned entry, double first, double second, double third);
    void SetShown(unsigned entry, int shown);
    unsigned Count() const { return m_nCount; }
    // 0 amplitude mode (oscillograms), other frequency mode (spectra).
    void SetMode(int mode) { m_nMode = mode; }
    int Mode() const { return m_nMode; }

    // The text of an entry with the given channel name.
    QString EntryText(unsigned entry, const QString& name) const;
    // Each colour component becomes 255 where the channel's is at most 127.5, else 0.
    static uint32_t ContrastColour(uint32_t channelColour);
    uint32_t GetContrastColour(unsigned entry, const SEnv& env) const;

    // Paints the legend. printing: lines at logical (1490, -60 k) through toDevice; screen: boxes
    // down the top right corner of the client rectangle (device pixels).
    void Draw(QPainter& painter, const QRect& client, int printing, const SEnv& env,
              const std::function<QPointF(QPointF)>& toDevice) const;

    std::vector<int32_t> m_arrChannels;
    std::vector<int32_t> m_arrShown;
    std::vector<double> m_arrFirst, m_arrSecond, m_arrThird;
    uint32_t m_nCount = 0;
    mutable QRect m_rcBox;
    int32_t m_bHidden = 0;
    int32_t m_nMode = 0;
};
