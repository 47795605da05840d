// Loading-line files in their three forms, the rules of reading one line, the loading-lines dialog
// (apply, rows, files, typing) and the frame's loading line with its report.
#include "../kernel/DialogScript.h"
#include "BoxRecorder.h"

#include "LinesDlg.h"
#include "LinesTable.h"
#include "LoadingLine.h"
#include "LoadingLineFile.h"
#include "WndPrompts.h"

#include "common/Cp1251.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

QByteArray Utf16(const QString& text, bool bom = true)
{
    QByteArray bytes = bom ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

SLoadingLineRow Row(const char* x, const char* y, const char* comment)
{
    return SLoadingLineRow{QString::fromUtf8(x), QString::fromUtf8(y), QString::fromUtf8(comment)};
}

void ExpectRow(const SLoadingLineRow& r, const char* x, const char* y, const char* comment)
{
    EXPECT_EQ(r.x, QString::fromUtf8(x));
    EXPECT_EQ(r.y, QString::fromUtf8(y));
    EXPECT_EQ(r.comment, QString::fromUtf8(comment));
}

TEST(LoadingLineFile, RoundTripInAllForms)
{
    const QTemporaryDir dir;
    const SLoadingLineTable table{QStringLiteral("Давление, МПа"),
                                  {Row("0", "0", "start"), Row("100", "1.5", "подъём нагрузки"),
                                   Row("200", "", ""), Row("", "", "remark"), Row("", "", ""),
                                   Row("-5", "12.345", "  ")}};
    for (const char* name : {"line.nag", "line.csv", "line.txt", "LINE.CSV"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(CLoadingLineFile::Write(path, table));
        const QChar sep = CLoadingLineFile::Separator(path);
        EXPECT_EQ(sep, QString::fromLatin1(name).endsWith(QLatin1String("csv"), Qt::CaseInsensitive)
                           ? QLatin1Char(';')
                           : QLatin1Char('\t'));
        const QString s(sep);
        const QString expected = QStringLiteral("!Давление, МПа\r\n") + "0" + s + "0" + s + "start\r\n" +
                                 "100" + s + "1.5" + s + "подъём нагрузки\r\n" + "200" + s + "-" + s +
                                 "\r\n" + "remark\r\n" + "\r\n" + "-5" + s + "12.345" + s + "\r\n";
        EXPECT_EQ(ReadBytes(path), Utf16(expected));

        SLoadingLineTable back;
        ASSERT_EQ(CLoadingLineFile::Read(path, &back), CLoadingLineFile::READ_OK);
        // The name comes back whole (a comma and blank are no delimiters there).
        EXPECT_EQ(back.name, table.name);
        ASSERT_EQ(back.rows.size(), table.rows.size());
        ExpectRow(back.rows[0], "0", "0.00", "start ");
        ExpectRow(back.rows[1], "100", "1.50", "подъём"); // the first word; the CR stays in the last token
        ExpectRow(back.rows[2], "200", "0.00", " ");      // an empty comment comes back as one space
        ExpectRow(back.rows[3], "0", "0.00", "remark");
        ExpectRow(back.rows[4], "", "", "");
        ExpectRow(back.rows[5], "-5", "12.35", " ");
    }
    // A name without extension gets ".nag" (and TAB separators).
    EXPECT_EQ(CLoadingLineFile::WithDefaultExtension(QStringLiteral("/a.b/line")),
              QStringLiteral("/a.b/line.nag"));
    EXPECT_EQ(CLoadingLineFile::WithDefaultExtension(QStringLiteral("/a/line.csv")),
              QStringLiteral("/a/line.csv"));
}

TEST(LoadingLineFile, ReadingLines)
{
    struct {
        const char* record;
        char sep;
        bool changed;
        const char* x;
        const char* y;
        const char* comment;
    } cases[] = {
        {"-\t-\tnote\r\n", '\t', true, "0", "0.00", "note "},
        {"35\r\n", '\t', true, "35", "0.00", "35"},
        {"10; 2,5; x\r\n", ';', true, "10", "2.00", "5"},
        {"10\t1.5", '\t', true, "10", "1.50", ""},
        {";;;\r\n", ';', true, "", "", ""},
        {"\t\t\n", '\t', true, "", "", ""},
        {"   \n", '\t', false, "old", "old", "old"},
        {"  7x\t-3e2\tmore words\n", '\t', true, "7", "-300.00", "more"},
        {"abc\tdef\n", '\t', true, "0", "0.00", ""},
        {"12;3.999;", ';', true, "12", "4.00", ""},
    };
    for (const auto& c : cases) {
        SLoadingLineRow row = Row("old", "old", "old");
        EXPECT_EQ(CLoadingLineFile::ParseLine(QString::fromUtf8(c.record), QLatin1Char(c.sep), &row),
                  c.changed)
            << c.record;
        ExpectRow(row, c.x, c.y, c.comment);
    }
}

TEST(LoadingLineFile, NamesAndFileForms)
{
    const QTemporaryDir dir;
    SLoadingLineTable t;
    // The separator at the end of the name line goes in a .csv file, stays in a .nag file.
    WriteBytes(dir.filePath("p.csv"), Utf16(QStringLiteral("!Pressure;\r\n1;2;\r\n")));
    ASSERT_EQ(CLoadingLineFile::Read(dir.filePath("p.csv"), &t), CLoadingLineFile::READ_OK);
    EXPECT_EQ(t.name, QStringLiteral("Pressure"));
    WriteBytes(dir.filePath("p.nag"), Utf16(QStringLiteral("!Pressure;\r\n")));
    ASSERT_EQ(CLoadingLineFile::Read(dir.filePath("p.nag"), &t), CLoadingLineFile::READ_OK);
    EXPECT_EQ(t.name, QStringLiteral("Pressure;"));
    EXPECT_TRUE(t.rows.empty());
    // No name line; no byte-order mark.
    WriteBytes(dir.filePath("n.nag"), Utf16(QStringLiteral("10\t1.5"), false));
    ASSERT_EQ(CLoadingLineFile::Read(dir.filePath("n.nag"), &t), CLoadingLineFile::READ_OK);
    EXPECT_EQ(t.name, QString());
    ASSERT_EQ(t.rows.size(), 1u);
    ExpectRow(t.rows[0], "10", "1.50", "");
    // 8-bit text in the system's code page, LF line ends.
    WriteBytes(dir.filePath("a.txt"), zk::StringToCp1251(QStringLiteral("!Усилие\n5\t7.25\tкН\n")));
    ASSERT_EQ(CLoadingLineFile::Read(dir.filePath("a.txt"), &t), CLoadingLineFile::READ_OK);
    EXPECT_EQ(t.name, QStringLiteral("Усилие"));
    ASSERT_EQ(t.rows.size(), 1u);
    ExpectRow(t.rows[0], "5", "7.25", "кН");
    // A record of 300 characters counts as two rows.
    WriteBytes(dir.filePath("long.nag"),
               Utf16(QStringLiteral("!L\r\n") + QString(300, QLatin1Char('1')) + "\r\n"));
    ASSERT_EQ(CLoadingLineFile::Read(dir.filePath("long.nag"), &t), CLoadingLineFile::READ_OK);
    EXPECT_EQ(t.rows.size(), 2u);
    // An empty file keeps the rows and empties the name; a missing one changes nothing.
    WriteBytes(dir.filePath("empty.nag"), QByteArray());
    t.name = QStringLiteral("x");
    EXPECT_EQ(CLoadingLineFile::Read(dir.filePath("empty.nag"), &t), CLoadingLineFile::READ_EMPTY);
    EXPECT_EQ(t.name, QString());
    EXPECT_EQ(t.rows.size(), 2u);
    t.name = QStringLiteral("kept");
    EXPECT_EQ(CLoadingLineFile::Read(dir.filePath("none.nag"), &t), CLoadingLineFile::READ_FAILED);
    EXPECT_EQ(t.name, QStringLiteral("kept"));
}

TEST(LinesTable, ApplyConversionsAndTyping)
{
    double d = -1;
    const std::vector<SLoadingLineRow> rows{Row("10", "1.5", ""), Row("20", "2.25", ""), Row("", "", "x")};
    EXPECT_EQ(CLinesTable::CollectTimes(rows), (std::vector<int32_t>{10, 20, 20}));
    EXPECT_EQ(CLinesTable::CollectValues(rows, &d), (std::vector<double>{150, 225, 225}));
    EXPECT_EQ(d, 2);
    // Whole numbers apply with decimals 0; a zero value's decimals do not count; a first empty
    // row gives (0, 0).
    const std::vector<SLoadingLineRow> whole{Row("", "", ""), Row("5", "0.000", ""), Row("-", "7", "")};
    EXPECT_EQ(CLinesTable::CollectTimes(whole), (std::vector<int32_t>{0, 5, 0}));
    EXPECT_EQ(CLinesTable::CollectValues(whole, &d), (std::vector<double>{0, 0, 7}));
    EXPECT_EQ(d, 0);
    EXPECT_EQ(CLinesTable::CountDecimals(QStringLiteral("1.2e-3")), 4);
    // Sorting by X keeps equal X in order.
    std::vector<int32_t> x{30, 10, 20, 10};
    std::vector<double> y{3, 1, 2, 1.5};
    CLinesTable::SortByX(x, y);
    EXPECT_EQ(x, (std::vector<int32_t>{10, 10, 20, 30}));
    EXPECT_EQ(y, (std::vector<double>{1, 1.5, 2, 3}));

    struct {
        const char* typed;
        int start;
        const char* kept;
        int keptStart;
    } typing[] = {
        {"1.2.3e-4e5", 10, "1.23e-45", 8},
        {"5E3", 3, "53", 2},
        {"-12", 3, "-12", 3},
        {"1-2", 2, "12", 1},
        {"e5", 1, "5", 0},
        {".5e.1", 5, ".5e1", 4},
        {"x1.5", 1, "1.5", 0},
    };
    for (const auto& t : typing) {
        int s = t.start;
        int e = t.start;
        EXPECT_EQ(CLinesTable::FilterNumber(QString::fromLatin1(t.typed), &s, &e),
                  QString::fromLatin1(t.kept))
            << t.typed;
        EXPECT_EQ(s, t.keptStart) << t.typed;
        EXPECT_EQ(e, t.keptStart) << t.typed;
    }
}

TEST(LoadingLine, ReportAndPoints)
{
    const int32_t x[] = {0, 60};
    const double y[] = {12.5, 250};
    CLoadingLine line;
    line.Set(2, x, y, QStringLiteral("/p/a.nag"), 2, 0xFF, QStringLiteral("P"), 1, 1);
    EXPECT_EQ(line.ReportText(),
              QStringLiteral("Название: P\n2 строк данных считано из файла.\nМинимальное значение = "
                             "1.25,\nмаксимальное значение = 25.00."));
    EXPECT_EQ(line.m_nMin, 12);
    EXPECT_EQ(line.m_nMax, 250);
    const SLoadingLinePoints p = line.Points();
    EXPECT_EQ(p.bShown, 1);
    EXPECT_EQ(p.points, (std::vector<std::pair<uint32_t, int32_t>>{{0, 12}, {60, 250}}));
}

// The dialog with a recording apply hook.
class LinesDlgTest : public ::testing::Test
{
protected:
    LinesDlgTest()
    {
        dlg.SetApplyHook([this](uint32_t count, const QString& path, int thickness, uint32_t,
                                const QString& name, int shown, double decimals) {
            Applied a;
            a.count = count;
            a.path = path;
            a.thickness = thickness;
            a.name = name;
            a.shown = shown;
            a.decimals = decimals;
            a.report = dlg.m_bReport;
            a.x.assign(dlg.m_arrX.begin(), dlg.m_arrX.begin() + count);
            a.y.assign(dlg.m_arrY.begin(), dlg.m_arrY.begin() + count);
            applied.push_back(a);
        });
    }
    void Type(int row, int col, const char* text) { dlg.SetCellText(row, col, QString::fromUtf8(text)); }
    void Select(int firstRow, int lastRow, int firstCol, int lastCol)
    {
        CGridCtrl& g = *dlg.m_pGrid;
        g.m_bBlock = true;
        g.m_nSelFirstRow = firstRow - 1;
        g.m_nSelLastRow = lastRow - 1;
        g.m_nSelFirstCol = firstCol;
        g.m_nSelLastCol = lastCol;
    }

    struct Applied {
        uint32_t count = 0;
        QString path, name;
        int thickness = 0, shown = 0, report = 0;
        double decimals = 0;
        std::vector<int32_t> x;
        std::vector<double> y;
    };
    BoxRecorder boxes;
    CLinesDlg dlg;
    std::vector<Applied> applied;
};

TEST_F(LinesDlgTest, ApplyHandsTheLineOver)
{
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Линии нагружения"));
    EXPECT_EQ(dlg.m_pGrid->rowCount(), 10);
    EXPECT_EQ(dlg.CellText(10, 0), QStringLiteral("10"));
    EXPECT_TRUE(dlg.m_chkSort->isChecked());
    dlg.m_pGrid->SetRowCount(3);
    Type(1, 1, "30");
    Type(1, 2, "3.5");
    Type(2, 1, "10");
    Type(2, 2, "1.25");
    Type(3, 1, "20");
    Type(3, 2, "2");
    dlg.m_edName->setText(QStringLiteral("Давление"));
    dlg.m_spThickness->setValue(3);
    dlg.OnApply();
    ASSERT_EQ(applied.size(), 1u);
    const Applied& a = applied[0];
    EXPECT_EQ(a.count, 3u);
    EXPECT_EQ(a.name, QStringLiteral("Давление"));
    EXPECT_EQ(a.thickness, 3);
    EXPECT_EQ(a.shown, 1);
    EXPECT_EQ(a.report, 1);
    EXPECT_EQ(a.decimals, 2);
    EXPECT_EQ(a.x, (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(a.y, (std::vector<double>{125, 200, 350}));
    EXPECT_EQ(dlg.CellText(1, 1), QStringLiteral("30")); // the grid keeps its order
    dlg.m_chkSort->setChecked(false);
    dlg.OnApply();
    EXPECT_EQ(applied[1].x, (std::vector<int32_t>{30, 10, 20}));

    // A hand-over that fails shows its message; the table stays.
    dlg.SetApplyHook([](uint32_t, const QString&, int, uint32_t, const QString&, int, double) {
        throw std::runtime_error("frame");
    });
    dlg.OnApply();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Невозможно выполнить операцию"));
    EXPECT_EQ(dlg.CellText(3, 2), QStringLiteral("2"));
}

TEST_F(LinesDlgTest, RowsInsertDeleteAndSpin)
{
    // Insert without a selected row.
    dlg.OnInsert();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Выделите необходимую строку!"));
    Type(2, 1, "5");
    Select(2, 2, 1, 1);
    dlg.OnInsert();
    EXPECT_EQ(dlg.m_pGrid->rowCount(), 11);
    EXPECT_EQ(dlg.CellText(3, 1), QStringLiteral("5"));
    EXPECT_EQ(dlg.CellText(11, 0), QStringLiteral("11"));
    EXPECT_EQ(dlg.m_spRows->value(), 11);
    dlg.OnAdd();
    EXPECT_EQ(dlg.m_pGrid->rowCount(), 12);

    // Deleting all rows but one: no message.
    boxes.Clear();
    Select(1, 11, 0, 3);
    dlg.OnDelete();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0],
              QStringLiteral("Вы уверены, что хотите удалить выделенные строки?\n     \tОбщее число - 11"));
    EXPECT_EQ(dlg.m_pGrid->rowCount(), 1);
    // A selection of every row leaves the last one and says so.
    dlg.OnAdd();
    dlg.OnAdd();
    boxes.Clear();
    Select(1, 3, 1, 2);
    dlg.OnDelete();
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[1], QStringLiteral("Невозможно удалить последнюю строку"));
    EXPECT_EQ(dlg.m_pGrid->rowCount(), 1);
    EXPECT_EQ(dlg.CellText(1, 0), QStringLiteral("1"));
    // Cancel deletes nothing.
    dlg.OnAdd();
    Select(1, 1, 1, 1);
    boxes.answers = {IDCANCEL};
    dlg.OnDelete();
    EXPECT_EQ(dlg.m_pGrid->rowCount(), 2);

    // The spin: down on an empty last row removes it; on a single row says it cannot.
    boxes.Clear();
    dlg.OnRowSpin(-1);
    EXPECT_EQ(dlg.m_pGrid->rowCount(), 1);
    EXPECT_TRUE(boxes.texts.isEmpty());
    dlg.OnRowSpin(-1);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Невозможно удалить последнюю строку"));
    // On a single filled row it asks first.
    boxes.Clear();
    Type(1, 3, "note");
    dlg.OnRowSpin(-1);
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Вы уверены, что хотите удалить последнюю строку?"));
    EXPECT_EQ(boxes.texts[1], QStringLiteral("Невозможно удалить последнюю строку"));
    dlg.OnRowSpin(+1);
    EXPECT_EQ(dlg.m_pGrid->rowCount(), 2);
    EXPECT_EQ(dlg.m_spRows->value(), 2);
    dlg.m_spRows->stepUp();
    EXPECT_EQ(dlg.m_pGrid->rowCount(), 3);

    // Clearing the selected cells asks, then empties them.
    boxes.Clear();
    Type(1, 1, "1");
    Type(1, 2, "2");
    Select(1, 1, 1, 1);
    dlg.OnClearCells();
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(dlg.CellText(1, 1), QString());
    EXPECT_EQ(dlg.CellText(1, 2), QStringLiteral("2"));
}

TEST_F(LinesDlgTest, FilesThroughTheDialog)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("load.csv"));
    WriteBytes(path, Utf16(QStringLiteral("!Нагрузка;\r\n0;0;\r\n60;1.5;первый\r\n120;3;\r\n")));

    // Loading for editing fills the table, names the dialog after the file and hands nothing over.
    ASSERT_EQ(dlg.LoadFile(path, TRUE), 1);
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(dlg.windowTitle(), path);
    EXPECT_EQ(dlg.m_edName->text(), QStringLiteral("Нагрузка"));
    EXPECT_EQ(dlg.m_pGrid->rowCount(), 3);
    EXPECT_EQ(dlg.CellText(2, 2), QStringLiteral("1.50"));
    EXPECT_EQ(dlg.m_spRows->value(), 3);
    // The same file again for editing is only shown, even when it changed on disk.
    WriteBytes(path, Utf16(QStringLiteral("!Other;\r\n")));
    ASSERT_EQ(dlg.LoadFile(path, TRUE), 1);
    EXPECT_EQ(dlg.m_edName->text(), QStringLiteral("Нагрузка"));
    // Loading to apply: the loaded cells show two decimals, so the decimals are 2.
    WriteBytes(path, Utf16(QStringLiteral("!Нагрузка;\r\n0;0;\r\n60;1.5;первый\r\n120;3;\r\n")));
    ASSERT_EQ(dlg.LoadFile(path, FALSE), 1);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].decimals, 2);
    EXPECT_EQ(applied[0].y, (std::vector<double>{0, 150, 300}));
    EXPECT_EQ(applied[0].path, path);
    EXPECT_EQ(applied[0].name, QStringLiteral("Нагрузка"));
    // A file that cannot be opened changes nothing but the remembered path, silently.
    EXPECT_EQ(dlg.LoadFile(dir.filePath(QStringLiteral("none.nag")), TRUE), 0);
    EXPECT_EQ(dlg.m_pGrid->rowCount(), 3);
    EXPECT_TRUE(boxes.texts.isEmpty());

    // Saving under a name without extension writes a .nag file with TAB separators.
    dlg.SaveFile(dir.filePath(QStringLiteral("saved")), FALSE);
    const QString saved = dir.filePath(QStringLiteral("saved.nag"));
    EXPECT_EQ(ReadBytes(saved),
              Utf16(QStringLiteral("!Нагрузка\r\n0\t0.00\t\r\n60\t1.50\tпервый\r\n120\t3.00\t\r\n")));
    EXPECT_EQ(dlg.windowTitle(), saved);

    // A file that cannot be written says so and leaves what stood there.
    const QString blocked = dir.filePath(QStringLiteral("ro/line.nag"));
    dlg.SaveFile(blocked, FALSE);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Невозможно записать файл.\n") + blocked);
    EXPECT_EQ(dlg.windowTitle(), saved);

    // Saving with clear-first: the name line "!" and an empty line per row; a hidden line handed
    // over without a report.
    applied.clear();
    dlg.SaveFile(saved, TRUE);
    EXPECT_EQ(ReadBytes(saved), Utf16(QStringLiteral("!\r\n\r\n\r\n\r\n")));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].shown, 0);
    EXPECT_EQ(applied[0].report, 0);
    EXPECT_EQ(dlg.m_bReport, 1);

    // Open and Save through the prompt.
    auto previous = platform::SetFileNameHandler(FileNameHandlerOf([&](QString* p, BOOL open,
                                                                       const QString& filter,
                                                                       const QString& ext, const QString&,
                                                                       const QString&) {
        EXPECT_EQ(filter,
                  QStringLiteral("Табличные файлы (*.csv)|*.csv|Текстовые файлы (*.txt, *.nag)|*.txt;*.nag|"
                                 "Все файлы ( *.* )|*.*||"));
        EXPECT_EQ(ext, QStringLiteral("*.csv"));
        *p = open ? path : dir.filePath(QStringLiteral("out.csv"));
        return TRUE;
    }));
    dlg.OnOpen();
    EXPECT_EQ(dlg.m_pGrid->rowCount(), 3);
    dlg.OnSave();
    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("out.csv"))),
              Utf16(QStringLiteral("!Нагрузка\r\n0;0.00;\r\n60;1.50;первый\r\n120;3.00;\r\n")));
    platform::SetFileNameHandler(previous);
}

