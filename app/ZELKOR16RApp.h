// The program's application object: it owns the one kernel, reads the command line, finds the
// configuration file, initialises the kernel, restores the per-user settings and creates the main
// frame; then it either runs a batch job and ends or shows the frame and opens the files named on
// the command line. Beside it live the program-wide file-naming globals and the helpers every part
// of the program uses: remembered folders per file type, folder checks and path splitting, the file
// dialog with its overwrite question, the message pump and the attenuation table.
#pragma once

#include "AttenPoint.h"
#include "CommandLine.h"
#include "ProgramIds.h"
#include "RecentFileList.h"

#include "common/MsgMan.h"
#include "kernel/Kernel.h"

#include <QApplication>
#include <QString>

#include <functional>
#include <memory>

class CMainFrame;
class QSessionManager;

// Program-wide file-naming state: the numbers of the next data and oscillogram files and the base
// names of new files ("Files" section of the profile).
extern int g_nNumDataFile;
extern int g_nNumSdoFile;
extern QString g_strDataBaseName;
extern QString g_strSdoBaseName;

// Lengths of the recent-file lists (their commands: cmd::ID_FILE_MRU_FILE1, ID_FILE_MRU_SDO1).
constexpr int RECENT_FILE_COUNT = 10;
constexpr int RECENT_SDO_COUNT = 6;

class CZELKOR16RApp : public QApplication
{
    Q_OBJECT
public:
    CZELKOR16RApp(int& argc, char** argv);
    ~CZELKOR16RApp() override;

    // The program's application object (null while none exists).
    static CZELKOR16RApp* GetApp();
    // Makes Qt's own texts (standard buttons, file dialogs, context menus) Russian: installs Qt's
    // Russian translations into the running application. false when they are not installed.
    static bool LoadQtTranslations();
    // Qt formats numbers, dates and file sizes (the file dialogs) by the system's locale. Where the
    // system names none (unset, C or POSIX), the program's language is named for Qt, which needs no
    // installed locale for it: the LANG value to set before the application is made, empty to keep
    // the environment as it is. The C library keeps its own numbers (see the constructor).
    static QByteArray LocaleForQt(const QByteArray& lcAll, const QByteArray& lang);
    static void ChooseLocale();

    // Start-up; FALSE ends the program without entering the message loop (also the normal end of
    // the batch modes).
    BOOL InitInstance();
    // End: writes the recent-file lists; returns exitCode.
    int ExitInstance(int exitCode);

    void AddRecentSdoFile(const QString& path);
    void AddRecentDataFile(const QString& path);
    CRecentFileList* RecentFileList() const { return m_pRecentFileList.get(); }
    CRecentFileList* RecentSdoList() const { return m_pRecentSdoList.get(); }

    // The two recent-file lists, read from the profile (start-up).
    void CreateRecentLists();
    // Commands of the application object: the file of a recent-file entry opened in frame (null:
    // the program's frame).
    void OnOpenRecentData(UINT id, CMainFrame* frame = nullptr);
    void OnOpenRecentSdo(UINT id, CMainFrame* frame = nullptr);
    void OnAbout();

    // ---- folders and paths ----
    // The process's current folder with a final '/'.
    static void GetCurrentFolder(QString* out);
    // 0 for an empty (blank) folder; 1 when the folder can be entered (out = its full path with a
    // final '/'); -1 when it cannot (out = the trimmed text). The current folder is left as it was.
    static int CheckFolder(const QString& folder, QString* out);
    // Splits path into its folder (full path with a final '/', empty when the path has none, the
    // current folder for an empty path) and its file name; FALSE when the folder cannot be entered
    // (folder = the folder text as written).
    static BOOL SplitFilePath(const QString& path, QString* folder, QString* name);
    // The folder to offer for a file of type: the remembered "<type>_Save" or "<type>_Load" folder
    // of the profile, else the folder of path; it becomes the current folder.
    static QString GetFolder(const QString& type, int forSave, const QString& path);
    // Remembers the folder of path for type: mode 1 the load folder, 0 the save folder, 2 both.
    static void StoreFolder(const QString& path, const QString& type, int mode);

