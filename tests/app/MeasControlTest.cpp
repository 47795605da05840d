// Measurement control without the kernel's measurement cycle: the file names and counters, the
// command-state table per system state, and the workers' steps against a kernel that records what
// it is asked, with real files in a temporary folder (an uncreatable folder and a full disk
// included).
#include "MeasControl.h"
#include "BoxRecorder.h"
#include "CommandStates.h"
#include "MeasFiles.h"
#include "MeasNaming.h"
#include "ZELKOR16RApp.h"

#include "common/TextField.h"
#include "desk/MeasSummModel.h"
#include "kernel/FileException.h"
#include "kernel/KernelTypes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <thread>

namespace
{

QString N(long long v)
{
    return QString::number(v);
}

// ---- file names and counters ---------------------------------------------------------------------------

TEST(MeasNaming, NamesFromBaseNamesAndCounters)
{
    EXPECT_EQ(CMeasNaming::MakeFileName(QStringLiteral("/d/aem13_12_25"), 3, QStringLiteral("zkd")),
              QStringLiteral("/d/aem13_12_25#03.zkd"));
    EXPECT_EQ(CMeasNaming::MakeFileName(QStringLiteral("vessel"), 123, QStringLiteral("osc")),
              QStringLiteral("vessel#123.osc"));

    const std::pair<const char*, const char*> extensions[] = {
        {"/d/run", "/d/run.zkd"},       {"/d/run.", "/d/run.zkd"}, {"/d/run.dat", "/d/run.dat"},
        {"/d.v1/run", "/d.v1/run.zkd"}, {"run", "run.zkd"},        {"/d/a.b.c", "/d/a.b.c"},
    };
    for (const auto& [name, expected] : extensions)
        EXPECT_EQ(CMeasNaming::WithDefaultExtension(QString::fromUtf8(name), QStringLiteral("zkd")),
                  QString::fromUtf8(expected))
            << name;

    struct Base {
        const char* name;
        const char* base;
        int counter;
    };
    const Base bases[] = {
        {"/d/base#07.zkd", "/d/base", 7}, {"/d/a#b#12.zkd", "/d/a#b", 12},
        {"/d/base.zkd", "/d/base", 0},    {"/d/base", "/d/base", 0},
        {"/d#1/run.zkd", "/d#1/run", 0},  {"/d/x#.zkd", "/d/x", 0},
        {"/d.v/run", "/d.v/run", 0},      {"/d/x#99999999999.zkd", "/d/x", 999999999},
    };
    for (const Base& b : bases) {
        QString base;
        int counter = -1;
        CMeasNaming::BaseFromName(QString::fromUtf8(b.name), &base, &counter);
        EXPECT_EQ(base, QString::fromUtf8(b.base)) << b.name;
        EXPECT_EQ(counter, b.counter) << b.name;
    }
}

TEST(MeasNaming, TheDatedNamesMoveOnToANewDay)
{
    struct Case {
        const char* today;
        bool dataToday, sdoToday, stopped;
        const char* dataBase;
        int dataCounter;
        const char* sdoBase;
        int sdoCounter;
    };
    const Case cases[] = {
        // The same day changes nothing.
        {"aem13_12_25", true, true, true, "/d/aem13_12_25", 7, "/e/aem13_12_25", 4},
        // The next day restarts the names that follow the date: 1 when stopped, 0 when running
        // (the stop that follows advances it).
        {"aem14_12_25", true, true, true, "/d/aem14_12_25", 1, "/d/aem14_12_25", 1},
        {"aem14_12_25", true, false, false, "/d/aem14_12_25", 0, "/e/aem13_12_25", 4},
        {"aem14_12_25", false, false, true, "/d/aem13_12_25", 7, "/e/aem13_12_25", 4},
    };
    for (const Case& c : cases) {
        QString data = QStringLiteral("/d/aem13_12_25"), sdo = QStringLiteral("/e/aem13_12_25");
        int nData = 7, nSdo = 4;
        CMeasNaming::RollOverDate(QStringLiteral("/d/"), QStringLiteral("aem13_12_25"),
                                  QString::fromUtf8(c.today), c.dataToday, c.sdoToday, c.stopped, &data,
                                  &nData, &sdo, &nSdo);
        EXPECT_EQ(data, QString::fromUtf8(c.dataBase)) << c.today;
        EXPECT_EQ(nData, c.dataCounter) << c.today;
        EXPECT_EQ(sdo, QString::fromUtf8(c.sdoBase)) << c.today;
        EXPECT_EQ(nSdo, c.sdoCounter) << c.today;
    }
    EXPECT_TRUE(CMeasNaming::IsTodayBase(QStringLiteral("/d/aem13_12_25"), QStringLiteral("aem13_12_25")));
    EXPECT_TRUE(CMeasNaming::IsTodayBase(QStringLiteral("aem13_12_25"), QStringLiteral("aem13_12_25")));
    EXPECT_FALSE(CMeasNaming::IsTodayBase(QStringLiteral("/d/vessel"), QStringLiteral("aem13_12_25")));
}

TEST(MeasNaming, EqualBaseNamesKeepTheCountersTogether)
{
    struct Case {
        bool sameBase, data, sdo;
        int dataCounter, sdoCounter;
    };
    const Case cases[] = {
        {true, true, false, 5, 5},  // only data: the oscillogram counter follows
        {true, false, true, 2, 2},  // only oscillograms: the data counter follows
        {true, true, true, 5, 2},   // both written: each keeps its own
        {false, true, false, 5, 2}, // other base names: untouched
    };
    for (const Case& c : cases) {
        int nData = 5, nSdo = 2;
        CMeasNaming::KeepCountersTogether(QStringLiteral("/d/a"),
                                          c.sameBase ? QStringLiteral("/d/a") : QStringLiteral("/d/b"),
                                          c.data, c.sdo, &nData, &nSdo);
        EXPECT_EQ(nData, c.dataCounter);
        EXPECT_EQ(nSdo, c.sdoCounter);
    }
}

// ---- command states ---------------------------------------------------------------------------------------

// A system that could do everything: on-line, logged in, ready, start allowed.
SCommandConditions Permissive(UINT state)
{
    SCommandConditions c;
    c.nState = state;
    c.bOnline = 1;
    c.bLogin = 1;
    c.bReady = 1;
    c.bStartAllowed = 1;
    return c;
}

int En(UINT command, const SCommandConditions& c)
{
    return CCommandStates::Query(command, c).nEnabled;
}

TEST(CommandStates, MeasurementCommandsPerSystemState)
{
    struct Row {
        UINT state;
        int start, pause, stop, newMeas, marker;
    };
    const Row rows[] = {
        {SYS_STOPPED, 1, 0, 0, 1, 0},
        {SYS_RUNNING, 0, 1, 1, 1, 1},
        {SYS_PAUSED, 0, 1, 1, 1, 1},
        {SYS_BUSY, 0, 0, 0, 0, 1}, // a worker at work: none of the four
    };
    for (const Row& r : rows) {
        const SCommandConditions c = Permissive(r.state);
        EXPECT_EQ(En(32771, c), r.start) << r.state;
        EXPECT_EQ(En(32772, c), r.pause) << r.state;
        EXPECT_EQ(En(32773, c), r.stop) << r.state;
        EXPECT_EQ(En(32810, c), r.newMeas) << r.state;
        EXPECT_EQ(En(CCommandStates::ID_MARKER, c), r.marker) << r.state;
    }
    // Pause is checked while paused.
    SCommandConditions c = Permissive(SYS_PAUSED);
    c.bPaused = 1;
    EXPECT_EQ(CCommandStates::Query(32772, c).nChecked, 1);
    c.bPaused = 0;
    EXPECT_EQ(CCommandStates::Query(32772, c).nChecked, 0);

    // Start needs all five: stopped, start allowed, no radio tuning, login, on-line.
    const std::function<void(SCommandConditions&)> spoil[] = {
        [](SCommandConditions& x) { x.bStartAllowed = 0; },
        [](SCommandConditions& x) { x.bRadioTuning = 1; },
        [](SCommandConditions& x) { x.bLogin = 0; },
        [](SCommandConditions& x) { x.bOnline = 0; },
    };
    for (const auto& s : spoil) {
        SCommandConditions x = Permissive(SYS_STOPPED);
        s(x);
        EXPECT_EQ(En(32771, x), 0);
    }
    // A new measurement needs login, on-line and no file reading.
    for (const auto& s : {spoil[2], spoil[3]}) {
        SCommandConditions x = Permissive(SYS_STOPPED);
        s(x);
        EXPECT_EQ(En(32810, x), 0);
    }
    SCommandConditions reading = Permissive(SYS_STOPPED);
    reading.bReadPaused = 1;
    EXPECT_EQ(En(32810, reading), 0);
}

TEST(CommandStates, FileCommandsFollowOnLineStateAndReading)
{
    const UINT fileCommands[] = {32817, 32877, 32786, 32876, 32811, 32909, 32897, 32821};
    for (UINT state : {SYS_STOPPED, SYS_RUNNING, SYS_PAUSED, SYS_BUSY}) {
        SCommandConditions c = Permissive(state);
        c.bOnline = 0;
        for (UINT command : fileCommands)
            EXPECT_EQ(En(command, c), 1) << "off-line " << command << " " << state;
        c.bOnline = 1;
        for (UINT command : fileCommands)
            EXPECT_EQ(En(command, c), state == SYS_STOPPED ? 1 : 0) << "on-line " << command << " " << state;
        // Settings files are refused only while running.
        EXPECT_EQ(En(32863, c), state == SYS_RUNNING ? 0 : 1) << state;
    }
    SCommandConditions c = Permissive(SYS_STOPPED);
    c.bReading = 1;
    for (UINT command : fileCommands)
        EXPECT_EQ(En(command, c), 0) << command;

    // Five filter views: no sixth.
    c = Permissive(SYS_STOPPED);
    c.bDataLoaded = 1;
    c.nFilterViews = 4;
    EXPECT_EQ(En(32821, c), 1);
    EXPECT_EQ(En(32917, c), 1);
    c.nFilterViews = 5;
    EXPECT_EQ(En(32821, c), 0);
    EXPECT_EQ(En(32917, c), 0);

    // The header command: a loaded file or a written data file.
    c = Permissive(SYS_RUNNING);
    EXPECT_EQ(En(32896, c), 0);
    c.bHaveDataHeader = 1;
    EXPECT_EQ(En(32896, c), 1);
}

TEST(CommandStates, OscillographSoundAndThreshold)
{
    SCommandConditions c = Permissive(SYS_RUNNING);
    c.nSdoState = 1;
    c.bOscRecEnable = 1;
    c.bOscEnable = 1;
    c.bRecordSdo = 1;
    c.nSdoCount = 9;
    c.nSdoLimit = 10;
    EXPECT_EQ(CCommandStates::Query(32902, c).nEnabled, 1);
    EXPECT_EQ(CCommandStates::Query(32902, c).nChecked, 1);
    c.nSdoCount = 10; // the limit reached
    EXPECT_EQ(CCommandStates::Query(32902, c).nChecked, 0);
    c.nSdoLimit = 0xFFFFFFFF; // no limit
    EXPECT_EQ(CCommandStates::Query(32902, c).nChecked, 1);
    c.bOscRecEnable = 0; // recording not allowed: off and unchecked
    EXPECT_EQ(CCommandStates::Query(32902, c).nEnabled, 0);
    EXPECT_EQ(CCommandStates::Query(32902, c).nChecked, 0);
    c.bOscRecEnable = 1;
    c.bNoSdo = 1;
    EXPECT_EQ(CCommandStates::Query(32902, c).nEnabled, 0);

    // Oscillograph start and stop: running, or paused while it keeps running during a pause.
    c = Permissive(SYS_PAUSED);
    c.bOscEnable = 1;
    EXPECT_EQ(En(32903, c), 0);
    c.bNoOscPause = 1;
    EXPECT_EQ(En(32903, c), 1);
    c.nSdoState = 1;
    EXPECT_EQ(En(32903, c), 0);
    EXPECT_EQ(En(32904, c), 1);
    c.nState = SYS_STOPPED;
    EXPECT_EQ(En(32904, c), 0);

    // The oscillograph is stopped when recording is no longer allowed while it runs.
    c.nSdoState = 1;
    c.bOscEnable = 0;
    EXPECT_TRUE(CCommandStates::OscStopNeeded(c));
    c.bOscEnable = 1;
    EXPECT_FALSE(CCommandStates::OscStopNeeded(c));
    c.nSdoState = 2;
    c.bOscEnable = 0;
    EXPECT_FALSE(CCommandStates::OscStopNeeded(c));

    // Without wave-out devices no sound.
    c = Permissive(SYS_STOPPED);
    c.bSound = 1;
    EXPECT_EQ(CCommandStates::Query(32892, c).nEnabled, 0);
    EXPECT_EQ(CCommandStates::Query(32892, c).nChecked, 1);
    c.nWaveDevices = 2;
    EXPECT_EQ(En(32892, c), 1);
    // The automatic threshold: ready and no data file loaded.
    EXPECT_EQ(En(32920, c), 1);
    c.bDataLoaded = 1;
    EXPECT_EQ(En(32920, c), 0);
}

TEST(CommandStates, CheckOnlyRowsAndNeverEnabledRows)
{
    SCommandConditions c = Permissive(SYS_STOPPED);
    c.bShowMarkers = 1;
    c.bZoomMode = 1;
    for (UINT command : {32831u, 32911u, 185u, 32805u, 32972u, 32973u}) {
        EXPECT_EQ(CCommandStates::Query(command, c).nEnabled, -1) << command;
        EXPECT_NE(CCommandStates::Query(command, c).nChecked, -1) << command;
    }
    EXPECT_EQ(CCommandStates::Query(32831, c).nChecked, 1);
    EXPECT_EQ(CCommandStates::Query(185, c).nChecked, 0);
    for (UINT command : {32793u, 32807u, 32894u, 57666u, 57667u})
        EXPECT_EQ(En(command, c), 0) << command;
    // A command outside the table is left alone.
    EXPECT_FALSE(CCommandStates::Has(57665));
    EXPECT_EQ(CCommandStates::Query(57665, c).nEnabled, -1);
    EXPECT_EQ(CCommandStates::Query(57665, c).nChecked, -1);
    for (UINT command : CCommandStates::Commands())
        EXPECT_TRUE(CCommandStates::Has(command));
    // The view bar's filter: a selected group that is not a picture scheme.
    c.nSelGroup = 0;
    EXPECT_EQ(En(CCommandStates::IDC_VIEWBAR_FILTER, c), 1);
    c.nSelGroupType = 7;
    EXPECT_EQ(En(CCommandStates::IDC_VIEWBAR_FILTER, c), 0);
}

// ---- the workers against a recording kernel
// ----------------------------------------------------------------

// Keeps the state words the way the kernel's hardware manager does, and records every call.
class FakeKernel : public IMeasKernel
{
public:
    QStringList log;
    int busy = 0, running = 0, paused = 0;
    UINT sdoState = 0;
    int startAllowed = 0, recordSdo = 0, sdoFileError = 0, restore[2] = {0, 0};
    bool stopOnlyRunning = false;
    DWORD sumEvents = 0;
    uint32_t sdoCount = 0, sdoLimit = 0xFFFFFFFF;
    int unsavedData = 0, unsavedSdo = 0, saveConfigOk = 1;
    LONG startTime = 1700000000, markerTime = 125;
    int64_t dataFileLength = -1;
    QFile* dataFile = nullptr;
    QFile* sdoFile = nullptr;
    int dataWritten = 0, sdoWritten = 0, autoThreshold = 0;
    DWORD fastRead = 1, optionFlags = 0;
    UINT numSdo = 0;
    QStringList fileErrors; // "path cause"
    // What the window thread's dialogs and commands change, asked for off that thread while watched
    // (see TestControl::WatchRecord).
    QStringList offUi;
    std::function<bool()> watchedOffUi;
    void Owned(const char* what)
    {
        if (watchedOffUi && watchedOffUi())
            offUi << QString::fromLatin1(what);
    }