// A table holds at most 32767 rows: a longer file gives its first rows and says how many it left,
// and a full table takes no row more, neither inserted nor added.
TEST_F(LinesDlgTest, ATableHoldsAtMost32767Rows)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.nag"));
    QString text = QStringLiteral("!Длинная\r\n");
    for (int i = 0; i < CLoadingLineFile::kMaxRows + 5; ++i)
        text += QStringLiteral("%1\t%2\t\r\n").arg(i).arg(i % 7);
    WriteBytes(path, Utf16(text));
    SLoadingLineTable table;
    ASSERT_EQ(CLoadingLineFile::Read(path, &table), CLoadingLineFile::READ_OK);
    EXPECT_EQ(table.rows.size(), size_t(CLoadingLineFile::kMaxRows));
    EXPECT_EQ(table.nNotRead, 5u);
    EXPECT_EQ(table.rows.back().x, QString::number(CLoadingLineFile::kMaxRows - 1));

    ASSERT_EQ(dlg.LoadFile(path, TRUE), 1);
    EXPECT_EQ(dlg.m_pGrid->rowCount(), CLinesDlg::kMaxRows);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Файл %1 содержит больше строк, чем вмещает таблица.\n"
                                                      "Прочитаны первые 32767 строк, не прочитано строк: 5.")
                                           .arg(path)});
    Select(2, 2, 1, 1);
    dlg.OnInsert();
    dlg.OnAdd();
    dlg.OnRowSpin(+1);
    EXPECT_EQ(dlg.m_pGrid->rowCount(), CLinesDlg::kMaxRows);
    EXPECT_EQ(dlg.CellText(3, 1), QStringLiteral("2"));
}

