/*
 * Runs the program from start to end: it reads the command line, finds the configuration, starts
 * the kernel, builds the main frame, and then either does a one-off job or opens the files named
 * at the start. It also keeps what outlasts a run in the user's profile: the folders last used,
 * the recent files, and the base names and counters of new data files. The path helpers build on
 * each other: CheckFolder tests a folder, SplitFilePath uses it, and GetFolder, StoreFolder and
 * the start-up look-ups use SplitFilePath.
 */
#include "ZELKOR16RApp.h"

#include "AboutDlg.h"
#include "AppHelpers.h"
#include "MainFrame.h"
#include "MeasNaming.h"

#include "common/ModuleStrings.h"
#include "desk/DeskStrings.h"
#include "files/FilePrompt.h"
#include "files/FileStrings.h"
#include "location/setup/SetupStrings.h"
#include "platform/Dialogs.h"
#include "platform/FileFilter.h"
#include "platform/GuiThread.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QSessionManager>
#include <QTranslator>

#include <clocale>

#include <algorithm>
#include <cmath>
#include <new>

// LoadFileNaming fills these four from the profile, and StoreNamingPastFiles reads them to work
// out what to store.
int g_nNumDataFile = 1;
int g_nNumSdoFile = 1;
QString g_strDataBaseName;
QString g_strSdoBaseName;

namespace
{

CZELKOR16RApp* s_pApp = nullptr;

// Folders are passed around with their closing slash, so that a file name can be appended
// directly.
QString WithSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The text with its first "%s" replaced by arg.
QString FormatOne(QString text, const QString& arg)
{
    // Only the first "%s" is replaced, so one that occurs inside arg stays as it is.
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, arg);
    return text;
}

} // namespace

CZELKOR16RApp::CZELKOR16RApp(int& argc, char** argv) : QApplication(argc, argv)
{
    s_pApp = this;
    // The C library's number conversions keep the point, whatever locale the application took.
    std::setlocale(LC_NUMERIC, "C");
    setApplicationName(zk::LoadString(ids::IDS_APP_TITLE));
    LoadQtTranslations();
    connect(this, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager& manager) { OnCommitDataRequest(manager); });
    connect(this, &QCoreApplication::aboutToQuit, this, [this] { OnAboutToQuit(); });
}

CZELKOR16RApp::~CZELKOR16RApp()
{
    // The frame goes before the kernel it uses; the kernel member goes before the application base.
    delete m_pMainFrame;
    m_pMainFrame = nullptr;
    // Cleared only by the object it points to.
    if (s_pApp == this)
        s_pApp = nullptr;
}

CZELKOR16RApp* CZELKOR16RApp::GetApp()
{
    return s_pApp;
}

// Gives the LANG value to set, or nothing when the environment is to stay as it is. LANG "C.UTF-8"
// with no LC_ALL gives Russian; LANG "en_US.UTF-8", or an LC_ALL of whatever value, even "C",
// gives nothing.
QByteArray CZELKOR16RApp::LocaleForQt(const QByteArray& lcAll, const QByteArray& lang)
{
    auto unnamed = [](const QByteArray& v) {
        return v.isEmpty() || v == "C" || v == "POSIX" || v.startsWith("C.");
    };
    if (!lcAll.isEmpty() || !unnamed(lang))
        return QByteArray(); // the operator's choice
    return QByteArrayLiteral("ru_RU.UTF-8");
}

// Changes the environment of the process, so it has an effect only before the application object
// is constructed, when Qt takes its locale from there.
void CZELKOR16RApp::ChooseLocale()
{
    const QByteArray lang = LocaleForQt(qgetenv("LC_ALL"), qgetenv("LANG"));
    if (!lang.isEmpty())
        qputenv("LANG", lang);
}

