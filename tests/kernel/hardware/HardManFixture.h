// A kernel with a block store, a hardware manager and (when asked) a data manager, working in a
// temporary folder with a fixed protocol clock; message boxes are answered by a recorder. Helpers
// to read the protocol file, to serve this thread's messages while the simulated devices advance,
// and to count the process's threads.
#pragma once

#include "BoxRecorder.h"
#include "../ThreadCount.h"

#include "common/TextField.h"
#include "driver/ZKD_Drv_M.h"
#include "kernel/ConfigMan.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace hmtest
{

// The protocol's clock in these tests: Friday 15 March 2024, 10:20:30 local time.
inline QDateTime FixedNow()
{
    return QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30));
}
inline const QString kPrefix = QStringLiteral("03/15/24 10:20:30. ");

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// UTF-16LE bytes of a text (what the protocol file holds).
inline QByteArray Utf16(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The text of a protocol file after its byte-order mark (empty without one).
inline QString ProtocolText(const QString& path)
{
    const QByteArray b = ReadBytes(path);
    if (b.size() < 2 || uint8_t(b[0]) != 0xFF || uint8_t(b[1]) != 0xFE)
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
}

// The texts of the dated lines of a protocol file, without their date and time.
inline QStringList ProtocolLines(const QString& path)
{
    QStringList lines;
    const QStringList all = ProtocolText(path).split(QStringLiteral("\r\n"));
    for (const QString& l : all)
        if (l.startsWith(kPrefix))
            lines << l.mid(kPrefix.size());
    return lines;
}

// A wait ends by what it awaits, never by the time it took: a wait still going after this long has
// hung. Far beyond the longest device work a test waits for, on however loaded a machine, and
// short of the test's own time limit (300 s), so that the wait that hung reports itself.
constexpr DWORD kHangGuardMs = 240000;

// Serves this thread's messages (posted ones too) until pred holds: an event or a state that the
// simulated devices bring as step (which advances them) runs before each round. False only when
// it never came (kHangGuardMs).
inline bool PumpUntil(const std::function<bool()>& pred, const std::function<void()>& step = {})
{
    const DWORD start = platform::GetTickCount();
    for (;;) {
        if (step)
            step();
        platform::PumpMessages();
        QCoreApplication::processEvents();
        if (pred())
            return true;
        if (platform::GetTickCount() - start > kHangGuardMs)
            return false;
        platform::MsgWaitForEvents({}, false, 2, true);
    }
}

// Runs fn on a thread of its own (the program runs the device work on its workers) while this
// thread serves messages and moves the simulated clock 10 ms a round; false when fn hung: the
// manager's threads are then stopped, which ends every wait, so the thread can be joined.
inline bool RunWhileClockMoves(CZelkorHard& hard, const std::function<void()>& fn)
{
    std::atomic<bool> done{false};
    std::thread t([&] {
        fn();
        done = true;
    });
    const bool ok = PumpUntil([&] { return done.load(); }, [] { ZKD_Sim_Advance(10000); });
    if (!ok)
        hard.StopThreads();
    t.join();
    return ok;
}

using zktest::ProcessThreads;
using zktest::ProcessThreadsDownTo;
using zktest::WorkerThreads;

// Starts the driver once, so that its clock thread (which lives as long as the process) exists
// before threads are counted; then forgets the devices again.
inline void WarmUpDriver()
{
    ZKD_Sim_Shutdown();
    ZKD_Drv_M_DLL(2);
    ZKD_Drv_M_Init(0, nullptr);
    ZKD_Sim_Shutdown();
}

class HardMan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        m_saved = QDir::currentPath();
        QDir::setCurrent(dir.path());
        ZKD_Sim_Shutdown();
        kernel = std::make_unique<CKernel>();
        kernel->m_pConfigMan = new CConfigMan(kernel.get());
        kernel->m_pHard = new CZelkorHard(kernel.get());
        Hard().SetClock(FixedNow);
    }
    void TearDown() override
    {
        kernel.reset();
        ZKD_Sim_Shutdown();
        QDir::setCurrent(m_saved);
    }

    CZelkorHard& Hard() { return *kernel->m_pHard; }
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // The data manager: the window the driver's events go to.
    void AddDataManager() { kernel->m_pDataMan = new CDataMan(kernel.get()); }

    // Protocolling on, into the file of that name in the temporary folder.
    void OpenProtocol(const char* name = "report.txt")
    {
        CZelkorHard& h = Hard();
        h.m_General.bProtocol = 1;
        CopyWideToAnsi(Path(name), h.m_General.szProtocolFile, int(sizeof h.m_General.szProtocolFile));
        h.OpenProtocolFile(35);
    }
    QStringList Lines(const char* name = "report.txt") const { return ProtocolLines(Path(name)); }

    // Devices as the discovery leaves them: numbers 1..n on input 0, the display numbers and kinds
    // given, every state as given, wait events reset and command records zero.
    void SetDeviceList(const std::vector<uint32_t>& displays, const std::vector<uint16_t>& kinds,
                       uint32_t state)
    {
        CZelkorHard& h = Hard();
        const size_t n = displays.size();
        h.m_nDevices = uint32_t(n);
        h.m_arDeviceTable.clear();
        for (size_t i = 0; i < n; ++i)
            h.m_arDeviceTable.push_back(uint32_t(i + 1));
        h.m_arDisplayNums = displays;
        h.m_arDevKinds = kinds;
        h.m_arDevFlags1.assign(n, 0);
        h.m_arDevFlags2.assign(n, 0);
        h.m_arChanPerDevice.assign(n, 8);
        h.m_arDevStates.assign(n, state);
        h.m_arCmdRecords.assign(n, SCommandRecord{});
        h.m_arModeRecords.assign(n, SModeRecord{});
        h.m_arWaitEvents.clear();
        for (size_t i = 0; i < n; ++i)
            h.m_arWaitEvents.push_back(std::make_unique<platform::CEvent>(false, false));
    }

    QTemporaryDir dir;
    BoxRecorder boxes;
    std::unique_ptr<CKernel> kernel;

private:
    QString m_saved;
};

} // namespace hmtest
