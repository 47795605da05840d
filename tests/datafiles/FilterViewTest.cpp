// The stored-data view over small generated files: pages and their starts, the cell texts of every
// column, gain and threshold changes by page, sorting, located and per-hit-gain files, the title,
// and files that are empty, cut, damaged or not of this system.
#include "ViewFixture.h"

#include <algorithm>
#include <vector>

using namespace dftest;

namespace
{

// Ten hits over three pages of four: page 1 with a threshold change and a hit without amplitude,
// page 2 with a gain change, an averaged record, a hit of a channel the file does not have and an
// old-form hit, page 3 with a record of an unknown kind.
struct SMainFile {
    SDataFile file;
    uint64_t page2 = 0, page3 = 0; // heads of the first records after hits 4 and 8
};

SMainFile WriteMain(CKernel& kernel, const QString& path)
{
    SMainFile f;
    f.file = WriteDataFile(kernel, path, MeasRecord(path, QString()), [&](CStream& s) {
        s.AddHit(Hit(0, 1000, 100000));
        s.AddHit(Hit(1, 2000, 200000, 1500, 30, 80000));
        s.AddCommand(0, 3, 316); // threshold of channel 1
        s.AddHit(Hit(0, 500, 300000));
        s.AddHit(Hit(2, 0, 400000, 500, 10, 0));
        f.page2 = s.AddHit(Hit(0, 1000, 1000000));
        s.AddCommand(0, 14, 40); // gain of channel 1
        s.AddHit(Hit(0, 1000, 1100000));
        s.AddAverage(0);
        s.AddHit(Hit(9, 1000, 1200000));
        TAG_EV_DATA_OUT old = Hit(3, 3000, 1300000);
        old.nResult[0] = 70;
        s.AddOldHit(old);
        f.page3 = s.AddHit(Hit(0, 1000, 2000000));
        const uint32_t unknownHead = zk::records::MakeRecordHeader(12, 8);
        s.AddRaw(QByteArray(reinterpret_cast<const char*>(&unknownHead), 4) + QByteArray(8, 'x'));
        s.AddHit(Hit(5, 1000, 2100000));
    });
    return f;
}

} // namespace