bool CZELKOR16RApp::LoadQtTranslations()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // Installed once per application; the translator lives as long as the application does.
    if (app->findChild<QTranslator*>(QStringLiteral("qtRussian")))
        return true;
    auto* translator = new QTranslator(app);
    translator->setObjectName(QStringLiteral("qtRussian"));
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // "qt_ru" gathers the catalogues of the Qt modules the program uses.
    if (!translator->load(russian, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A translator left behind would be found by its name on the next call and reported as
        // loaded.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

// ---- start-up and end ----------------------------------------------------------------------

BOOL CZELKOR16RApp::InitInstance()
{
    platform::AttachToQtLoop();
    // With this off, closing the last window does not end the event loop; something has to ask for
    // the end explicitly.
    setQuitOnLastWindowClosed(false);

    // Default folders: the filters beside the program; no look-up or new-data folder.
    const QString programFolder = WithSlash(applicationDirPath());
    m_strHelpFile =
        programFolder + QFileInfo(applicationFilePath()).completeBaseName() + QStringLiteral(".hlp");
    CCommandLine cmd;
    cmd.m_strFiltersFolder = programFolder + QStringLiteral("Filters");
    // mid(1) leaves out the program's own name.
    cmd.Parse(arguments().mid(1));

    // The per-user profile lives under "Kestrova".
    setOrganizationName(QStringLiteral("Kestrova"));
    platform::SetProfileApplication(zk::LoadString(ids::IDS_APP_TITLE));

    // May put a question to the operator. The result is empty when no file was found or the
    // default was declined, and the kernel is then started with an empty name.
    const QString config = FindConfigFile(cmd.m_strFiles[CCommandLine::SLOT_CONFIG], cmd.m_strLookupFolder,
                                          cmd.m_bExport, programFolder);
    if (!config.isEmpty()) {
        // Mode 2 remembers the folder both for loading and for saving.
        StoreFolder(config, QStringLiteral("CFG"), 2);
        cmd.m_strFiles[CCommandLine::SLOT_CONFIG] = config;
    }

    // A failed start of the kernel ends the program only when the kernel is not offline.
    if (!m_Kernel.InitKernel(cmd.m_bOffline ? 1 : 0, config, cmd.m_strFiltersFolder) && !m_Kernel.IsOffline())
        return FALSE;

    CreateRecentLists();

    LoadFileNaming(TodayBaseName());

    m_pMainFrame = new CMainFrame(m_Kernel);

    const QString* files = cmd.m_strFiles;
    // Needs the filter and both data files; with one of them missing the start goes on as usual.
    // This is tested before the export, so it wins when both are asked for.
    if (!files[CCommandLine::SLOT_FILTER].isEmpty() && !files[CCommandLine::SLOT_DATA1].isEmpty() &&
        !files[CCommandLine::SLOT_DATA2].isEmpty()) {
        m_pMainFrame->OpenFilterView(files[CCommandLine::SLOT_DATA1], files[CCommandLine::SLOT_DATA2],
                                     files[CCommandLine::SLOT_FILTER], files[CCommandLine::SLOT_SDO]);
        m_pMainFrame->m_bAskExit = 0;
        return FALSE;
    }
    // Runs before LoadFrame and show, so the normal start-up of the window is skipped. A data file
    // and an oscillogram file can both be exported in one run.
    if (cmd.m_bExport) {
        if (!files[CCommandLine::SLOT_DATA1].isEmpty())
            m_pMainFrame->DoDataExport(files[CCommandLine::SLOT_DATA1], files[CCommandLine::SLOT_TEXT],
                                       QString());
        if (!files[CCommandLine::SLOT_SDO].isEmpty())
            m_pMainFrame->DoSDOExport(files[CCommandLine::SLOT_SDO], files[CCommandLine::SLOT_TEXT],
                                      QString());
        m_pMainFrame->m_bAskExit = 0;
        return FALSE;
    }

    if (!m_pMainFrame->LoadFrame())
        return FALSE;
    m_pMainFrame->show();
    // The frame's placement as the first showing made it belongs to the start, not to a change.
    m_pMainFrame->AcceptSettingsAsSaved();
    m_Kernel.ChangeTray(0, 0);
    m_pMainFrame->update();
    m_pMainFrame->SetTitle(QStringLiteral(" %1 ").arg(m_pMainFrame->GetModelName()));
    m_Kernel.SetHelpFile(m_strHelpFile);

    // Comes after the window is shown and its settings are accepted, so the files open in a
    // finished frame.
    OpenStartupFiles(cmd);

    if (!cmd.m_strNewDataFolder.isEmpty()) {
        // The dot stands in for a file name, because StoreFolder keeps only what precedes the last
        // slash: "/data/new/." gives "/data/new/". Mode 0 changes the saving folder alone, so the
        // loading folder stays as the files opened above left it.
        StoreFolder(cmd.m_strNewDataFolder + QLatin1Char('.'), QStringLiteral("ZKD"), 0);
        StoreFolder(cmd.m_strNewDataFolder + QLatin1Char('.'), QStringLiteral("OSC"), 0);
    }
    return TRUE;
}

// Opens each file named on the command line. A bare name is looked for in the look-up folder,
// except for the project, whose path is used as given.
void CZELKOR16RApp::OpenStartupFiles(const CCommandLine& cmd)
{
    const QString* files = cmd.m_strFiles;
    const QString& lookup = cmd.m_strLookupFolder;
    CMainFrame* frame = m_pMainFrame;
    if (!files[CCommandLine::SLOT_DATA1].isEmpty())
        frame->DataFileOpen(
            ResolveStartupPath(files[CCommandLine::SLOT_DATA1], lookup, QStringLiteral("ZKD")), 0, 0);
    if (!files[CCommandLine::SLOT_SDO].isEmpty())
        frame->SdoFileOpen(ResolveStartupPath(files[CCommandLine::SLOT_SDO], lookup, QStringLiteral("OSC")),
                           0);
    if (!files[CCommandLine::SLOT_CALIBR].isEmpty())
        frame->ClbFileOpen(
            ResolveStartupPath(files[CCommandLine::SLOT_CALIBR], lookup, QStringLiteral("CLB")), 0);
    if (!files[CCommandLine::SLOT_LOC].isEmpty())
        frame->LocFileOpen(ResolveStartupPath(files[CCommandLine::SLOT_LOC], lookup, QStringLiteral("LFG")),
                           0);
    if (!files[CCommandLine::SLOT_PICTURE].isEmpty())
        frame->PictureFileOpen(
            ResolveStartupPath(files[CCommandLine::SLOT_PICTURE], lookup, QStringLiteral("WMF")));
    if (!files[CCommandLine::SLOT_PROJECT].isEmpty())
        frame->LoadProject(files[CCommandLine::SLOT_PROJECT]);
    if (!files[CCommandLine::SLOT_MESH].isEmpty())
        frame->AseFileOpen(ResolveStartupPath(files[CCommandLine::SLOT_MESH], lookup, QStringLiteral("ASE")));
}

int CZELKOR16RApp::ExitInstance(int exitCode)
{
    // The lists are written while the frame still exists. The oscillogram list is also released,
    // and the functions using it test for that.
    if (m_pRecentSdoList) {
        m_pRecentSdoList->WriteList();
        m_pRecentSdoList.reset();
    }
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
    delete m_pMainFrame;
    // Cleared so that the destructor does not delete the frame a second time.
    m_pMainFrame = nullptr;
    return exitCode;
}

// Answers the desktop's request to end the session. Without permission to interact, the frame is
// told so through QueryEndSession and must decide without asking the operator.
void CZELKOR16RApp::OnCommitDataRequest(QSessionManager& manager)
{
    if (!m_pMainFrame)
        return;
    const bool interactive = manager.allowsInteraction();
    const bool agreed = m_pMainFrame->QueryEndSession(interactive);
    // Permission to interact is exclusive among the session's programs, so it is given back as
    // soon as the questions are over.
    if (interactive)
        manager.release();
    if (!agreed)
        manager.cancel();
}

void CZELKOR16RApp::OnAboutToQuit()
{
    // The loop ends without the frame having closed and without a quit request of the kernel:
    // the session ended regardless of a refusal. The measurement is stopped and the files closed.
    if (m_pMainFrame && !m_pMainFrame->IsClosed() && !m_pMainFrame->IsQuitRequested())
        m_pMainFrame->CloseForSessionEnd();
}

// Looks for the configuration in its own or the look-up folder, then in the current folder, and
// last beside the program under the default name. Each folder tried without success is added to
// the message, so the final question shows where the search went.
QString CZELKOR16RApp::FindConfigFile(const QString& named, const QString& lookupFolder, bool exportMode,
                                      const QString& programFolder)
{
    const QString defaultName = zk::LoadString(desk::IDS_DEFAULT_CONFIG);
    QString folder;
    QString name;
    if (!named.isEmpty()) {
        // A bare name splits successfully but with an empty folder, and a folder that cannot be
        // entered makes the split fail; the look-up folder is used in both cases.
        if (!SplitFilePath(named, &folder, &name) || folder.isEmpty())
            folder = lookupFolder;
    } else {
        name = defaultName;
    }

    QString message = FormatOne(zk::LoadString(ids::IDS_CFG_NOT_FOUND), name);
    // Without a name on the command line the folder is empty, so the search begins in the current
    // folder.
    if (!folder.isEmpty()) {
        if (QFileInfo(folder + name).isFile())
            return folder + name;
        message += QLatin1Char('[') + folder + QStringLiteral("]\n");
    }
    QString current;
    GetCurrentFolder(&current);
    if (QFileInfo(current + name).isFile())
        return current + name;
    message += QLatin1Char('[') + current + QStringLiteral("]\n");

    const QString fallback = programFolder + defaultName;
    // Checked before asking, so that a file that does not exist is not offered.
    if (!QFileInfo(fallback).isFile())
        return QString();
    // An export takes the default without a question, as it may run with nobody to answer.
    if (exportMode)
        return fallback;
    message += zk::LoadString(ids::IDS_CFG_LOAD_DEFAULT) + fallback + QStringLiteral("]?");
    return CMsgMan::YesNoMsg(message) ? fallback : QString();
}

QString CZELKOR16RApp::TodayBaseName()
{
    QString today;
    FormatTime(time(nullptr), &today, QStringLiteral("aem%d_%m_%y"));
    return today;
}

void CZELKOR16RApp::LoadFileNaming(const QString& today)
{
    const QString files = QStringLiteral("Files");
    g_nNumDataFile = platform::GetProfileInt(files, QStringLiteral("NumDataFile"), 1);
    g_nNumSdoFile = platform::GetProfileInt(files, QStringLiteral("NumSDOFile"), 1);
    const QString date = platform::GetProfileString(files, QStringLiteral("Date"));
    const QString baseData = platform::GetProfileString(files, QStringLiteral("BaseDataName"));
    const QString baseSdo = platform::GetProfileString(files, QStringLiteral("BaseSDOName"));
    // A stored base name that is the stored day's dated name carries on with its counter; any
    // other (and a first start, with nothing stored) begins with today's name. The counter starts
    // again at 1 on another day.
    auto take = [&](const QString& base, QString* name, int* counter) {
        // With "aem05_03_24" stored as both day and base name and the counter at 7, the next start
        // goes on with that name and 7, even on a later day.
        if (!date.isEmpty() && date == base) {
            *name = base;
            return;
        }
        *name = today;
        // A base name the operator chose is replaced by today's name, but on the same day its
        // counter is kept.
        if (date != today)
            *counter = 1;
    };
    take(baseData, &g_strDataBaseName, &g_nNumDataFile);
    take(baseSdo, &g_strSdoBaseName, &g_nNumSdoFile);
}

// Writes the names and counters for LoadFileNaming to read at the next start. A call from another
// thread is handed to the GUI thread, where the function calls itself again.
void CZELKOR16RApp::StoreFileNaming(const QString& dataBase, int dataCounter, const QString& sdoBase,
                                    int sdoCounter)
{
    if (!platform::detail::IsGuiThread() && QCoreApplication::instance()) {
        // The lambda holds the arguments by reference, so it has to finish before this function
        // returns.
        platform::detail::CallOnGuiThread(
            [&]() -> LRESULT {
                StoreFileNaming(dataBase, dataCounter, sdoBase, sdoCounter);
                return 0;
            },
            "StoreFileNaming");
        return;
    }
    const QString files = QStringLiteral("Files");
    platform::WriteProfileInt(files, QStringLiteral("NumDataFile"), dataCounter);
    platform::WriteProfileInt(files, QStringLiteral("NumSDOFile"), sdoCounter);
    // Drops the folder and the last extension: "/data/tank.01.zkd" is stored as "tank.01".
    platform::WriteProfileString(files, QStringLiteral("BaseDataName"),
                                 QFileInfo(dataBase).completeBaseName());
    platform::WriteProfileString(files, QStringLiteral("BaseSDOName"), QFileInfo(sdoBase).completeBaseName());
    // The day of this write, not of the base name; LoadFileNaming compares the two to see whether
    // the dated name can carry on.
    platform::WriteProfileString(files, QStringLiteral("Date"), TodayBaseName());
}

// Works on copies of the counters: the advanced values go to the profile, while the running
// program's own counters stay unchanged.
void CZELKOR16RApp::StoreNamingPastFiles(bool dataFile, bool sdoFile)
{
    int data = g_nNumDataFile, sdo = g_nNumSdoFile;
    CMeasNaming::CountersPastFiles(g_strDataBaseName, g_strSdoBaseName, dataFile, sdoFile, &data, &sdo);
    StoreFileNaming(g_strDataBaseName, data, g_strSdoBaseName, sdo);
}

// Turns "run.zkd" with the look-up folder "/data/" into "/data/run.zkd". A path whose folder can
// be entered is returned unchanged. When the folder cannot be entered, only the file name is kept
// and joined to the look-up folder, which must end with a slash.
QString CZELKOR16RApp::ResolveStartupPath(const QString& path, const QString& lookupFolder,
                                          const QString& type)
{
    QString folder;
    QString name;
    const BOOL split = SplitFilePath(path, &folder, &name);
    if ((!split || folder.isEmpty()) && !lookupFolder.isEmpty()) {
        // Mode 1 remembers the look-up folder for loading only.
        StoreFolder(lookupFolder + name, type, 1);
        return lookupFolder + name;
    }
    return path;
}

// ---- recent files and commands ------------------------------------------------------------------

void CZELKOR16RApp::AddRecentSdoFile(const QString& path)
{
    if (m_pRecentSdoList)
        m_pRecentSdoList->Add(path);
}

void CZELKOR16RApp::AddRecentDataFile(const QString& path)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(path);
}

// Must run before the recent files are used: until then the functions that add or open them do
// nothing.
void CZELKOR16RApp::CreateRecentLists()
{
    m_pRecentFileList =
        std::make_unique<CRecentFileList>(cmd::ID_FILE_MRU_FILE1, QStringLiteral("Recent File List"),
                                          QStringLiteral("File%d"), RECENT_FILE_COUNT, 0);
    m_pRecentFileList->ReadList();
    m_pRecentSdoList =
        std::make_unique<CRecentFileList>(cmd::ID_FILE_MRU_SDO1, QStringLiteral("Recent SDO File List"),
                                          QStringLiteral("SDOFile%d"), RECENT_SDO_COUNT, 30);
    m_pRecentSdoList->ReadList();
}

void CZELKOR16RApp::OnOpenRecentData(UINT id, CMainFrame* frame)
{
    if (!frame)
        frame = m_pMainFrame;
    if (!m_pRecentFileList || !frame)
        return;
    // The menu commands are numbered in sequence, so the first one's id plus 2 means index 2. An
    // id outside the list as it now stands is ignored.
    const int index = int(id) - int(cmd::ID_FILE_MRU_FILE1);
    if (index < 0 || index >= m_pRecentFileList->GetCount())
        return;
    frame->DataFileOpen(m_pRecentFileList->GetPath(index), 0, 0);
}

void CZELKOR16RApp::OnOpenRecentSdo(UINT id, CMainFrame* frame)
{
    if (!frame)
        frame = m_pMainFrame;
    if (!m_pRecentSdoList || !frame)
        return;
    const int index = int(id) - int(cmd::ID_FILE_MRU_SDO1);
    if (index < 0 || index >= m_pRecentSdoList->GetCount())
        return;
    frame->SdoFileOpen(m_pRecentSdoList->GetPath(index), 0);
}

void CZELKOR16RApp::OnAbout()
{
    CAboutDlg dlg(m_pMainFrame);
    platform::RunModal(dlg);
}

// ---- folders and paths --------------------------------------------------------------------------

void CZELKOR16RApp::GetCurrentFolder(QString* out)
{
    if (out)
        *out = WithSlash(QDir::currentPath());
}

// Returns 1 for a folder that can be entered, 0 for an empty or blank name and -1 for one that
// cannot be entered. On 1, out is the full path with a closing slash; on -1 it is the trimmed name
// as given.
int CZELKOR16RApp::CheckFolder(const QString& folder, QString* out)
{
    if (out)
        out->clear();
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty())
        return 0;
    const QString remembered = QDir::currentPath();
    // Entering the folder both tests it and turns a relative name into a full path. The current
    // folder belongs to the whole process, so it is put back below.
    if (!QDir::setCurrent(trimmed)) {
        if (out)
            *out = trimmed;
        return -1;
    }
    if (out)
        *out = WithSlash(QDir::currentPath());
    QDir::setCurrent(remembered);
    return 1;
}

