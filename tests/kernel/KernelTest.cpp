// The kernel object: notifications (sent or posted, dropped before the window is set), off-line
// start-up with a configuration file, shutdown without threads left, and the members that do
// their own work.
#include "kernel/Kernel.h"
#include "BoxRecorder.h"
#include "DialogScript.h"
#include "ThreadCount.h"
#include "common/TextField.h"
#include "kernel/ConfigMan.h"
#include "kernel/Logger.h"
#include "kernel/OrveskApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

// The tests pass this number to SetNotifyWnd and the receiver compares against it, so both must
// use the same constant. The notification's code travels in wParam and its argument in lParam.
constexpr UINT WM_KERNEL_NOTIFY = WM_USER + 1;

// A main window stand-in that records the notifications it handles.
class NotifyReceiver : public CMsgTarget
{
public:
    // For the two list codes, arg holds the address of an array that is valid only during the
    // call, so tests must read array there and never follow arg. The thread is the one that
    // handled the message, not the one that sent it.
    struct Note {
        UINT message;
        WPARAM code;
        LPARAM arg;
        std::vector<UINT> array; // copy of the temporary array of codes 19 and 20
        std::thread::id thread;
    };

    // The handle goes here, while m_mutex and m_notes still exist; the base destructor runs only
    // after both are gone, and WindowProc needs them.
    ~NotifyReceiver() override { DestroyHandle(); }

    // Records whatever message arrives, not only kernel notifications. That is how WM_QUIT is
    // caught, and why a stray message would upset the tests that expect exactly one note.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Note n{message, wParam, lParam, {}, std::this_thread::get_id()};
        // Only these two codes carry a pointer in lParam. For the others it is a plain number,
        // such as 1234567 for code 18, and must not be dereferenced.
        if (message == WM_KERNEL_NOTIFY && (wParam == KN_SEND_ALARM_MARKER || wParam == KN_SEND_LD_PICTURE)) {
            const auto* a = reinterpret_cast<const UINT*>(lParam);
            // The second element is the length of the whole array, counting the two leading
            // elements: for {7, 5, 21, 22, 23} it is 5, so five values are copied.
            n.array.assign(a, a + a[1]);
        }
        std::lock_guard lock(m_mutex);
        m_notes.push_back(n);
        return 1;
    }

    // Hands over the notes and empties the list under one lock, so each check sees just what
    // arrived since the previous call and nothing is lost between reading and clearing.
    std::vector<Note> Take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_notes, {});
    }

private:
    std::mutex m_mutex;
    std::vector<Note> m_notes;
};

// Every notification member, called once.
void CallEveryNotification(CKernel& kernel)
{
    // The values are arbitrary, because the caller has no window set and expects nothing to
    // arrive.
    std::vector<UINT> list{1, 2};
    kernel.N_StopSystem(1);
    kernel.N_StartSystem(1, 2);
    kernel.N_RepeatSystem(3);
    kernel.N_ReadyNew(4);
    kernel.N_ReadyLoc();
    kernel.N_UpdateSDONum(5);
    kernel.N_StopLoc(6);
    kernel.N_SendTime(7);
    kernel.N_UpdateViewBar();
    kernel.N_UpdateNamePar(8);
    kernel.N_ReadyNewOSC();
    kernel.N_SendMarker(9);
    kernel.N_SendAlarmMarker(10, &list);
    kernel.N_SendLDPicture(11, &list);
    kernel.N_SelectFont(12);
    // Called twice because the second argument selects the code: 1 gives 22 and 0 gives 23.
    kernel.N_NewTimer(13, 1);
    kernel.N_NewTimer(14, 0);
    kernel.N_SaveCfg(15);
    kernel.N_ExitApp();
    kernel.CheckUserMessage();
    kernel.H_UpdateMaxChan();
}