    void L(const QString& s) { log << s; }
    // The calls whose text starts with one of the prefixes, in order.
    QStringList Calls(const QStringList& prefixes) const
    {
        QStringList out;
        for (const QString& s : log)
            for (const QString& p : prefixes)
                if (s.startsWith(p)) {
                    out << s;
                    break;
                }
        return out;
    }

    UINT GetSystemState() override
    {
        return busy ? SYS_BUSY : running ? (paused ? SYS_PAUSED : SYS_RUNNING) : SYS_STOPPED;
    }
    void SetSystemState(UINT s) override
    {
        L("SetSystemState " + N(s));
        if (s == SYS_STOPPED)
            busy = running = paused = 0;
        else if (s == SYS_RUNNING)
            running = 1, busy = 0;
        else if (s == SYS_BUSY)
            busy = 1;
    }
    UINT GetSdoState() override { return sdoState; }
    void SetSdoState(UINT s) override
    {
        L("SetSdoState " + N(s));
        sdoState = s;
    }
    int NewMeas(int restart, int sdo) override
    {
        L("NewMeas " + N(restart) + " " + N(sdo));
        recordSdo = 0;
        return 1;
    }
    void H_StartSystem() override
    {
        L("H_StartSystem");
        running = 1, busy = 0, paused = 0;
    }
    void H_PauseSystem() override
    {
        L("H_PauseSystem");
        paused = 1;
    }
    void H_ContinueSystem() override
    {
        L("H_ContinueSystem");
        paused = 0;
    }
    void H_StopSystem() override
    {
        L("H_StopSystem");
        // The kernel's stop does nothing to a system that does not run (its busy state stays).
        if (stopOnlyRunning && !running)
            return;
        busy = running = paused = 0;
        dataFile = sdoFile = nullptr;
    }
    void H_StartSdo() override { L("H_StartSdo"); }
    void H_StopSdo() override { L("H_StopSdo"); }
    void D_StopSDO() override { L("D_StopSDO"); }
    LONG H_GetStartTime() override { return startTime; }
    DWORD H_GetSumEvents() override { return sumEvents; }
    DWORD H_GetOscSize() override
    {
        Owned("H_GetOscSize");
        return 0x4000;
    }
    UINT H_GetDin() override
    {
        Owned("H_GetDin");
        return 0x55;
    }
    int H_GetFastAbility() override { return 1; }
    void H_RestoreChannels() override
    {
        Owned("H_RestoreChannels");
        L("H_RestoreChannels");
    }
    int DevicesRunning() override { return running; }
    int DevicesPrepared() override { return prepared; }
    int prepared = 1;
    void D_SetUpperLimitTime(UINT h, UINT m, UINT us) override
    {
        L("D_SetUpperLimitTime " + N(h) + " " + N(m) + " " + N(us));
    }
    void D_SetMeasTime(UINT h, UINT m) override { L("D_SetMeasTime " + N(h) + " " + N(m)); }
    void D_SetMeasType(UINT* l) override
    {
        L("D_SetMeasType " + N(l[0]) + " " + N(l[1]) + " " + N(l[2]) + " " + N(l[3]));
    }
    void D_SetIsType(int a, int b, int c, int d, int e) override
    {
        L("D_SetIsType " + N(a) + " " + N(b) + " " + N(c) + " " + N(d) + " " + N(e));
    }
    void D_SetRepeat(int on) override { L("D_SetRepeat " + N(on)); }
    void D_SetNumSDO(UINT n) override
    {
        L("D_SetNumSDO " + N(n));
        numSdo = n;
    }
    void D_DontWriteData(int on) override { L("D_DontWriteData " + N(on)); }
    void D_DontWritePar(int on) override { L("D_DontWritePar " + N(on)); }
    void D_DontWriteNoise(int on) override { L("D_DontWriteNoise " + N(on)); }
    void D_DontWriteSDO(int on) override { L("D_DontWriteSDO " + N(on)); }
    void D_UsePrefilter(int on) override { L("D_UsePrefilter " + N(on)); }
    void D_SetPreFilter(uint8_t* p) override { L("D_SetPreFilter " + N(p[0])); }
    void D_SetDataFilePtr(QFile* f) override
    {
        L("D_SetDataFilePtr");
        dataFile = f;
    }
    void D_SetSDOFilePtr(QFile* f) override
    {
        L("D_SetSDOFilePtr");
        sdoFile = f;
    }
    int D_IsUnsavedData() override { return unsavedData; }
    int D_IsUnsavedSDO() override { return unsavedSdo; }
    // The configuration image: 64 recognisable bytes.
    int DoSaveConfigData(QFile* f, int all) override
    {
        Owned("DoSaveConfigData");
        L("DoSaveConfigData " + N(all));
        if (!saveConfigOk)
            return 0;
        const QByteArray image(64, 'C');
        return f->write(image) == image.size() ? 1 : 0;
    }
    int IsFileExist(const QString& path) override { return QFile::exists(path) ? 1 : 0; }
    void ShowFileError(const QString& path, const CFileException* e) override
    {
        fileErrors << path + " " + N(e ? e->m_cause : -1);
    }
    UINT GetContrVersion() override { return 20050; }
    UINT GetContrCPIIDVersion() override { return 44834; }
    LONG H_InsertTimeMarker(DWORD n) override
    {
        L("H_InsertTimeMarker " + N(n));
        return markerTime;
    }
    void H_InsertMarkerText(QString* text, DWORD n) override
    {
        L("H_InsertMarkerText " + *text + " " + N(n));
    }
    void H_SetSound(int on) override { L("H_SetSound " + N(on)); }
    void H_SetAutoThreshold(int on) override
    {
        L("H_SetAutoThreshold " + N(on));
        autoThreshold = on;
    }
    int H_IsAutoThreshold() override { return autoThreshold; }
    int StartAllowed() override { return startAllowed; }
    void SetStartAllowed(int on) override { startAllowed = on; }
    int RecordSdo() override { return recordSdo; }
    void SetRecordSdo(int on) override { recordSdo = on; }
    int SdoFileError() override { return sdoFileError; }
    void SetSdoFileError(int on) override { sdoFileError = on; }
    int RestoreFlag(int second) override { return restore[second ? 1 : 0]; }
    void ClearRestoreFlag(int second) override { restore[second ? 1 : 0] = 0; }
    void ClearFastRead() override { fastRead = 0; }
    void ResetOptionFlags() override { optionFlags = 0xFFFFFFFF; }
    int RecordGain() override { return 1; }
    void SetDataFileLength(int64_t n) override { dataFileLength = n; }
    uint32_t SdoCount() override { return sdoCount; }
    uint32_t SdoLimit() override { return sdoLimit; }
    void SetDataWritten() override { dataWritten = 1; }
    void SetSdoWritten() override { sdoWritten = 1; }
    bool FlushWrittenFile(QFile& file, bool sdo, CFileException* e, int64_t* length) override
    {
        ++(sdo ? sdoFlushes : dataFlushes);
        errno = 0;
        const bool ok = file.flush();
        if (!ok && e)
            *e = CFileException::FromFile(file, errno);
        if (length)
            *length = file.size();
        return ok;
    }
    int dataFlushes = 0;
    int sdoFlushes = 0;
};

class FakeEnv : public IMeasSummEnv
{
public:
    QString folder; // the remembered saving folder of every type
    int GetFastAbility() override { return 1; }
    BOOL SplitFilePath(const QString& path, QString* f, QString* name) override
    {
        return CZELKOR16RApp::SplitFilePath(path, f, name);
    }
    QString GetFolder(const QString&, int, const QString&) override { return folder; }
    void StoreFolder(const QString&, const QString&, int) override {}
};

// The frame's side: everything on the calling thread, the dialogs scripted.
class TestControl : public CMeasControl
{
public:
    explicit TestControl(FakeKernel* k) : CMeasControl(std::unique_ptr<IMeasKernel>(k)), kernel(*k) {}

