// The kernel's configuration members: the block store and the configuration files, with the
// hardware and data managers taking their part of a configuration where they exist.
//
// The configuration image of a data or oscillogram file is read into a store of its own: looking
// at a file's settings, exporting or recovering a file leave the live store (the workstation's
// configuration, saved at exit) as it is; only applying a file's settings (DoOpenConfigData)
// makes the live store that file's configuration, and only when its image was read whole.
#include "ConfigMan.h"
#include "Kernel.h"
#include "hardware/ZelkorHard.h"

CConfigMan* CKernel::FileConfig()
{
    if (!m_pFileConfig)
        m_pFileConfig = new CConfigMan(this);
    return m_pFileConfig;
}

void CKernel::H_WaitForChannelWork()
{
    if (m_pHard)
        m_pHard->WaitForChannelWork();
}

int CKernel::DoOpenConfig(const QString& path)
{
    // The store and then the channels are replaced: the devices' work on them ends first.
    std::optional<CZelkorHard::CChannelReplacement> replacing;
    if (m_pHard)
        replacing.emplace(*m_pHard);
    if (!m_pConfigMan || !m_pConfigMan->OpenConfig(path))
        return 0;
    // The settings of files looked at before no longer stand beside the live ones.
    if (m_pFileConfig)
        m_pFileConfig->Clear();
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
    std::optional<CZelkorHard::CChannelReplacement> replacing;
    if (m_pHard)
        replacing.emplace(*m_pHard);
    if (!m_pConfigMan || !ReadCfgFileData(file))
        return 0;
    m_pConfigMan->AssignFrom(*m_pFileConfig);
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

int CKernel::AcceptConfigAsSaved()
{
    if (!m_pConfigMan)
        return 1;
    // While the devices are being prepared their records change on their threads: then only the
    // settings the program itself keeps are stored now.
    const bool whole = !m_pHard || HardSaveConfigWhenIdle();
    m_pConfigMan->AcceptAsSaved();
    return whole ? 1 : 0;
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
    if (!m_pConfigMan)
        return 0;
    CConfigMan* store = FileConfig();
    if (store->ReadCfgFile(file))
        return 1;
    // A damaged image leaves no settings of an earlier file behind.
    store->Clear();
    return 0;
}

int CKernel::GetFileConfigBlock(UINT id, void* buf, UINT size)
{
    if (m_pFileConfig && m_pFileConfig->HasImage())
        return m_pFileConfig->GetBlock(id, buf, size);
    return GetConfigBlock(id, buf, size);
}

void* CKernel::GetFileBlockPtr_T(UINT id, UINT* len)
{
    if (m_pFileConfig && m_pFileConfig->HasImage())
        return m_pFileConfig->GetBlockPtr(id, len);
    return GetBlockPtr_T(id, len);
}

int CKernel::GetConfigBlock(UINT id, void* buf, UINT size)
{
    return m_pConfigMan ? m_pConfigMan->GetBlock(id, buf, size) : 0;
}

void* CKernel::GetBlockPtr_T(UINT id, UINT* len)
{
    return m_pConfigMan ? m_pConfigMan->GetBlockPtr(id, len) : nullptr;
}

std::vector<uint8_t> CKernel::CopyConfigBlock(UINT id)
{
    return m_pConfigMan ? m_pConfigMan->CopyBlock(id) : std::vector<uint8_t>{};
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
    if (m_pFileConfig && m_pFileConfig->HasImage())
        return m_pFileConfig->GetCfgVersion();
    return m_pConfigMan ? m_pConfigMan->GetCfgVersion() : 0;
}
