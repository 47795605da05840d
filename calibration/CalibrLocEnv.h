// CCalibrLocEnv: the location engine's environment of the calibration group. The kernel's side
// (channels, hit values, the finished block's hits, reports) comes from the calibration's own
// environments, so the group reads the same hits and amplitudes for its packs as for its
// location-filtered file; the frame's side (the parametric inputs of the gate, the averaging
// interval, the block's other records and the configuration image for the file, the synchronised
// view) from the program's location environment when there is one, else the defaults of a program
// without those windows (the gate then stays open).
#pragma once

#include "CalibrEnv.h"
#include "CalibrRunEnv.h"

#include "location/LocEnv.h"

class CCalibrLocEnv : public CLocEnv
{
public:
    CCalibrLocEnv(ICalibrEnv& env, ICalibrRunEnv& run, CLocEnv* frame) : m_Clb(env), m_Run(run), m_pFrame(frame) {}

    uint32_t MaxChannel() override { return m_Clb.MaxChannel(); }
    uint32_t SystemState() override { return m_Run.SystemState(); }
    double ExactAmpDb(const TAG_EV_DATA_OUT& hit) override { return m_Clb.ExactAmpDb(hit); }
    double ExactEnerDb(const TAG_EV_DATA_OUT& hit) override { return m_Clb.ExactEnerDb(hit); }
    uint32_t BlockHits(uint32_t channel, const TAG_EV_DATA_OUT** hits, const uint64_t** values) override
    {
        *values = nullptr;
        return m_Run.BlockHits(channel, hits);
    }
    const double* AvgParamet(uint32_t block, uint32_t input) override
    {
        return m_pFrame ? m_pFrame->AvgParamet(block, input) : nullptr;
    }
    double CalcParam(double raw, uint32_t channel, uint32_t input) override
    {
        return m_pFrame ? m_pFrame->CalcParam(raw, channel, input) : raw;
    }
    void AvgInterval(uint32_t* mantissa, uint32_t* scale) override
    {
        if (m_pFrame) {
            m_pFrame->AvgInterval(mantissa, scale);
            return;
        }
        *mantissa = 1;
        *scale = 0;
    }
    // The calibration raises no location alarms.
    int AlarmProcessing(TAG_EV_DATA_OUT*) override { return 0; }
    void MemFailed(const QString& place, uint64_t bytes) override { m_Clb.MemFailed(place, bytes); }
    void ShowFileError(const QString& path, const CFileException& e) override { m_Clb.ShowFileError(path, e); }
    int ChanFromString(const QString& text) override { return m_pFrame ? m_pFrame->ChanFromString(text) : 0; }
    uint32_t ContrVersion() override { return m_Clb.ContrVersion(); }
    uint32_t ContrCPIIDVersion() override { return m_Clb.ContrCPIIDVersion(); }
    SLocBlockRecords BlockRecords() override { return m_pFrame ? m_pFrame->BlockRecords() : SLocBlockRecords{}; }
    int SaveConfigImage(QFile* file) override { return m_pFrame ? m_pFrame->SaveConfigImage(file) : 1; }
    uint32_t StartTime() override { return m_pFrame ? m_pFrame->StartTime() : 0; }
    uint32_t DataFileFlags() override { return m_pFrame ? m_pFrame->DataFileFlags() : 0; }
    QStringList MarkerTexts() override { return m_pFrame ? m_pFrame->MarkerTexts() : QStringList(); }
    bool SyncViewVisible() override { return m_pFrame && m_pFrame->SyncViewVisible(); }
    void SyncViewAddRecords(const TAG_EV_DATA_OUT* hits, uint32_t count) override
    {
        if (m_pFrame)
            m_pFrame->SyncViewAddRecords(hits, count);
    }

private:
    ICalibrEnv& m_Clb;
    ICalibrRunEnv& m_Run;
    CLocEnv* m_pFrame;
};
