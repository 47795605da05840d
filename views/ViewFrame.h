// What the data windows need of the main frame around them: the kernel, the shared drawing
// objects, the mouse-tool switches, the polygon drawn with the region tool and its mapping, and a
// few services (re-showing the current page, the frame's own title, its notifications). The main
// frame implements it and installs itself; tests install their own.
#pragma once

#include "ClusterParams.h"
#include "ImpLine.h"
#include "ViewRecords.h"

#include "platform/Win.h"

#include <QDir>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CKernel;
class CGDIContainer;
class CGraphWnd;
class QWidget;

class CViewFrame
{
public:
    virtual ~CViewFrame() = default;

    virtual CKernel& ViewKernel() = 0;
    virtual CGDIContainer& GDIContainer() = 0;
    // The frame's main window (parent of the dialogs the windows open).
    virtual QWidget* FrameWidget() = 0;

    // Mouse tools: zoom mode, view-shift mode, region (polygon) mode; and the time-marker display.
    virtual int& ZoomMode() = 0;
    virtual int& ShiftMode() = 0;
    virtual int& RegionMode() = 0;
    virtual int ShowMarkers() = 0;
    // The polygon's points in logical units of the plot area it is drawn in, and that area's
    // mapping when it closed.
    virtual std::vector<QPoint>& Polygon() = 0;
    virtual TAGPolyMapping& PolyMapping() = 0;

    // Re-applies the current page to every data window (after one was hidden on it).
    virtual void RefreshPage() = 0;
    // Sets the frame's own title again (an MDI child's activation changes it).
    virtual void RestoreTitle() = 0;
    // Posts the frame its notification message with a code and an argument.
    virtual void PostNotify(WPARAM code, LPARAM arg) = 0;
    // Runs fn on a worker thread that the frame counts with its measurement workers, one at a
    // time with them, and waits for before it and the kernel go; false when none could start.
    virtual bool RunMeasWorker(std::function<void()> fn) = 0;

    // Services of the plot areas with a default for frames that do not offer them:
    // - the text of a pane of the frame's status bar (the dragged threshold, the cursor read-out);
    virtual void SetStatusText(int pane, const QString& text)
    {
        (void)pane;
        (void)text;
    }
    // - the folders a picture whose stored path no longer exists is looked for in, in order (the
    //   current folder, the remembered picture folder, the folder of the location settings);
    virtual QStringList PictureFolders() { return {QDir::currentPath()}; }
    // - the measurement's start (seconds since 1970) and whether the measurement record belongs to
    //   an opened or written data file (the read-out then shows clock times);
    virtual int64_t GetStartTime() { return 0; }
    virtual int HaveDataHeader() { return 0; }
    // - the text of a time marker (its index among the markers);
    virtual QString GetMarkerText(int index)
    {
        (void)index;
        return QString();
    }
    // - removes the selected-point marks of every correlation window and location group;
    virtual void ClearSelections() {}
    // - reads the selected hits (two values and one item each) from the open data file and shows
    //   them in location and in the synchronised view;
    virtual void LoadEventHits(int count, const std::vector<int64_t>& values, const std::vector<QPointF>& items)
    {
        (void)count;
        (void)values;
        (void)items;
    }
    // - the view bar's totals: the hits the hit-rate window counted, the count-sum window's total;
    virtual void ShowHitTotal(int64_t n) { (void)n; }
    virtual void ShowCountTotal(double x) { (void)x; }
    // - the velocity measurement: whether one is open, and an arrival time the operator moved in a
    //   location oscillogram window (channel, microseconds);
    virtual bool IsVelocityOpen() const { return false; }
    virtual void ShiftHitTime(int channel, int microseconds)
    {
        (void)channel;
        (void)microseconds;
    }
    // The file prompt of the program over the frame's window (files/FilePrompt.h; save 1: a file to
    // write, asking before it replaces one); the filter in the "text|pattern|...||" form; empty
    // when cancelled.
    QString PromptFileName(int save, const QString& filter, const QString& defaultExt);
    // Services with a default, continued:
    // - keeps the additional line the window-parameters dialog made (the frame's copy, which new
    //   time windows take);
    virtual void StoreImportLine(const TAGImportLineData& line, int points, const std::vector<TAGImpPoint>& list,
                                 int32_t min, int32_t max)
    {
        (void)line;
        (void)points;
        (void)list;
        (void)min;
        (void)max;
    }
    // - hands the additional line it keeps to every time window (the line asked for in all of them);
    virtual void ApplyImportLine() {}
    // - the additional line it keeps (its record and its points), which the local-dynamic criterion
    //   takes its load from; false when the frame keeps none;
    virtual bool AdditionalLine(const TAGImportLineData** record, const std::vector<TAGImpPoint>** points)
    {
        (void)record;
        (void)points;
        return false;
    }
    // - the criteria settings the location layouts classify with: the amplitude criterion's show
    //   flag, rule (its variant) and four limits (A1, A2, N1, N2), and the JB/T criterion's show
    //   flag, mode (0 E, 1 H) and limits a, b, c; false when the frame keeps none;
    virtual bool AmpCritSettings(int* show, int* rule, int32_t limits[4])
    {
        (void)show;
        (void)rule;
        (void)limits;
        return false;
    }
    virtual bool JbtCritSettings(int* show, int* mode, float limits[3])
    {
        (void)show;
        (void)mode;
        (void)limits;
        return false;
    }
    // - the cluster-map settings of the location display (cell size, count mode, levels, colours);
    virtual const TAGClusterParams& ClusterSettings();
    // - the plot area of the data window of a window type (an additional line follows the line of
    //   a parametric input's window, type 200 + input); null when there is none.
    virtual CGraphWnd* FindGraphByType(int wndType)
    {
        (void)wndType;
        return nullptr;
    }
};

// The installed frame, null when none.
CViewFrame* GetViewFrame();
void SetViewFrame(CViewFrame* frame);
// The kernel of the installed frame, null when none.
CKernel* GetViewKernel();
