// The kernel started on-line with the simulated devices: the built-in board is discovered,
// loaded and interrogated, the console and the protocol file tell so, and every thread has ended
// after the exit; without devices the operator chooses off-line work or the end.
#include "BoxRecorder.h"
#include "ThreadCount.h"
#include "hardware/FilterBankBytes.h"

#include "common/TextField.h"
#include "driver/ZKD_Drv_M.h"
#include "kernel/ConfigMan.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/Logger.h"
#include "kernel/hardware/ZelkorHard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{

using zktest::ProcessThreads;
using zktest::ProcessThreadsDownTo;
using zktest::WorkerThreads;

QString FileText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray b = f.readAll();
    return b.size() < 2
               ? QString()
               : QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
}

bool ConsoleHas(CKernel& kernel, const QString& text)
{
    const CConsoleText& console = kernel.m_pLogger->GetText();
    for (int i = 0; i < console.GetLineCount(); ++i)
        if (console.GetLine(i).contains(text))
            return true;
    return false;
}

class KernelOnline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        m_saved = QDir::currentPath();
        QDir::setCurrent(dir.path());
        qunsetenv("ZK_SIM_SCENARIO");
        // The driver's clock thread lives as long as the process: make it before counting.
        ZKD_Sim_Shutdown();
        ZKD_Drv_M_DLL(2);
        ZKD_Drv_M_Init(0, nullptr);
        ZKD_Sim_Shutdown();
        ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);

        // The workstation's configuration, written by the hardware manager itself: protocolling
        // into the temporary folder, short information time-outs.
        CKernel maker;
        maker.m_pConfigMan = new CConfigMan(&maker);
        maker.m_pHard = new CZelkorHard(&maker);
        TAGGeneralCfg& g = maker.m_pHard->m_General;
        g.bProtocol = 1;
        CopyWideToAnsi(Protocol(), g.szProtocolFile, int(sizeof g.szProtocolFile));
        g.nInfoTimeout = 10;
        g.nCmdAttempts = 1;
        maker.m_pHard->SaveConfig(0);
        ASSERT_TRUE(maker.m_pConfigMan->SaveCfgFile(Config()));

        QWidget warmUp;
        warmUp.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        ZKD_Sim_Shutdown();
        qunsetenv("ZK_SIM_SCENARIO");
        QDir::setCurrent(m_saved);
    }
    QString Config() const { return dir.filePath(QStringLiteral("zelkor.cfg")); }
    QString Protocol() const { return dir.filePath(QStringLiteral("report.txt")); }
    // Serves the device events while the simulated time runs.
    static bool RunUntil(const std::function<bool()>& pred)
    {
        const DWORD start = platform::GetTickCount();
        while (!pred()) {
            if (platform::GetTickCount() - start > 20000)
                return false;
            ZKD_Sim_Advance(10000);
            platform::PumpMessages();
            QCoreApplication::processEvents();
            platform::MsgWaitForEvents({}, false, 2, true);
        }
        return true;
    }

    BoxRecorder boxes;
    QTemporaryDir dir;

private:
    QString m_saved;
};