    FakeKernel& kernel;
    FakeEnv env;
    QStringList ui;
    QString today = QStringLiteral("aem13_12_25");
    bool workersFail = false;
    bool holdWorkers = false; // a started worker waits in held until the test runs it
    std::function<void()> held;
    // The parameter dialog: the values as loaded, opened like the dialog opens them; IDOK by default.
    std::function<int(CMeasSummModel&)> dialog;
    int markerAnswer = IDOK;
    QString markerText;
    std::deque<QString> prompts; // the save dialog's answers; an empty one or none: cancelled

protected:
    bool StartWorker(std::function<void()> fn) override
    {
        if (workersFail)
            return false;
        if (holdWorkers)
            held = std::move(fn);
        else
            fn();
        return true;
    }
    int RunMeasDialog(CMeasSummModel& values) override
    {
        ui << QStringLiteral("dialog");
        values.Open(env);
        return dialog ? dialog(values) : IDOK;
    }
    IMeasSummEnv& MeasEnv() override { return env; }
    int RunMarkerDialog(LONG time, QString* text) override
    {
        ui << "marker dialog " + N(time);
        *text = markerText;
        return markerAnswer;
    }
    BOOL PromptSaveFileName(QString* path, BOOL, const QString& filter, const QString& ext, const QString&,
                            const QString&) override
    {
        ui << "prompt " + ext + " " + filter;
        if (prompts.empty())
            return FALSE;
        const QString answer = prompts.front();
        prompts.pop_front();
        if (answer.isEmpty())
            return FALSE;
        *path = answer;
        return TRUE;
    }
    void SetTitle(const QString& title) override
    {
        m_strTitle = title;
        ui << "title " + title;
    }
    void ShowHitTotal(int64_t n) override { ui << "hits " + N(n); }
    void ShowCountTotal(double x) override { ui << "counts " + N(int(x)); }
    void ShowClock() override { ui << QStringLiteral("clock"); }
    void DrawChannelColors(int c) override { ui << "colors " + N(c); }
    void RefreshViewBar() override { ui << QStringLiteral("viewbar"); }
    void ClearMarkers(int withTexts) override
    {
        ui << "clear markers " + N(withTexts);
        CMeasControl::ClearMarkers(withTexts);
    }
    void AddTimeMarker(LONG time) override
    {
        ui << "add marker " + N(time);
        CMeasControl::AddTimeMarker(time);
    }
    void SaveState() override { ui << QStringLiteral("save state"); }
    QString TodayBaseName() override { return today; }

    // The channel calibration as the frame answers it; each question is logged with the thread it
    // was asked on (the user-interface thread owns the calibration's state).
public:
    bool calibrOpen = false;
    bool calibrWaits = false;
    QStringList calibr;

    // While watched, the measurement record is the user-interface thread's alone: whenever that
    // thread is left (a return from RunOnUi, the start of the watch) the record is put aside and a
    // poison pattern takes its place, and the next call puts it back. A worker that reads the record
    // off that thread reads the poison; one that changes it there is counted. The radio tuning and
    // the switch to record oscillograms again after a start are watched the same way, and the
    // kernel is told when what that thread's dialogs change is asked for off it.
    bool OffUiWhileWatched() const { return watched && !onUi; }
    void WatchRecord(bool on)
    {
        if (on) {
            watched = true;
            PutRecordAside();
        } else {
            TakeRecordBack();
            watched = false;
        }
    }
    int recordChangedOffUi = 0;

protected:
    void RunOnUi(const std::function<void()>& fn) override
    {
        const bool was = onUi;
        if (!was)
            TakeRecordBack();
        onUi = true;
        fn();
        onUi = was;
        if (!was)
            PutRecordAside();
    }
    bool IsCalibrOpen() override
    {
        Calibr(QStringLiteral("open?"));
        return calibrOpen;
    }
    bool CalibrWaitsForStart() override
    {
        Calibr(QStringLiteral("waits?"));
        return calibrWaits;
    }
    void OnCalibrStart() override { Calibr(QStringLiteral("start")); }
    void CalibrMeasStarted() override { Calibr(QStringLiteral("started")); }
    void CalibrMeasStopped() override { Calibr(QStringLiteral("stopped")); }

private:
    bool onUi = false;
    bool watched = false;
    TAG_MEAS_HEADER kept{};
    static constexpr int kPoisonSwitch = 0x5A;
    int keptTuning = 0;
    int keptOscRecord = 0;
    static TAG_MEAS_HEADER Poison()
    {
        TAG_MEAS_HEADER poison;
        std::memset(&poison, 'Z', sizeof poison);
        return poison;
    }
    void PutRecordAside()
    {
        if (!watched)
            return;
        kept = m_MeasData;
        m_MeasData = Poison();
        keptTuning = m_bRadioTuning;
        keptOscRecord = m_bOscRecord;
        m_bRadioTuning = kPoisonSwitch;
        m_bOscRecord = kPoisonSwitch;
    }
    void TakeRecordBack()
    {
        if (!watched)
            return;
        const TAG_MEAS_HEADER poison = Poison();
        if (std::memcmp(&m_MeasData, &poison, sizeof poison) != 0 || m_bRadioTuning != kPoisonSwitch ||
            m_bOscRecord != kPoisonSwitch)
            ++recordChangedOffUi;
        m_MeasData = kept;
        m_bRadioTuning = keptTuning;
        m_bOscRecord = keptOscRecord;
    }
    void Calibr(const QString& what) { calibr << (onUi ? what : what + QStringLiteral(" (worker)")); }
};

class MeasWorkers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        m_root = QDir(m_dir.path()).canonicalPath() + QLatin1Char('/');
        QDir::setCurrent(m_root);
        m_savedNames = {g_strDataBaseName, g_strSdoBaseName};
        m_savedCounters = {g_nNumDataFile, g_nNumSdoFile};
        g_strDataBaseName = m_root + QStringLiteral("aem13_12_25");
        g_strSdoBaseName = g_strDataBaseName;
        g_nNumDataFile = 4;
        g_nNumSdoFile = 4;
        kernel = new FakeKernel;
        control = std::make_unique<TestControl>(kernel);
        kernel->watchedOffUi = [c = control.get()] { return c->OffUiWhileWatched(); };
        control->env.folder = m_root;
        control->m_strTodayBase = control->today;
        control->m_bDataBaseToday = 1;
        control->m_bSdoBaseToday = 1;
        control->m_strBaseTitle = QStringLiteral(" Zelkor PB-1 ");
        control->m_MeasData.dwStopReason = 0;
    }
    void TearDown() override
    {
        control.reset();
        g_strDataBaseName = m_savedNames.first;
        g_strSdoBaseName = m_savedNames.second;
        g_nNumDataFile = m_savedCounters.first;
        g_nNumSdoFile = m_savedCounters.second;
        QDir::setCurrent(m_saved);
    }
    QString Path(const char* name) const { return m_root + QString::fromUtf8(name); }

    // A new measurement prepared in the dialog: data and oscillograms written, a five-minute limit.
    void Prepare()
    {
        control->dialog = [](CMeasSummModel& v) {
            v.m_bNoData = 0; // as the operator's click on "Не сохранять данные" leaves them
            v.m_bNoParam = 0;
            v.m_bNoNoise = 0;
            v.m_bNoSdo = 0;
            v.m_bTimeLimit = 1;
            v.m_nMeasHours = 0;
            v.m_nMeasMinutes = 5;
            v.m_strObject = QStringLiteral("Сосуд Р-12");
            v.m_strOperator = QStringLiteral("Иванов");
            v.m_strComment = QStringLiteral("Первое нагружение");
            return IDOK;
        };
        control->DoNewMeas(0);
    }
    // Prepare, then start as the kernel's start notice does (start allowed by the devices).
    void PrepareAndStart()
    {
        Prepare();
        kernel->startAllowed = 1;
        control->StartSystem(0);
    }
    // Records the kernel writes behind the heads.
    static void WriteRecords(QFile* file, int bytes)
    {
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->write(QByteArray(bytes, 'R')), bytes);
    }

    BoxRecorder boxes;
    FakeKernel* kernel = nullptr; // owned by the control
    std::unique_ptr<TestControl> control;
    QTemporaryDir m_dir;
    QString m_root;

