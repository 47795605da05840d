// What the stored-data view and the filter dialogs need of the rest of the program: the kernel,
// the main frame's filter history and data windows, and the frame's file commands. The program
// installs its implementation at start; tests install their own. (Their dialogs run and ask for
// file names through the dialog seams, platform/Dialogs.h and files/FilePrompt.h.)
#pragma once

#include "platform/MsgBox.h"
#include "platform/Win.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <vector>

class CFilterHistory;
class CKernel;
class QWidget;
struct TAG_MEAS_HEADER;
struct TAGRegionAxes;

// What the header dialog of the stored-data view is given and gives back.
struct SHeaderRequest {
    TAG_MEAS_HEADER* pMeasHdr = nullptr; // shown; read back after the dialog (Header only)
    QString strPath;                     // the data file
    uint64_t nFileLength = 0;
    QString strSysInfo;      // the system information text of the file's configuration
    int bLoadOptions = 0;    // Load: the two load options may be changed
    int bReadGeneral = 0;    // "Общие параметры считывать из файла"
    int bOpenOsc = 0;        // "Открыть соответствующий файл OSC"
};

class IFilterEnv
{
public:
    virtual ~IFilterEnv() = default;

    // The program's environment (null until one is installed) and its installation.
    static IFilterEnv* Get();
    static IFilterEnv* Set(IFilterEnv* env); // returns the previous one

    virtual CKernel* Kernel() = 0;
    // The main frame's filter history.
    virtual CFilterHistory& FilterHistory() = 0;
    // Lets waiting messages through (long work on the UI thread).
    virtual void PumpMessages();

    // The title of the frame's active data window when it holds a closed polygon, else empty.
    virtual QString RegionWindowTitle() { return QString(); }
    // The frame's region: the points of the polygon last closed in a plot and that plot's axes;
    // false when there is none.
    virtual bool GetRegion(std::vector<QPoint>* /*points*/, TAGRegionAxes* /*axes*/) { return false; }

    // ---- The stored-data view's commands that reach the frame ----------------------------------
    // Opens a data file in the ordinary data windows; 0 when it could not.
    virtual int DataFileOpen(const QString& /*path*/) { return 0; }
    // Shows frame (0-based) of an oscillogram file in an oscillogram window; TRUE on success.
    virtual int LoadNumOSC(const QString& /*sdoPath*/, int /*frame*/) { return 0; }
    // The file header dialog; IDOK or IDCANCEL. Without one the view goes on as after OK.
    virtual int ShowHeader(SHeaderRequest& /*request*/) { return IDOK; }
    // Adds a written file to the project window under its source.
    virtual void AddProjectFile(const QString& /*file*/, const QString& /*source*/) {}
    // A stored-data view was loaded (final 0) or closed (final 1).
    virtual void FilterViewClosed(int /*number*/, int /*final*/) {}
};
