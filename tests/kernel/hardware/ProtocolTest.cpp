// The protocol file: its bytes (UTF-16LE with a byte-order mark, the period header, "%s %s. %s"
// lines), protocolling switched off, the rotation of old files by the protocol's clock, a name
// that cannot be opened, the error and warning lists, and that a data file's configuration never
// redirects the protocol.
#include "HardManFixture.h"

#include "common/TextField.h"
#include "kernel/Logger.h"
#include "kernel/hardware/Channel.h"
#include "kernel/hardware/HardBlocks.h"
#include "platform/LockWatch.h"
#include "tests/platform/UiWaitReports.h"

#include <QFileInfo>

#include <cstring>
#include <mutex>

using namespace hmtest;

namespace
{

using Protocol = HardMan;

// A protocol file from an earlier run: its byte-order mark and one line, grown to size bytes and
// last written at the given day.
void OldProtocol(const QString& path, qint64 size, const QDate& written)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xFF\xFE", 2);
    f.write(Utf16(QStringLiteral("03/14/24 09:00:00. old\r\n")));
    ASSERT_TRUE(f.resize(size));
    ASSERT_TRUE(f.setFileTime(QDateTime(written, QTime(12, 0)), QFileDevice::FileModificationTime));
}

TEST_F(Protocol, FileLinesAndPeriodHeaderAreByteExact)
{
    ASSERT_TRUE(kernel->m_pConfigMan->SaveConfig(Path("a.cfg")));
    OpenProtocol();
    EXPECT_TRUE(Hard().IsProtocolOpen());
    EXPECT_EQ(Hard().GetProtocolPath(), Path("report.txt"));
    EXPECT_EQ(Hard().WriteReportStr(QStringLiteral("Тест"), 0), 1);

    const QString expected =
        QStringLiteral("\r\nFri Mar 15 10:20:30 2024\n Начало новой сессии протоколирования.\r\n"
                       "\r\n========================\r\n"
                       "Запуск программы.\r\n"
                       "Текущий файл настроек %1.\r\n"
                       "03/15/24 10:20:30. Тест\r\n")
            .arg(Path("a.cfg"));
    EXPECT_EQ(ReadBytes(Path("report.txt")), QByteArray("\xFF\xFE", 2) + Utf16(expected));

    // The next period starts with the closing line of this one, then a new header without a mark.
    Hard().OpenProtocolFile(37);
    const QString text = ProtocolText(Path("report.txt"));
    EXPECT_TRUE(text.startsWith(expected));
    EXPECT_TRUE(
        text.mid(expected.size())
            .startsWith(QStringLiteral("03/15/24 10:20:30. Закрытие текущей сессии протоколирования.\r\n"
                                       "\r\nFri Mar 15 10:20:30 2024\n Начало")));
    EXPECT_TRUE(
        text.endsWith(QStringLiteral("Изменены параметры протоколирования.\r\nТекущий файл настроек %1.\r\n")
                          .arg(Path("a.cfg"))));
    EXPECT_EQ(text.count(QChar(0xFEFF)), 0);
}

TEST_F(Protocol, SwitchedOffWritesNoFileButNamesTheDefault)
{
    Hard().m_General.bProtocol = 0;
    Hard().OpenProtocolFile(35);
    EXPECT_FALSE(Hard().IsProtocolOpen());
    EXPECT_FALSE(QFileInfo::exists(Path("report.txt")));
    EXPECT_EQ(CopyAnsiToWide(Hard().m_General.szProtocolFile, 256),
              QDir::currentPath() + QStringLiteral("/report.txt"));
    EXPECT_EQ(Hard().m_General.szProtocolFile[255], 0);
    EXPECT_EQ(Hard().WriteReportStr(QStringLiteral("только консоль"), 0), 1);
}

TEST_F(Protocol, TheDefaultNameKeepsAFolderInAnyLanguage)
{
    // Without a name the protocol goes to the current folder, and the record keeps that name for
    // the next start: whole, also when the Cyrillic code page cannot hold it.
    for (const char* folder : {"Испытания", "Prüfstand", "試験"}) {
        SCOPED_TRACE(folder);
        const QString path = Path(folder);
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_TRUE(QDir::setCurrent(path));
        Hard().m_General.bProtocol = 1;
        std::memset(Hard().m_General.szProtocolFile, 0, sizeof Hard().m_General.szProtocolFile);
        Hard().OpenProtocolFile(35);
        const QString name = QDir::currentPath() + QStringLiteral("/report.txt");
        EXPECT_EQ(CopyAnsiToWide(Hard().m_General.szProtocolFile, 256), name);
        EXPECT_TRUE(Hard().IsProtocolOpen());
        EXPECT_EQ(Hard().GetProtocolPath(), name);
        // Opened again from the record: the same file.
        Hard().OpenProtocolFile(37);
        EXPECT_EQ(Hard().GetProtocolPath(), name);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
    }
}

