// CLocEnv: what the location engine uses of the kernel and of the main frame. The engine never
// reaches either directly: the kernel side is CKernelLocEnv (over the program's kernel); the frame
// side has defaults here for a program without those windows and dialogs, and the main frame
// overrides them. Everything is called on the program's main thread; the block accessors only
// inside the kernel's block notification.
#pragma once

#include "kernel/KernelRecords.h"
#include "windows/CritData.h"
#include "LocCritData.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CFileException;
class QFile;
class CGroup;
class CLGroup;
class CLocGroupViews;
class CLocSetupData;

// The finished block's records besides the hits, as the kernel's data manager keeps them.
struct SLocBlockRecords {
    const TAG_EV_PARAM_OUT* pParam = nullptr;
    uint32_t nParam = 0;
    const TAG_UNI_PARAM_OUT* pUniParam = nullptr;
    uint32_t nUniParam = 0;
    const TAG_UNI_AVG_OUT* pUniAvg = nullptr;
    uint32_t nUniAvg = 0;
    const TAG_CH_INFO_OUT* pChInfo = nullptr;
    uint32_t nChInfo = 0;
    const TAG_EV_AVG_OUT* pAvg = nullptr;
    uint32_t nAvg = 0;
    const TAG_MARKER_OUT* pMarkers = nullptr;
    uint32_t nMarkers = 0;
};

// A rectangle of data units (a selection drawn in a location window).
struct SLocRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class CLocEnv
{
public:
    virtual ~CLocEnv() = default;

    // ---- the kernel ---------------------------------------------------------------------------
    virtual uint32_t MaxChannel() = 0;
    virtual uint32_t SystemState() = 0;
    virtual double ExactAmpDb(const TAG_EV_DATA_OUT& hit) = 0;
    virtual double ExactEnerDb(const TAG_EV_DATA_OUT& hit) = 0;
    // The finished block's hits of a channel and their 8-byte values; their number.
    virtual uint32_t BlockHits(uint32_t channel, const TAG_EV_DATA_OUT** hits, const uint64_t** values) = 0;
    // The block's averaged row of a parametric input (null when there is none).
    virtual const double* AvgParamet(uint32_t block, uint32_t input) = 0;
    virtual double CalcParam(double raw, uint32_t channel, uint32_t input) = 0;
    // The averaging interval as mantissa x 10^(6 - scale) microseconds.
    virtual void AvgInterval(uint32_t* mantissa, uint32_t* scale) = 0;
    // Alarm conditions on one located hit; non-zero when an alarm fired.
    virtual int AlarmProcessing(TAG_EV_DATA_OUT* hit) = 0;
    virtual void MemFailed(const QString& place, uint64_t bytes) = 0;
    virtual void ShowFileError(const QString& path, const CFileException& e) = 0;
    // The 1-based channel a text names (0 or less: none).
    virtual int ChanFromString(const QString& text) = 0;
    virtual uint32_t ContrVersion() = 0;
    virtual uint32_t ContrCPIIDVersion() = 0;
    // The finished block's parametric, command, averaged, marker and universal records.
    virtual SLocBlockRecords BlockRecords() { return {}; }
    // Writes the configuration image at the file's position; 0 on failure.
    virtual int SaveConfigImage(QFile* /*file*/) { return 1; }

    // ---- the main frame (defaults: a program without these windows and dialogs) ---------------
    // The start second of the current measurement.
    virtual uint32_t StartTime() { return 0; }
    // The GB/T criterion's settings, null when there are none.
    virtual const TAGGbtCritData* GbtCrit() { return nullptr; }
    // The program version word written into location settings files.
    virtual uint32_t ProgramVersion() { return 0; }
    // The flags word of the common header of a measured-data file the program writes now.
    virtual uint32_t DataFileFlags() { return 0; }
    // The texts of the current measurement's time markers (empty texts included), in order.
    virtual QStringList MarkerTexts() { return {}; }
    // The folder the file dialogs offer for files of type ("LFG"): the one remembered for saving
    // (forSave) or loading, else the folder of path (empty: the current folder); and the
    // remembering of the folder of path (mode 1 the load folder, 0 the save folder).
    virtual QString GetFolder(const QString& /*type*/, int /*forSave*/, const QString& /*path*/)
    {
        return QString();
    }
    virtual void StoreFolder(const QString& /*path*/, const QString& /*type*/, int /*mode*/) {}
    // Shows the location set-up of the records; 1 OK, 0 cancelled, -1 not available.
    virtual int RunSetupDialog(CLocSetupData& /*setup*/) { return -1; }
    // Tells the operator that a function is not available in this program.
    virtual void ReportUnavailable(const QString& /*what*/) {}
    // The synchronised text view is visible.
    virtual bool SyncViewVisible() { return false; }
    virtual void SyncViewAddRecords(const TAG_EV_DATA_OUT* /*hits*/, uint32_t /*count*/) {}
    // Drops the hits the frame loaded for a selected event.
    virtual void ClearEventHits() {}
    virtual void FillGroupCombo() {}
    virtual void SetMenuItemText(uint32_t /*command*/, uint32_t /*stringId*/) {}
    virtual void SaveState() {}
    // Runs the open data file through the groups again (whole with reopen); non-zero when done.
    virtual int ReloadDataFile(int /*reopen*/) { return 0; }
    // The selection recorded before an edit: the owning group's number (0 none) and the rectangle.
    virtual int RecordedSelection(SLocRect* /*rect*/) { return 0; }
    // A zone of group (position) passed its alarm level: light it in its display group.
    virtual void LightZone(int /*group*/, int /*zone*/) {}
    // The zone list in its choosing mode: the zones of a group, the picture groups' names and
    // positions, the preselected zone; 1 on OK with *section and *picture chosen.
    virtual int ChooseZone(const std::vector<TAGLocCritData>& /*zones*/, const QStringList& /*names*/,
                           const std::vector<uint32_t>& /*ids*/, int* /*section*/, int* /*picture*/)
    {
        return 0;
    }
    // The location filter dialog over a group's record (axes: 0 none, 1 X, 2 X and Y, 3 X, Y and
    // Z); 1 OK, 0 cancelled, -1 not available.
    virtual int RunLocFilterDialog(CGroup& /*record*/, int /*axes*/) { return -1; }
    // The windows of a new group (null: a group without windows), and their end when the group goes.
    virtual CLocGroupViews* CreateGroupViews(CLGroup& /*group*/) { return nullptr; }
    virtual void DestroyGroupViews(CLocGroupViews* /*views*/) {}
};
