// What the location module needs of the main frame beyond the services every module gets
// (IFrameServices): the measurement's record and start second, the criteria, whether a data file
// is being read, the group list of the view bar and the page shown, a data file opened or read
// again, a group's windows made by the 3-D views (which lie above the location), the hits of a
// picked event, the synchronised text view, the measurement's markers and data-file flags, and
// the program's folders and version. The frame implements it; the module's tests use a fake.
#pragma once

#include "location/LocEnv.h"
#include "location/LocGroupWindows.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class CLGroup;
struct TAG_MEAS_HEADER;
struct TAGGbtCritData;
struct TAG_EV_DATA_OUT;

class ILocationFrame
{
public:
    virtual ~ILocationFrame() = default;

    // The measurement record the groups and the filtered files are given, and its start second.
    virtual TAG_MEAS_HEADER* MeasRecord() = 0;
    virtual uint32_t MeasStartTime() = 0;
    // The GB/T criterion's settings (null without them).
    virtual const TAGGbtCritData* GbtCrit() = 0;
    // A data file is being read (or its reading is paused).
    virtual bool IsReadingFile() = 0;
    // The location group chosen in the view bar's list, -1 for none; the list refilled.
    virtual int SelectedGroup() = 0;
    virtual void FillGroupCombo() = 0;
    // The current page shown again (the windows a command made are placed on it).
    virtual void ShowCurrentPage() = 0;
    // A data file opened (1 when it was), or the open one read again.
    virtual int DataFileOpen(const QString& path) = 0;
    virtual int ReloadDataFile(int reopen) = 0;
    // A group's windows, its 3-D model window with them, hosted by host.
    virtual CLocGroupViews* MakeGroupViews(CLGroup& group, SLocWndHost host) = 0;
    // The hits loaded for an event picked in a location window are dropped (with their marks in
    // the oscillogram windows).
    virtual void ClearEventHits() = 0;
    // The synchronised text view is shown; a portion's hits of the selected group added to it.
    virtual bool SyncViewVisible() = 0;
    virtual void SyncViewAddRecords(const TAG_EV_DATA_OUT* hits, uint32_t count) = 0;
    // The texts of the current measurement's time markers, in order; the flags word of the
    // common header of the measured-data files written now.
    virtual QStringList MarkerTexts() = 0;
    virtual uint32_t DataFileFlags() = 0;
    // The program's remembered folders (by file type) and its version.
    virtual QString GetFolder(const QString& type, int forSave, const QString& path) = 0;
    virtual void StoreFolder(const QString& path, const QString& type, int mode) = 0;
    virtual uint32_t ProgramVersion() = 0;
    // Tells the operator that a part of the program is not available.
    virtual void ReportUnavailable(const QString& what) = 0;
    // Records the selection band of the active location window (before the location or a group's
    // filter is edited); the record taken: the owning group's position + 1 (0 none) and the band.
    virtual void StoreLocZoom() = 0;
    virtual int RecordedSelection(SLocRect* rect) = 0;
};