TEST(KernelNotify, SentOrPostedAsEachCodeRequires)
{
    // The flag sent tells whether the note must be there as soon as the call returns, or only
    // after the queue has been pumped.
    struct Case {
        const char* name;
        std::function<void(CKernel&)> call;
        WPARAM code;
        LPARAM arg;
        bool sent;
    };
    // The codes are literal numbers, so the table does not follow a renumbering of the KN_
    // constants. The arguments also check the widening to LPARAM: -5 must keep its sign, while the
    // unsigned 0xFFFFFFFF must arrive as 4294967295 where LPARAM has 64 bits, not as -1.
    const Case cases[] = {
        {"StopSystem", [](CKernel& k) { k.N_StopSystem(6); }, 0, 6, false},
        {"StartSystem", [](CKernel& k) { k.N_StartSystem(1, -3); }, 1, -3, true},
        {"RepeatSystem", [](CKernel& k) { k.N_RepeatSystem(-1); }, 2, -1, false},
        {"ReadyNew", [](CKernel& k) { k.N_ReadyNew(0xFFFFFFFF); }, 4, LPARAM(0xFFFFFFFFu), true},
        {"ReadyLoc", [](CKernel& k) { k.N_ReadyLoc(); }, 5, 0, true},
        {"UpdateSDONum", [](CKernel& k) { k.N_UpdateSDONum(77); }, 7, 77, false},
        {"StopLoc", [](CKernel& k) { k.N_StopLoc(3); }, 8, 3, true},
        {"SendTime", [](CKernel& k) { k.N_SendTime(-5); }, 13, -5, true},
        {"UpdateViewBar", [](CKernel& k) { k.N_UpdateViewBar(); }, 14, 0, true},
        {"ChannelCount", [](CKernel& k) { k.H_UpdateMaxChan(); }, 15, 0, true},
        {"UpdateNamePar", [](CKernel& k) { k.N_UpdateNamePar(2); }, 16, 2, true},
        {"ReadyNewOSC", [](CKernel& k) { k.N_ReadyNewOSC(); }, 17, 0, true},
        {"SendMarker", [](CKernel& k) { k.N_SendMarker(1234567); }, 18, 1234567, true},
        {"SelectFont", [](CKernel& k) { k.N_SelectFont(0); }, 21, 0, true},
        {"ModuleTimer", [](CKernel& k) { k.N_NewTimer(9, 1); }, 22, 9, true},
        {"SyncTimer", [](CKernel& k) { k.N_NewTimer(9, 0); }, 23, 9, true},
        {"SaveCfg", [](CKernel& k) { k.N_SaveCfg(1); }, 24, 1, false},
        {"PumpMessages", [](CKernel& k) { k.CheckUserMessage(); }, 25, 0, true},
    };

    CKernel kernel;
    NotifyReceiver frame;
    // Must come before the calls, since a notification made without a window is dropped.
    kernel.SetNotifyWnd(&frame, WM_KERNEL_NOTIFY);
    EXPECT_EQ(kernel.GetNotifyWnd(), &frame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call(kernel);
        // A sent notification has been handled when the call returns; a posted one waits in the
        // queue until the window's thread serves it.
        std::vector<NotifyReceiver::Note> notes = frame.Take();
        // The first Take must be empty for a posted code, which proves that it did not run inside
        // the call. The second Take, after pumping, must find it.
        if (!c.sent) {
            EXPECT_TRUE(notes.empty());
            platform::PumpMessages();
            notes = frame.Take();
        }
        // Exactly one note is required, so a notification delivered twice fails too; the check
        // also guards the access to notes[0].
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].message, WM_KERNEL_NOTIFY);
        EXPECT_EQ(notes[0].code, c.code);
        EXPECT_EQ(notes[0].arg, c.arg);
    }

    // Start without enable sends nothing.
    kernel.N_StartSystem(0, 5);
    // Without pumping, a notification posted by mistake would stay in the queue and the check for
    // emptiness would pass wrongly.
    platform::PumpMessages();
    EXPECT_TRUE(frame.Take().empty());

    // Nothing is sent while reading fast.
    kernel.m_bFastRead = 1;
    // The same call produced code 25 in the table above; only the flag differs. The flag stays set
    // for the rest of the test, and N_ExitApp must get through in spite of it.
    kernel.CheckUserMessage();
    EXPECT_TRUE(frame.Take().empty());

    // The program's message loop ends on WM_QUIT posted to the window.
    kernel.N_ExitApp();
    // Empty before the pump, as the quit message is posted and not sent.
    EXPECT_TRUE(frame.Take().empty());
    platform::PumpMessages();
    const auto quit = frame.Take();
    ASSERT_EQ(quit.size(), 1u);
    EXPECT_EQ(quit[0].message, WM_QUIT);
    EXPECT_EQ(quit[0].code, 0u);
    EXPECT_EQ(quit[0].arg, 0);
}