private:
    QString m_saved;
    std::pair<QString, QString> m_savedNames;
    std::pair<int, int> m_savedCounters;
};

} // namespace

TEST_F(MeasWorkers, TheDialogBranchPassesTheParametersAndCreatesTheFiles)
{
    kernel->restore[0] = 1; // the channels came from a loaded file
    kernel->restore[1] = 1;
    Prepare();

    // What the dialog was given: the proposed names with the counters.
    EXPECT_EQ(control->ui.first(), QStringLiteral("dialog"));
    EXPECT_EQ(kernel->Calls({"D_", "NewMeas", "H_"}),
              QStringList({"D_SetUpperLimitTime 0 5 1000000", "D_SetMeasTime 0 3", "D_SetMeasType 1 1 100 10",
                           "D_SetIsType 1 0 0 0 0", "D_SetRepeat 0", "D_SetNumSDO 100", "D_DontWriteData 0",
                           "D_DontWritePar 0", "D_DontWriteNoise 0", "D_DontWriteSDO 0", "D_UsePrefilter 0",
                           "H_RestoreChannels", "NewMeas 0 0"}));
    EXPECT_EQ(kernel->restore[1], 0);
    EXPECT_EQ(kernel->fastRead, 0u);
    EXPECT_EQ(kernel->optionFlags, 0xFFFFFFFFu);

    const QString data = Path("aem13_12_25#04.zkd");
    const QString sdo = Path("aem13_12_25#04.osc");
    ASSERT_NE(control->m_pDataFile, nullptr);
    ASSERT_NE(control->m_pSdoFile, nullptr);
    EXPECT_EQ(control->m_pDataFile->fileName(), data);
    EXPECT_EQ(control->m_pSdoFile->fileName(), sdo);
    EXPECT_TRUE(QFile::exists(data));
    EXPECT_EQ(QFileInfo(sdo).size(), 0);
    EXPECT_EQ(CopyAnsiToWide(control->m_MeasData.szDataFile, 255), data);
    EXPECT_EQ(CopyAnsiToWide(control->m_MeasData.szObject, 255), QStringLiteral("Сосуд Р-12"));
    EXPECT_EQ(control->m_MeasData.dwCommentFlag, 17u);
    // The base names and counters continue from the names used.
    EXPECT_EQ(g_strDataBaseName, Path("aem13_12_25"));
    EXPECT_EQ(g_nNumDataFile, 4);
    EXPECT_EQ(g_nNumSdoFile, 4);
    EXPECT_EQ(control->m_bDataBaseToday, 1);
    // The oscillogram summary is ready for the start.
    EXPECT_EQ(control->m_SdoHeader.dwBufSize, 0x4000u);
    EXPECT_EQ(control->m_SdoHeader.dwFrameHeaderSize, 160u);
    EXPECT_EQ(control->m_SdoHeader.dwDin, 0x55u);
    EXPECT_EQ(kernel->sdoFileError, 0);
    EXPECT_TRUE(control->ui.contains(QStringLiteral("hits -1")));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(MeasWorkers, NothingTheOperatorCancelsReachesTheKernel)
{
    control->dialog = [](CMeasSummModel&) { return IDCANCEL; };
    control->DoNewMeas(0);
    EXPECT_TRUE(kernel->Calls({"D_", "NewMeas"}).isEmpty());
    EXPECT_EQ(control->m_pDataFile, nullptr);
    EXPECT_EQ(kernel->optionFlags, 0u);

    // Radio tuning refuses before the dialog.
    control->m_bRadioTuning = 1;
    control->DoNewMeas(0);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0],
              QStringLiteral("Для начала измерения необходимо выключить режим настройки радио!"));
    EXPECT_EQ(boxes.types[0] & 0xF0, MB_ICONWARNING);
    EXPECT_EQ(control->ui.count(QStringLiteral("dialog")), 1);
}

TEST_F(MeasWorkers, NamesDefaultExtensionsNewDayAndAbandonedFiles)
{
    Prepare();
    const QString first = Path("aem13_12_25#04.zkd");
    ASSERT_TRUE(QFile::exists(first));

    // The next day: the dated names start again at 1; the names typed without extension get one;
    // the empty files of the abandoned preparation go.
    control->today = QStringLiteral("aem14_12_25");
    QString proposed;
    control->dialog = [&](CMeasSummModel& v) {
        proposed = v.m_strDataName;
        v.m_strDataName = QStringLiteral("vessel#2");
        v.m_strSdoName = QStringLiteral("vessel_osc.");
        return IDOK;
    };
    control->DoNewMeas(0);
    EXPECT_EQ(proposed, QStringLiteral("aem14_12_25#01.zkd"));
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(Path("aem13_12_25#04.osc")));
    EXPECT_TRUE(QFile::exists(Path("vessel#2.zkd")));
    EXPECT_TRUE(QFile::exists(Path("vessel_osc.osc")));
    EXPECT_EQ(g_strDataBaseName, Path("vessel"));
    EXPECT_EQ(g_nNumDataFile, 2);
    EXPECT_EQ(g_strSdoBaseName, Path("vessel_osc"));
    EXPECT_EQ(g_nNumSdoFile, 0);
    EXPECT_EQ(control->m_bDataBaseToday, 0);
    EXPECT_EQ(control->m_strTodayBase, QStringLiteral("aem14_12_25"));
}

TEST_F(MeasWorkers, StartWritesTheHeadsAndHandsTheFilesOver)
{
    Prepare();
    // Whatever the record held, a data file written at start is a recorded file.
    control->m_MeasData.wChanged = 1;
    control->m_MeasData.wDataFileKind = 3;
    control->m_MeasData.dwLocMask = 5;
    CopyWideToAnsi(QStringLiteral("Группа 1"), control->m_MeasData.szLocGroup, 255);
    kernel->startAllowed = 1;
    kernel->log.clear();
    control->StartSystem(0);

    EXPECT_EQ(kernel->Calls({"SetSystemState", "H_", "D_Set", "DoSave"}),
              QStringList({"SetSystemState 4", "H_StartSystem", "DoSaveConfigData 1", "D_SetDataFilePtr",
                           "DoSaveConfigData 1", "D_SetSDOFilePtr"}));
    EXPECT_EQ(kernel->GetSystemState(), SYS_RUNNING);
    EXPECT_EQ(kernel->dataFile, control->m_pDataFile);
    EXPECT_EQ(kernel->sdoFile, control->m_pSdoFile);
    EXPECT_EQ(control->m_bHaveDataHeader, 1);
    const QString data = Path("aem13_12_25#04.zkd");
    EXPECT_EQ(control->m_strTitle, QStringLiteral(" Zelkor PB-1 - Сбор данных - ") + data);
    EXPECT_EQ(control->m_nDataFileLength, 3960 + 64);
    EXPECT_EQ(kernel->dataFileLength, 3960 + 64);
    EXPECT_TRUE(control->ui.contains(QStringLiteral("save state")));

    const MeasFile d = ReadMeasFile(data, true);
    ASSERT_TRUE(d.ok);
    // Fields of packed records are compared as values (unary plus): a reference to one may be misaligned.
    EXPECT_EQ(+d.header.dwMagic, 0xAA551313u);
    EXPECT_EQ(+d.header.dwKind, 0xAA01u);
    EXPECT_EQ(+d.header.dwVersion, 43u);
    EXPECT_EQ(+d.header.dwFlags, 1u);
    EXPECT_EQ(+d.header.dwContrVersion, 20050u);
    EXPECT_EQ(+d.header.dwContrCPIIDVersion, 44834u);
    EXPECT_EQ(+d.rec.dwStartTime, 1700000000u);
    EXPECT_EQ(+d.rec.dwStopTime, 0u);
    EXPECT_EQ(+d.rec.dwHitTotal, 0xFFFFFFFFu);
    EXPECT_EQ(+d.rec.wChanged, 0);
    EXPECT_EQ(+d.rec.wDataFileKind, 0);
    EXPECT_EQ(+d.rec.dwLocMask, 0u);
    EXPECT_EQ(+d.rec.szLocGroup[0], 0);
    EXPECT_EQ(d.Text(d.rec.szOperator, 255), QStringLiteral("Иванов"));
    EXPECT_EQ(d.bytes.size(), 3960 + 64);
    EXPECT_EQ(d.bytes.mid(3960, 64), QByteArray(64, 'C'));

    const MeasFile s = ReadMeasFile(Path("aem13_12_25#04.osc"), false);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(+s.header.dwKind, 0xAA02u);
    EXPECT_EQ(+s.header.dwVersion, 22u);
    EXPECT_EQ(+s.header.dwFlags, 0u);
    EXPECT_EQ(+s.rec.wChanged, 0); // the record as the data file's head left it
    EXPECT_EQ(+s.sdo.dwFrames, 0u);
    EXPECT_EQ(+s.sdo.dwFileLength, 0u);
    EXPECT_EQ(+s.sdo.dwFrameHeaderSize, 160u);
    EXPECT_EQ(s.bytes.size(), 4044 + 64);
    EXPECT_EQ(s.bytes.mid(4044, 64), QByteArray(64, 'C'));
}

