// The channel panel of the view bar: one row of controls per channel (a button that switches the
// channel on or off, a colour box with the state of its calibrator or light, a check box that
// shows the channel and one that records its oscillograms), grouped in double numbering under a
// framed header per board (its colours follow the board's timer and error notices) and a label
// per line. Calls that may wait for the devices run on short worker threads; the panel itself runs
// on the main thread.
#pragma once

#include "ViewLayout.h"

#include "platform/Win.h"

#include <QScrollArea>

#include <functional>
#include <vector>

class CKernel;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

class CViewWnd : public QScrollArea
{
    Q_OBJECT
public:
    // What the panel asks of the frame.
    struct SHost {
        std::function<void(int)> toggleShow;                // on the main thread
        std::function<void(int)> toggleOsc;                 // on a worker thread
        std::function<bool(std::function<void()>)> runWorker; // false when none could be started
        std::function<bool()> isCalibrRunning;
        std::function<void(const QString&)> setStatusText;  // pane 0 of the status bar
    };
    // Worker operations.
    enum { OP_ACTIVATE = 5, OP_CALIBR = 6, OP_OSC = 12, OP_LIGHT = 16 };

    CViewWnd(CKernel& kernel, SHost host, QWidget* parent = nullptr);
    ~CViewWnd() override;

    void CreateBoardButtons(UINT count);
    void CreateChannelButtons();
    void ArrangeButtons();
    void Rebuild(UINT count);
    void UpdateButtons();
    void DrawChannelColors(int channel);
    void DrawChannelStatus();
    void SetBoardStatus(LPARAM argument, UINT code);

    const CViewLayout& Layout() const { return m_Layout; }
    int BlinkPhase() const { return m_nBlink; }
    int HoverChannel() const { return m_nHover; }
    // The controls of a channel (tests, screenshots).
    QPushButton* ChannelButton(int i) const { return m_Buttons.at(size_t(i)); }
    QCheckBox* ShowBox(int i) const { return m_ShowBoxes.at(size_t(i)); }
    QCheckBox* OscBox(int i) const { return m_OscBoxes.at(size_t(i)); }
    QWidget* ColourBox(int i) const { return m_ColourBoxes.at(size_t(i)); }
    QWidget* Header(int board) const { return m_Headers.at(size_t(board)); }
    QWidget* Body() const { return m_pBody; }
    // The image of a channel's colour box as it is drawn now.
    QImage ColourImage(int channel) const;

    // The pointer over a channel's colour box (-1: none); a double click or right click there.
    void OnHover(int channel);
    void OnColourDoubleClick();
    void OnColourRightClick();
    // A control's command (identifier k + 1, as the controls number them).
    void OnCommand(int id);

private:
    void Destroy();
    bool StartAction(int op, int channel);
    QString HeaderText(const CViewLayout::SBoard& b) const;

    CKernel& m_Kernel;
    SHost m_Host;
    CViewLayout m_Layout;
    QWidget* m_pBody = nullptr;
    std::vector<QWidget*> m_ColourBoxes;
    std::vector<QFrame*> m_Frames;
    std::vector<QWidget*> m_Headers;
    std::vector<QLabel*> m_Lines;
    std::vector<QPushButton*> m_Buttons;
    std::vector<QCheckBox*> m_ShowBoxes;
    std::vector<QCheckBox*> m_OscBoxes;
    int m_bHover = 0;
    int m_nHover = -1;
    UINT m_nChannels = 0;
    int m_nBlink = 0;
};
