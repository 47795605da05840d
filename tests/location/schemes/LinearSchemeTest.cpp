// The linear scheme: placement, gap filling, column modes, import and the final order, as tables;
// the dialog offscreen with a typed move, the import report and OK's checks.
#include "../setup/SetupTestKit.h"

#include "DetailedInfoDlg.h"
#include "LinearScheme.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace setuptest;

namespace
{

std::vector<CLocalPoint> Sensors(std::initializer_list<int32_t> xs)
{
    std::vector<CLocalPoint> out;
    int32_t ch = 0;
    for (int32_t x : xs)
        out.push_back({ch++, 0, x, 0, 0});
    return out;
}

std::vector<int32_t> Xs(const std::vector<CLocalPoint>& p)
{
    std::vector<int32_t> out;
    for (const CLocalPoint& q : p)
        out.push_back(q.nX);
    return out;
}

TEST(LinearScheme, PlacementAndGaps)
{
    struct Case {
        const char* name;
        std::vector<CLocalPoint> points;
        int32_t L;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"five even", Sensors({0, 0, 0, 0, 0}), 1000, {0, 250, 500, 750, 1000}},
        {"four rounded step", Sensors({0, 0, 0, 0}), 1001, {0, 334, 668, 1001}},
        {"gaps round a fixed sensor", Sensors({0, 0, 400, 0, 0}), 1000, {0, 200, 400, 700, 1000}},
        {"three with one placed", Sensors({0, 500, 0}), 1000, {0, 500, 0}},
        {"two with one placed", Sensors({0, 300}), 1000, {0, 300}},
    };
    for (const Case& c : cases) {
        std::vector<CLocalPoint> p = c.points;
        CLinearScheme::PlaceSensors(p, c.L);
        EXPECT_EQ(Xs(p), c.expected) << c.name;
    }
    // Sorting: image code first, then channel; OK's order is by position.
    std::vector<CLocalPoint> p = {{3, 1, 10, 0, 0}, {2, 0, 30, 0, 0}, {1, 1, 20, 0, 0}, {5, 0, 0, 0, 0}};
    CLinearScheme::SortSensors(p);
    EXPECT_EQ(p[0].nChannel, 2);
    EXPECT_EQ(p[1].nChannel, 5);
    EXPECT_EQ(p[2].nChannel, 1);
    EXPECT_EQ(p[3].nChannel, 3);
    CLinearScheme::SortByPosition(p);
    EXPECT_EQ(Xs(p), (std::vector<int32_t>{0, 10, 20, 30}));
}

TEST(LinearScheme, ColumnModes)
{
    // 10 columns, N = 5, L = 2000.
    struct Case {
        int32_t mode;
        QString shown;
    };
    const Case cases[] = {{0, "10"}, {1, "10.000"}, {2, "40.000"}, {3, "200.000"}};
    for (const Case& c : cases) {
        const float v = CLinearScheme::ColumnValue(c.mode, 10, 5, 2000);
        EXPECT_EQ(CLinearScheme::FormatColumnValue(c.mode, v), c.shown) << c.mode;
        EXPECT_FLOAT_EQ(CLinearScheme::ColumnCount(c.mode, v, 5, 2000), 10.0f) << c.mode;
    }
}

TEST(LinearScheme, ImportChecksEveryLine)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("sensors.CSV"));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Датчик;X\n"      // header
            "7(2);1500\n"     // channel 6, copy 2
            "7;1500;2\n"      // channel 6, copy 0; further fields ignored
            "no digit;100\n"  // no sensor: skipped and reported
            "3;2500\n"        // beyond the line: skipped and reported
            "3;-1\n"          // before it: skipped and reported
            "\n"
            "2;250\r\n"
            "3;99999999999999999999\n"); // too long a number: skipped and reported, never a 0
    f.close();
    std::vector<CLocalPoint> p = {{6, 0, 0, 0, 0}, {6, 2, 0, 0, 0}, {1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}};
    const auto r = CLinearScheme::Import(csv, p, 2000, {});
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.taken, 3);
    EXPECT_EQ(r.skipped, (QStringList{"4", "5", "6", "9"}));
    EXPECT_EQ(Xs(p), (std::vector<int32_t>{1500, 1500, 250, 0}));
    // '|' separates the fields of other files; a full name is matched exactly.
    const QString txt = dir.filePath(QStringLiteral("sensors.txt"));
    QFile t(txt);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("head\n1.2|700\n");
    t.close();
    const auto r2 = CLinearScheme::Import(txt, p, 2000, [](int32_t ch, int32_t) {
        return QStringLiteral("1.%1").arg(ch);
    });
    EXPECT_EQ(r2.taken, 1);
    EXPECT_EQ(p[3].nX, 700);
    const auto missing = CLinearScheme::Import(dir.filePath(QStringLiteral("none.csv")), p, 2000, {});
    EXPECT_FALSE(missing.opened);
}

