// The calibration's kernel services over the program's CKernel.
#pragma once

#include "CalibrEnv.h"

// A forward declaration is enough because only a reference is held here; the kernel's own header
// is needed just where its methods are called.
class CKernel;

class CCalibrKernelEnv : public ICalibrEnv
{
public:
    explicit CCalibrKernelEnv(CKernel& kernel) : m_Kernel(kernel) {}

    uint32_t MaxChannel() override;
    QString ChanString(uint32_t channel) override;
    bool CalibInfo(uint32_t channel, TAGClbModInfo* info) override;
    bool IsBoardEqual(uint32_t a, uint32_t b) override;
    float ChannelDbThresh(uint32_t channel) override;
    bool IsReady() override;
    QStringList ProfileNames() override;
    uint32_t ContrVersion() override;
    uint32_t ContrCPIIDVersion() override;
    double ExactAmpDb(const TAG_EV_DATA_OUT& hit) override;
    double ExactEnerDb(const TAG_EV_DATA_OUT& hit) override;
    double HitValue(const TAG_EV_DATA_OUT& hit, uint16_t code) override;
    void ShowFileError(const QString& path, const CFileException& e) override;
    void MemFailed(const QString& place, uint64_t bytes) override;

private:
    // Borrowed, not owned: the kernel must outlive this object. As a reference it cannot be
    // rebound, which also rules out assigning one such object to another.
    CKernel& m_Kernel;
};
