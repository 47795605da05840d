// The frame's settings files: saving the kernel's configuration block store (with the desktop
// stored into it first) under a chosen name, and opening one.
#include "MainFrame.h"

#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "kernel/Kernel.h"
#include "platform/MsgBox.h"

#include <QFile>
#include <QFileInfo>

namespace
{
constexpr UINT IDS_CFG_FILTER = 10641; // "Настройки Zelkor (*.cfg)|*.cfg|Все файлы ( *.* )|*.*||"
constexpr UINT IDS_CFG_EXT = 10640;    // "cfg"
constexpr UINT IDS_OVERWRITE = 132;    // "Файл %s существует. \nПерезаписать его?"
constexpr UINT IDS_BAD_PATH = 112;     // "Неверный путь %s.\nИзменить?"
} // namespace

void CMainFrame::OnSaveConfig()
{
    const QString filter = zk::LoadString(IDS_CFG_FILTER);
    const QString ext = zk::LoadString(IDS_CFG_EXT);
    QString folder, name;
    const QString proposed = CopyAnsiToWide(m_MeasData.szConfigFile, 255);
    if (!CZELKOR16RApp::SplitFilePath(proposed, &folder, &name) || folder.isEmpty())
        folder = CZELKOR16RApp::GetFolder(QStringLiteral("CFG"), 1, QString());
    for (;;) {
        QString path;
        if (!PromptSaveFileName(&path, FALSE, filter, ext, name.isEmpty() ? QString() : folder + name, QString()))
            return;
        const bool existed = QFileInfo::exists(path);
        if (existed) {
            const QString ask = zk::LoadString(IDS_OVERWRITE).replace(QLatin1String("%s"), QFileInfo(path).fileName());
            if (platform::MessageBox(ask, zk::ModuleAppName(), MB_YESNO | MB_ICONQUESTION) != IDYES)
                continue;
        }
        CZELKOR16RApp::SplitFilePath(path, &folder, &name);
        // Can the file be written? An existing file is not cut by the test: the kernel's writer
        // replaces it only with a complete one.
        QFile test(path);
        if (!test.open(QIODevice::WriteOnly | QIODevice::Append)) {
            const QString ask = zk::LoadString(IDS_BAD_PATH).replace(QLatin1String("%s"), path);
            if (platform::MessageBox(ask, zk::ModuleAppName(), MB_YESNO | MB_ICONQUESTION) == IDYES)
                continue;
            return;
        }
        test.close();
        SaveState();
        if (m_Kernel.DoSaveConfig(path)) {
            CopyWideToAnsi(path, m_MeasData.szConfigFile, 255);
            CZELKOR16RApp::StoreFolder(path, QStringLiteral("CFG"), 0);
        } else if (!existed) {
            QFile::remove(path); // the empty file of the test
        }
        return;
    }
}

void CMainFrame::OnOpenConfig()
{
    QString path;
    const QString folder = CZELKOR16RApp::GetFolder(QStringLiteral("CFG"), 0, QString());
    if (!CZELKOR16RApp::PromptFileName(&path, TRUE, zk::LoadString(IDS_CFG_FILTER), zk::LoadString(IDS_CFG_EXT),
                                       QString(), folder))
        return;
    if (ConfigFileOpen(path))
        CZELKOR16RApp::StoreFolder(path, QStringLiteral("CFG"), 2);
}

int CMainFrame::ConfigFileOpen(const QString& path)
{
    if (m_Kernel.m_bReadingFile || m_bReadPaused)
        return 0;
    if (!m_Kernel.DoOpenConfig(path))
        return 0;
    CopyWideToAnsi(path, m_MeasData.szConfigFile, 255);
    m_nMaxChannel = m_Kernel.H_GetMaxChannel();
    // The settings of a stored file no longer stand: the oscillogram display ends with them.
    m_arOscFrames.clear();
    m_nOscFrames = 0;
    m_strSdoFile.clear();
    m_strSdoFilePath.clear();
    ClearOscDisplay();
    RefreshViewBar();
    return 1;
}
