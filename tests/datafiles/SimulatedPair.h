// A measurement on the simulated board (fixed seed) written the way the program writes its pair of
// files: both heads and configuration images, then the kernel's record stream into the data file
// and its oscillogram frames (every channel records) into the oscillogram file, the heads
// rewritten at the stop. The kernel that made it stays for the views that open the pair.
#pragma once

#include "DataFileMaker.h"
#include "tests/common/SimBoardFixture.h"

#include "driver/ZKD_Drv_M.h"
#include "kernel/ConfigMan.h"
#include "kernel/DataMan.h"
#include "kernel/KernelTypes.h"
#include "kernel/hardware/Channel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/Win.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <memory>
#include <thread>

namespace dftest
{

class CSimulatedPair
{
public:
    // Records steps x 100 ms into folder/name.zkd and folder/name.osc; false on any failure.
    bool Make(const QString& folder, const QString& name, uint32_t seed, int steps)
    {
        const QString saved = QDir::currentPath();
        QDir::setCurrent(folder);
        struct SRestore {
            QString path;
            ~SRestore() { QDir::setCurrent(path); }
        } restore{saved};
        qunsetenv("ZK_SIM_SCENARIO");
        ZKD_Sim_Shutdown();
        if (ZKD_Sim_SetSeed(seed) != 0 || ZKD_Sim_SetSpeed(0) != 0)
            return false;
        const QString cfg = QDir(folder).filePath(QStringLiteral("zelkor.cfg"));
        if (!simtest::WriteSimConfig(cfg, [](CZelkorHard& h) { h.m_General.nPageSize = 100; }))
            return false;
        kernel = std::make_unique<CKernel>();
        if (kernel->InitKernel(0, cfg, QString()) != 1)
            return false;
        CZelkorHard& hard = *kernel->GetHardPtr();
        CDataMan& dm = *kernel->GetDataManPtr();
        if (!simtest::Serve([&] {
                ZKD_Sim_Advance(10000);
                return hard.RunningThreads() == 0;
            }))
            return false;
        dm.m_bDontWriteSdo = 0;
        if (kernel->NewMeas(0, 0) != 1 || !simtest::Serve([&] {
                ZKD_Sim_Advance(10000);
                return kernel->m_bStartAllowed != 0 && hard.RunningThreads() == 0;
            }))
            return false;
        for (uint32_t c = 0; c < hard.GetMaxChannel(); ++c)
            for (uint32_t p = 0; p < hard.GetChannel(c)->GetProfileCount(); ++p) {
                TAGOscSettings& o = hard.GetChannel(c)->Rec(p).Osc[0];
                o.bOn = 1;
                o.bRecord = 1;
            }

        data = QDir(folder).filePath(name + QStringLiteral(".zkd"));
        sdo = QDir(folder).filePath(name + QStringLiteral(".osc"));
        QFile dataFile(data), sdoFile(sdo);
        if (!dataFile.open(QIODevice::ReadWrite | QIODevice::Truncate) ||
            !sdoFile.open(QIODevice::ReadWrite | QIODevice::Truncate))
            return false;
        TAG_MEAS_HEADER rec = MeasRecord(data, sdo);
        rec.dwStartTime = uint32_t(kernel->H_GetStartTime());
        TAG_SDO_HEADER summary;
        CFileHeaders::ResetSdoHeader(&summary, 1024, 0);
        if (!CFileHeaders::WriteHeads(&dataFile, CFileHeaders::MakeDataFileHeader(0, 0, 0), rec) ||
            !kernel->DoSaveConfigData(&dataFile, 1) || !dataFile.flush() ||
            !CFileHeaders::WriteHeads(&sdoFile, CFileHeaders::MakeSdoFileHeader(0, 0), rec, &summary) ||
            !kernel->DoSaveConfigData(&sdoFile, 1) || !sdoFile.flush())
            return false;
        firstRecord = uint64_t(dataFile.pos());
        firstFrame = uint64_t(sdoFile.pos());
        kernel->D_SetDataFilePtr(&dataFile);
        kernel->D_SetSDOFilePtr(&sdoFile);
        dm.m_nMaxSdo = 100000;
        kernel->m_bRecordSdo = 1;
        if (!simtest::RunOnWorker([&] { kernel->H_StartSystem(); }) || kernel->GetSystemState() != SYS_RUNNING)
            return false;
        kernel->H_StartSdo();
        for (int step = 0; step < steps; ++step) {
            ZKD_Sim_Advance(100000);
            const uint32_t mark = dm.m_nPollIdle.load();
            ZKD_Sim_Advance(0); // wakes the poll thread after the mark
            if (!simtest::Serve([&] { return dm.m_nPollIdle.load() >= mark + 2; }))
                return false;
            // Takes every oscillogram the step made now, as the frame's message would, so that a
            // slow message queue never lets the device's oscillogram memory overflow.
            dm.OnSdoMessage(0, 0);
        }
        if (!simtest::RunOnWorker([&] { kernel->H_StopSystem(); }) || kernel->GetSystemState() != SYS_STOPPED)
            return false;
        kernel->D_SetDataFilePtr(nullptr);
        kernel->D_SetSDOFilePtr(nullptr);

        // The heads at the stop: the hit total and the frame count.
        std::vector<SRecord> records;
        dataFile.flush();
        sdoFile.flush();
        if (!ParseStream(ReadAll(data), qsizetype(firstRecord), &records))
            return false;
        uint32_t hits = 0;
        for (const SRecord& r : records)
            hits += r.kind == zk::records::REC_HIT ? 1 : 0;
        const QByteArray frames = ReadAll(sdo);
        summary.dwFrames = 0;
        for (qsizetype at = qsizetype(firstFrame); at + 160 <= frames.size();) {
            const auto f = As<TAG_SDO_FRAME>(frames, at);
            at += 160 + qsizetype(f.nPoints) * 2;
            ++summary.dwFrames;
        }
        rec.dwStopTime = rec.dwStartTime + uint32_t(steps / 10 + 2);
        rec.dwHitTotal = hits ? hits : MEAS_NO_HIT_TOTAL;
        return CFileHeaders::RewriteMeasHeader(&dataFile, rec) &&
               CFileHeaders::RewriteMeasHeader(&sdoFile, rec, &summary);
    }

    std::unique_ptr<CKernel> kernel;
    QString data, sdo;
    uint64_t firstRecord = 0, firstFrame = 0;
};

} // namespace dftest
