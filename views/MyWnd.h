// The base of every data window: an MDI child with a window type, per-page placements, the
// registration with the kernel for data messages, and the view interface through which the main
// frame stores and shows pages, zooms and prints any data window alike.
//
// The window is the widget inside its MDI sub-window (Frame()); it is made by Create and removed
// by DestroyWindow (the main frame's job). Closing it through its close box only hides it on the
// current page. A subclass registers for data messages in OnCreate (after the base's) and
// receives them in OnDataMessage, on the user-interface thread, while the acquisition thread
// waits.
#pragma once

#include "ViewRecords.h"

#include "LengthUnits.h"

#include "platform/Win.h"

#include <QIcon>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <vector>

class QMdiArea;
class QMdiSubWindow;
class QPainter;

class CMyWnd : public QWidget, public CMsgTarget
{
    Q_OBJECT
public:
    // Window-class slots (icons): 0 to 10; slots 8 and 9 are empty.
    static constexpr int kClassCount = 11;

    CMyWnd();
    ~CMyWnd() override;

    // Makes the MDI child of the given MDI area (not yet shown): window type, title (at most 255
    // characters, length units relabelled), icon of the class index (0 for one outside 0 to 10),
    // the rectangle or the area's default placement. Then OnCreate; -1 from it destroys the
    // child. 1 on success; string 20375 and 0 on failure.
    int Create(const QString& title, QMdiArea* parent, int classIndex, int wndType,
               const QRect* rect = nullptr);
    // Removes the window: unregisters it at once, hides its MDI child and deletes the child (and
    // with it this object) from the event loop. Data windows are deleted only this way.
    void DestroyWindow();
    QMdiSubWindow* Frame() const { return m_pFrame; }
    QString GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title);
    // Relabels the length units in the title with the current unit.
    void UpdateTitleUnits();

    // Data messages: registers this window in a kernel handler list (string 10003 and 0 when
    // refused) and withdraws every registration.
    int RegisterHandler(UINT list, UINT message);
    void UnregisterHandlers();

    // Pages.
    int AllocPages();
    void FreePages();
    // The show command stored for a page (0: not on it; also for a page beyond the count).
    UINT IsOnPage(int page) const;
    void AddToPage(int page, int showNow);
    void RemoveFromPage(int page);
    void RemoveFromAllPages();
    void SwitchPage(int page, int keepUnstored);
    void SetCurPage(int page);
    void StoreCurPage();
    // The close box (SC_CLOSE): restores a maximised window, hides it, takes it off the current
    // page and lets the main frame re-apply the page. Other commands do nothing here.
    void OnSysCommand(UINT command);

    // The window's placement in the MDI area (normal rectangle, show command) and its
    // application: showCmd 0 hides, 1 normal, 3 maximised, 2/6/7 minimised.
    TAGWindowPlacement GetWindowPlacement() const;
    void SetWindowPlacement(const TAGWindowPlacement& wp);
    bool IsMaximized() const;
    bool IsMinimized() const;
    bool IsVisibleOnScreen() const;
    // The placement a stored page state puts the window at: its normal rectangle (brought inside
    // the window area as it now stands when it lies beyond it) and show byte (0 shown,
    // 1 minimised, 2 maximised, 3 hidden; another byte counts as shown). A minimised window comes
    // back minimised only with keepMinimised.
    TAGWindowPlacement PlacementOfPageState(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                            uint32_t show, int keepMinimised) const;
    // The show byte stored for a placement; a hidden window is stored as hiddenByte.
    static uint8_t PageShowByte(const TAGWindowPlacement& wp, uint8_t hiddenByte);
    void RestoreNormal();

    // ---- The view interface (every data window implements it) ----
    virtual int SetPageState(const void* record, int size, int page, int keepMinimised) = 0;
    virtual int SetGraphState(const void* record, int size) = 0;
    virtual int GetPageState(void* record, int size, int page) = 0;
    virtual int GetGraphState(void* record, int size) = 0;
    virtual void ShowPage(int page) = 0;
    virtual void StorePage(int page) = 0;
    virtual void SetPageCount(unsigned count) = 0;
    // Pairs of (old page, new page), pairCount of them.
    virtual int RemapPages(unsigned newCount, unsigned pairCount, const int32_t* pairs) = 0;
    virtual int GetStateSize() = 0;
    virtual int GetGraphStateSize() = 0;
    virtual void ZoomIn(int applyX, int applyY) = 0;
    virtual void ZoomBack() = 0;
    virtual void ResetScales() = 0;
    virtual void CancelPolygon() = 0;
    // Draws title and contents into a rectangle of a printer or image painter; 1 when drawn.
    virtual int PrintView(QPainter* dc, const QRect& rect, int headingFont) = 0;
    virtual void SetRanges(int xFrom, int yTop, int xTo, int yBottom, int keepX) = 0;
    virtual int IsPolygonClosed() { return 0; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The icon of a window class.
    static QIcon ClassIcon(int classIndex);

    int m_nActivatePage = -1; // page on which the frame activates the window next, -1 none
    uint8_t m_bCascade = 1;   // the page display moves the window to a cascade position
    int m_nWndType = 0;
    int m_bTimeAxis = 0;  // the X axis shows time
    int m_bTimeParam = 0; // X or Y of a correlation window is time
    int m_nScaleOptX = 0; // the X axis shows lengths (mm, in the current unit)
    int m_nScaleOptY = 0; // the Y axis shows lengths
    int m_b3D = 0;
    int m_bNoGraph = 0; // table and calibration windows
    int m_nCurPage = 0;
    unsigned m_nPageCount = 1;
    std::vector<TAGWindowPlacement> m_pPlacements; // one per page; empty until allocated
    std::vector<UINT> m_arrHandlers;
    CLengthUnits m_LengthUnits;

protected:
    // The window's own creation after its MDI child exists; -1 fails the creation.
    virtual int OnCreate() { return 0; }
    // A data message (the message number it registered with); the result goes back to the sender.
    virtual LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The MDI child became active or inactive.
    virtual void OnMdiActivate(bool active);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Takes the window out of its MDI child and deletes the child (a creation that failed).
    void DiscardFrame();

private:
    QMdiSubWindow* m_pFrame = nullptr;
    QString m_strTitle;
    QRect m_rcNormal; // the frame's geometry in the normal state
    bool m_bDestroying = false;
};
