// The frame's channel-calibration settings: the Location menu's new and open calibration commands
// and a .clb file given on the command line go through the calibration settings dialog, which
// checks, edits and saves .clb files. The frame keeps the settings last accepted, from which the
// calibration engine builds its run, and writes the protocol line of a file it was given.
#include "MainFrame.h"

#include "calibration/CalibrKernelEnv.h"
#include "calibration/CalibrSettings.h"
#include "calibration/CalibratDlg.h"
#include "common/ModuleStrings.h"
#include "kernel/Kernel.h"

namespace
{

constexpr UINT ID_NEW_CALIBRATION = 32930;
constexpr UINT ID_OPEN_CALIBRATION = 32931;
constexpr UINT IDS_CALIBR_LOADED = 10512; // "Загружен калибровочный файл %s."
constexpr UINT IDS_CALIBR_FAILED = 10513; // "Калибровочный файл %s не удалось загрузить."

} // namespace

void CMainFrame::RegisterCalibrCommands()
{
    OnCommand(ID_NEW_CALIBRATION, [this] { NewCalibration(); });
    OnCommand(ID_OPEN_CALIBRATION, [this] { OpenCalibration(QString(), true); });
}

ICalibrEnv& CMainFrame::CalibrEnv()
{
    if (!m_pCalibrEnv)
        m_pCalibrEnv = std::make_unique<CCalibrKernelEnv>(m_Kernel);
    return *m_pCalibrEnv;
}

int CMainFrame::NewCalibration()
{
    CCalibratDlg dlg(CalibrEnv(), this);
    dlg.m_Set.SetNew(CalibrEnv().MaxChannel());
    if (dlg.exec() != QDialog::Accepted)
        return 0;
    KeepCalibration(dlg);
    return 1;
}

int CMainFrame::OpenCalibration(const QString& path, bool interactive)
{
    CCalibratDlg dlg(CalibrEnv(), this);
    dlg.m_Set.SetNew(CalibrEnv().MaxChannel());
    if (!dlg.LoadClbFile(path, 1))
        return 0;
    if (interactive && dlg.exec() != QDialog::Accepted)
        return 0;
    KeepCalibration(dlg);
    return 1;
}

void CMainFrame::KeepCalibration(const CCalibratDlg& dlg)
{
    m_pCalibrSet = std::make_unique<CCalibrSettings>(dlg.m_Set);
    m_strCalibrFile = dlg.m_strFilePath;
}

int CMainFrame::ClbFileOpen(const QString& path, int)
{
    const int ok = OpenCalibration(path, false);
    m_Kernel.WriteReportStr(
        QString::asprintf(zk::LoadString(ok ? IDS_CALIBR_LOADED : IDS_CALIBR_FAILED).toUtf8().constData(),
                          path.toUtf8().constData()));
    return ok;
}
