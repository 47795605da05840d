// The filtering results dialog: the echo of a filter (bounds, channel texts, formula operators and
// numbers in the length unit, the groups of conditions that are off disabled), its window built
// from the echo, and the merging dialog's window. With ZK_SCREENSHOTS set, both windows are saved
// there as pictures.
#include "ViewFixture.h"

#include "datafiles/Concaten.h"
#include "datafiles/FltStatDlg.h"
#include "datafiles/FltStatDlgModel.h"
#include "datafiles/HitParams.h"

#include <QCheckBox>
#include <QDir>
#include <QHashFunctions>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <algorithm>
#include <cstring>

using namespace dftest;
using namespace zk::hitparams;

namespace
{

TAGFilterCond Row(int32_t code, const char* name,
                  std::initializer_list<std::tuple<uint8_t, double, double>> ranges)
{
    TAGFilterCond r;
    std::memset(&r, 0, sizeof r);
    r.nParam = code;
    r.bUse = 1;
    CopyWideToAnsi(QString::fromUtf8(name), r.szName, 100);
    int k = 0;
    for (const auto& [bounds, low, high] : ranges) {
        r.nBounds[k] = bounds;
        r.dMin[k] = low;
        r.dMax[k] = high;
        ++k;
    }
    return r;
}

void Shot(QWidget& w, const char* name)
{
    const QByteArray folder = qgetenv("ZK_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    w.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
}

struct SUnits {
    explicit SUnits(int unit)
    {
        previous = CLengthUnits::s_fnUnitSource;
        CLengthUnits::s_fnUnitSource = [unit] { return unit; };
    }
    ~SUnits() { CLengthUnits::s_fnUnitSource = previous; }
    std::function<int()> previous;
};

} // namespace

TEST_F(ViewTest, TheResultsDialogEchoesTheFilter)
{
    SUnits centimetres(1);
    CLengthUnits units;
    units.Update();
    SFilterSettings f;
    f.nRows = 4;
    f.nDelete = 1;
    f.Rows[0] = Row(HP_AMP_DB, "Амплитуда (дБ)", {{3, 40, 123456789}});
    f.Rows[1] = Row(HP_CHANNEL, "Канал", {{3, 1, 4}, {1, 7, 0}});
    f.nLink[1] = 1;
    f.Rows[3] = Row(HP_DURATION, "Длительность (мкс)", {{0, 0, 0}, {0, 0, 0}, {2, 0, 1000}});
    f.nLink[3] = 0;
    f.bFormula = 1;
    f.Formula.nParam1 = HP_LOC_X;
    f.Formula.nParam2 = HP_AMP_DB;
    f.Formula.nCompare = FORMULA_GE;
    f.Formula.nOperation = FORMULA_LG;
    f.Formula.nSign = FORMULA_MINUS;
    f.Formula.fA = 1000, f.Formula.fDA = 25, f.Formula.fB = 3.5f, f.Formula.fDB = 0;
    CopyWideToAnsi(QStringLiteral("Лок. X (см)"), f.Formula.szParam1, 100);
    CopyWideToAnsi(QStringLiteral("Амплитуда (дБ)"), f.Formula.szParam2, 100);
    f.bCommonMode = 1;
    f.nCommonModeLink = 1;
    f.nCommonModeWindow = 150;
    f.bDelNoise = 1;

    CFltStatDlgModel m;
    m.m_pKernel = &env.kernel;
    m.Fill(f, Path(QStringLiteral("test1.zkd")), Path(QStringLiteral("test1_flt.zkd")), units);
    EXPECT_EQ(m.m_strName[0], QStringLiteral("Амплитуда (дБ)"));
    EXPECT_EQ(m.m_strLower[0][0], QStringLiteral("40"));
    EXPECT_EQ(m.m_strUpper[0][0], QStringLiteral(" 1.2e+08"));
    // Channel bounds as the kernel names the channels.
    auto* k = &env.kernel;
    EXPECT_EQ(m.m_strLower[1][0], k->H_GetFilterChanString(0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(m.m_strUpper[1][0], k->H_GetFilterChanString(3, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(m.m_strLower[1][1], k->H_GetFilterChanString(6, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(m.m_strUpper[1][1].isEmpty());
    EXPECT_TRUE(m.m_strName[2].isEmpty());
    EXPECT_EQ(m.m_strUpper[3][2], QStringLiteral("1000"));
    EXPECT_TRUE(m.m_strLower[3][2].isEmpty());
    EXPECT_EQ(m.m_nLink[0], 1);
    EXPECT_EQ(m.m_nLink[2], 0);
    EXPECT_EQ(m.m_nAction, 0);
    EXPECT_EQ(m.m_bDelNoise, 1);
    EXPECT_EQ(m.m_bDelParam, 0);
    // The formula: X is a length in centimetres, Y is not.
    EXPECT_EQ(m.m_strCompare, QStringLiteral(">="));
    EXPECT_EQ(m.m_strFunction, QStringLiteral("lg"));
    EXPECT_EQ(m.m_strSign, QStringLiteral("-"));
    EXPECT_FLOAT_EQ(m.m_fA, 100.0f);
    EXPECT_FLOAT_EQ(m.m_fDA, 2.5f);
    EXPECT_FLOAT_EQ(m.m_fB, 3.5f);
    EXPECT_EQ(m.m_nCommonModeWindow, 150);
    EXPECT_TRUE(m.IsEnabled(CFltStatDlgModel::IDC_COMMON_WINDOW));
    EXPECT_FALSE(m.IsEnabled(CFltStatDlgModel::IDC_PACK_AND));
    EXPECT_FALSE(m.IsEnabled(CFltStatDlgModel::IDC_LONG_OR));
    EXPECT_FALSE(m.IsEnabled(CFltStatDlgModel::IDC_REGION_LINK_LABEL));
    EXPECT_TRUE(m.IsEnabled(CFltStatDlgModel::IDC_X));

    // The window shows the echo, the progress and the counts.
    CFltStatDlg dlg(m);
    dlg.resize(dlg.sizeHint());
    dlg.Create(nullptr);
    dlg.SetProgress(64);
    dlg.SetCounts(123456, 7890);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Результаты фильтрации"));
    EXPECT_EQ(static_cast<QLineEdit*>(dlg.Control(1183))->text(), QStringLiteral("40"));
    EXPECT_EQ(static_cast<QLineEdit*>(dlg.Control(1182))->text(), QStringLiteral(" 1.2e+08"));
    EXPECT_EQ(static_cast<QLineEdit*>(dlg.Control(1311))->text(), QStringLiteral("100"));
    EXPECT_EQ(static_cast<QLineEdit*>(dlg.Control(1188))->text(), QStringLiteral("123456"));
    EXPECT_EQ(static_cast<QLineEdit*>(dlg.Control(1190))->text(), QStringLiteral("7890"));
    EXPECT_EQ(static_cast<QProgressBar*>(dlg.Control(1192))->value(), 64);
    EXPECT_TRUE(static_cast<QRadioButton*>(dlg.Control(1170))->isChecked());
    EXPECT_TRUE(static_cast<QRadioButton*>(dlg.Control(1166))->isChecked());
    EXPECT_TRUE(static_cast<QCheckBox*>(dlg.Control(1325))->isChecked());
    EXPECT_FALSE(dlg.Control(1328)->isEnabled());
    EXPECT_TRUE(dlg.Control(1327)->isEnabled());
    EXPECT_FALSE(dlg.Control(2)->isVisible());
    EXPECT_FALSE(dlg.Control(1189)->isVisible());
    Shot(dlg, "results-dialog.png");

    // Every condition off: only the action, the checks and the file names are filled.
    SFilterSettings none;
    none.nRows = 4;
    CFltStatDlgModel empty;
    empty.Fill(none, QStringLiteral("a"), QStringLiteral("b"), units);
    EXPECT_EQ(empty.m_nAction, 1);
    for (int id :
         {CFltStatDlgModel::IDC_X, CFltStatDlgModel::IDC_COMMON_WINDOW, CFltStatDlgModel::IDC_PACK_OR,
          CFltStatDlgModel::IDC_LONG_AND, CFltStatDlgModel::IDC_REGION_LINK_LABEL})
        EXPECT_FALSE(empty.IsEnabled(id)) << id;
    for (int r = 0; r < 4; ++r)
        EXPECT_TRUE(empty.m_strName[r].isEmpty());
}

// The conditions' checks answer to a second id too. Whether adding that id moves the hash's entries
// depends on the hash seed, so the window is built under many seeds: a reference into the hash
// held across the insertion reads freed memory (AddressSanitizer reports it) under some of them.
TEST_F(ViewTest, TheResultsDialogsSecondIdsNameTheirChecksUnderAnySeed)
{
    CLengthUnits units;
    SFilterSettings none;
    none.nRows = 4;
    CFltStatDlgModel m;
    m.Fill(none, QStringLiteral("a"), QStringLiteral("b"), units);
    using Model = CFltStatDlgModel;
    const std::pair<int, int> aliases[] = {{28160, Model::IDC_FORMULA},
                                           {28161, Model::IDC_REGION},
                                           {28162, Model::IDC_COMMON},
                                           {28163, Model::IDC_PACK},
                                           {28165, Model::IDC_LONG}};
    for (int seed = 0; seed < 100; ++seed) {
        QHashSeed::resetRandomGlobalSeed();
        CFltStatDlg dlg(m);
        for (const auto& [alias, id] : aliases) {
            ASSERT_NE(dlg.Control(id), nullptr) << id;
            EXPECT_EQ(dlg.Control(alias), dlg.Control(id)) << alias;
        }
    }
}

TEST_F(ViewTest, TheMergingDialogShowsItsList)
{
    auto write = [&](const QString& name, uint32_t start, uint32_t stop) {
        const QString data = Path(name + QStringLiteral(".zkd")), sdo = Path(name + QStringLiteral(".osc"));
        TAG_MEAS_HEADER rec = MeasRecord(data, sdo);
        rec.dwStartTime = start;
        rec.dwStopTime = stop;
        WriteDataFile(env.kernel, data, rec, [](CStream& s) { s.AddHit(Hit(0, 1000, 0)); });
        WriteSdoFile(env.kernel, sdo, rec, {Frame(0, 10, 64), Frame(1, 20, 64)}, 2);
        return data;
    };
    const QString a = write(QStringLiteral("vessel_a"), kStart, kStart + 3600);
    const QString b = write(QStringLiteral("vessel_b"), kStart + 4000, kStart + 7200);
    CConcaten dlg;
    dlg.m_Data.m_pEnv = &env;
    dlg.m_Data.m_nKind = CConcatenModel::KIND_BOTH;
    dlg.m_Data.m_bSdoResult = 1;
    dlg.m_Data.OnOscResult();
    dlg.OnInitDialog();
    env.several.push_back({b, a});
    static_cast<QPushButton*>(dlg.Control(CConcatenModel::IDC_ADD))->click();
    ASSERT_EQ(dlg.List()->rowCount(), 2);
    EXPECT_EQ(dlg.List()->item(0, 1)->text(), a);
    EXPECT_EQ(dlg.List()->item(1, 6)->text(), Path(QStringLiteral("vessel_b.osc")));
    // The file name column keeps its 335 pixels and widens to show each whole path (as long as
    // the folder the files are in makes it): what its title and its texts need, and a grid line.
    int nameNeeds = dlg.List()->horizontalHeader()->sectionSizeHint(1);
    for (int r = 0; r < dlg.List()->rowCount(); ++r) {
        const QModelIndex cell = dlg.List()->model()->index(r, 1);
        nameNeeds = std::max(nameNeeds, dlg.List()->sizeHintForIndex(cell).width());
    }
    EXPECT_GE(dlg.List()->columnWidth(1), std::max(335, nameNeeds));
    EXPECT_LE(dlg.List()->columnWidth(1), std::max(335, nameNeeds + 1));
    // The frame count's first width (30) widened to what its title needs.
    EXPECT_GE(dlg.List()->columnWidth(11), std::max(30, dlg.List()->horizontalHeader()->sectionSizeHint(11)));
    dlg.m_Data.m_strFolder = dir.path();
    static_cast<QLineEdit*>(dlg.Control(CConcatenModel::IDC_MASK))->setText(QStringLiteral("vessel_*"));
    dlg.List()->selectAll();
    static_cast<QPushButton*>(dlg.Control(CConcatenModel::IDC_TO_RESULT))->click();
    EXPECT_EQ(static_cast<QLineEdit*>(dlg.Control(CConcatenModel::IDC_DATA_PATH))->text(),
              Path(QStringLiteral("vessel_.zkd")));
    ASSERT_TRUE(dlg.Control(CConcatenModel::IDC_OK)->isEnabled());
    dlg.show();
    Shot(dlg, "merging-dialog.png");
    // OK merges and closes the dialog after the success box.
    static_cast<QPushButton*>(dlg.Control(CConcatenModel::IDC_OK))->click();
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Объединение файлов успешно завершено"));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("vessel_.zkd"))));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("vessel_.osc"))));
}