TEST(KernelNotify, MarkerListsTravelAsATemporaryArray)
{
    CKernel kernel;
    NotifyReceiver frame;
    kernel.SetNotifyWnd(&frame, WM_KERNEL_NOTIFY);
    // The array expected below is the first argument, the total length and then the items: three
    // items plus the two leading elements give 5.
    std::vector<UINT> list{21, 22, 23};
    kernel.N_SendAlarmMarker(7, &list);
    // An empty list is still sent, as the two leading elements alone: {9, 2}.
    std::vector<UINT> empty;
    kernel.N_SendLDPicture(9, &empty);
    // No pumping is needed, because both notifications are sent. The arrays can still be compared
    // here since WindowProc copied them during the calls.
    const auto notes = frame.Take();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].code, KN_SEND_ALARM_MARKER);
    EXPECT_EQ(notes[0].array, (std::vector<UINT>{7, 5, 21, 22, 23}));
    EXPECT_EQ(notes[1].code, KN_SEND_LD_PICTURE);
    EXPECT_EQ(notes[1].array, (std::vector<UINT>{9, 2}));
}

TEST(KernelNotify, DroppedBeforeTheWindowIsSet)
{
    CKernel kernel;
    NotifyReceiver frame;
    CallEveryNotification(kernel);
    // Some of these notifications are posted when a window is set, so the queue has to be served
    // before the absence of notes means anything.
    platform::PumpMessages();
    EXPECT_TRUE(frame.Take().empty());

    // Nothing was kept for later either.
    kernel.SetNotifyWnd(&frame, WM_KERNEL_NOTIFY);
    platform::PumpMessages();
    EXPECT_TRUE(frame.Take().empty());
}

TEST(KernelNotify, SentFromAWorkerIsHandledOnTheWindowsThread)
{
    CKernel kernel;
    NotifyReceiver frame;
    kernel.SetNotifyWnd(&frame, WM_KERNEL_NOTIFY);
    std::atomic<bool> done{false};
    std::atomic<size_t> handledBeforeReturn{0};
    std::thread worker([&] {
        kernel.N_ReadyNew(3);
        // The send returned: the window has handled it already.
        handledBeforeReturn = 1;
        // Set before the waiters are notified, so that the condition already holds when the main
        // thread tests it again.
        done = true;
        platform::NotifyWaiters();
    });
    // This thread has to serve messages while it waits: the worker's send returns only after the
    // window's thread has handled it, so joining straight away would leave the two waiting for
    // each other.
    EXPECT_TRUE(platform::MsgWaitUntil([&] { return done.load(); }, 30000));
    worker.join();
    const auto notes = frame.Take();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].code, KN_READY_NEW);
    // WindowProc noted the thread it ran on. It must be this one, which created the receiver,
    // although the call came from the worker.
    EXPECT_EQ(notes[0].thread, std::this_thread::get_id());
    EXPECT_EQ(handledBeforeReturn.load(), 1u);
}

// ---- Start-up and shutdown ------------------------------------------------------------------

QByteArray ReadAll(const QString& path)
{
    // A file that cannot be opened gives an empty array, just as an empty file does.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using zktest::ProcessThreads;
using zktest::ProcessThreadsDownTo;
using zktest::WorkerThreads;

// Each test gets a fresh temporary folder holding a zelkor.cfg with blocks 21 and 3, and a
// recorder for the message boxes, whose answers the test may set beforehand.
class KernelLife : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A configuration file made by the store's own writer.
        CKernel maker;
        CConfigMan store(&maker);
        const uint8_t general[] = {1, 2, 3, 4, 5};
        // Five bytes ending in 5; the off-line start test reads that last byte back to prove that
        // the block came from the file.
        store.UpdateBlock(21, general, sizeof(general));
        store.UpdateBlock(3, "frame", 5);
        ASSERT_TRUE(store.SaveCfgFile(dir.filePath(QStringLiteral("zelkor.cfg"))));
        // Qt's own helper threads of a first window are not the kernel's.
        QWidget warmUp;
        // Showing a window here starts those threads before a test takes its first count, so they
        // do not appear as threads left behind by the kernel.
        warmUp.show();
        QCoreApplication::processEvents();
    }

    BoxRecorder boxes;
    QTemporaryDir dir;
};

