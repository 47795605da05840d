// The frame's export commands (measured data and oscillograms to text), the recovery and sorting
// of data files, and the alarm parameters' names. The work is done by CDataExport, COscExport and
// CRecovery; the frame asks for the files and the names.
#include "MainFrame.h"

#include "DataExport.h"
#include "ExportStrings.h"
#include "OscExport.h"
#include "Recovery.h"
#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/HardBlocks.h"
#include "platform/MsgBox.h"
#include "views/ZKNXMComboBox.h"
#include "calibration/ClbStrings.h"
#include "datafiles/FileIdentity.h"
#include "datafiles/FilterStrings.h"
#include "views/ViewStrings.h"
#include "windows/WndStrings.h"
#include "windows/WndStrings.h"

#include <QAction>
#include <QFileInfo>

namespace
{

// The part of a path after its last '.', lowered; empty without one.
QString LoweredExtension(const QString& path, qsizetype* dot)
{
    *dot = path.lastIndexOf(QLatin1Char('.'));
    // The dot's position goes back to the caller, which cuts the path there: "run1.ABC" gives
    // "abc" and position 4. Without a dot the position is -1. Lowering matters because the callers
    // compare the result case-sensitively with the loaded extension.
    return *dot < 0 ? QString() : path.mid(*dot + 1).toLower();
}

// The callers pass a number counted from 1, so the second of five files gets "2\5: ".
QString Prefix(int i, int n)
{
    return QStringLiteral("%1\\%2: ").arg(i).arg(n);
}

// The folder of a path, for the file dialogs.
QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

void CMainFrame::RegisterExportCommands()
{
    OnCommand(cmd::ID_EXPORT_DATA, [this] { OnExportData(); });
    OnCommand(cmd::ID_EXPORT_OSC, [this] { OnExportOsc(); });
    OnCommand(cmd::ID_RECOVER_AND_SORT, [this] { OnRecoverAndSort(); });
    // Recovery works on stored files under the rule of the exports.
    OnUpdate(cmd::ID_RECOVER_AND_SORT,
             [this](QAction* a) { a->setEnabled(CCommandStates::FilesFree(GatherConditions())); });
}

// ---- measured data ---------------------------------------------------------------------------------

int CMainFrame::DoDataExport(const QString& data, const QString& output, const QString& text)
{
    CDataExport exporter(m_Kernel);
    // A hidden frame is not handed over as parent; the exporter then works with a null one.
    exporter.m_pParent = isVisible() ? this : nullptr;
    exporter.m_pOscFrames = m_pOscFrames;
    return exporter.DoDataExport(data, output, text);
}

void CMainFrame::OnExportData()
{
    // Without export settings the command ends before a dialog appears.
    const auto* info = static_cast<const TAGExportData*>(m_Kernel.H_GetExportInfo());
    if (!info)
        return;
    // The sections exported, by their name suffixes.
    static const char* const kSuffixes[5] = {"_AE", "_par", "_nse", "_sys", "_srv"};
    // The suffixes follow the page order: pages 0 and 2 switched on give "_AE_nse". They serve the
    // question below and are not part of the output name.
    QString suffixes;
    for (int p = 0; p < 5; ++p)
        if (info->Page[p].bOn)
            suffixes += QLatin1String(kSuffixes[p]);

    const QString ext = zk::LoadString(zk::ids::IDS_DATA_EXT);
    QStringList files;
    if (!CZELKOR16RApp::PromptFileNames(&files, zk::LoadString(zk::ids::IDS_DATA_SAVE_FILTER), ext,
                                        QString()))
        return;
    const int n = int(files.size());
    // A single file skips the naming question and, with this default, still gets its own name
    // dialog.
    int naming = IDYES;
    if (n > 1) {
        // Individual names, or names after the template (the sections exported below).
        QString head = zk::LoadString(xids::IDS_NAMING_HEAD);
        // The question's text is shared with the oscillogram export, so its sample pattern is
        // changed to the data extension here.
        head.replace(QLatin1String("*.osc"), QLatin1String("*.") + ext);
        const QString question = head + ext + zk::LoadString(xids::IDS_NAMING_TAIL) + QLatin1Char('\n') + suffixes;
        naming = platform::MessageBox(question, zk::LoadString(xids::IDS_NAMING_CAPTION),
                                      MB_YESNOCANCEL | MB_ICONQUESTION);
        if (naming == IDCANCEL)
            return;
    }
    for (int i = 0; i < n; ++i) {
        const QString& path = files[i];
        qsizetype dot = -1;
        // A file with another extension is passed over without a message but keeps its place in
        // the count: if the second of three is skipped, the prefixes are 1\3 and 3\3.
        if (LoweredExtension(path, &dot) != ext)
            continue;
        // The form follows the name: the template names are text files.
        const QString proposed =
            path.left(dot) + QLatin1Char('_') + ext + QLatin1Char('.') + zk::LoadString(ids::IDS_TXT_EXT);
        // After IDNO this name is used as it stands; after IDYES it is the dialog's suggestion.
        QString output = proposed;
        if (naming == IDYES &&
            !CZELKOR16RApp::PromptFileName(&output, FALSE, zk::LoadString(viewstr::IDS_EXPORT_FILTER),
                                           zk::LoadString(viewstr::IDS_EXPORT_EXT), proposed, FolderOf(path)))
            return;
        // The measurement check comes first and is repeated for each file, after its name dialog,
        // so the state at the moment of the export counts. A refusal or a failed export ends the
        // whole run; files exported before it remain.
        if (!NoMeasurementStarted(path) || !DoDataExport(path, output, Prefix(i + 1, n)))
            return;
    }
}

// ---- oscillograms ----------------------------------------------------------------------------------

int CMainFrame::DoSDOExport(const QString& sdo, const QString& output, const QString& text)
{
    COscExport exporter(m_Kernel);
    exporter.m_pParent = isVisible() ? this : nullptr;
    return exporter.DoSDOExport(sdo, output, text);
}

int CMainFrame::DoSDOExports(const QString& sdo, const QString& folder, const QString& text)
{
    COscExport exporter(m_Kernel);
    exporter.m_pParent = isVisible() ? this : nullptr;
    return exporter.DoSDOExports(sdo, folder, text);
}

void CMainFrame::OnExportOsc()
{
    ExportOscFiles();
}

// Returns 1 when the run is finished or the operator cancels a dialog, and 0 when the measurement
// check or an export stops it. A cancel in a later name dialog also gives 1, although earlier
// files are already written.
int CMainFrame::ExportOscFiles()
{
    const QString ext = zk::LoadString(zk::ids::IDS_SDO_EXT);
    QStringList files;
    if (!CZELKOR16RApp::PromptFileNames(&files, zk::LoadString(zk::ids::IDS_SDO_FILTER), ext, QString()))
        return 1;
    const int n = int(files.size());
    // One answer holds for all chosen files: IDYES writes one text output per oscillogram file,
    // IDNO exports into a folder per file and asks for no names.
    const int form = platform::MessageBox(zk::LoadString(xids::IDS_OSC_FORM_QUESTION),
                                          zk::LoadString(xids::IDS_OSC_FORM_CAPTION), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (form == IDCANCEL)
        return 1;
    if (form == IDNO) {
        // A folder per file, named after it.
        for (int j = 0; j < n; ++j) {
            qsizetype dot = -1;
            if (LoweredExtension(files[j], &dot) != ext)
                continue;
            // The folder is the path without its extension: "d/run1.abc" exports into "d/run1".
            if (!NoMeasurementStarted(files[j]) || !DoSDOExports(files[j], files[j].left(dot), Prefix(j + 1, n)))
                return 0;
        }
        return 1;
    }
    int naming = IDYES;
    if (n > 1) {
        naming = platform::MessageBox(zk::LoadString(xids::IDS_NAMING_HEAD) + ext + zk::LoadString(xids::IDS_NAMING_TAIL),
                                      zk::LoadString(xids::IDS_NAMING_CAPTION), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (naming == IDCANCEL)
            return 1;
    }
    for (int j = 0; j < n; ++j) {
        const QString& path = files[j];
        qsizetype dot = -1;
        if (LoweredExtension(path, &dot) != ext)
            continue;
        // The source extension stays in the name, so files that differ only there do not share an
        // output: with "abc" as source and "txt" as text extension, "d/run1.abc" becomes
        // "d/run1_abc.txt".
        const QString proposed =
            path.left(dot) + QLatin1Char('_') + ext + QLatin1Char('.') + zk::LoadString(ids::IDS_TXT_EXT);
        QString output = proposed;
        if (naming == IDYES &&
            !CZELKOR16RApp::PromptFileName(&output, FALSE, zk::LoadString(viewstr::IDS_EXPORT_FILTER),
                                           zk::LoadString(viewstr::IDS_EXPORT_EXT), proposed, FolderOf(path)))
            return 1;
        if (!NoMeasurementStarted(path) || !DoSDOExport(path, output, Prefix(j + 1, n)))
            return 0;
    }
    return 1;
}

// ---- recovery and sorting --------------------------------------------------------------------------

void CMainFrame::OnRecoverAndSort()
{
    const QString filter = zk::LoadString(zk::ids::IDS_DATA_OPEN_FILTER);
    const QString ext = zk::LoadString(zk::ids::IDS_DATA_EXT);
    QString source;
    if (!CZELKOR16RApp::PromptFileName(&source, TRUE, filter, ext, QString(), QString()) ||
        !NoMeasurementStarted(source))
        return;
    // One object serves the whole command: Scan must run first, because its error count selects
    // the question and the proposed name, and Write then works on the same object.
    CRecovery recovery(m_Kernel);
    recovery.m_pParent = isVisible() ? this : nullptr;
    if (!recovery.Scan(source))
        return;
    // asprintf reads %s as UTF-8. The named array keeps the bytes alive while the message is
    // formatted.
    const QByteArray path = source.toUtf8();
    const QString question =
        recovery.m_nErrors
            ? QString::asprintf(xtexts::kRecoverErrors, path.constData(), int(recovery.m_nErrors))
            : QString::asprintf(xtexts::kRecoverNoErrors, path.constData());
    if (platform::MessageBox(question, zk::ModuleAppName(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const QString proposed = CRecovery::ProposedName(source, recovery.m_nErrors != 0);
    QString output;
    // Asks until the name differs from the source or the operator cancels; the same proposal is
    // offered on every round.
    for (;;) {
        if (!CZELKOR16RApp::PromptFileName(&output, FALSE, filter, ext, proposed, FolderOf(source)))
            return;
        if (!zk::fileid::SameFile(source, output))
            break;
        // The source stays as it is: the result needs a name of its own.
        CMsgMan::ErrMsg(QString::fromUtf8(xtexts::kSameFile).replace(QLatin1String("%s"), source));
    }
    // Checked a second time, since a measurement may have begun while the dialogs were open.
    if (NoMeasurementStarted(source))
        recovery.Write(output);
}

// ---- alarm parameter names ---------------------------------------------------------------------------

void CMainFrame::FillAlarmParamNames(CZKNXMComboBox& table)
{
    // Emptied first, so a repeated call does not double the entries.
    table.RemoveAllItems();
    const WORD type = m_Kernel.GetSystemType();
    // The key identifies an entry, not its row: keys 59 and 60 stand in the first two rows, and
    // the numbering has gaps. New entries need a key not used elsewhere in this table.
    auto add = [&](uint32_t id, int key) { table.AddItem(zk::LoadString(id), key); };
    add(xids::IDS_ALARM_HIT, 59);
    add(xids::IDS_ALARM_EVENT, 60);
    add(dwnd::IDS_CHANNEL, 2);
    add(zk::ids::IDS_PAR_AMP_ADC, 3);
    add(wnds::IDS_PAR_AMP_DB, 5);
    add(wnds::IDS_PAR_ENERGY, 10);
    add(wnds::IDS_PAR_ENERGY_DB, 11);
    add(wnds::IDS_PAR_DURATION, 13);
    add(wnds::IDS_PAR_RISE, 14);
    add(wnds::IDS_PAR_COUNTS, 15);
    // Key 16 has two meanings: frequency on system types 6 and 7, the other counts parameter on
    // the rest.
    add(type == 6 || type == 7 ? wnds::IDS_PAR_FREQUENCY : wnds::IDS_PAR_COUNTS_DUR, 16);
    // The string ids must be consecutive, as in the other loops that add i to an id; i = 2 gives
    // the third flag's text with key 19.
    for (int i = 0; i < 3; ++i)
        add(zk::ids::IDS_PAR_FLAG_A + uint32_t(i), 17 + i); // flags A, D, O
    for (int i = 0; i < 3; ++i)
        add(dwnd::IDS_P_LOC_X + uint32_t(i), 20 + i); // location X, Y, Z
    add(viewstr::IDS_LOC_AMPLITUDE, 23);
    add(dwnd::IDS_ACTIVITY, 27);
    add(dwnd::IDS_SUM_ACTIVITY, 28);
    add(dwnd::IDS_NOISE, 29);
    for (int i = 0; i < 4; ++i)
        add(xids::IDS_ALARM_CONT_ACTIVITY + uint32_t(i), 30 + i);
    // The parametric inputs by their names (two of them on the systems that have two).
    const int inputs = type >= 2 && type <= 5 ? 2 : 3;
    // The keys start at 1001, clear of the fixed ones, which end at 60: two inputs take 1001 and
    // 1002, a third takes 1003. The names are those the kernel holds at the time of the call.
    for (int i = 0; i < inputs; ++i) {
        QString name;
        m_Kernel.H_GetParName(&name, UINT(i));
        table.AddItem(name, 1001 + i);
    }
    // Command and event codes.
    const uint32_t noise[4] = {clbrun::IDS_MK_NOISE_START, clbrun::IDS_MK_NOISE_OK, xids::IDS_MK_NOISE_FAILED,
                               clbrun::IDS_MK_NOISE_ABORT};
    // Listed one by one because the "failed" text comes from another id group, so adding i to the
    // first id would not reach it. The order start, OK, failed, abort fixes the keys.
    const uint32_t precal[4] = {clbrun::IDS_MK_TEST_START, clbrun::IDS_MK_TEST_OK, xids::IDS_MK_TEST_FAILED,
                                clbrun::IDS_MK_TEST_ABORT};
    for (int i = 0; i < 4; ++i)
        add(noise[i], 34 + i);
    // Keys 38 to 41, directly after the noise codes 34 to 37.
    for (int i = 0; i < 4; ++i)
        add(precal[i], 38 + i);
    for (int i = 0; i < 4; ++i)
        add(clbrun::IDS_MK_MAIN_START + uint32_t(i), 42 + i);
    add(xids::IDS_MK_CALIBR_PAUSE, 46);
    add(xids::IDS_MK_CALIBR_CONTINUE, 47);
    for (int i = 0; i < 5; ++i)
        add(xids::IDS_MK_GAIN_START + uint32_t(i), 48 + i);
    // Keys 54 to 58; the gain codes above end at 52, and 53 is given to no entry.
    for (int i = 0; i < 5; ++i)
        add(xids::IDS_MK_SHELF_FIX + uint32_t(i), 54 + i);
}