TEST_F(MeasWorkers, StopRewritesTheRecordsAndAdvancesTheCounters)
{
    PrepareAndStart();
    WriteRecords(control->m_pDataFile, 1000);
    WriteRecords(control->m_pSdoFile, 500);
    kernel->sumEvents = 17;
    kernel->sdoCount = 3;
    // A limit's notice stored its reason before the stop.
    control->m_MeasData.dwStopReason = STOP_BY_HITS;
    kernel->log.clear();
    control->StopSystem();

    EXPECT_EQ(kernel->Calls({"SetSystemState", "H_", "D_"}),
              QStringList({"SetSystemState 4", "D_StopSDO", "H_StopSdo", "H_StopSystem"}));
    EXPECT_EQ(kernel->GetSystemState(), SYS_STOPPED);
    EXPECT_EQ(kernel->startAllowed, 0);
    EXPECT_EQ(control->m_pDataFile, nullptr);
    EXPECT_EQ(control->m_pSdoFile, nullptr);
    EXPECT_EQ(g_nNumDataFile, 5);
    EXPECT_EQ(g_nNumSdoFile, 5);
    const QString data = Path("aem13_12_25#04.zkd");
    EXPECT_EQ(control->m_strTitle, QStringLiteral(" Zelkor PB-1 - ") + data);
    EXPECT_EQ(control->m_nDataFileLength, 3960 + 64 + 1000);
    EXPECT_EQ(kernel->sdoWritten, 1);

    const MeasFile d = ReadMeasFile(data, true);
    ASSERT_TRUE(d.ok);
    EXPECT_GE(+d.rec.dwStopTime, +d.rec.dwStartTime);
    EXPECT_EQ(+d.rec.dwHitTotal, 17u);
    EXPECT_EQ(+d.rec.dwStopReason, STOP_BY_HITS);
    EXPECT_EQ(d.bytes.size(), 3960 + 64 + 1000);
    EXPECT_EQ(d.bytes.right(1000), QByteArray(1000, 'R'));

    const MeasFile s = ReadMeasFile(Path("aem13_12_25#04.osc"), false);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(+s.rec.dwHitTotal, 17u);
    EXPECT_EQ(+s.rec.dwStopReason, STOP_BY_HITS);
    EXPECT_EQ(+s.sdo.dwFrames, 3u);
    EXPECT_EQ(+s.sdo.dwFileLength, uint32_t(4044 + 64 + 500));
    EXPECT_EQ(s.bytes.size(), 4044 + 64 + 500);
}

TEST_F(MeasWorkers, AnOperatorStopStoresNoReasonAndNoHitsIsMarked)
{
    PrepareAndStart();
    control->m_MeasData.dwStopReason = STOP_BY_TIME; // left from before
    boxes.answers = {IDNO};
    control->OnStop();
    EXPECT_EQ(kernel->GetSystemState(), SYS_RUNNING);
    EXPECT_EQ(control->m_bAutoStop, 1);
    boxes.answers = {IDYES};
    control->OnStop();
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Вы действительно хотите завершить сбор данных?"));
    EXPECT_EQ(control->m_bAutoStop, 1);
    EXPECT_EQ(kernel->GetSystemState(), SYS_STOPPED);

    const MeasFile d = ReadMeasFile(Path("aem13_12_25#04.zkd"), true);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(+d.rec.dwStopReason, STOP_BY_OPERATOR);
    EXPECT_EQ(+d.rec.dwHitTotal, 0xFFFFFFFFu); // no hits
    const MeasFile s = ReadMeasFile(Path("aem13_12_25#04.osc"), false);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(+s.rec.dwHitTotal, 0u);
}

TEST_F(MeasWorkers, AStopWithoutFilesOnlyStopsTheDevices)
{
    kernel->running = 1;
    control->m_MeasData.dwNoData = 1;
    control->m_MeasData.dwNoSdo = 1;
    control->m_bAutoStop = 0;
    control->StopSystem();
    EXPECT_EQ(kernel->Calls({"H_", "D_"}), QStringList({"D_StopSDO", "H_StopSdo", "H_StopSystem"}));
    EXPECT_EQ(control->m_strTitle, QStringLiteral(" Zelkor PB-1 "));
    EXPECT_EQ(g_nNumDataFile, 4);
    EXPECT_EQ(g_nNumSdoFile, 4);
    // The operator's stop is spent even without a data file: a later limit keeps its reason.
    EXPECT_EQ(control->m_bAutoStop, 1);
}

TEST_F(MeasWorkers, EqualBaseNamesWithOnlyDataWrittenAdvanceTogether)
{
    g_nNumSdoFile = 2;
    control->dialog = [](CMeasSummModel& v) {
        v.m_bNoData = 0;
        v.m_bNoSdo = 1;
        return IDOK;
    };
    control->DoNewMeas(0);
    ASSERT_NE(control->m_pDataFile, nullptr);
    EXPECT_EQ(control->m_pSdoFile, nullptr);
    kernel->startAllowed = 1;
    control->StartSystem(0);
    control->StopSystem();
    EXPECT_EQ(g_nNumDataFile, 5);
    EXPECT_EQ(g_nNumSdoFile, 5);
}

TEST_F(MeasWorkers, PauseTwiceRestoresTheTitle)
{
    PrepareAndStart();
    const QString running = control->m_strTitle;
    kernel->unsavedData = 1;
    kernel->unsavedSdo = 1;
    WriteRecords(control->m_pDataFile, 100);
    kernel->dataFileLength = -1;
    control->OnPause();
    EXPECT_EQ(kernel->GetSystemState(), SYS_PAUSED);
    EXPECT_EQ(control->m_bPaused, 1);
    EXPECT_EQ(control->m_strTitle, running + QStringLiteral(" - КОМПЛЕКС В ПАУЗЕ "));
    EXPECT_EQ(kernel->dataWritten, 1);
    EXPECT_EQ(kernel->sdoWritten, 1);
    EXPECT_EQ(control->m_nDataFileLength, 3960 + 64 + 100);
    EXPECT_EQ(kernel->dataFileLength, 3960 + 64 + 100);
    control->OnPause();
    EXPECT_EQ(kernel->GetSystemState(), SYS_RUNNING);
    EXPECT_EQ(control->m_bPaused, 0);
    EXPECT_EQ(control->m_strTitle, running);
    EXPECT_EQ(kernel->Calls({"H_PauseSystem", "H_ContinueSystem"}),
              QStringList({"H_PauseSystem", "H_ContinueSystem"}));
    // A stop from the pause ends paused.
    control->OnPause();
    control->StopSystem();
    EXPECT_EQ(control->m_bPaused, 0);
}

TEST_F(MeasWorkers, OscillogramRecordingAndTheSmallCommands)
{
    control->m_MeasData.nNumSdo = 100;
    kernel->sdoLimit = 10;
    kernel->sdoCount = 10;
    control->m_bOscRecord = 1;
    control->OnOscRecord();
    EXPECT_EQ(kernel->numSdo, 110u); // the limit reached: raised by the record's number
    EXPECT_EQ(kernel->recordSdo, 1);
    EXPECT_EQ(control->m_bOscRecord, 0);
    control->OnOscRecord();
    EXPECT_EQ(kernel->recordSdo, 0);

    kernel->log.clear();
    kernel->sdoCount = 3; // below the limit: unchanged
    control->OnOscRecord();
    kernel->sdoLimit = 0xFFFFFFFF;
    kernel->sdoCount = 0xFFFFFFFF;
    control->OnOscRecord();
    EXPECT_TRUE(kernel->Calls({"D_SetNumSDO"}).isEmpty());
    kernel->sdoLimit = 5;
    kernel->sdoCount = 5;
    control->m_MeasData.nNumSdo = -1; // unlimited: practically no limit
    control->OnOscRecord();
    EXPECT_EQ(kernel->numSdo, 0xFFFFFFFEu);

    kernel->log.clear();
    kernel->recordSdo = 1;
    control->OnOscStart();
    control->OnOscStop();
    EXPECT_EQ(kernel->log,
              QStringList({"SetSdoState 2", "H_StartSdo", "SetSdoState 2", "D_StopSDO", "H_StopSdo"}));
    EXPECT_EQ(kernel->recordSdo, 0);
    EXPECT_EQ(control->ui.last(), QStringLiteral("viewbar"));

    kernel->log.clear();
    control->OnSound();
    control->OnSound();
    kernel->autoThreshold = 1;
    control->OnAutoThreshold();
    control->OnAutoThreshold();
    EXPECT_EQ(kernel->log,
              QStringList({"H_SetSound 1", "H_SetSound 0", "H_SetAutoThreshold 0", "H_SetAutoThreshold 1"}));
}