TEST_F(Protocol, ListsByKind)
{
    OpenProtocol();
    Hard().WriteReportStr(QStringLiteral("ошибка"), 1);
    Hard().WriteReportStr(QStringLiteral("предупреждение"), 2);
    Hard().WriteReportStr(QStringLiteral("строка"), 0);
    Hard().WriteStateReport(61);
    EXPECT_EQ(Hard().m_ErrorList, QStringList{QStringLiteral("ошибка")});
    EXPECT_EQ(Hard().m_WarningList, QStringList{QStringLiteral("предупреждение")});
    EXPECT_EQ(Lines(), (QStringList{QStringLiteral("ошибка"), QStringLiteral("предупреждение"),
                                    QStringLiteral("строка"), QStringLiteral("Начат сбор данных.")}));
}

// A worker holding the channels' settings lock, as a module report's handler does while it checks
// an uploaded bank, writes its protocol line without waiting for the window thread (which takes
// that lock to name the channels): the line is queued for the console and nothing is reported. A
// message it sends to the window thread under the same lock (the console's tray state) is reported
// by the check, with the lock's name and the wait's.
TEST_F(Protocol, UnderTheSettingsLockLinesAreQueuedAndASentMessageIsReported)
{
    kernel->m_pLogger = new CLogger;
    ASSERT_TRUE(kernel->m_pLogger->Create());
    CLogger& console = *kernel->m_pLogger;
    OpenProtocol();
    UiWaitReports check;
    const auto onWorker = [this](const std::function<void()>& fn) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            const auto settings = CChannel::LockSettings();
            fn();
            done = true;
        });
        // This thread serves what the worker hands over, as the window thread does.
        EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
        if (!done.load())
            Hard().StopThreads();
        worker.join();
    };

    onWorker([this] { Hard().WriteReportStr(QStringLiteral("успешно загружен внешний фильтр"), 0); });
    EXPECT_TRUE(check.Reports().isEmpty()) << check.Reports().join('\n').toStdString();
    EXPECT_EQ(Lines().last(), QStringLiteral("успешно загружен внешний фильтр"));
    ASSERT_TRUE(PumpUntil([&] { return console.QueuedLines() == 0; }));
    EXPECT_EQ(console.GetText().GetLine(console.GetText().GetLineCount() - 2),
              QStringLiteral("ZELKORHARD:") + kPrefix + QStringLiteral("успешно загружен внешний фильтр"));

    onWorker([this] { kernel->ChangeTray(1, 2); });
    const QStringList reports = check.Reports();
    ASSERT_EQ(reports.size(), 1) << reports.join('\n').toStdString();
    EXPECT_TRUE(reports[0].contains(QStringLiteral("SendMessage of message 0x0466 to CLogger")))
        << reports[0].toStdString();
    EXPECT_TRUE(
        reports[0].contains(QStringLiteral("holds \"CChannel::LockSettings (the channel settings)\"")))
        << reports[0].toStdString();
    EXPECT_EQ(console.GetTrayState(), 1);
}

