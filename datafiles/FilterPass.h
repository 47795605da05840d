// The filter pass of a stored-data view: writes a new data file (and a new oscillogram file) that
// keeps only the hits the filter lets through, with the other records of the source that the
// filter's additional actions do not remove. It asks for the result names (or takes the batch
// names), records the filter in the frame's history, shows the results dialog with an echo of the
// filter, runs a preparatory pass when the cluster-count, common-mode or burst conditions need
// one, marks common-mode hits and bursts, copies the heads, the configuration images and the
// records that stay, then the oscillogram frames of the hits kept, and offers to load the result.
//
// The sources are never written: the results are compared with both sources (and with each other)
// as files, written to temporary files and put in place only when the whole pass succeeded. A
// cancelled or failed pass leaves no result behind. The pass runs on the UI thread and lets
// waiting messages through at every progress step; the progress window's Cancel ends it.
#pragma once

#include "ClusterGrid.h"
#include "FilterConditions.h"
#include "FilterSettings.h"
#include "FltStatDlgModel.h"
#include "HitMarks.h"

#include "platform/Win.h"

#include <QString>

#include <cstdint>
#include <vector>

class CFilterDlgModel;
class CFilterViewModel;
class CHitScales;
class QFile;
class QFileDevice;

// The results dialog as the pass drives it (the view supplies it; tests supply a recorder).
class IFilterStatus
{
public:
    virtual ~IFilterStatus() = default;
    // Creates the dialog over the view with the filled model and shows it.
    virtual void Show(CFltStatDlgModel& model) = 0;
    // The model's values into the controls.
    virtual void Refresh() = 0;
    // The bar (0-100); lets waiting messages through.
    virtual void SetProgress(int percent) = 0;
    virtual void SetCounts(int32_t read, int32_t saved) = 0;
    // Destroys the dialog (the pass returns).
    virtual void Close() = 0;
};

class CFilterPass
{
public:
    // The output buffer: at most 5120 words, written out once it holds more than 4095.
    static constexpr uint32_t kOutWords = 5120;
    static constexpr uint32_t kFlushWords = 4095;

    explicit CFilterPass(CFilterViewModel& view);

    // The filter command after OK of the filtering dialog: takes the filter over and runs the pass.
    void OnFilter(const CFilterDlgModel& dlg);
    // The pass over the view's file with a filter; TRUE when the result files were written.
    BOOL FilterFile(const SFilterSettings& filter);

    // What the pass shows (null: nothing).
    IFilterStatus* m_pStatus = nullptr;
    // The pass's working tables (time events and their walks, over-long-duration state) larger
    // than this count as memory that cannot be had (how tests see such a failure).
    size_t m_nMaxTableBytes = SIZE_MAX;

    // ---- Left behind by the last pass ----------------------------------------------------------
    SFilterSettings m_Filter; // the filter of the last command
    CClusterGrid m_Grid;
    CHitMarks m_Marks;
    CFltStatDlgModel m_Stat;
    QString m_strResult, m_strResultSdo; // the files written ("" when none)
    uint64_t m_nRead = 0;                // hit records read (the ordinal reached)
    uint64_t m_nSaved = 0;               // hit records written
    uint32_t m_nFramesKept = 0;
    bool m_bCancelled = false;

private:
    struct SOutput;

    CKernel* Kernel() const;
    // The result names: the batch names or the operator's; false when the pass is not to run.
    bool ChooseResults(QString* data, QString* sdo);
    void ShowEcho(const QString& result);
    // Progress of a walk over the stream (sent only when it grows); false when the operator chose
    // to end the pass.
    bool Progress(uint64_t position, int* last);
    void FileError(const QString& path, const QFileDevice& file, int osError) const;
    // The preparatory pass: cluster counts and the time-event table; false when the pass ends.
    bool PrepPass(CHitScales& scales);
    // The main pass into the temporary result files; false when the pass ends.
    bool MainPass(CHitScales& scales, const QString& result, const QString& resultSdo);
    // The gain and extra-time records of the stream.
    void ApplyCommand(const TAG_CH_INFO_OUT& cmd, CHitScales& scales);
    // Shows where a source's stream ended inside a record.
    void ReportCut(const QString& path, uint64_t position) const;

    CFilterViewModel& m_View;
    CFilterConditions m_Conditions;
    int m_nLastProgress = -1;
};