TEST_F(MeasWorkers, AWorkerThatCannotStartLeavesTheStateAsItWas)
{
    control->workersFail = true;
    control->StartSystem(0);
    EXPECT_EQ(kernel->GetSystemState(), SYS_STOPPED);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Не удалось запустить поток старта измерения."));

    kernel->running = 1;
    kernel->paused = 1;
    boxes.answers = {IDYES};
    control->OnStop();
    EXPECT_EQ(kernel->GetSystemState(), SYS_PAUSED);
    EXPECT_EQ(control->m_bAutoStop, 1);
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Не удалось запустить поток остановки измерения."));

    // The new-measurement and pause workers never set the busy state.
    kernel->log.clear();
    control->OnPause();
    control->StartNewMeasWorker(0);
    EXPECT_TRUE(kernel->Calls({"SetSystemState"}).isEmpty());
    EXPECT_EQ(boxes.texts.size(), 5);
    EXPECT_EQ(boxes.texts[3], QStringLiteral("Не удалось запустить поток паузы измерения."));
    EXPECT_EQ(boxes.texts[4], QStringLiteral("Не удалось запустить поток нового измерения."));
    EXPECT_EQ(control->RunningWorkers(), 0);
}

// The owner of the workers goes only after every worker has returned: a worker still finishing
// calls the owner's hooks.
TEST_F(MeasWorkers, TheOwnerWaitsUntilEveryWorkerHasReturned)
{
    PrepareAndStart();
    control->holdWorkers = true;
    control->OnPause();
    ASSERT_TRUE(control->held);
    EXPECT_EQ(control->RunningWorkers(), 1);
    EXPECT_EQ(control->m_bPaused, 0);
    std::thread worker(std::move(control->held));
    control->WaitForWorkers();
    // The worker's whole body ran before the wait returned.
    EXPECT_EQ(control->RunningWorkers(), 0);
    EXPECT_EQ(control->m_bPaused, 1);
    EXPECT_EQ(kernel->Calls({"H_PauseSystem"}), QStringList({"H_PauseSystem"}));
    worker.join();
}

// The measurement's workers run one at a time: a request of the kernel's own made while one runs
// waits in line and runs on the same thread after it; so do the operator's Стоп (asked at once)
// and Пауза, each acting at its turn on what it finds, and a new measurement asked on the running
// system; Старт, which would start a worker of its own accord, is refused meanwhile.
TEST_F(MeasWorkers, WorkersRunOneAtATimeInTheOrderTheyWereAskedFor)
{
    PrepareAndStart();
    control->holdWorkers = true;
    control->OnPause();
    ASSERT_TRUE(control->held);
    std::function<void()> line = std::move(control->held);
    control->held = nullptr;
    EXPECT_TRUE(control->MeasWorkerActive());

    // A new measurement on the running system is asked at once (answered Нет here); Старт waits:
    // no question, no worker.
    boxes.answers = {IDNO};
    control->OnNewMeas();
    control->OnStart();
    EXPECT_EQ(boxes.texts,
              QStringList({QStringLiteral("Вы действительно хотите завершить сбор данных и запустить новое измерение?")}));
    EXPECT_EQ(control->RunningWorkers(), 1);

    // A limit's stop from the kernel joins the line, no thread of its own: the commands see the
    // system busy at once, while the kernel, whose measurement runs on, is busy only at its turn.
    control->StopSystem();
    EXPECT_EQ(control->CommandState(), SYS_BUSY);
    EXPECT_EQ(kernel->GetSystemState(), SYS_RUNNING);
    EXPECT_FALSE(control->held);
    EXPECT_EQ(control->RunningWorkers(), 2);

    // Стоп is asked at once and joins the line, and so does a second Пауза.
    boxes.texts.clear();
    boxes.answers = {IDYES};
    control->OnStop();
    EXPECT_EQ(boxes.texts, QStringList({QStringLiteral("Вы действительно хотите завершить сбор данных?")}));
    control->OnPause();
    EXPECT_FALSE(control->held);
    EXPECT_EQ(control->RunningWorkers(), 4);

    // The limit's stop ends the measurement; the operator's stop and the pause after it find it
    // stopped and do nothing more.
    kernel->log.clear();
    std::thread worker(std::move(line));
    control->WaitForWorkers();
    worker.join();
    EXPECT_EQ(kernel->Calls({"H_PauseSystem", "H_ContinueSystem", "H_StopSystem"}),
              QStringList({"H_PauseSystem", "H_StopSystem"}));
    EXPECT_EQ(control->m_bPaused, 0);
    EXPECT_EQ(control->RunningWorkers(), 0);
    EXPECT_FALSE(control->MeasWorkerActive());
    EXPECT_EQ(kernel->GetSystemState(), SYS_STOPPED);

    // A stop whose turn comes when the system has stopped already leaves no busy state behind.
    control->holdWorkers = false;
    kernel->stopOnlyRunning = true;
    control->StopSystem();
    EXPECT_EQ(kernel->GetSystemState(), SYS_STOPPED);
    EXPECT_EQ(control->RunningWorkers(), 0);
}

// An operator's stop ends the automatic restarts asked for before it: the measurement a restart
// has prepared and not started (its empty files go, their names stay free, nothing starts when
// the devices report back), and a repeat of the kernel's still waiting in line behind the stop.
TEST_F(MeasWorkers, AnOperatorsStopEndsTheRestartsAskedBeforeIt)
{
    PrepareAndStart();
    WriteRecords(control->m_pDataFile, 100);
    kernel->sumEvents = 5;
    control->m_MeasData.dwStopReason = STOP_BY_TIME; // the repeat notice stored it
    control->DoNewMeas(1);
    const QString next = Path("aem13_12_25#05.zkd");
    ASSERT_TRUE(QFile::exists(next));
    ASSERT_EQ(kernel->GetSystemState(), SYS_STOPPED);

    kernel->log.clear();
    boxes.answers = {IDYES};
    control->OnStop();
    EXPECT_EQ(control->m_pDataFile, nullptr);
    EXPECT_EQ(control->m_pSdoFile, nullptr);
    EXPECT_FALSE(QFile::exists(next));
    EXPECT_FALSE(QFile::exists(Path("aem13_12_25#05.osc")));
    EXPECT_EQ(g_nNumDataFile, 5);
    EXPECT_EQ(g_nNumSdoFile, 5);
    EXPECT_EQ(kernel->GetSystemState(), SYS_STOPPED);
    EXPECT_EQ(control->m_strTitle, QStringLiteral(" Zelkor PB-1 - ") + Path("aem13_12_25#04.zkd"));
    const MeasFile d = ReadMeasFile(Path("aem13_12_25#04.zkd"), true);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(+d.rec.dwStopReason, STOP_BY_TIME);
    EXPECT_EQ(+d.rec.dwHitTotal, 5u);

    // The devices' notice that they are ready for the ended restart starts nothing and takes the
    // start it allowed back.
    kernel->startAllowed = 1;
    kernel->log.clear();
    control->StartSystem(0);
    EXPECT_TRUE(kernel->Calls({"H_StartSystem", "SetSystemState"}).isEmpty());
    EXPECT_EQ(kernel->startAllowed, 0);

    // A measurement prepared and started again; a repeat the kernel asks for while a pause runs,
    // behind the operator's stop: the stop ends the measurement and the repeat starts none.
    PrepareAndStart();
    ASSERT_EQ(kernel->GetSystemState(), SYS_RUNNING);
    control->holdWorkers = true;
    control->OnPause();
    ASSERT_TRUE(control->held);
    std::function<void()> line = std::move(control->held);
    control->held = nullptr;
    boxes.answers = {IDYES};
    control->OnStop();
    control->StartNewMeasWorker(1);
    EXPECT_EQ(control->RunningWorkers(), 3);
    kernel->log.clear();
    std::thread worker(std::move(line));
    control->WaitForWorkers();
    worker.join();
    EXPECT_EQ(kernel->Calls({"H_PauseSystem", "H_StopSystem", "NewMeas"}),
              QStringList({"H_PauseSystem", "H_StopSystem"}));
    EXPECT_EQ(kernel->GetSystemState(), SYS_STOPPED);
    EXPECT_EQ(control->m_pDataFile, nullptr);
    EXPECT_EQ(+ReadMeasFile(Path("aem13_12_25#05.zkd"), true).rec.dwStopReason, STOP_BY_OPERATOR);
}

// A start whose turn comes when the devices run already (started by one before it) leaves the
// files and the running state as they are; a pause whose turn comes when nothing runs does nothing.
TEST_F(MeasWorkers, AStartFindingTheDevicesRunningAndAPauseFindingThemStoppedDoNothing)
{
    PrepareAndStart();
    WriteRecords(control->m_pDataFile, 100);
    const int64_t length = control->m_pDataFile->size();
    const QString title = control->m_strTitle;
    kernel->log.clear();
    control->StartSystem(0);
    EXPECT_TRUE(kernel->Calls({"H_StartSystem", "DoSave", "D_Set"}).isEmpty());
    EXPECT_EQ(kernel->GetSystemState(), SYS_RUNNING);
    EXPECT_EQ(control->m_pDataFile->size(), length);
    EXPECT_EQ(control->m_strTitle, title);

    control->StopSystem();
    ASSERT_EQ(kernel->GetSystemState(), SYS_STOPPED);
    kernel->log.clear();
    control->OnPause();
    EXPECT_TRUE(kernel->Calls({"H_PauseSystem", "H_ContinueSystem"}).isEmpty());
    EXPECT_EQ(control->m_bPaused, 0);
}

// The start the devices asked for at the end of a restart's preparation, its turn come while they
// log in again for a later preparation (a new measurement answered meanwhile), waits for that one's
// own request: the devices are started only once set up.
TEST_F(MeasWorkers, ARestartsStartWaitsForTheDevicesLatestPreparation)
{
    PrepareAndStart();
    control->DoNewMeas(1);
    ASSERT_EQ(kernel->GetSystemState(), SYS_STOPPED);
    ASSERT_NE(control->m_pDataFile, nullptr);
    kernel->prepared = 0;
    kernel->log.clear();
    control->StartSystem(0);
    EXPECT_TRUE(kernel->Calls({"H_StartSystem"}).isEmpty());
    EXPECT_EQ(kernel->GetSystemState(), SYS_STOPPED);
    EXPECT_EQ(control->m_pDataFile->size(), 0);
    kernel->prepared = 1;
    control->StartSystem(0);
    EXPECT_EQ(kernel->Calls({"H_StartSystem"}), QStringList({"H_StartSystem"}));
    EXPECT_EQ(kernel->GetSystemState(), SYS_RUNNING);
    EXPECT_GT(control->m_pDataFile->size(), 0);
}