TEST_F(ViewTest, PagesRowsAndTheCellsOfEveryColumn)
{
    const SMainFile f = WriteMain(env.kernel, Path(QStringLiteral("main.zkd")));
    auto m = Open(f.file.path);
    ASSERT_TRUE(loaded) << boxes.texts.join(QStringLiteral("|")).toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(m->PageCount(), 3);
    EXPECT_EQ(m->m_nPageSize, 4u);
    ASSERT_GE(m->m_arPages.size(), 3u);
    EXPECT_EQ(m->m_arPages[0], f.file.firstRecord);
    EXPECT_EQ(m->m_arPages[1], f.page2);
    EXPECT_EQ(m->m_arPages[2], f.page3);
    EXPECT_EQ(m->m_MeasHdr.dwHitTotal, 10u);
    EXPECT_EQ(m->m_strTitle, QStringLiteral("1. main.zkd"));
    EXPECT_EQ(Items(*m), (std::vector<LPARAM>{1, 2, 3, 4}));
    EXPECT_TRUE(m->IsNextEnabled());
    EXPECT_FALSE(m->IsPrevEnabled());

    // The amplitude per count is the hardware manager's own amplitude of the hit (its channel's
    // live settings) over the counts.
    TAG_EV_DATA_OUT first = Hit(0, 1000, 100000);
    const QString perCount = QString::asprintf("%.3f", env.kernel.Calc_Exact_Amp_mkV(&first) / 10);
    QMap<QString, QString> expected{
        {"Номер", "1"},
        {"Дата", "14.11.23"},
        {"Время", "22:13:20.100000"},
        {"Время (с)", "0"},
        {"Канал", "01"},
        {"Амплитуда (ед.АЦП)", "1000"},
        {"Амплитуда (мкВ)", "100.0"},
        {"Порог (дБ)", "20.0"},
        {"Амплитуда (дБ)", "40.0"},
        {"Амплитуда RMS (мкВ)", "0.6"},
        {"Amax/Arms", "158.1"},
        {"Ln(Ампл.(ед.АЦП))/Выбросы", "0.23026"},
        {"Энергия (ед.АЦП^2)", "2.00e+04"},
        {"Энергия (мкВ^2*мкс)", "2.00e+02"},
        {"Энергия (дБ)", "23.0"},
        {"MARSE", "14.0"},
        {"Длительность (мкс)", "500"},
        {"Время нарастания (мкс)", "25"},
        {"Выбросы", "10"},
        {"Выбросы/Длит. (кГц)", "20"},
        {"Флаги", "<++> -  -  - "},
        {"Тип", "имп."},
    };
    expected.insert(QStringLiteral("Ампл. (мкВ)/Выбросы"), perCount);
    EXPECT_EQ(Cells(*m, 0), expected);
    // The column order of the list.
    QStringList headers;
    for (const auto& c : m->m_arColumns)
        headers << c.strHeader;
    EXPECT_EQ(headers.size(), expected.size());
    EXPECT_EQ(headers.mid(5, 4), (QStringList{"Амплитуда (ед.АЦП)", "Амплитуда (мкВ)", "Порог (дБ)",
                                              "Амплитуда (дБ)"}));

    // The second hit: another channel and energy; the third after its channel's new threshold.
    EXPECT_EQ(Cell(*m, 1, "Канал"), QStringLiteral("02"));
    EXPECT_EQ(Cell(*m, 1, "Амплитуда (дБ)"), QStringLiteral("46.0"));
    EXPECT_EQ(Cell(*m, 1, "Энергия (мкВ^2*мкс)"), QStringLiteral("8.00e+02"));
    EXPECT_EQ(Cell(*m, 1, "Длительность (мкс)"), QStringLiteral("1500"));
    EXPECT_EQ(Cell(*m, 2, "Порог (дБ)"), QStringLiteral("30.0"));
    // A hit without amplitude and energy.
    for (const auto& [header, text] : std::vector<std::pair<const char*, const char*>>{
             {"Амплитуда (мкВ)", "0.0"},
             {"Амплитуда (дБ)", "0.0"},
             {"Амплитуда RMS (мкВ)", "1.0"},
             {"Энергия (мкВ^2*мкс)", "0.00e+00"},
             {"Энергия (дБ)", "0.0"}})
        EXPECT_EQ(Cell(*m, 3, header), QString::fromUtf8(text)) << header;
}

TEST_F(ViewTest, AGainChangeOnOnePageDoesNotTouchAnother)
{
    const SMainFile f = WriteMain(env.kernel, Path(QStringLiteral("main.zkd")));
    auto m = Open(f.file.path);
    ASSERT_TRUE(loaded);
    // Page 2: the gain change comes between hits 5 and 6; channel 10 has no row, hit 8 is old-form.
    ASSERT_TRUE(m->OnNextPage());
    EXPECT_EQ(Items(*m), (std::vector<LPARAM>{5, 6, 8}));
    EXPECT_EQ(Cell(*m, 0, "Амплитуда (дБ)"), QStringLiteral("40.0"));
    EXPECT_EQ(Cell(*m, 1, "Амплитуда (дБ)"), QStringLiteral("20.0"));
    EXPECT_EQ(Cell(*m, 1, "Амплитуда (мкВ)"), QStringLiteral("10.0"));
    // The threshold read on page 1 stays: a page change does not set it back.
    EXPECT_EQ(Cell(*m, 0, "Порог (дБ)"), QStringLiteral("30.0"));
    EXPECT_EQ(Cell(*m, 1, "Порог (дБ)"), QStringLiteral("10.0"));
    EXPECT_EQ(Cell(*m, 2, "Номер"), QStringLiteral("8"));
    EXPECT_TRUE(m->IsPrevEnabled());
    // Page 3 starts after the gain change: it applies.
    ASSERT_TRUE(m->OnNextPage());
    EXPECT_EQ(Items(*m), (std::vector<LPARAM>{9, 10}));
    EXPECT_EQ(Cell(*m, 0, "Амплитуда (дБ)"), QStringLiteral("20.0"));
    EXPECT_FALSE(m->IsNextEnabled());
    // Page 1 again: the configuration's gain.
    ASSERT_TRUE(m->OnPageSelChange(0));
    EXPECT_EQ(Cell(*m, 0, "Амплитуда (дБ)"), QStringLiteral("40.0"));
    EXPECT_EQ(Cell(*m, 0, "Амплитуда (мкВ)"), QStringLiteral("100.0"));
    EXPECT_EQ(m->m_strTitle, QStringLiteral("1. main.zkd"));
    // Choosing the page shown does nothing.
    EXPECT_FALSE(m->OnPageSelChange(0));
}