TEST_F(KernelOnline, TheBuiltInBoardIsInitialisedAndNoThreadOutlivesTheExit)
{
    const size_t workers = WorkerThreads();
    const int before = ProcessThreads();
    {
        CKernel kernel;
        ASSERT_EQ(kernel.InitKernel(0, Config(), QString()), 1);
        EXPECT_EQ(kernel.IsOffline(), 0);
        CZelkorHard* hard = kernel.GetHardPtr();
        ASSERT_NE(hard, nullptr);
        ASSERT_NE(kernel.GetDataManPtr(), nullptr);
        EXPECT_EQ(hard->m_nDevices, 1u);
        EXPECT_EQ(hard->m_arDevKinds, std::vector<uint16_t>{3});
        EXPECT_EQ(kernel.m_nFlags, 0xFFFFFFFFu);
        EXPECT_TRUE(ConsoleHas(kernel, QStringLiteral("DATAMAN:Обработчики прикреплены.")));

        // The interrogation thread runs once and ends.
        ASSERT_TRUE(RunUntil([&] { return hard->RunningThreads() == 0; }));
        EXPECT_EQ(hard->IsHardwareInitialised(), 1);
        const QString done = QStringLiteral("Инициализация аппаратной части успешно завершена.");
        EXPECT_TRUE(ConsoleHas(kernel, done));
        EXPECT_TRUE(ConsoleHas(kernel, QStringLiteral("ZELKORHARD:")));
        const QString protocol = FileText(Protocol());
        EXPECT_TRUE(protocol.contains(QStringLiteral("Запуск программы.\r\n")));
        EXPECT_TRUE(protocol.contains(QStringLiteral(". Инициализация аппаратной части начата...\r\n")));
        EXPECT_TRUE(
            protocol.contains(QStringLiteral(". Определена аппаратная часть комплекса в контроллерном")));
        EXPECT_TRUE(protocol.contains(QStringLiteral(". Загрузка платы №1 закончена.\r\n")));
        EXPECT_TRUE(protocol.endsWith(QStringLiteral(". ") + done + QStringLiteral("\r\n")));

        boxes.answers = {IDNO}; // do not save the settings
        EXPECT_EQ(kernel.QueryExit(), 1);
        EXPECT_EQ(hard->RunningThreads(), 0u);
        EXPECT_TRUE(
            FileText(Protocol()).endsWith(QStringLiteral(". Закрытие текущей сессии протоколирования.\r\n")));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(WorkerThreads(), workers);
    EXPECT_TRUE(ProcessThreadsDownTo(before));
}

TEST_F(KernelOnline, TheBanksOfTheFiltersFolderAreLoadedWhateverTheFolderIsCalled)
{
    // The kernel keeps the folder in a fixed 8-bit field: a name the Cyrillic code page cannot
    // hold goes there as UTF-16, and the loader must find the folder all the same.
    const QString names[] = {QStringLiteral("Фильтры"), QStringLiteral("jürgen/filters"),
                             QStringLiteral("濾波器/バンク")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = dir.filePath(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        {
            const std::vector<uint8_t> bank = fbtest::GeneralFile(0xAF08, 3, 30000, 500000);
            QFile f(QDir(folder).filePath(QStringLiteral("band.flt")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(reinterpret_cast<const char*>(bank.data()), qint64(bank.size()));
        }
        ZKD_Sim_Shutdown();
        CKernel kernel;
        ASSERT_EQ(kernel.InitKernel(0, Config(), folder), 1);
        CZelkorHard* hard = kernel.GetHardPtr();
        ASSERT_NE(hard, nullptr);
        ASSERT_TRUE(RunUntil([&] { return hard->RunningThreads() == 0; }));
        const std::vector<SFilterBank> banks = hard->FilterBanks();
        ASSERT_EQ(banks.size(), 1u);
        EXPECT_EQ(banks[0].nLowCut, 30u);
        EXPECT_EQ(banks[0].nHighCut, 500u);
        EXPECT_FALSE(ConsoleHas(kernel, QStringLiteral("Каталог фильтров")));
        boxes.answers = {IDNO}; // do not save the settings
        EXPECT_EQ(kernel.QueryExit(), 1);
    }
}

TEST_F(KernelOnline, AKernelDestroyedWithoutExitEndsItsThreadsToo)
{
    const size_t workers = WorkerThreads();
    const int before = ProcessThreads();
    {
        CKernel kernel;
        ASSERT_EQ(kernel.InitKernel(0, Config(), QString()), 1);
        // The interrogation waits for the board, which never reports: the clock does not run. (The
        // filter-bank loading may not have ended yet either.)
        EXPECT_GE(kernel.GetHardPtr()->RunningThreads(), 1u);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(WorkerThreads(), workers);
    EXPECT_TRUE(ProcessThreadsDownTo(before));
}

TEST_F(KernelOnline, WithoutDevicesTheOperatorMayWorkOffLine)
{
    qputenv("ZK_SIM_SCENARIO", "none");
    ZKD_Sim_Shutdown(); // the driver reads the variable anew
    boxes.answers = {IDYES};
    CKernel kernel;
    ASSERT_EQ(kernel.InitKernel(0, Config(), QString()), 1);
    EXPECT_EQ(kernel.IsOffline(), 1);
    EXPECT_EQ(boxes.texts,
              QStringList{QStringLiteral(
                  "Аппаратная часть не инициализирована.\n Хотите работать в режиме Off-line?")});
    const QString protocol = FileText(Protocol());
    EXPECT_TRUE(protocol.contains(QStringLiteral(". Инициализация аппаратной части не выполнена!\r\n")));
    EXPECT_TRUE(protocol.endsWith(QStringLiteral(". Комплекс запущен в режиме постобработки Off-Line.\r\n")));
    EXPECT_EQ(kernel.GetHardPtr()->RunningThreads(), 0u);
}

TEST_F(KernelOnline, WithoutDevicesTheOperatorMayEndTheProgram)
{
    qputenv("ZK_SIM_SCENARIO", "none");
    ZKD_Sim_Shutdown();
    boxes.answers = {IDNO};
    CKernel kernel;
    EXPECT_EQ(kernel.InitKernel(0, Config(), QString()), 0);
    EXPECT_EQ(kernel.IsOffline(), 0);
    EXPECT_EQ(boxes.texts.size(), 1);
    // The console's last line, and its marked line.
    const CConsoleText& console = kernel.m_pLogger->GetText();
    const int last = console.GetLineCount() - 2; // the open line after it is empty
    ASSERT_GT(last, 0);
    EXPECT_EQ(console.GetLine(last), QStringLiteral("Инициализация аппаратной части не выполнена!"));
    EXPECT_NE(console.GetMarkedLine(), 0) << "the failure is the marked line";
}

} // namespace