// Splits at the last slash. "/data/run.zkd" gives "/data/" and "run.zkd"; "run.zkd" gives an empty
// folder and still TRUE. FALSE means that the folder cannot be entered; it is then returned as
// written, and the name is filled in all the same.
BOOL CZELKOR16RApp::SplitFilePath(const QString& path, QString* folder, QString* name)
{
    if (folder)
        folder->clear();
    if (name)
        name->clear();
    if (path.isEmpty()) {
        // An empty path stands for the current folder, unlike a bare name, whose folder stays
        // empty.
        GetCurrentFolder(folder);
        return TRUE;
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString dir = slash < 0 ? QString() : path.left(slash + 1);
    if (name)
        *name = path.mid(slash + 1);
    QString full;
    switch (CheckFolder(dir, &full)) {
    case 1:
        if (folder)
            *folder = full;
        return TRUE;
    case 0:
        return TRUE;
    default:
        if (folder)
            *folder = dir;
        return FALSE;
    }
}

// Gives the folder a file dialog should start in. A folder remembered for the type comes before
// the one in path, but a path whose folder cannot be entered is answered at once, without looking
// at the profile.
QString CZELKOR16RApp::GetFolder(const QString& type, int forSave, const QString& path)
{
    QString folder;
    if (!SplitFilePath(path, &folder, nullptr))
        return folder;
    const QString remembered = platform::GetProfileString(
        QStringLiteral("Folders"), type + (forSave ? QStringLiteral("_Save") : QStringLiteral("_Load")));
    if (!remembered.isEmpty())
        folder = remembered;
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
    return folder;
}

// Mode 0 remembers the folder for saving, 1 for loading and any other value for both. A folder
// that cannot be entered is not stored. A bare name stores an empty entry, which GetFolder passes
// over.
void CZELKOR16RApp::StoreFolder(const QString& path, const QString& type, int mode)
{
    QString folder;
    if (!SplitFilePath(path, &folder, nullptr))
        return;
    if (mode != 0)
        platform::WriteProfileString(QStringLiteral("Folders"), type + QStringLiteral("_Load"), folder);
    if (mode != 1)
        platform::WriteProfileString(QStringLiteral("Folders"), type + QStringLiteral("_Save"), folder);
}

// ---- file dialog ----------------------------------------------------------------------------------

QStringList CZELKOR16RApp::ConvertFilter(const QString& filter)
{
    return platform::FileDialogFilters(filter);
}

BOOL CZELKOR16RApp::PromptFileNames(QStringList* paths, const QString& filter, const QString& defaultExt,
                                    const QString& initialFolder)
{
    return CFilePrompt::AskMany(paths, filter, defaultExt, initialFolder) ? TRUE : FALSE;
}

BOOL CZELKOR16RApp::FileDialog(QString* path, BOOL open, const QString& filter, const QString& defaultExt,
                               const QString& fileName, const QString& initialFolder)
{
    platform::FileNameRequest request;
    request.mode = open ? platform::FileNameRequest::openFile : platform::FileNameRequest::saveFile;
    request.filter = filter;
    request.defaultExt = defaultExt;
    request.fileName = fileName;
    request.folder = initialFolder;
    return platform::AskFileName(request, path) ? TRUE : FALSE;
}

BOOL CZELKOR16RApp::PromptFileName(QString* path, BOOL open, const QString& filter, const QString& defaultExt,
                                   const QString& fileName, const QString& initialFolder)
{
    return CFilePrompt::Ask(path, open != FALSE, filter, defaultExt, fileName, initialFolder) ? TRUE : FALSE;
}

// ---- message pump ---------------------------------------------------------------------------------

void CZELKOR16RApp::PumpPendingMessages()
{
    // A bounded pass, so that a flood of events cannot hold the caller.
    processEvents(QEventLoop::AllEvents, 50);
    // Tested after the events have run, as there is no frame early in the start or after
    // ExitInstance.
    if (m_pMainFrame)
        m_pMainFrame->UpdateCommandStates();
}

// ---- attenuation table ----------------------------------------------------------------------------

float CZELKOR16RApp::GetAttenAmp(const TAGAttenPoint* table, int count, float x)
{
    return AttenAmpAt(table, count, x);
}

float CZELKOR16RApp::GetAttenCoef(const TAGAttenPoint* table, int count, float x)
{
    return AttenCoefAt(table, count, x);
}

// Copies at most the points held: asked for 10 with 4 in the table, it writes 4 and leaves the
// rest of out alone. Without a table out is not touched, so the caller should prepare it
// beforehand.
void CZELKOR16RApp::GetAttenTable(void* out, int n) const
{
    if (!out || n <= 0 || !m_pAttenTable)
        return;
    std::memcpy(out, m_pAttenTable.get(), size_t(std::min(n, m_nAttenSize)) * sizeof(TAGAttenPoint));
}

// Replaces the table with a copy, so the caller keeps its own array. No points, or n of 0 or less,
// just removes the table.
void CZELKOR16RApp::SetAttenTable(const void* points, int n)
{
    // The old table is freed before the new one is read, so points must not lie inside it.
    m_pAttenTable.reset();
    m_nAttenSize = 0;
    if (!points || n <= 0)
        return;
    TAGAttenPoint* copy = new (std::nothrow) TAGAttenPoint[size_t(n)];
    if (!copy) {
        // Without a table the count must not promise points.
        m_nAttenCount = 0;
        return;
    }
    std::memcpy(copy, points, size_t(n) * sizeof(TAGAttenPoint));
    m_pAttenTable.reset(copy);
    // Set only once the copy is in place; GetAttenTable limits its copying by this size.
    m_nAttenSize = n;
}
