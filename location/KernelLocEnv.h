// The location engine's kernel side over the program's kernel (its data manager's block buffers,
// unit conversions, alarms and messages). The frame side keeps the defaults of CLocEnv until the
// main frame overrides them.
#pragma once

#include "LocEnv.h"

class CKernel;

class CKernelLocEnv : public CLocEnv
{
public:
    explicit CKernelLocEnv(CKernel& kernel) : m_Kernel(kernel) {}

    uint32_t MaxChannel() override;
    uint32_t SystemState() override;
    double ExactAmpDb(const TAG_EV_DATA_OUT& hit) override;
    double ExactEnerDb(const TAG_EV_DATA_OUT& hit) override;
    uint32_t BlockHits(uint32_t channel, const TAG_EV_DATA_OUT** hits, const uint64_t** values) override;
    const double* AvgParamet(uint32_t block, uint32_t input) override;
    double CalcParam(double raw, uint32_t channel, uint32_t input) override;
    void AvgInterval(uint32_t* mantissa, uint32_t* scale) override;
    int AlarmProcessing(TAG_EV_DATA_OUT* hit) override;
    void MemFailed(const QString& place, uint64_t bytes) override;
    void ShowFileError(const QString& path, const CFileException& e) override;
    int ChanFromString(const QString& text) override;
    uint32_t ContrVersion() override;
    uint32_t ContrCPIIDVersion() override;
    SLocBlockRecords BlockRecords() override;
    int SaveConfigImage(QFile* file) override;

    CKernel& Kernel() { return m_Kernel; }

private:
    CKernel& m_Kernel;
};
