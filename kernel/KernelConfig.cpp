// The kernel's configuration members: the block store and the configuration files, with the
// hardware and data managers taking their part of a configuration where they exist.
#include "ConfigMan.h"
#include "Kernel.h"

int CKernel::DoOpenConfig(const QString& path)
{
    if (!m_pConfigMan || !m_pConfigMan->OpenConfig(path))
        return 0;
    // A measurement has to be prepared again before it can start.
    m_bFileLoaded = 0;
    m_bFileConfig = 0;
    m_bStartAllowed = 0;
    if (m_pHard && !HardOpenConfig())
        return 0;
    if (m_pDataMan)
        DataOpenConfig();
    return 1;
}

int CKernel::DoOpenConfigData(QFile* file, int a, int b)
{
    if (!ReadCfgFileData(file))
        return 0;
    return m_pHard ? HardOpenConfigData(a, b) : 1;
}

int CKernel::DoSaveConfig(QString name)
{
    if (!m_pConfigMan)
        return 0;
    if (m_pHard)
        HardSaveConfig(1);
    return m_pConfigMan->SaveConfig(name);
}

int CKernel::DoSaveConfigData(QFile* file, int all)
{
    if (!m_pConfigMan)
        return 0;
    if (m_pHard)
        HardSaveConfig(all);
    return m_pConfigMan->WriteCfgFile(file);
}

int CKernel::ReadCfgFileData(QFile* file)
{
    return m_pConfigMan ? m_pConfigMan->ReadCfgFile(file) : 0;
}

int CKernel::GetConfigBlock(UINT id, void* buf, UINT size)
{
    return m_pConfigMan ? m_pConfigMan->GetBlock(id, buf, size) : 0;
}

void* CKernel::GetBlockPtr_T(UINT id, UINT* len)
{
    return m_pConfigMan ? m_pConfigMan->GetBlockPtr(id, len) : nullptr;
}

void CKernel::UpdateConfigBlock(UINT id, const void* data, UINT len)
{
    if (m_pConfigMan)
        m_pConfigMan->UpdateBlock(id, data, len);
}

int CKernel::RemoveBlock(UINT id)
{
    return m_pConfigMan ? m_pConfigMan->RemoveBlock(id) : 0;
}

int CKernel::QueryBlock(UINT id)
{
    return m_pConfigMan ? m_pConfigMan->QueryBlock(id) : 0;
}

LONG CKernel::LengthCfgBlock()
{
    return m_pConfigMan ? m_pConfigMan->GetCfgLength() : 0;
}

UINT CKernel::zknxm_get_cfg_ver_maj()
{
    return m_pConfigMan ? m_pConfigMan->GetCfgVersion() : 0;
}