class LinearDialog : public DialogTest
{
};

TEST_F(LinearDialog, OpensDrawsMovesImportsAndChecksOk)
{
    CGroup g;
    g.m_nType = LOC_TYPE_LINEAR;
    g.m_nLength = 2000;
    g.m_nChannels = 4;
    g.m_nCutoffZone = 10;
    g.m_nSchemeWord = 3 | (1 << 16); // width in mm; the linear-time window on
    for (int32_t ch = 0; ch < 4; ++ch)
        g.m_aPoints.push_back({ch, 0, 0, 0, int32_t(SetupEnv().ChanColor(uint32_t(ch)))});
    CDetailedInfoDlg dlg;
    dlg.TakeGroup(g, 16);
    dlg.resize(1000, 260);
    dlg.show();
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Параметры линейной схемы локации"));
    EXPECT_EQ(dlg.Text(1281), QStringLiteral("200.000"));
    EXPECT_EQ(dlg.m_cbReference->count(), 1 + 4 + 2);
    dlg.OnPlaceSensors();
    EXPECT_EQ(Xs(dlg.m_arrPoints), (std::vector<int32_t>{0, 667, 1334, 2000}));
    // "Применить" from the right end, -300: the sensor at 1700; beyond the line: refused.
    dlg.m_cbChannels->setCurrentIndex(1);
    dlg.m_cbReference->setCurrentIndex(4 + 2);
    dlg.SetText(1233, QStringLiteral("-300"));
    dlg.OnApply();
    EXPECT_EQ(dlg.m_arrPoints[1].nX, 1700);
    dlg.SetText(1233, QStringLiteral("300"));
    dlg.OnApply();
    EXPECT_EQ(dlg.m_arrPoints[1].nX, 1700);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Ошибка ввода"));
    // An import that cannot be opened, and one with a bad line, are reported.
    boxes.Clear();
    QTemporaryDir dir;
    dlg.ImportFile(dir.filePath(QStringLiteral("absent.csv")));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Не удалось открыть файл")));
    const QString path = dir.filePath(QStringLiteral("s.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Channel 1 by its number, then by its board-and-line name, whatever the numbering shown.
    SetupEnv().boardChanName = [](uint32_t ch, uint32_t) {
        return QString::asprintf("%u/%u", ch / 4 + 1, ch % 4 + 1);
    };
    f.write("h\n1;50\n9;100\n1/1;100\n");
    f.close();
    dlg.ImportFile(path);
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[1].endsWith(QStringLiteral(": 3")));
    EXPECT_EQ(dlg.m_arrPoints[0].nX, 100);

    const QImage shot = dlg.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    if (!qEnvironmentVariableIsEmpty("ZK_SHOT_DIR"))
        shot.save(qEnvironmentVariable("ZK_SHOT_DIR") + QStringLiteral("/linear.png"));

    // OK: a width above the line's length is refused; within it, the sensors go back by position.
    boxes.Clear();
    dlg.SetText(1281, QStringLiteral("2500"));
    EXPECT_EQ(PressOk(dlg), IDCANCEL);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Значение должно быть больше 0 и меньше 2000"));
    dlg.SetText(1281, QStringLiteral("400"));
    EXPECT_EQ(PressOk(dlg), IDOK);
    dlg.GiveGroup(g);
    EXPECT_EQ(Xs(g.m_aPoints), (std::vector<int32_t>{100, 1334, 1700, 2000}));
    EXPECT_EQ(g.m_nCutoffZone, 5);
    EXPECT_EQ(g.m_nSchemeWord, 3 | (1 << 16));
}

} // namespace
