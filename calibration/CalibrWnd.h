// The calibration window: the data window in which a channel calibration shows its results. It
// keeps the storages the calibration engine feeds (CCalibrStore: pulse packs, noise results, the
// display state) and shows one table at a time (CCalibrTableText) in its grid, with a row of tabs
// to choose the table, a small panel to choose the statistic shown, and the printout of the current
// table. The engine creates it, prepares it for each run, switches its mode and view, feeds it and
// reads the per-channel results back.
//
// The engine may call it from its worker threads: whatever touches the controls runs on the
// user-interface thread (the caller waits, serving messages sent to it); keeping calls that change
// the storages from overlapping is the engine's sequencing.
#pragma once

#include "CalibrStore.h"
#include "CalibrTableText.h"

#include "views/PlacedPagesWnd.h"

#include <functional>

class CGridDlg;
class CGridCtrl;
class ICalibrEnv;
class QButtonGroup;
class QGroupBox;
class QMdiArea;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabBar;

class CCalibrWnd : public CPlacedPagesWnd
{
    Q_OBJECT
public:
    static constexpr int BUTTON_WIDTH = 75;
    static constexpr int BUTTON_HEIGHT = 21;
    static constexpr int PANEL_MARGIN = 10;
    static constexpr int VERTICAL_GAP = 4;
    static constexpr int PANEL_WIDTH = BUTTON_WIDTH + 2 * PANEL_MARGIN;
    // The statistic radios inside their group box (left 5, width 85, a 2-pixel frame).
    static constexpr int RADIO_LEFT = 15;
    static constexpr int RADIO_WIDTH = 65;
    static constexpr int RADIO_LEFT_MIN = 5 + 2;
    static constexpr int RADIO_RIGHT = 5 + 85 - 2;
    static constexpr int CELL_PADDING = 12;        // a grid cell's margins around its text
    static constexpr int CONTROL_FONT_PIXELS = 11; // the program's control font
    static constexpr int TAB_MARGINS = 24;         // a tab's frame around its text
    // Command ids of the panel.
    static constexpr int ID_TABS = 1;
    static constexpr int ID_STAT_MEAN = 2;
    static constexpr int ID_STAT_MEDIAN = 3;
    static constexpr int ID_STAT_VARIATION = 4;
    static constexpr int ID_DELETE = 5;
    static constexpr int ID_RECOMPUTE = 6;
    static constexpr int ID_SHOW = 7;
    // A call the window runs on its own thread for a worker (wParam: the function).
    static constexpr UINT WM_CALIBR_CALL = WM_USER + 0x7C1;

    explicit CCalibrWnd(ICalibrEnv& env);
    ~CCalibrWnd() override;

    // Makes the MDI child (window type 0) with its grid and panel; rect is the window's rectangle
    // and gridRect the grid's, each optional. FALSE when a part cannot be made.
    BOOL Create(const QString& title, QMdiArea* parent, int classIndex, int wndType,
                const QRect* rect = nullptr, const QRect* gridRect = nullptr);

    // ---- for the engine ----
    // Rebuilds every storage for a run: n channels, map[c] = the channel's slot or -1, the run's
    // parameters, the participating channels. FALSE (reported, nothing held) when memory fails.
    BOOL PrepareStorages(uint32_t n, const uint32_t* map, const TAGCalibrParams& params,
                         const std::vector<uint32_t>& participants);
    void FreeStorages();
    // Prepares the display for a new run: both stages cleared, the edit buttons off for good.
    BOOL ResetForRun();
    void SetCalibrState(int32_t subState, uint32_t modeWord, int32_t view, int32_t flag);
    void ClearStage(int stage);
    void SetChannelExcluded(uint32_t channel, int32_t value);
    void SetChannelFailed(uint32_t channel, bool on);
    void SetNoiseVerdict(int32_t channel, int32_t flags, float aslQuality, float stdQuality);
    void SetNoiseLevels(int32_t code, float asl, float std, uint32_t samples);
    // The running stage's progress in the panel, in percent; -1 hides the bar.
    void SetProgress(int percent);
    int Progress() const;
    BOOL AddPack(TAG_EV_DATA_OUT* hits, uint32_t count);
    // Refills the grid; with rebuild also the tabs, columns, headers and row labels.
    void Refresh(BOOL rebuild);
    QString GetParamName(int index) const;
    BOOL GetResultArrays(float* const** out);
    uint32_t GetLastPackInfo(uint32_t channel) const;
    void DisableEditButtons();
    void RecomputeStatistics();
    // The storages and display state (the engine reads the mode word, sub-state and pack count).
    CCalibrStore& Store() { return m_Store; }
    const CCalibrTableText& Text() const { return m_Text; }

    // ---- the panel and tabs ----
    void OnCommand(int id);
    void OnTabSelChange(int index);

    // ---- the view interface ----
    int SetGraphState(const void*, int) override { return 1; }
    int GetGraphState(void*, int) override { return 1; }
    int GetGraphStateSize() override { return 0; }
    void ZoomIn(int, int) override {}
    void ZoomBack() override {}
    void ResetScales() override {}
    void CancelPolygon() override {}
    // The heading (window title and the table's title) and the current table, computed afresh,
    // into the rectangle; its top moves down by 3 and the heading. 0 without a painter or room.
    int PrintView(QPainter* dc, const QRect& rect, int headingFont) override;
    void SetRanges(int, int, int, int, int) override {}
    int IsPolygonClosed() override { return 0; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Widths of the label column and of the channel columns (from the grid at creation).
    int LabelWidth() const { return m_nLabelWidth; }
    int ChannelWidth() const { return m_nChannelWidth; }
    int TabHeight() const { return m_nTabHeight; }

    CGridDlg* m_pGridDlg = nullptr;
    QTabBar* m_Tabs = nullptr;
    QPushButton* m_btnPanel = nullptr;
    QGroupBox* m_grpStat = nullptr;
    QRadioButton* m_radStat[CCalibrStore::STAT_COUNT] = {};
    QButtonGroup* m_grpRadios = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnRecompute = nullptr;
    QPushButton* m_btnShow = nullptr;
    QProgressBar* m_pProgress = nullptr; // the running stage's progress, under the buttons

protected:
    void resizeEvent(QResizeEvent* event) override;
    void OnMdiActivate(bool active) override;

private:
    // Runs fn on the window's thread (at once when called there, else sent as a message).
    void OnUiThread(const std::function<void()>& fn);
    CGridCtrl& Grid() const;
    BOOL BuildTabs();
    void SetupGridColumns();
    void DoRefresh(bool rebuild);
    void Layout();

    ICalibrEnv& m_Env;
    CCalibrStore m_Store;
    CCalibrTableText m_Text;
    QRect m_rcClient;
    QRect m_rcGrid;
    int m_nLabelWidth = 72;
    int m_nChannelWidth = 48;
    int m_nTabHeight = 0;
};
