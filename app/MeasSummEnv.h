// What the new-measurement dialog needs of the program: the kernel's fast ability, the
// application object's folder and path helpers, and the pre-filter editor (the
// filtering parameters dialog in its pre-filter use).
#pragma once

#include "desk/MeasSummModel.h"

class IMeasKernel;

class CMeasSummEnv : public IMeasSummEnv
{
public:
    explicit CMeasSummEnv(IMeasKernel& kernel) : m_Kernel(kernel) {}

    int GetFastAbility() override;
    BOOL SplitFilePath(const QString& path, QString* folder, QString* name) override;
    QString GetFolder(const QString& type, int forSave, const QString& path) override;
    void StoreFolder(const QString& path, const QString& type, int mode) override;
    bool HasPreFilterEditor() override { return true; }
    bool EditPreFilter(uint8_t* preFilter, int size) override;

private:
    IMeasKernel& m_Kernel;
};