// A new measurement prepared in the dialog while an automatic restart's devices are set up (the
// restart prepared and not started) replaces it: the start it allowed is taken back, its empty
// files go and their names serve the new one, the devices' notice for it (served while the dialog
// is open, or coming after) starts nothing, and the prepared measurement waits for Старт, which
// starts it.
TEST_F(MeasWorkers, ANewMeasurementPreparedDuringARestartsSetUpReplacesItAndWaitsForStart)
{
    const struct
    {
        const char* name;
        bool noticeInDialog; // the devices' notice comes while the dialog is open, else after it
    } rows[] = {{"notice while the dialog is open", true}, {"notice after the dialog", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PrepareAndStart();
        WriteRecords(control->m_pDataFile, 100);
        kernel->sumEvents = 5;
        control->DoNewMeas(1);
        const QString next = Path("aem13_12_25#") + QStringLiteral("%1.zkd").arg(g_nNumDataFile, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(QFile::exists(next));
        ASSERT_EQ(kernel->startAllowed, 1);
        kernel->prepared = 0; // the restart's devices log in again

        // «Новое измерение» on the stopped system: its worker's dialog, answered OK.
        kernel->log.clear();
        control->holdWorkers = true;
        control->dialog = [&](CMeasSummModel& v) {
            if (row.noticeInDialog) {
                // The set-up's end: the start allowed, and the notice, which waits for this worker.
                kernel->prepared = 1;
                kernel->startAllowed = 1;
                control->StartSystem(0);
            }
            v.m_bNoData = 0;
            v.m_bNoSdo = 0;
            v.m_strObject = QStringLiteral("Сосуд Р-14");
            return IDOK;
        };
        control->OnNewMeas();
        control->holdWorkers = false;
        ASSERT_TRUE(control->held);
        std::thread worker(std::move(control->held));
        control->held = nullptr;
        control->WaitForWorkers();
        worker.join();
        control->dialog = nullptr;
        if (!row.noticeInDialog) {
            kernel->prepared = 1;
            kernel->startAllowed = 1;
            control->StartSystem(0);
        }

        // Nothing started; the start the restart's devices allowed is taken back; the new
        // measurement's files, under the names the restart left free, wait empty.
        EXPECT_TRUE(kernel->Calls({"H_StartSystem"}).isEmpty());
        EXPECT_EQ(kernel->Calls({"NewMeas"}), QStringList({"NewMeas 0 0"}));
        EXPECT_EQ(kernel->GetSystemState(), SYS_STOPPED);
        EXPECT_EQ(kernel->startAllowed, 0);
        ASSERT_NE(control->m_pDataFile, nullptr);
        EXPECT_EQ(control->m_pDataFile->fileName(), next);
        EXPECT_EQ(control->m_pDataFile->size(), 0);

        // Its own devices set up, Старт starts it.
        kernel->startAllowed = 1;
        control->OnStart();
        EXPECT_EQ(kernel->Calls({"H_StartSystem"}), QStringList({"H_StartSystem"}));
        EXPECT_EQ(kernel->GetSystemState(), SYS_RUNNING);
        WriteRecords(control->m_pDataFile, 100);
        control->StopSystem();
        const MeasFile f = ReadMeasFile(next, true);
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(f.Text(f.rec.szObject, 255), QStringLiteral("Сосуд Р-14"));
        EXPECT_EQ(+f.rec.dwStartTime, uint32_t(kernel->startTime));
    }
}

TEST_F(MeasWorkers, AnUncreatableFolderAsksAndTheSystemStaysUsable)
{
    // A "folder" that is a plain file cannot hold files, whoever runs the test.
    QFile blocker(Path("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    control->env.folder = Path("blocked/");
    kernel->startAllowed = 1;
    boxes.answers = {IDNO};
    Prepare();
    const QString bad = Path("blocked/aem13_12_25#04.zkd");
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Неверный путь %1.\nИзменить?").arg(bad));
    EXPECT_EQ(kernel->startAllowed, 0);
    EXPECT_EQ(control->m_pDataFile, nullptr);
    EXPECT_TRUE(kernel->Calls({"NewMeas"}).isEmpty());

    // Yes offers the save dialog; its choice is tested again (here cancelled at the second ask).
    boxes.answers = {IDYES, IDNO};
    control->prompts = {Path("blocked/again.zkd")};
    Prepare();
    EXPECT_EQ(boxes.texts.size(), 3);
    EXPECT_EQ(boxes.texts[2], QStringLiteral("Неверный путь %1.\nИзменить?").arg(Path("blocked/again.zkd")));
    EXPECT_TRUE(control->ui.contains(
        QStringLiteral("prompt zkd ") +
        QString::fromUtf8("Файлы с измеренными данными (*.zkd, *.dat)|*.zkd;*.dat|Все файлы ( *.* )|*.*||")));

    // Yes with a good choice goes on with it.
    boxes.answers = {IDYES};
    control->prompts = {Path("good.zkd")};
    Prepare();
    ASSERT_NE(control->m_pDataFile, nullptr);
    EXPECT_EQ(control->m_pDataFile->fileName(), Path("good.zkd"));
    EXPECT_EQ(CopyAnsiToWide(control->m_MeasData.szDataFile, 255), Path("good.zkd"));
    // The oscillogram file in the same uncreatable folder: asked, refused, no start.
    EXPECT_EQ(boxes.texts.last(),
              QStringLiteral("Неверный путь %1.\nИзменить?").arg(Path("blocked/aem13_12_25#04.osc")));
    EXPECT_EQ(control->m_pSdoFile, nullptr);
    EXPECT_EQ(kernel->startAllowed, 0);

    // The operator picks a good folder: the system goes on as usual.
    control->env.folder = m_root;
    boxes.texts.clear();
    PrepareAndStart();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(kernel->GetSystemState(), SYS_RUNNING);
    EXPECT_NE(kernel->dataFile, nullptr);
}

TEST_F(MeasWorkers, AFullDiskStopsTheStartWithItsMessage)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full on this system";
    control->dialog = [](CMeasSummModel& v) {
        v.m_bNoData = 0;
        v.m_bNoSdo = 1;
        return IDOK;
    };
    control->DoNewMeas(0);
    ASSERT_NE(control->m_pDataFile, nullptr);
    // The data file is renamed onto a full disk: the overwrite question, then the device.
    control->CloseMeasFiles();
    CopyWideToAnsi(QStringLiteral("/dev/full"), control->m_MeasData.szDataFile, 255);
    boxes.answers = {IDYES};
    ASSERT_TRUE(control->CreateDataFile());
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Файл /dev/full существует. \nПерезаписать его?"));

    kernel->startAllowed = 1;
    kernel->log.clear();
    control->StartSystem(0);
    ASSERT_EQ(control->m_pDataFile, nullptr);
    ASSERT_EQ(kernel->fileErrors.size(), 1);
    EXPECT_EQ(kernel->fileErrors[0], QStringLiteral("/dev/full ") + N(CFileException::diskFull));
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Файл с измеренными данными содержит ошибку"));
    EXPECT_EQ(kernel->Calls({"H_", "D_Set"}), QStringList({"H_StartSystem", "H_StopSdo", "H_StopSystem"}));
    EXPECT_EQ(kernel->GetSystemState(), SYS_STOPPED);
    EXPECT_EQ(control->m_pDataFile, nullptr);
    EXPECT_EQ(kernel->startAllowed, 0);
    EXPECT_EQ(control->m_strTitle, QStringLiteral(" Zelkor PB-1 "));

    // And the next measurement works.
    PrepareAndStart();
    EXPECT_EQ(kernel->GetSystemState(), SYS_RUNNING);
    EXPECT_NE(kernel->dataFile, nullptr);
}

TEST_F(MeasWorkers, AnExistingFileIsOverwrittenOnlyWithConsent)
{
    const QString data = Path("aem13_12_25#04.zkd");
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    CopyWideToAnsi(data, control->m_MeasData.szDataFile, 255);
    boxes.answers = {IDNO};
    control->prompts = {QString()}; // the save dialog cancelled
    EXPECT_FALSE(control->CreateDataFile());
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Файл %1 существует. \nПерезаписать его?").arg(data));
    EXPECT_EQ(QFileInfo(data).size(), 7);
    EXPECT_EQ(control->m_pDataFile, nullptr);

    boxes.answers = {IDYES};
    EXPECT_TRUE(control->CreateDataFile());
    EXPECT_EQ(QFileInfo(data).size(), 0);

    // The oscillogram file: a new name chosen after No is tested again.
    control->CloseMeasFiles();
    const QString sdo = Path("x.osc");
    const QString other = Path("y.osc");
    for (const QString& p : {sdo, other}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    CopyWideToAnsi(sdo, control->m_MeasData.szSdoFile, 255);
    kernel->sdoFileError = 1;
    boxes.texts.clear();
    boxes.answers = {IDNO, IDYES};
    control->prompts = {other};
    EXPECT_TRUE(control->CreateSdoFile());
    EXPECT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(CopyAnsiToWide(control->m_MeasData.szSdoFile, 255), other);
    EXPECT_EQ(QFileInfo(sdo).size(), 3);
    EXPECT_EQ(kernel->sdoFileError, 0);
}

TEST_F(MeasWorkers, TheAutomaticRestartStopsAndBeginsTheNextFiles)
{
    PrepareAndStart();
    WriteRecords(control->m_pDataFile, 10);
    control->m_arrMarkerText = {QStringLiteral("a")};
    kernel->sdoState = 1;
    kernel->recordSdo = 1;
    kernel->sumEvents = 5;
    control->m_MeasData.dwStopReason = STOP_BY_TIME; // the repeat notice stored it
    kernel->log.clear();
    control->ui.clear();
    control->DoNewMeas(1);

    EXPECT_EQ(kernel->Calls({"H_", "D_", "NewMeas"}),
              QStringList({"D_StopSDO", "H_StopSdo", "H_StopSystem", "NewMeas 1 1"}));
    EXPECT_EQ(control->ui.first(), QStringLiteral("clear markers 1"));
    EXPECT_TRUE(control->m_arrMarkerText.isEmpty());
    EXPECT_EQ(control->m_bOscRecord, 1);
    EXPECT_EQ(kernel->startAllowed, 1);
    EXPECT_FALSE(control->ui.contains(QStringLiteral("dialog")));
    // The finished files are complete; the next ones are open and empty.
    const MeasFile d = ReadMeasFile(Path("aem13_12_25#04.zkd"), true);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(+d.rec.dwStopReason, STOP_BY_TIME);
    EXPECT_EQ(+d.rec.dwHitTotal, 5u);
    ASSERT_NE(control->m_pDataFile, nullptr);
    EXPECT_EQ(control->m_pDataFile->fileName(), Path("aem13_12_25#05.zkd"));
    ASSERT_NE(control->m_pSdoFile, nullptr);
    EXPECT_EQ(control->m_pSdoFile->fileName(), Path("aem13_12_25#05.osc"));
    EXPECT_EQ(g_nNumDataFile, 5);

    // The kernel's start notice starts it again, recording oscillograms as before.
    control->StartSystem(1);
    EXPECT_EQ(kernel->GetSystemState(), SYS_RUNNING);
    EXPECT_EQ(kernel->recordSdo, 1);
    EXPECT_EQ(control->m_bOscRecord, 0);
}

TEST_F(MeasWorkers, MarkersAndTheirTexts)
{
    kernel->running = 1;
    control->markerText = QStringLiteral("Трещина");
    control->OnMarker();
    EXPECT_TRUE(control->ui.contains(QStringLiteral("marker dialog 125")));
    EXPECT_TRUE(control->ui.contains(QStringLiteral("add marker 125")));
    control->markerAnswer = IDCANCEL;
    control->OnMarker();
    control->markerAnswer = IDOK;
    control->markerText.clear();
    control->OnMarker();
    EXPECT_EQ(kernel->Calls({"H_Insert"}),
              QStringList({"H_InsertTimeMarker 0", "H_InsertMarkerText Трещина 0", "H_InsertTimeMarker 1",
                           "H_InsertTimeMarker 2"}));
    EXPECT_EQ(control->m_arrMarkerText, QStringList({QStringLiteral("Трещина"), QString(), QString()}));
    EXPECT_EQ(control->GetMarkerText(0), QStringLiteral("Трещина"));
    EXPECT_TRUE(control->GetMarkerText(3).isEmpty());
    EXPECT_TRUE(control->GetMarkerText(-1).isEmpty());
}

// The operator's command, a calibration stage's text and an alarm all insert through one numbering:
// each marker's text goes into the file under its own number and no text reaches another's. A
// stage text inserts nothing while the system is stopped or when it is empty; paused, it does.
TEST_F(MeasWorkers, EveryProducerInsertsItsOwnNumberedMarker)
{
    kernel->running = 1;
    control->markerText = QStringLiteral("Трещина");
    control->OnMarker();
    control->InsertMarker(QStringLiteral("Калибровка: этап 1"));
    control->InsertMarker(QString());
    const int alarm = control->NewTimeMarker();
    control->SetMarkerText(alarm, QStringLiteral("Тревога"));
    kernel->paused = 1;
    control->InsertMarker(QStringLiteral("Калибровка: этап 2"));
    kernel->running = kernel->paused = 0;
    control->InsertMarker(QStringLiteral("Калибровка: этап 3"));

    EXPECT_EQ(alarm, 2);
    EXPECT_EQ(kernel->Calls({"H_Insert"}),
              QStringList({"H_InsertTimeMarker 0", "H_InsertMarkerText Трещина 0", "H_InsertTimeMarker 1",
                           "H_InsertMarkerText Калибровка: этап 1 1", "H_InsertTimeMarker 2",
                           "H_InsertMarkerText Тревога 2", "H_InsertTimeMarker 3",
                           "H_InsertMarkerText Калибровка: этап 2 3"}));
    EXPECT_EQ(control->m_arrMarkerText,
              QStringList({QStringLiteral("Трещина"), QStringLiteral("Калибровка: этап 1"), QStringLiteral("Тревога"),
                           QStringLiteral("Калибровка: этап 2")}));
    EXPECT_EQ(control->ui.count(QStringLiteral("add marker 125")), 4);
}

TEST_F(MeasWorkers, TheNewMeasurementCommandAsksWhileMeasuring)
{
    control->dialog = [](CMeasSummModel&) { return IDCANCEL; };
    control->OnNewMeas();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(control->ui.count(QStringLiteral("dialog")), 1);

    kernel->running = 1;
    boxes.answers = {IDNO};
    control->OnNewMeas();
    EXPECT_EQ(boxes.texts.last(),
              QStringLiteral("Вы действительно хотите завершить сбор данных и запустить новое измерение?"));
    EXPECT_TRUE(kernel->Calls({"H_StopSystem"}).isEmpty());
    boxes.answers = {IDYES};
    control->OnNewMeas();
    EXPECT_EQ(kernel->Calls({"H_StopSystem", "NewMeas"}), QStringList({"H_StopSystem", "NewMeas 1 0"}));
}

TEST_F(MeasWorkers, TheCalibrationIsAskedAndToldOnTheUserInterfaceThread)
{
    // Rows: calibration open, waiting for the start -> what the start and the stop ask and tell.
    const struct
    {
        bool open, waits;
        QStringList start, stop;
    } rows[] = {
        {false, false, {"open?", "started"}, {"open?"}},
        {true, false, {"open?", "waits?", "started"}, {"open?", "stopped"}},
        {true, true, {"open?", "waits?", "start", "started"}, {"open?", "stopped"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.start.join(' ').toStdString());
        Prepare();
        control->calibrOpen = row.open;
        control->calibrWaits = row.waits;
        kernel->startAllowed = 1;
        control->calibr.clear();
        control->StartSystem(0);
        EXPECT_EQ(control->calibr, row.start);
        control->calibr.clear();
        control->StopSystem();
        EXPECT_EQ(control->calibr, row.stop);
    }
}

// The frame's windows, the desktop's store and the file commands read and change the measurement
// record on the user-interface thread while the workers run: a worker reads and changes it only
// there. So do the frame's commands and dialogs with the radio tuning, the switch to record
// oscillograms again after a start, and the settings a file's configuration image, the oscillogram
// summary and a data file's channels put back hold (the hardware profiles, the general record, the
// oscillograph's): a worker reads and changes them only there too. Each step of a measurement's
// life runs watched (see TestControl::WatchRecord), and what it wrote into the files and handed the
// kernel comes from the record as that thread keeps it.
TEST_F(MeasWorkers, TheWorkersReadAndChangeTheRecordAndTheSettingsOnlyOnTheUserInterfaceThread)
{
    control->m_MeasData.nNumSdo = 100;
    kernel->sdoLimit = 10;
    kernel->sdoCount = 10;
    const struct
    {
        const char* step;
        std::function<void()> before; // the state the step begins in, made on the test's thread
        std::function<void()> run;
    } steps[] = {
        // A data file's settings in force: the preparation puts the channels back.
        {"new measurement", [&] { kernel->restore[0] = 1; }, [&] { Prepare(); }},
        {"start",
         [&] {
             kernel->startAllowed = 1;
             control->m_bOscRecord = 1; // recording is switched on again at the start
         },
         [&] { control->StartSystem(1); }},
        {"pause",
         [&] {
             kernel->unsavedData = 1;
             kernel->unsavedSdo = 1;
         },
         [&] { control->OnPause(); }},
        {"continue", [] {}, [&] { control->OnPause(); }},
        // No oscillograms recorded at the limit: the restarted measurement switches none on.
        {"automatic restart", [&] { kernel->recordSdo = 0; }, [&] { control->DoNewMeas(1); }},
        {"restarted start", [] {}, [&] { control->StartSystem(1); }},
        {"stop", [] {}, [&] { control->StopSystem(); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.before();
        control->recordChangedOffUi = 0;
        kernel->offUi.clear();
        control->WatchRecord(true);
        s.run();
        control->WatchRecord(false);
        EXPECT_EQ(control->recordChangedOffUi, 0);
        EXPECT_EQ(kernel->offUi, QStringList());
    }
    EXPECT_EQ(kernel->Calls({"H_RestoreChannels"}), QStringList({"H_RestoreChannels"}));
    EXPECT_EQ(kernel->Calls({"D_SetUpperLimitTime", "D_SetNumSDO", "D_DontWriteData", "NewMeas"}),
              QStringList({"D_SetUpperLimitTime 0 5 1000000", "D_SetNumSDO 100", "D_DontWriteData 0",
                           "NewMeas 0 0", "D_SetNumSDO 110", "NewMeas 1 2"}));
    EXPECT_EQ(kernel->recordSdo, 0);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(kernel->fileErrors.isEmpty());
    // The first measurement's files and the restarted one's, each named in its own record.
    for (const char* number : {"04", "05"}) {
        for (const char* ext : {"zkd", "osc"}) {
            const QString name = QStringLiteral("aem13_12_25#%1.%2").arg(QString::fromLatin1(number), QString::fromLatin1(ext));
            SCOPED_TRACE(name.toStdString());
            const MeasFile f = ReadMeasFile(m_root + name, QString::fromLatin1(ext) == QStringLiteral("zkd"));
            ASSERT_TRUE(f.ok);
            EXPECT_EQ(f.Text(f.rec.szObject, 255), QStringLiteral("Сосуд Р-12"));
            EXPECT_EQ(f.DataName(), m_root + QStringLiteral("aem13_12_25#%1.zkd").arg(QString::fromLatin1(number)));
            EXPECT_EQ(f.SdoName(), m_root + QStringLiteral("aem13_12_25#%1.osc").arg(QString::fromLatin1(number)));
            EXPECT_EQ(+f.rec.dwStartTime, uint32_t(kernel->startTime));
            EXPECT_NE(+f.rec.dwStopTime, 0u);
        }
    }
    EXPECT_EQ(g_nNumDataFile, 6);
    EXPECT_EQ(g_nNumSdoFile, 6);
}