TEST_F(LinesDlgTest, ClearAllAndTyping)
{
    Type(1, 1, "5");
    Type(1, 2, "6");
    Type(1, 3, "c");
    dlg.m_edName->setText(QStringLiteral("N"));
    boxes.answers = {IDCANCEL};
    dlg.OnClearAll();
    EXPECT_EQ(dlg.CellText(1, 1), QStringLiteral("5"));
    dlg.OnClearAll();
    EXPECT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[1],
              QStringLiteral("Вы уверены, что хотите очистить все \n             ячейки и графики?"));
    EXPECT_EQ(dlg.CellText(1, 1), QString());
    EXPECT_EQ(dlg.CellText(1, 3), QString());
    EXPECT_EQ(dlg.CellText(1, 0), QStringLiteral("1"));
    EXPECT_EQ(dlg.m_edName->text(), QString());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Линия нагружения"));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].shown, 0);
    EXPECT_EQ(applied[0].name, QString());
    EXPECT_EQ(applied[0].x, std::vector<int32_t>(10, 0));

    // Typing into a selected Y cell through the cell edit keeps only what a number may hold.
    dlg.show();
    Select(2, 2, 2, 2);
    dlg.m_pGrid->SetCurRow(2);
    dlg.m_pGrid->SetCurCol(2);
    dlg.m_edCellText->setFocus();
    QTest::keyClicks(dlg.m_edCellText, QStringLiteral("1.2.3e-4e5"));
    EXPECT_EQ(dlg.m_edCellText->text(), QStringLiteral("1.23e-45"));
    EXPECT_EQ(dlg.CellText(2, 2), QStringLiteral("1.23e-45"));
    // The comment column takes any text.
    Select(2, 2, 3, 3);
    dlg.m_pGrid->SetCurCol(3);
    dlg.m_edCellText->clear();
    QTest::keyClicks(dlg.m_edCellText, QStringLiteral("a-b.c"));
    EXPECT_EQ(dlg.CellText(2, 3), QStringLiteral("a-b.c"));
    // Closing empties the cell text and hides the dialog.
    dlg.OnClose();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.m_edCellText->text(), QString());
}

} // namespace