    // ---- file dialog ----
    // The open or save dialog; a save on an existing file asks string 132 and shows the dialog
    // again on No. filter is in the "Text|*.a;*.b|...||" form. TRUE with the chosen path.
    static BOOL PromptFileName(QString* path, BOOL open, const QString& filter, const QString& defaultExt,
                               const QString& fileName, const QString& initialFolder);
    // The dialog alone (the file-name seam's), without the overwrite question. TRUE with the
    // chosen path.
    static BOOL FileDialog(QString* path, BOOL open, const QString& filter, const QString& defaultExt,
                           const QString& fileName, const QString& initialFolder);
    // "Text|*.a;*.b|All|*.*||" as the dialog's filter list.
    static QStringList ConvertFilter(const QString& filter);
    // The open dialog with several files to choose; TRUE with the chosen paths in their order.
    static BOOL PromptFileNames(QStringList* paths, const QString& filter, const QString& defaultExt,
                                const QString& initialFolder);

    // ---- message pump ----
    // Keeps the windows alive during long work on the user-interface thread: serves the waiting
    // events for a bounded time, then runs the idle work (the frame's command states).
    void PumpPendingMessages();

    // ---- attenuation table ----
    // Amplitude in dB at distance x by linear interpolation between the table's points
    // (ascending distances); the first point's amplitude up to its distance, the last one's
    // beyond the last distance; 0 for an empty table.
    static float GetAttenAmp(const TAGAttenPoint* table, int count, float x);
    // Attenuation per metre at x: (first amplitude - GetAttenAmp(x)) / x; 0 for an empty table
    // or x = 0.
    static float GetAttenCoef(const TAGAttenPoint* table, int count, float x);
    int GetAttenCount() const { return m_nAttenCount; }
    void SetAttenCount(int n) { m_nAttenCount = n; }
    // Copies n points (at most those held) into out.
    void GetAttenTable(void* out, int n) const;
    // Keeps a copy of n points; the count is set separately.
    void SetAttenTable(const void* points, int n);
    const TAGAttenPoint* AttenTable() const { return m_pAttenTable.get(); }

    // ---- start-up steps ----
    // The configuration file to use: the one named (looked for in its own folder, else the
    // look-up folder, then the current folder) or the program folder's default after a question
    // (no question in export mode). Empty when there is none.
    static QString FindConfigFile(const QString& named, const QString& lookupFolder, bool exportMode,
                                  const QString& programFolder);
    // Reads the "Files" values into the file-naming globals; today is the dated base name of today.
    static void LoadFileNaming(const QString& today);
    // Writes the "Files" values: the base names (their file-name part), the counters and today's
    // date. From any thread: the profile is written on the window thread (a caller elsewhere waits
    // for it), whose settings cache is shared by the whole program.
    static void StoreFileNaming(const QString& dataBase, int dataCounter, const QString& sdoBase,
                                int sdoCounter);
    // Once a measurement's files are made (dataFile, sdoFile: which of them): stores the naming as
    // the measurement's stop will leave it, its counters past those files, so that a program that
    // ends before that stop (a crash, a power cut) proposes new names at its next start, never
    // those of the files just made. Called by the thread that moves the naming globals on (the
    // new-measurement worker), which it reads.
    static void StoreNamingPastFiles(bool dataFile, bool sdoFile);
    // A file named on the command line whose folder is missing or absent is looked for in the
    // look-up folder (which is then remembered for loading files of type).
    static QString ResolveStartupPath(const QString& path, const QString& lookupFolder, const QString& type);
    // Today's dated base name, "aem%d_%m_%y" of the local date.
    static QString TodayBaseName();

    CKernel m_Kernel;
    CMsgMan m_MsgMan;
    int m_nAttenCount = 0;
    std::unique_ptr<TAGAttenPoint[]> m_pAttenTable;
    CMainFrame* m_pMainFrame = nullptr;
    std::unique_ptr<CRecentFileList> m_pRecentSdoList;

private:
    void OpenStartupFiles(const CCommandLine& cmd);
    void OnCommitDataRequest(QSessionManager& manager);
    void OnAboutToQuit();

    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    int m_nAttenSize = 0;
    QString m_strHelpFile;
};
