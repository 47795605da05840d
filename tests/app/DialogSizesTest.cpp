// Every dialog of the program fits the smallest screen it is used on with its frame: 1280 x 1024 at
// a scale of 1 and 1920 x 1080 at a scale of 1.5, that is 1280 x 720 in the units the dialogs are
// laid out in. The least size is the one the laid-out controls ask for (what the dialog cannot be
// made smaller than); a dialog that lays its boxes out for its screen is given that screen. The
// scheme dialogs of the location are checked with their sample groups by their own tests.
#include "BoxRecorder.h"

#include "app/AboutDlg.h"
#include "calibration/CalibrKernelEnv.h"
#include "calibration/CalibrSetupDlg.h"
#include "calibration/CalibrTestSetup.h"
#include "calibration/CalibratDlg.h"
#include "calibration/NoiseTestQualSetup.h"
#include "calibration/NoiseTestSetup.h"
#include "calibration/VelocityDlg.h"
#include "datafiles/Concaten.h"
#include "datafiles/FilterDlg.h"
#include "datafiles/PackFilterDlg.h"
#include "desk/HardInfoDlg.h"
#include "desk/MarkerTextDlg.h"
#include "desk/MeasHdrShow.h"
#include "desk/MeasSumm.h"
#include "desk/PageSetupDlg.h"
#include "desk/PreviewDlg.h"
#include "desk/PrintSetupDlg.h"
#include "desk/ProjectDlg.h"
#include "kernel/Kernel.h"
#include "location/LocSetupData.h"
#include "location/setup/AmpLocWndDlg.h"
#include "location/setup/AttenuationDlg.h"
#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/LocCritDlg.h"
#include "location/setup/LocFilterDlg.h"
#include "location/setup/NewZoneParamDlg.h"
#include "location/setup/ShiftDlg.h"
#include "location/setup/ZonaryDetailesDlg.h"
#include "views/ImportLine.h"
#include "views/ImportPicture.h"
#include "windows/ClassAmpDlg.h"
#include "windows/ClusterSetupDlg.h"
#include "windows/CritGbtDlg.h"
#include "windows/CritJbtDlg.h"
#include "windows/EntropyDlg.h"
#include "windows/LinesDlg.h"
#include "windows/SdoMeasHdrShow.h"
#include "../desk/FakeMeasSummEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

struct SDialog {
    const char* name;
    std::function<std::unique_ptr<QDialog>(CKernel&)> open;
};

// A dialog made with its parent only, opened as its opener opens it (OnInitDialog where it has one).
template <class D> SDialog Plain(const char* name)
{
    return {name, [](CKernel&) {
                auto d = std::make_unique<D>();
                if constexpr (requires(D& x) { x.OnInitDialog(); })
                    d->OnInitDialog();
                return std::unique_ptr<QDialog>(std::move(d));
            }};
}

const std::vector<SDialog>& Dialogs()
{
    static const std::vector<SDialog> list = {
        Plain<CAboutDlg>("about"),
        Plain<CClassAmpDlg>("amplitude criterion"),
        Plain<CCritGbtDlg>("GB/T criterion"),
        Plain<CCritJbtDlg>("JB/T criterion"),
        Plain<CClusterSetupDlg>("cluster settings"),
        Plain<CLinesDlg>("loading lines"),
        Plain<CSdoMeasHdrShow>("oscillogram file head"),
        Plain<CPackFilterDlg>("burst filter"),
        Plain<CFilterDlg>("filter"),
        Plain<CConcaten>("merging"),
        Plain<CPreviewDlg>("protocol preview"),
        Plain<CPrintSetupDlg>("print settings"),
        Plain<CProjectDlg>("new project"),
        Plain<CPageSetupDlg>("page set-up"),
        Plain<CMeasHdrShow>("data file head"),
        Plain<CMarkerTextDlg>("marker text"),
        Plain<CHardInfoDlg>("hardware information"),
        Plain<CNoiseTestSetup>("noise control set-up"),
        Plain<CNoiseTestQualSetup>("noise quality set-up"),
        Plain<CCalibrSetupDlg>("calibration quality"),
        Plain<CCalibrTestSetup>("calibration test set-up"),
        Plain<CNewZoneParamDlg>("new zones"),
        Plain<CShiftDlg>("shift"),
        Plain<CLocFilterDlg>("location filter"),
        Plain<CLocCritDlg>("location criteria"),
        Plain<CAttenuationDlg>("attenuation"),
        Plain<CAmpLocWndDlg>("additional location options"),
        Plain<CZonaryDetailesDlg>("zonal scheme"),
        Plain<CImportLine>("loading line import"),
        Plain<CImportPicture>("picture import"),
        {"statistics (entropy)",
         [](CKernel&) {
             static SEntropyDlgEnv env;
             env.channelNames = {QStringLiteral("1"), QStringLiteral("2")};
             return std::unique_ptr<QDialog>(std::make_unique<CEntropyDlg>(env));
         }},
        {"new measurement",
         [](CKernel&) {
             static FakeMeasSummEnv env;
             auto d = std::make_unique<CMeasSumm>(nullptr, env);
             d->OnInitDialog();
             return std::unique_ptr<QDialog>(std::move(d));
         }},
        {"calibration settings",
         [](CKernel& k) {
             static std::unique_ptr<CCalibrKernelEnv> env;
             env = std::make_unique<CCalibrKernelEnv>(k);
             return std::unique_ptr<QDialog>(std::make_unique<CCalibratDlg>(*env));
         }},
        {"velocity",
         [](CKernel& k) {
             static std::unique_ptr<CCalibrKernelEnv> env;
             env = std::make_unique<CCalibrKernelEnv>(k);
             return std::unique_ptr<QDialog>(std::make_unique<CVelocityDlg>(*env));
         }},
        {"location set-up",
         [](CKernel&) {
             static CLocSetupData data(1, 0, {QStringLiteral("1")});
             data.m_nSystemChannels = 16;
             data.m_pGroups.clear();
             data.AddGroups(2);
             auto d = std::make_unique<CLinearLocSetupDlg>(data);
             d->OnInitDialog();
             return std::unique_ptr<QDialog>(std::move(d));
         }},
    };
    return list;
}

// The screen in the dialogs' units, and what a window frame takes of it.
constexpr int kScreenWidth = 1280, kScreenHeight = 720;
constexpr int kFrameWidth = 16, kFrameHeight = 48;

class DialogSizes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(kernel.InitKernel(1, QDir(m_dir.path()).filePath(QStringLiteral("none.cfg")), QString()), 1);
    }
    BoxRecorder boxes;
    QTemporaryDir m_dir;
    CKernel kernel;
};

TEST_F(DialogSizes, EveryDialogFitsTheSmallestScreenWithItsFrame)
{
    for (const SDialog& entry : Dialogs()) {
        SCOPED_TRACE(entry.name);
        std::unique_ptr<QDialog> dlg = entry.open(kernel);
        dlg->show();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            if (dlg->layout())
                dlg->layout()->activate();
        }
        const QSize least = dlg->minimumSize().expandedTo(dlg->minimumSizeHint());
        EXPECT_LE(least.width() + kFrameWidth, kScreenWidth) << least.width() << " x " << least.height();
        EXPECT_LE(least.height() + kFrameHeight, kScreenHeight) << least.width() << " x " << least.height();
        dlg->hide();
    }
}

} // namespace
