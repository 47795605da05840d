// What the new-measurement dialog needs of the program: the kernel's fast ability and the
// application object's folder, path and file-dialog helpers. No pre-filter editor exists yet, so
// the dialog's settings button stays disabled.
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
    BOOL PromptFileName(QString* path, BOOL open, const QString& filter, const QString& defaultExt,
                        const QString& fileName, const QString& initialFolder) override;

private:
    IMeasKernel& m_Kernel;
};