TEST_F(Protocol, OldFilesAreMovedToTheirDatedName)
{
    struct Case {
        const char* name;
        qint64 size;
        QDate written;
        QDate today;
        const char* movedTo; // null: appended to
    };
    const Case cases[] = {
        {"5 MB from yesterday", 5 * 1024 * 1024, QDate(2024, 3, 14), QDate(2024, 3, 15),
         "2024.03.14.report.txt"},
        {"1 MB from yesterday, the 15th", 1024 * 1024, QDate(2024, 3, 14), QDate(2024, 3, 15), nullptr},
        {"1 MB from yesterday, the 1st", 1024 * 1024, QDate(2024, 2, 29), QDate(2024, 3, 1),
         "2024.02.29.report.txt"},
        {"5 MB from today", 5 * 1024 * 1024, QDate(2024, 3, 15), QDate(2024, 3, 15), nullptr},
        {"just over the limit", 0x400001, QDate(2024, 3, 10), QDate(2024, 3, 15), "2024.03.10.report.txt"},
        {"exactly the limit", 0x400000, QDate(2024, 3, 10), QDate(2024, 3, 15), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(Path(f.toUtf8().constData()));
        OldProtocol(Path("report.txt"), c.size, c.written);
        const QByteArray old = ReadBytes(Path("report.txt"));
        Hard().SetClock([today = c.today] { return QDateTime(today, QTime(8, 0)); });
        OpenProtocol();
        const QByteArray now = ReadBytes(Path("report.txt"));
        if (c.movedTo) {
            EXPECT_EQ(ReadBytes(Path(c.movedTo)), old);
            EXPECT_TRUE(now.startsWith(QByteArray("\xFF\xFE\r\0\n\0", 6))) << "a new file with its mark";
        } else {
            EXPECT_TRUE(now.startsWith(old));
            EXPECT_EQ(now.mid(old.size(), 4), QByteArray("\r\0\n\0", 4)) << "appended without a mark";
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
        }
        Hard().CloseProtocolFile();
    }
}

TEST_F(Protocol, AnExistingDatedNameIsNeverReplaced)
{
    OldProtocol(Path("report.txt"), 5 * 1024 * 1024, QDate(2024, 3, 14));
    QFile earlier(Path("2024.03.14.report.txt"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    OpenProtocol();
    EXPECT_EQ(ReadBytes(Path("2024.03.14.report.txt")), QByteArray("earlier"));
    EXPECT_EQ(QFileInfo(Path("report.txt")).size() > 5 * 1024 * 1024, true) << "the old file keeps growing";
}

TEST_F(Protocol, DatedNames)
{
    struct Case {
        QDate first, last;
        const char* name;
    };
    const Case cases[] = {
        {QDate(2024, 3, 5), QDate(2024, 4, 2), "2024.03.05-04.02.report.txt"},
        {QDate(2024, 3, 5), QDate(2024, 3, 5), "2024.03.05.report.txt"},
        {QDate(2024, 3, 5), QDate(2024, 3, 7), "2024.03.05-07.report.txt"},
        {QDate(2023, 12, 30), QDate(2024, 1, 2), "2023.12.30-2024.01.02.report.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZelkorHard::RotatedProtocolName(c.first, c.last, QStringLiteral("report.txt")),
                  QString::fromUtf8(c.name));
}

TEST_F(Protocol, ANameThatCannotBeOpenedIsReportedOnce)
{
    OpenProtocol("missing/report.txt");
    EXPECT_FALSE(Hard().IsProtocolOpen());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0],
              QStringLiteral("Неверное имя файла-протокола: %1!").arg(Path("missing/report.txt")));
    EXPECT_EQ(boxes.captions[0], QStringLiteral("Аппаратная ошибка."));
    EXPECT_EQ(boxes.types[0], UINT(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(Hard().WriteReportStr(QStringLiteral("консоль"), 1), 1);
    EXPECT_EQ(boxes.texts.size(), 1);
}

TEST_F(Protocol, ADataFilesConfigurationNeverRedirectsTheProtocol)
{
    OpenProtocol();
    // The configuration image of a data file: channels, and a general record that names another
    // protocol file, switches protocolling off and has another page size.
    {
        CZelkorHard& maker = Hard();
        maker.m_arChanPerDevice = {2};
        maker.m_arDisplayNums = {1};
        maker.m_arModulesPerLine = {0};
        maker.m_arDeviceTable = {1};
        maker.m_arDevKinds = {0};
        maker.m_arDevFlags2 = {0};
        maker.RebuildChannels(2);
        maker.SaveConfig(1);
        TAGGeneralCfg g = maker.m_General;
        g.bProtocol = 0;
        g.nPageSize = 77;
        std::memset(g.szProtocolFile, 0, sizeof g.szProtocolFile);
        std::strcpy(g.szProtocolFile, "/tmp/elsewhere.txt");
        kernel->UpdateConfigBlock(HW_BLOCK_GENERAL, &g, sizeof g);
    }
    const QString live = CopyAnsiToWide(Hard().m_General.szProtocolFile, 256);
    ASSERT_EQ(Hard().OpenConfigData(0, 1), 1);
    EXPECT_EQ(Hard().m_General.nPageSize, 77u) << "the rest of the record is taken";
    EXPECT_EQ(Hard().m_General.bProtocol, 1u);
    EXPECT_EQ(CopyAnsiToWide(Hard().m_General.szProtocolFile, 256), live);
    EXPECT_TRUE(Hard().IsProtocolOpen());
    EXPECT_EQ(Hard().GetProtocolPath(), Path("report.txt"));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/elsewhere.txt")));
    EXPECT_TRUE(
        ProtocolText(Path("report.txt")).contains(QStringLiteral("Загрузка новых настроечных параметров.")));
}

TEST_F(Protocol, TheWorkstationsOwnConfigurationChoosesTheProtocol)
{
    OpenProtocol();
    TAGGeneralCfg g = Hard().m_General;
    const QByteArray other = Path("other.txt").toUtf8();
    std::memset(g.szProtocolFile, 0, sizeof g.szProtocolFile);
    std::memcpy(g.szProtocolFile, other.constData(), size_t(other.size()));
    kernel->UpdateConfigBlock(HW_BLOCK_GENERAL, &g, sizeof g);
    ASSERT_EQ(Hard().OpenConfig(), 1);
    EXPECT_EQ(Hard().GetProtocolPath(), Path("other.txt"));
    EXPECT_EQ(Lines("report.txt").last(), QStringLiteral("Закрытие текущей сессии протоколирования."));
    EXPECT_EQ(Lines("other.txt").size(), 0);
    EXPECT_TRUE(
        ProtocolText(Path("other.txt")).contains(QStringLiteral("Загрузка новых настроечных параметров.")));
}

} // namespace
