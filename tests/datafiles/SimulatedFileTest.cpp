// A short measurement on the simulated board, written the way the program writes its files (the
// heads, the configuration image, the kernel's record stream, the heads rewritten at the stop),
// then opened in the stored-data view: its pages hold the hits of the stream in order, and the
// cells show each hit's channel, amplitude and duration.
#include "ViewFixture.h"

#include "driver/ZKD_Drv_M.h"
#include "tests/common/SimBoardFixture.h"
#include "kernel/DataMan.h"
#include "platform/Win.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <thread>

using namespace dftest;

namespace
{

using simtest::RunOnWorker;
using simtest::Serve;

} // namespace

TEST_F(FilterTest, ASimulatedMeasurementOpensPageByPage)
{
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    qunsetenv("ZK_SIM_SCENARIO");
    ZKD_Sim_Shutdown();
    ASSERT_EQ(ZKD_Sim_SetSeed(20240611), 0);
    ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);
    {
        CKernel maker;
        maker.m_pConfigMan = new CConfigMan(&maker);
        maker.m_pHard = new CZelkorHard(&maker);
        maker.m_pHard->m_General.nInfoTimeout = 10;
        maker.m_pHard->m_General.nCmdAttempts = 1;
        maker.m_pHard->m_General.nPageSize = 50;
        maker.m_pHard->SaveConfig(0);
        ASSERT_TRUE(maker.m_pConfigMan->SaveCfgFile(Path(QStringLiteral("zelkor.cfg"))));
    }
    auto kernel = std::make_unique<CKernel>();
    ASSERT_EQ(kernel->InitKernel(0, Path(QStringLiteral("zelkor.cfg")), QString()), 1);
    CZelkorHard& hard = *kernel->GetHardPtr();
    ASSERT_TRUE(Serve([&] {
        ZKD_Sim_Advance(10000);
        return hard.RunningThreads() == 0;
    }));
    ASSERT_EQ(kernel->NewMeas(0, 0), 1);
    ASSERT_TRUE(Serve([&] {
        ZKD_Sim_Advance(10000);
        return kernel->m_bStartAllowed != 0 && hard.RunningThreads() == 0;
    }));

    // The heads and the image, then the kernel's stream behind them.
    const QString path = Path(QStringLiteral("sim.zkd"));
    QFile data(path);
    ASSERT_TRUE(data.open(QIODevice::ReadWrite));
    TAG_MEAS_HEADER rec = MeasRecord(path, QString());
    rec.dwStartTime = uint32_t(kernel->H_GetStartTime());
    ASSERT_TRUE(CFileHeaders::WriteHeads(&data, CFileHeaders::MakeDataFileHeader(0, 0, 0), rec));
    ASSERT_TRUE(kernel->DoSaveConfigData(&data, 1));
    ASSERT_TRUE(data.flush());
    const uint64_t firstRecord = uint64_t(data.pos());
    kernel->D_SetDataFilePtr(&data);
    ASSERT_TRUE(RunOnWorker([&] { kernel->H_StartSystem(); }));
    ASSERT_EQ(kernel->GetSystemState(), SYS_RUNNING);
    CDataMan& dm = *kernel->GetDataManPtr();
    for (int step = 0; step < 30; ++step) {
        ZKD_Sim_Advance(100000);
        const uint32_t mark = dm.m_nPollIdle.load();
        ZKD_Sim_Advance(0); // wakes the poll thread after the mark
        ASSERT_TRUE(Serve([&] { return dm.m_nPollIdle.load() >= mark + 2; }));
        dm.OnSdoMessage(0, 0); // every oscillogram of the step taken, as the frame's message would
    }
    ASSERT_TRUE(RunOnWorker([&] { kernel->H_StopSystem(); }));
    rec.dwStopTime = rec.dwStartTime + 10;
    ASSERT_TRUE(CFileHeaders::RewriteMeasHeader(&data, rec));
    data.close();

    // The stream as written: the hits in file order.
    std::vector<SRecord> records;
    ASSERT_TRUE(ParseStream(ReadAll(path), qsizetype(firstRecord), &records));
    std::vector<TAG_EV_DATA_OUT> hits;
    for (const SRecord& r : records)
        if (r.kind == zk::records::REC_HIT)
            hits.push_back(As<TAG_EV_DATA_OUT>(r.payload));
    ASSERT_GT(hits.size(), 60u) << "the simulated board produced too few hits";

    // The view, over the same kernel.
    env.pKernel = kernel.get();
    CFilterViewModel m(path, 0, 1, 0);
    ASSERT_TRUE(m.LoadData(TRUE)) << boxes.texts.join(QStringLiteral("|")).toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(m.m_nPageSize, 50u);
    EXPECT_EQ(m.m_nChannels, hard.GetMaxChannel());
    EXPECT_EQ(m.PageCount(), int((hits.size() + 49) / 50));
    EXPECT_EQ(m.m_MeasHdr.dwHitTotal, uint32_t(hits.size()));
    int channelCol = -1, ampCol = -1, durCol = -1;
    for (int c = 0; c < m.ColumnCount(); ++c) {
        const int code = m.m_arColumns[size_t(c)].nCode;
        channelCol = code == 4 ? c : channelCol;
        ampCol = code == 5 ? c : ampCol;
        durCol = code == 15 ? c : durCol;
    }
    for (int page = 0; page < m.PageCount(); ++page) {
        if (page > 0) {
            ASSERT_TRUE(m.OnNextPage());
        }
        const size_t first = size_t(page) * 50;
        ASSERT_EQ(size_t(m.RowCount()), std::min<size_t>(50, hits.size() - first)) << "page " << page;
        for (int r = 0; r < m.RowCount(); ++r) {
            const TAG_EV_DATA_OUT& h = hits[first + size_t(r)];
            ASSERT_EQ(m.m_arRows[size_t(r)].nItem, LPARAM(first + size_t(r) + 1));
            EXPECT_EQ(m.GetItemText(r, channelCol), kernel->H_GetChanString(h.wChannel, 0, 1, -1));
            EXPECT_EQ(m.GetItemText(r, ampCol),
                      QString::number(RoundToInt(kernel->ExtractData(const_cast<TAG_EV_DATA_OUT*>(&h), 5))));
            const double d = kernel->ExtractData(const_cast<TAG_EV_DATA_OUT*>(&h), 15);
            EXPECT_DOUBLE_EQ(m.GetItemText(r, durCol).toDouble(), d);
        }
    }
    env.pKernel = &env.kernel;
    kernel.reset();
    ZKD_Sim_Shutdown();
    QDir::setCurrent(saved);
}