namespace
{

// The order a column sorts by, worked out from its cells alone: the date, time, flags and type
// columns by their texts, every other column of this file by the number it shows.
struct SSortKey {
    bool text = false;
    double number = 0;
    QString string;
    int Compare(const SSortKey& o) const
    {
        if (text)
            return string < o.string ? -1 : (o.string < string ? 1 : 0);
        return number < o.number ? -1 : (o.number < number ? 1 : 0);
    }
};

SSortKey SortKey(const QString& header, const QString& cell)
{
    SSortKey k;
    k.text = QStringList{"Дата", "Время", "Флаги", "Тип"}.contains(header);
    k.string = cell;
    if (!k.text) {
        bool ok = false;
        k.number = cell.toDouble(&ok);
        EXPECT_TRUE(ok) << header.toStdString() << ": " << cell.toStdString();
    }
    return k;
}

} // namespace

// Each column sorts the rows, ascending on the first click and descending on the second, and the
// page shown next comes sorted the same way: the page's rows, in the order their cells give.
TEST_F(ViewTest, SortingByEachColumnSurvivesAPageChange)
{
    const SMainFile f = WriteMain(env.kernel, Path(QStringLiteral("main.zkd")));
    auto m = Open(f.file.path);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(m->OnNextPage());
    const auto itemsShown = [&] {
        std::vector<LPARAM> items = Items(*m);
        std::sort(items.begin(), items.end());
        return items;
    };
    bool onFirst = false;
    for (int c = 0; c < m->ColumnCount(); ++c) {
        const QString header = m->m_arColumns[size_t(c)].strHeader;
        for (int pass = 0; pass < 2; ++pass) {
            const bool ascending = pass == 0;
            m->OnColumnClick(c);
            ASSERT_TRUE(onFirst ? m->OnNextPage() : m->OnPrevPage());
            onFirst = !onFirst;
            const std::string what = header.toStdString() + (ascending ? " ascending" : " descending");
            EXPECT_EQ(itemsShown(), onFirst ? (std::vector<LPARAM>{1, 2, 3, 4}) : (std::vector<LPARAM>{5, 6, 8}))
                << what;
            std::vector<SSortKey> keys;
            for (int r = 0; r < m->RowCount(); ++r)
                keys.push_back(SortKey(header, m->GetItemText(r, c)));
            for (size_t r = 1; r < keys.size(); ++r) {
                const int order = keys[r - 1].Compare(keys[r]);
                EXPECT_TRUE(ascending ? order <= 0 : order >= 0)
                    << what << ": " << keys[r - 1].string.toStdString() << " then " << keys[r].string.toStdString();
            }
        }
    }
    // By amplitude in dB, descending, on page 2 again: hit 8 (channel 4, 3000 counts) first, hit 6 last.
    ASSERT_FALSE(onFirst);
    int db = -1;
    for (int c = 0; c < m->ColumnCount(); ++c)
        if (m->m_arColumns[size_t(c)].strHeader == QStringLiteral("Амплитуда (дБ)"))
            db = c;
    m->OnColumnClick(db);
    m->OnColumnClick(db);
    EXPECT_EQ(Items(*m), (std::vector<LPARAM>{8, 5, 6}));
    // By number, after a page change: still descending.
    m->OnColumnClick(0);
    m->OnColumnClick(0);
    ASSERT_TRUE(m->OnPrevPage());
    EXPECT_EQ(Items(*m), (std::vector<LPARAM>{4, 3, 2, 1}));
}