TEST_F(KernelLife, OffLineStartReadsTheConfigurationAndShutsDownClean)
{
    // Counted before the kernel exists and compared after the inner scope has destroyed it, so
    // threads ended by the destructor are covered as well as those ended by QueryExit.
    const size_t workersBefore = WorkerThreads();
    const int threadsBefore = ProcessThreads();
    {
        CKernel kernel;
        // Constructing the kernel is enough to register it with the application object, before
        // InitKernel; its destruction clears the pointer again, as checked after the scope.
        EXPECT_EQ(GetOrveskApp().GetKernel(), &kernel);
        // The first argument, 1, asks for off-line work, so no question about missing devices is
        // put. The empty last argument means that no filters folder is given.
        ASSERT_EQ(kernel.InitKernel(1, dir.filePath(QStringLiteral("zelkor.cfg")), QString()), 1);
        ASSERT_NE(kernel.m_pLogger, nullptr);
        ASSERT_NE(kernel.m_pConfigMan, nullptr);
        const CConsoleText& console = kernel.m_pLogger->GetText();
        EXPECT_TRUE(QString::fromUtf16(kernel.m_szBanner)
                        .startsWith(QStringLiteral("Orvesk dll-модуль, сборка от ")));
        EXPECT_EQ(console.GetLine(0), QString::fromUtf16(kernel.m_szBanner));
        EXPECT_EQ(console.GetLine(1), QString());
        EXPECT_EQ(console.GetLine(2), QStringLiteral("Старт инициализации ядра."));
        EXPECT_FALSE(kernel.m_pLogger->IsConsoleVisible());

        // Zeroed first, so the 5 expected in the last element can only come from the
        // configuration.
        uint8_t general[5] = {};
        EXPECT_EQ(kernel.GetConfigBlock(21, general, sizeof(general)), 1);
        EXPECT_EQ(general[4], 5);
        EXPECT_EQ(kernel.QueryBlock(3), 1);
        EXPECT_EQ(kernel.m_nFlags, 0xFFFFFFFFu);
        EXPECT_EQ(kernel.m_szFiltersFolder[0], 0);
        EXPECT_EQ(kernel.m_bReadingFile, 0);
        // Must be checked before QueryExit, which puts a question of its own.
        EXPECT_TRUE(boxes.texts.isEmpty());

        // At exit the hardware manager stores its blocks (the general record replaces the 5-byte
        // block 21), so the store has changed and the save question is asked; No keeps the file.
        const QByteArray fileBefore = ReadAll(dir.filePath(QStringLiteral("zelkor.cfg")));
        EXPECT_EQ(kernel.QueryExit(), 1);
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Настройки изменились. Сохранить?")});
        EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("zelkor.cfg"))), fileBefore);
    }
    EXPECT_EQ(GetOrveskApp().GetKernel(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(WorkerThreads(), workersBefore);
    EXPECT_TRUE(ProcessThreadsDownTo(threadsBefore));
}

TEST_F(KernelLife, AtExitTheChangedSettingsGoWhereTheOperatorSays)
{
    // Yes to saving, No to replacing the file read: the file dialog names another file, which is
    // written; the file read stays as it was. Cancelling the dialog saves nothing.
    const QString read = dir.filePath(QStringLiteral("zelkor.cfg"));
    const QString other = dir.filePath(QStringLiteral("other.cfg"));
    const QByteArray before = ReadAll(read);
    // The pass that writes the file comes first. Each pass needs its own kernel, as QueryExit
    // closes the session.
    for (const bool cancel : {false, true}) {
        CKernel kernel;
        ASSERT_EQ(kernel.InitKernel(1, read, QString()), 1);
        boxes.Clear();
        // Answers are used in the order of the questions: yes to saving, then no to overwriting
        // the file that was read.
        boxes.answers = {IDYES, IDNO};
        FileNameScript files;
        // An empty name plays the cancelled dialog.
        files.Answer(cancel ? QString() : other);
        EXPECT_EQ(kernel.QueryExit(), 1); // the program ends either way
        ASSERT_EQ(boxes.texts.size(), 2);
        EXPECT_EQ(boxes.texts[1], QStringLiteral("Файл %1 существует. Перезаписать?").arg(read));
        ASSERT_EQ(files.requests.size(), 1u);
        EXPECT_EQ(files.requests[0].mode, platform::FileNameRequest::saveFile);
        EXPECT_EQ(files.requests[0].defaultExt, QStringLiteral("cfg"));
        EXPECT_EQ(QFileInfo::exists(other), !cancel);
        EXPECT_EQ(ReadAll(read), before);
        // Removes what the first pass wrote; otherwise the second pass would find the file and its
        // check that cancelling writes nothing would fail.
        QFile::remove(other);
    }
}

TEST_F(KernelLife, EmptyNameReadsTheDefaultFileAndKeepsTheFiltersFolder)
{
    const QString previous = QDir::currentPath();
    // The default file is looked for in the current folder, so the test has to move to where the
    // fixture wrote it.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        CKernel kernel;
        const QString folder = QStringLiteral("/фильтры/банки");
        ASSERT_EQ(kernel.InitKernel(1, QString(), folder), 1);
        // Kept with the folder it was looked for in.
        EXPECT_EQ(kernel.m_pConfigMan->GetFileName(), QDir::current().absoluteFilePath(QStringLiteral("zelkor.cfg")));
        EXPECT_EQ(kernel.QueryBlock(21), 1);
        // The name is stored in an 8-bit field, so it is converted back before comparing; Cyrillic
        // letters must survive the round trip.
        EXPECT_EQ(CopyAnsiToWide(kernel.m_szFiltersFolder, int(sizeof(kernel.m_szFiltersFolder))), folder);
    }
    // The current folder belongs to the whole process, so it is put back for later tests and
    // before the temporary folder is removed.
    QDir::setCurrent(previous);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// A filters folder its 260-byte field cannot keep whole (more than 128 characters with one outside
// the Cyrillic code page) is not taken cut, which would name another folder: the operator is told,
// and the banks are looked for where no folder is configured. The longest that fits is kept whole.
TEST_F(KernelLife, AFiltersFolderItsFieldCannotKeepWholeIsToldAndNotTaken)
{
    // One slash, 126 letters and the final one make 128 characters. The ü is outside the Cyrillic
    // code page, so the whole name is kept as UTF-16: 256 bytes of the field's 260.
    const QString fits = QStringLiteral("/") + QString(126, QChar(u'ф')) + QChar(u'ü');
    // One character more, 129 in all, and the name no longer fits. The added letter is Cyrillic,
    // but it takes two bytes as well once the name is in UTF-16.
    const QString tooLong = fits + QChar(u'ф');
    const QString config = dir.filePath(QStringLiteral("zelkor.cfg"));
    {
        CKernel kernel;
        ASSERT_EQ(kernel.InitKernel(1, config, fits), 1);
        EXPECT_EQ(CopyAnsiToWide(kernel.m_szFiltersFolder, int(sizeof(kernel.m_szFiltersFolder))), fits);
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
    CKernel kernel;
    // A refused folder does not stop the start: InitKernel still returns 1 and the field is left
    // empty.
    ASSERT_EQ(kernel.InitKernel(1, config, tooLong), 1);
    EXPECT_EQ(kernel.m_szFiltersFolder[0], 0);
    const QString told = QStringLiteral("Каталог фильтров: %1 слишком длинный").arg(tooLong);
    ASSERT_EQ(boxes.texts.size(), 1);
    // Only the beginning is compared, so the box may say more after the name.
    EXPECT_TRUE(boxes.texts[0].startsWith(told)) << boxes.texts[0].toStdString();
    bool onConsole = false;
    for (int i = 0; i < kernel.m_pLogger->GetText().GetLineCount(); ++i)
        onConsole = onConsole || kernel.m_pLogger->GetText().GetLine(i).contains(told);
    EXPECT_TRUE(onConsole);
    // Only the hardware's failure to initialise is the console's marked line.
    EXPECT_EQ(kernel.m_pLogger->GetText().GetMarkedLine(), 0);
}

TEST_F(KernelLife, MissingConfigurationFileIsReportedAndTheKernelStartsEmpty)
{
    CKernel kernel;
    const QString missing = dir.filePath(QStringLiteral("none.cfg"));
    // A missing file is not fatal: the kernel starts with an empty store after one box.
    ASSERT_EQ(kernel.InitKernel(1, missing, QString()), 1);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Ошибка доступа к файлу ") + missing));
    // The length of the store when no block has been read; it is not zero.
    EXPECT_EQ(kernel.LengthCfgBlock(), 104);
    // The report also went to the console.
    bool onConsole = false;
    for (int i = 0; i < kernel.m_pLogger->GetText().GetLineCount(); ++i)
        onConsole = onConsole || kernel.m_pLogger->GetText().GetLine(i).contains(missing);
    EXPECT_TRUE(onConsole);
}

TEST(Kernel, ANeverInitialisedKernelIsDestroyedCleanly)
{
    // Without InitKernel, the values below are those the constructor sets. QueryExit and the
    // destructor must then work without anything that InitKernel would have prepared.
    CKernel kernel;
    EXPECT_EQ(kernel.m_ScaleSettings[4], 0x707000);
    EXPECT_EQ(kernel.m_ScaleSettings[5], 0xC0C0C0);
    EXPECT_EQ(kernel.m_crBackAll, 0xC0C0C0u);
    EXPECT_EQ(kernel.m_nOscWindows, 8u);
    EXPECT_EQ(kernel.IsOffline(), 0);
    EXPECT_EQ(kernel.QueryExit(), 1);
}

// ---- Members that do their own work ---------------------------------------------------------

TEST(Kernel, Normalize)
{
    CKernel kernel;
    struct Case {
        TAG_AETIME in, out;
    };
    // Whole seconds are carried and the division truncates toward zero, so the remainder keeps its
    // sign: -2500000 carries -2, turning 5 seconds into 3 and leaving -500000. A lone -1 therefore
    // stays as it is. The pair 999999 and 1000000 tests the limit at which carrying begins.
    for (const Case& c :
         {Case{{5, 2500000}, {7, 500000}}, Case{{5, -1}, {5, -1}}, Case{{5, 999999}, {5, 999999}},
          Case{{5, 1000000}, {6, 0}}, Case{{5, -2500000}, {3, -500000}}}) {
        TAG_AETIME t = c.in;
        kernel.Normalize(&t);
        EXPECT_EQ(t.nSec, c.out.nSec) << c.in.nMicroSec;
        EXPECT_EQ(t.nMicroSec, c.out.nMicroSec) << c.in.nMicroSec;
    }
}

TEST(Kernel, SmallHelpers)
{
    CKernel kernel;
    // Bits under the mask come from the third argument and the others from the first: 0xF000 from
    // 0xF0F0 and 0x34 from 0x1234 give 0xF034.
    EXPECT_EQ(kernel.BitsWithMask(0xF0F0, 0x00FF, 0x1234), 0xF034u);
    WORD numbers[4] = {0, 0, 0, 7};
    // The index selects the entry and the number is padded to two digits; an entry of 0 means no
    // number and gives an empty string.
    EXPECT_EQ(kernel.AddRadioNum(3, numbers), QStringLiteral("[R07]"));
    EXPECT_EQ(kernel.AddRadioNum(2, numbers), QString());

    QString text;
    // 0x60000000 seconds after 1970 falls in the middle of January 2021, so the year is the same
    // in every time zone. The day and hour may differ, which is why only the end of the text is
    // compared.
    kernel.TimeToString(&text, TAG_AETIME{0x60000000, 1234});
    // 24 characters of the date and time, its line break, then the microseconds.
    ASSERT_EQ(text.size(), 24 + 1 + 5);
    EXPECT_EQ(text.mid(24), QStringLiteral("\n.1234"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("2021\n.1234")));

    QTemporaryDir dir;
    // A folder counts as existing too, not only a regular file.
    EXPECT_EQ(kernel.IsFileExist(dir.path()), 1);
    EXPECT_EQ(kernel.IsFileExist(dir.filePath(QStringLiteral("none"))), 0);

    kernel.zknxm_set_hard_version(0x1234);
    EXPECT_EQ(kernel.zknxm_get_hard_version(), 0x1234u);
    kernel.SetHelpFile(QStringLiteral("/doc/справка.chm"));
    // The name is kept as UTF-8 in the kernel's 8-bit field and also passed to the application
    // object, so both copies have to agree.
    EXPECT_STREQ(kernel.m_szHelpFile, "/doc/справка.chm");
    EXPECT_EQ(GetOrveskApp().GetHelpFilePath(), QStringLiteral("/doc/справка.chm"));
}

TEST(Kernel, ErrorBoxes)
{
    BoxRecorder boxes;
    CKernel kernel;

    // Cause 99 has no description of its own and falls back to the text for an unknown error,
    // while the system's code 5 is still shown.
    const CFileException unknown(99, 5);
    kernel.ShowFileError(QStringLiteral("/data/a.zkd"), &unknown);
    const CFileException full(CFileException::diskFull, -1);
    kernel.ShowFileError(QStringLiteral("b.cfg"), &full);
    // Returns 0 after showing the box with the place and the size that were passed in.
    EXPECT_EQ(kernel.MemFailed(QStringLiteral("CConfigMan::AddBlock"), 4096), 0);
    ASSERT_EQ(boxes.texts.size(), 3);
    EXPECT_EQ(boxes.texts[0],
              QStringLiteral(
                  "Ошибка доступа к файлу /data/a.zkd \nOS код ошибки = 5\nОписание = Неизвестная ошибка."));
    EXPECT_EQ(
        boxes.texts[1],
        QStringLiteral("Ошибка доступа к файлу b.cfg \nOS код ошибки = -1\nОписание = На диске нет места."));
    EXPECT_EQ(boxes.texts[2],
              QStringLiteral("Не удалось выделить 4096 байтов памяти\nМесто сбоя:CConfigMan::AddBlock"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes.captions[i], QStringLiteral("Orvesk"));
        EXPECT_EQ(boxes.types[size_t(i)], UINT(MB_OK | MB_ICONERROR));
    }

    // One answer for each question in turn: yes returns 1 and no returns 0.
    boxes.answers = {IDYES, IDNO};
    EXPECT_EQ(kernel.H_YesNoMsg(42), 1);
    EXPECT_EQ(kernel.H_YesNoMsg(42), 0);
    // Index 3, because the three error boxes above are still in the recorder.
    EXPECT_EQ(boxes.texts[3],
              QStringLiteral("Аппаратная часть не инициализирована.\n Хотите работать в режиме Off-line?"));
    EXPECT_EQ(boxes.types[3], UINT(MB_YESNO | MB_ICONQUESTION));

    // The library's Help command without a help file.
    boxes.texts.clear();
    // The path belongs to the shared application object and another test may have set it, so it is
    // emptied explicitly before asking for help.
    GetOrveskApp().SetHelpFilePath(QString());
    GetOrveskApp().OnHelp();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Указано неверное имя файла справки.")});
}

TEST(Kernel, RegisteredMessagesOfTheDriver)
{
    // Numbers given out by RegisterWindowMessage start at 0xC000, so they cannot collide with
    // WM_USER codes such as the one used for notifications here.
    EXPECT_GE(g_nErrMessage, 0xC000u);
    EXPECT_GE(g_nSdoMessage, 0xC000u);
    EXPECT_NE(g_nErrMessage, g_nSdoMessage);
    // Registering the same text again returns the same number. The driver and the kernel can thus
    // agree on a message by its text alone, and changing a letter of it would part them.
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("AE: Err Message")), g_nErrMessage);
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("AE: Sdo Message")), g_nSdoMessage);
}

} // namespace