TEST_F(ViewTest, LocatedHitsShowTheirCoordinatesOrWhyTheyHaveNone)
{
    const QString path = Path(QStringLiteral("loc.zkd"));
    TAG_MEAS_HEADER rec = MeasRecord(path, QString());
    rec.dwLocMask = 7;
    rec.dwLocType = 5;
    WriteDataFile(env.kernel, path, rec, [](CStream& s) {
        TAG_EV_DATA_OUT located = Hit(0, 1000, 0);
        located.nResult[0] = 1500;
        located.nResult[1] = -250;
        located.nResult[2] = 30;
        located.wFlagsB = uint16_t(12 << 4);
        located.wLocAtten = 25;
        located.wLocTime = 120;
        s.AddHit(located);
        s.AddHit(Hit(1, 1000, 1000));
        TAG_EV_DATA_OUT taken = Hit(2, 1000, 2000);
        taken.nResult[0] = taken.nResult[1] = taken.nResult[2] = HIT_TAKEN;
        taken.wFlagsB = uint16_t(12 << 4);
        s.AddHit(taken);
        TAG_EV_DATA_OUT plain = located;
        plain.wLocAtten = 0;
        s.AddHit(plain);
    });
    auto m = Open(path);
    ASSERT_TRUE(loaded);
    const char* headers[] = {"X (мм)", "Y (мм)", "Z (мм)", "ЛА (дБ(дБ/м))", "РВП (мкс)"};
    const QStringList rows[] = {{"1500", "-250", "30", "12(2.5)", "120"},
                                {"", "", "", "", ""},
                                {"*****", "*****", "*****", "***", "*****"},
                                {"1500", "-250", "30", "12", "120"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(Cell(*m, r, headers[c]), rows[r][c]) << r << " " << headers[c];
    // The location columns come last, in this order.
    EXPECT_EQ(m->m_arColumns.back().strHeader, QStringLiteral("РВП (мкс)"));
    EXPECT_EQ(m->m_arColumns[m->m_arColumns.size() - 5].strHeader, QStringLiteral("X (мм)"));

    // Zonal location numbers bursts; another layout has no Z but a velocity column.
    rec.dwLocType = 6;
    rec.dwLocMask = 1;
    WriteDataFile(env.kernel, path, rec, [](CStream& s) { s.AddHit(Hit(0, 1000, 0)); });
    m = Open(path);
    QStringList last;
    for (const auto& c : m->m_arColumns)
        last << c.strHeader;
    EXPECT_EQ(last.back(), QStringLiteral(" № пачки"));
    rec.dwLocType = 2;
    rec.dwLocMask = 3;
    WriteDataFile(env.kernel, path, rec, [](CStream& s) { s.AddHit(Hit(0, 1000, 0)); });
    m = Open(path);
    EXPECT_EQ(m->m_arColumns.back().strHeader, QStringLiteral("V (м/с) |dR (мм)"));
}

TEST_F(ViewTest, HitsWithTheirOwnGainAndTheThresholdLevel)
{
    const QString path = Path(QStringLiteral("gain.zkd"));
    WriteDataFile(
        env.kernel, path, MeasRecord(path, QString()),
        [](CStream& s) {
            TAG_EV_DATA_OUT h = Hit(0, 1000, 0);
            h.nGain = 30;
            s.AddCommand(0, 14, 50); // not used: the hits carry their gain
            s.AddHit(h);
            TAG_EV_DATA_OUT old = Hit(1, 1000, 1000);
            old.nGain = 30; // the old form has no gain: 0
            s.AddOldHit(old);
        },
        1);
    auto m = Open(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Cell(*m, 0, "Амплитуда (дБ)"), QStringLiteral("30.0"));
    EXPECT_EQ(Cell(*m, 0, "Амплитуда (мкВ)"), QStringLiteral("31.6"));
    EXPECT_EQ(Cell(*m, 0, "Порог (дБ)"), QStringLiteral("10.0"));
    EXPECT_EQ(Cell(*m, 1, "Амплитуда (дБ)"), QStringLiteral("60.0"));
    EXPECT_EQ(Cell(*m, 1, "Порог (дБ)"), QStringLiteral("40.0"));
}

TEST_F(ViewTest, EmptyFilesAndExactPagesEndAsThePagesSay)
{
    // No hits: no pages, the total -1, an empty list.
    const QString empty = Path(QStringLiteral("empty.zkd"));
    WriteDataFile(env.kernel, empty, MeasRecord(empty, QString()), [](CStream& s) { s.AddAverage(0); });
    auto m = Open(empty);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(m->PageCount(), 0);
    EXPECT_EQ(m->RowCount(), 0);
    EXPECT_EQ(m->m_MeasHdr.dwHitTotal, MEAS_NO_HIT_TOTAL);
    EXPECT_FALSE(m->IsNextEnabled());

    // Eight hits: two full pages; Next on the second leads to an empty page.
    const QString exact = Path(QStringLiteral("exact.zkd"));
    WriteDataFile(env.kernel, exact, MeasRecord(exact, QString()), [](CStream& s) {
        for (int i = 0; i < 8; ++i)
            s.AddHit(Hit(uint16_t(i % 8), 1000, uint64_t(i) * 1000));
    });
    m = Open(exact);
    EXPECT_EQ(m->PageCount(), 2);
    ASSERT_TRUE(m->OnNextPage());
    EXPECT_EQ(m->RowCount(), 4);
    EXPECT_TRUE(m->IsNextEnabled());
    ASSERT_TRUE(m->OnNextPage());
    EXPECT_EQ(m->RowCount(), 0);
    EXPECT_FALSE(m->IsNextEnabled());
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(ViewTest, ShortDamagedAndForeignFilesGiveAClearError)
{
    const QString notSystem = QStringLiteral("Неверный тип файла!\nЧтение невозможно.");
    const QString damaged = QStringLiteral("Файл с измеренными данными содержит ошибку");
    const QString path = Path(QStringLiteral("good.zkd"));
    const SMainFile f = WriteMain(env.kernel, path);
    const QByteArray good = ReadAll(path);
    const qsizetype first = qsizetype(f.file.firstRecord);
    auto hitHead = [](uint16_t length) {
        const uint32_t h = zk::records::MakeRecordHeader(5, length);
        return QByteArray(reinterpret_cast<const char*>(&h), 4);
    };
    const struct {
        const char* name;
        QByteArray bytes;
        QString message; // empty: loads without a message
        bool loads;
        std::vector<LPARAM> rows; // page 1
        int pages;
    } cases[] = {
        {"a few bytes", good.left(20), notSystem, false, {}, 0},
        {"wrong magic", QByteArray(4, 'Z') + good.mid(4), notSystem, false, {}, 0},
        {"settings record cut", good.left(2000), damaged, false, {}, 0},
        {"configuration cut", good.left(first - 10), QString(), false, {}, 0},
        {"last record cut", good.left(good.size() - 7), QString(), true, {1, 2, 3, 4}, 3},
        {"a hit with a wrong length", good.left(first) + hitHead(60) + QByteArray(60, 0) + good.mid(first), damaged,
         true, {}, 0},
        {"a damaged record after page 1", good.left(qsizetype(f.page2)) + hitHead(40) + QByteArray(40, 0),
         damaged, true, {1, 2, 3, 4}, 1},
        {"a length no record has", good.left(first) + QByteArray("\x0F\x00\xFF\xFF", 4) + QByteArray(100, 0),
         damaged, true, {}, 0},
        {"a record the file ends in", good.left(first) + QByteArray("\x0F\x00\x08\x00", 4) + QByteArray(4, 0),
         QString(), true, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = Path(QString::fromLatin1(c.name) + QStringLiteral(".zkd"));
        QFile out(p);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        boxes.Clear();
        auto m = Open(p);
        EXPECT_EQ(loaded, c.loads);
        if (c.message.isEmpty()) {
            if (c.loads) {
                EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QStringLiteral("|")).toStdString();
            } else {
                EXPECT_FALSE(boxes.texts.isEmpty()); // the kernel's own report of the image
            }
        } else {
            EXPECT_EQ(boxes.texts, QStringList{c.message});
        }
        if (c.loads) {
            EXPECT_EQ(Items(*m), c.rows);
            EXPECT_EQ(m->PageCount(), c.pages);
        }
    }
    // A file that is not there.
    boxes.Clear();
    auto m = Open(Path(QStringLiteral("missing.zkd")));
    EXPECT_FALSE(loaded);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("missing.zkd")));
}

TEST_F(ViewTest, ALoadCanBeCancelled)
{
    class CCancelling : public IFilterProgress
    {
    public:
        bool Open(UINT) override { return true; }
        void SetStatus(const QString&) override {}
        void SetPos(int) override {}
        bool IsCancelled() override { return cancel; }
        void ClearCancel() override { cancel = false; }
        void Close() override {}
        bool cancel = true;
    } progress;
    const SMainFile f = WriteMain(env.kernel, Path(QStringLiteral("main.zkd")));
    CFilterViewModel m(f.file.path, 0, 1, 1);
    m.m_pProgress = &progress;
    // No: the load goes on; Yes: it ends as a failure.
    boxes.answers = {IDNO};
    EXPECT_TRUE(m.LoadData(TRUE));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Завершить операцию?")});
    EXPECT_EQ(m.RowCount(), 4);
    progress.cancel = true;
    boxes.Clear();
    boxes.answers = {IDYES};
    EXPECT_FALSE(m.LoadData(TRUE));
    EXPECT_EQ(m.RowCount(), 0);
}

TEST_F(ViewTest, TheTitleNamesTheFileLoadedBeforeAndNow)
{
    const SMainFile a = WriteMain(env.kernel, Path(QStringLiteral("a.zkd")));
    const SMainFile b = WriteMain(env.kernel, Path(QStringLiteral("b.zkd")));
    auto m = Open(a.file.path);
    EXPECT_EQ(m->m_strTitle, QStringLiteral("1. a.zkd"));
    // Load through the header dialog, then a page change.
    env.files.push_back(b.file.path);
    m->OnLoad();
    ASSERT_EQ(env.headers, QStringList{b.file.path});
    EXPECT_EQ(m->m_strTitle, QStringLiteral("1. a.zkd -> b.zkd"));
    ASSERT_TRUE(m->OnNextPage());
    EXPECT_EQ(m->m_strTitle, QStringLiteral("1. b.zkd"));
    // Every load told the frame (view 0, not closed).
    EXPECT_EQ(env.viewNotices, (std::vector<int>{0, 0, 0}));
    // The header dialog refused: nothing changes.
    env.header = [](SHeaderRequest&) { return IDCANCEL; };
    env.files.push_back(a.file.path);
    m->OnLoad();
    EXPECT_EQ(m->m_strDataPath, b.file.path);
}
