// The filtering parameters dialog driven offscreen as an operator drives it: the three uses and
// their controls, the rows and their enabling, the exact condition rows and filter record it
// builds, its range errors with the field that gets the focus, the walk through the history and
// its .flt files, the formula with its length units, the burst parameters and the measurement
// pre-filter edited through it.
#include "FilterFixture.h"

#include "common/TextField.h"
#include "datafiles/FilterDlg.h"
#include "datafiles/PackFilterDlg.h"
#include "datafiles/PreFilterEdit.h"
#include "files/FileHeaders.h"
#include "views/LengthUnits.h"
#include "views/ZKNXMComboBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstring>

namespace
{

using M = CFilterDlgModel;

// A stored file's settings record: located planar data with clusters, or plain.
TAG_MEAS_HEADER MeasHdr(uint32_t locMask = 0, uint32_t locType = 0, uint32_t cluster = 0)
{
    TAG_MEAS_HEADER h;
    std::memset(&h, 0, sizeof h);
    h.dwLocMask = locMask;
    h.dwLocType = locType;
    h.dwLocScheme[4] = cluster;
    return h;
}

// The channel layout of the file: one device of 8 channels, through numbering.
const std::vector<UINT> kList1{8}, kList2{1}, kList3{0};

class FilterDlg : public FilterTest
{
protected:
    // A dialog filtering a stored file, as the stored-data view sets it up.
    std::unique_ptr<CFilterDlg> FileDialog(const TAG_MEAS_HEADER& h = MeasHdr())
    {
        auto d = std::make_unique<CFilterDlg>();
        d->m_Data.SetDataInfo(M::USE_FILE, &h, &kList1, &kList2, &kList3, "", nullptr);
        d->m_Data.m_bHitsInFile = 1;
        d->m_Data.m_bNoiseInFile = 1;
        d->m_Data.m_bParamInFile = 1;
        d->m_Data.m_nKeepMatching = 1;
        for (int& link : d->m_Data.m_nRowLink)
            link = 0;
        d->m_Data.m_nFormulaLink = d->m_Data.m_nRegionLink = d->m_Data.m_nCommonModeLink = 0;
        d->m_Data.m_nPackLink = d->m_Data.m_nLongDurLink = 0;
        d->OnInitDialog();
        return d;
    }
    static void Pick(CFilterDlg& d, int id, const QString& text)
    {
        auto* c = static_cast<CZKNXMComboBox*>(d.Control(id));
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    static void Type(CFilterDlg& d, int id, const QString& text)
    {
        static_cast<QLineEdit*>(d.Control(id))->setText(text);
    }
    static void Click(CFilterDlg& d, int id) { static_cast<QAbstractButton*>(d.Control(id))->click(); }
    static bool Enabled(CFilterDlg& d, int id) { return d.Control(id)->isEnabled(); }
    static QString Text(CFilterDlg& d, int id) { return static_cast<QLineEdit*>(d.Control(id))->text(); }
    static QStringList Items(CFilterDlg& d, int id)
    {
        auto* c = static_cast<QComboBox*>(d.Control(id));
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }
    static QString Current(CFilterDlg& d, int id) { return static_cast<QComboBox*>(d.Control(id))->currentText(); }
};

TAGFilterCond Cond(int32_t code, const char* name, std::initializer_list<std::tuple<uint8_t, double, double>> ranges)
{
    TAGFilterCond c;
    std::memset(&c, 0, sizeof c);
    c.nParam = code;
    c.bUse = 1;
    CopyWideToAnsi(QString::fromUtf8(name), c.szName, 100);
    int k = 0;
    for (const auto& [bounds, lo, hi] : ranges) {
        c.nBounds[k] = bounds;
        c.dMin[k] = lo;
        c.dMax[k] = hi;
        ++k;
    }
    return c;
}

} // namespace

// ---- Opening -------------------------------------------------------------------------------------

TEST_F(FilterDlg, EachUseOffersItsListAndControls)
{
    // Filtering a file without located data: the file list, no location items, pre-filter checks
    // off, everything else as the file allows.
    auto file = FileDialog();
    EXPECT_EQ(Items(*file, 1172),
              (QStringList{"Номер", "Время (с)", "Канал", "Амплитуда (ед.АЦП)", "Амплитуда (мкВ)", "Амплитуда (дБ)",
                           "Амплитуда RMS (мкВ)", "Amax/Arms", "Ампл. (мкВ)/Выбросы", "Ln(Ампл.(ед.АЦП))/Выбросы",
                           "Энергия (ед.АЦП^2)", "Энергия (мкВ^2*мкс)", "Энергия (дБ)", "MARSE",
                           "Длительность (мкс)", "Время нарастания (мкс)", "Выбросы", "Выбросы/Длит. (кГц)",
                           "Флаг А", "Флаг D", "Флаг O", "---Ничего---"}));
    EXPECT_EQ(Current(*file, 1172), QString());
    EXPECT_EQ(Items(*file, M::IDC_COMPARE), (QStringList{"=", ">", ">=", "<", "<="}));
    EXPECT_EQ(Current(*file, M::IDC_OPERATION), QStringLiteral("*"));
    EXPECT_EQ(Current(*file, M::IDC_SIGN), QStringLiteral("+"));
    EXPECT_TRUE(static_cast<QRadioButton*>(file->Control(M::IDC_KEEP))->isChecked());
    for (int id : {M::IDC_NO_SAVE_DELETED, M::IDC_NO_PROCESS_DELETED, M::IDC_NEXT, M::IDC_PREV, M::IDC_P1,
                   M::IDC_COMMON_AND, M::IDC_MAX_TIME_DIFF, M::IDC_PACK_PARAMS, M::IDC_LONG_DUR_AND, 1175, 1173,
                   M::IDC_REGION, M::IDC_REGION_WND})
        EXPECT_FALSE(Enabled(*file, id)) << id;
    for (int id : {1172, M::IDC_DEL_NOISE, M::IDC_DEL_PARAM, M::IDC_FORMULA, M::IDC_COMMON, M::IDC_PACK,
                   M::IDC_LONG_DUR, M::IDC_CLEAR, M::IDC_LOAD_FLT, M::IDC_SAVE_FLT})
        EXPECT_TRUE(Enabled(*file, id)) << id;

    // Located planar data with clusters, zonal location, a region window.
    env.regionWindow = QStringLiteral("Локация");
    auto located = FileDialog(MeasHdr(7, 6, 20));
    const QStringList items = Items(*located, 1172);
    EXPECT_EQ(items.mid(21), (QStringList{"№ пачки", "Лок. Y (мм)", "Лок. Z (мм)", "Лок. Амплитуда (дБ)",
                                          "РВП (мкс)", "Лок. *****", "Событий в кластере", "---Ничего---"}));
    EXPECT_EQ(Items(*located, M::IDC_P1).mid(17),
              (QStringList{"№ пачки", "Лок. Y (мм)", "Лок. Z (мм)", "Лок. Амплитуда (дБ)", "РВП (мкс)"}));
    EXPECT_TRUE(Enabled(*located, M::IDC_REGION));
    EXPECT_EQ(Text(*located, M::IDC_REGION_WND), QStringLiteral("Локация"));

    // The measurement pre-filter: its list and checks; the file's controls off.
    CFilterDlg pre;
    pre.m_Data.SetDataInfo(M::USE_PREFILTER, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    pre.m_Data.m_bPreFilter = 1;
    pre.OnInitDialog();
    EXPECT_EQ(Items(pre, 1178),
              (QStringList{"---Ничего---", "Канал", "Амплитуда (ед.АЦП)", "Амплитуда (дБ)", "Энергия (мкВ^2*мкс)",
                           "Энергия (дБ)", "MARSE", "Длительность (мкс)", "Время нарастания (мкс)", "Выбросы",
                           "Выбросы/Длит. (кГц)"}));
    for (int id : {M::IDC_DEL_PARAM, M::IDC_DEL_NOISE, M::IDC_FORMULA, M::IDC_PREV, M::IDC_NEXT, M::IDC_CLEAR,
                   M::IDC_SAVE_FLT, M::IDC_LOAD_FLT, M::IDC_COMMON, M::IDC_PACK, M::IDC_REGION, M::IDC_LONG_DUR})
        EXPECT_FALSE(Enabled(pre, id)) << id;
    for (int id : {M::IDC_NO_SAVE_DELETED, M::IDC_NO_PROCESS_DELETED, 1172})
        EXPECT_TRUE(Enabled(pre, id)) << id;

    // A file's pre-filter shown locked: the first picker and the actions off.
    CFilterDlg shown;
    shown.m_Data.SetDataInfo(M::USE_PREFILTER_SHOWN, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    shown.m_Data.m_bLocked = 1;
    shown.m_Data.m_nPresetParam[0] = 6; // amplitude in dB
    shown.OnInitDialog();
    EXPECT_EQ(Current(shown, 1172), QStringLiteral("Амплитуда (дБ)"));
    for (int id : {1172, M::IDC_KEEP, M::IDC_DELETE, M::IDC_NO_SAVE_DELETED, M::IDC_NO_PROCESS_DELETED,
                   M::IDC_DEL_PARAM, M::IDC_DEL_NOISE, M::IDC_FORMULA, M::IDC_COMMON, M::IDC_PACK, M::IDC_CLEAR})
        EXPECT_FALSE(Enabled(shown, id)) << id;
    EXPECT_TRUE(Enabled(shown, 1173));
    EXPECT_TRUE(Enabled(shown, 1175));
}

TEST_F(FilterDlg, ChoosingAParameterOpensTheRowAndTheNextOne)
{
    auto d = FileDialog();
    Pick(*d, 1172, QStringLiteral("Амплитуда (дБ)"));
    for (int id : {1173, 1174, 1181, 1182, 1187, 1188, 1175, 1314, 1166})
        EXPECT_TRUE(Enabled(*d, id)) << id;
    for (int id : {1176, 1178, 1179, 1193, 1167, 1168, 1169, 1200})
        EXPECT_FALSE(Enabled(*d, id)) << id;
    // Flags and "nothing" take no ranges, yet open the next row.
    for (const char* name : {"Флаг А", "Флаг D", "Флаг O", "---Ничего---"}) {
        Pick(*d, 1175, QString::fromUtf8(name));
        EXPECT_FALSE(Enabled(*d, 1176)) << name;
        EXPECT_FALSE(Enabled(*d, 1190)) << name;
        EXPECT_TRUE(Enabled(*d, 1178)) << name;
    }
    // The group switches.
    Click(*d, M::IDC_FORMULA);
    for (int id : {M::IDC_P1, M::IDC_P2, M::IDC_A, M::IDC_DB, M::IDC_FORMULA_OR, M::IDC_P1_LABEL})
        EXPECT_TRUE(Enabled(*d, id)) << id;
    Click(*d, M::IDC_COMMON);
    EXPECT_TRUE(Enabled(*d, M::IDC_MAX_TIME_DIFF));
    Click(*d, M::IDC_PACK);
    EXPECT_TRUE(Enabled(*d, M::IDC_PACK_PARAMS));
    Click(*d, M::IDC_LONG_DUR);
    EXPECT_TRUE(Enabled(*d, M::IDC_LONG_DUR_OR));
    Click(*d, M::IDC_LONG_DUR);
    EXPECT_FALSE(Enabled(*d, M::IDC_LONG_DUR_OR));
}

// ---- The record it builds --------------------------------------------------------------------------

TEST_F(FilterDlg, AnOperatorsFilterGivesTheExactRowsAndRecord)
{
    auto d = FileDialog();
    // Row 1: amplitude in dB from 40 to 60, or 80 and more (blanks around the text do not count).
    Pick(*d, 1172, QStringLiteral("Амплитуда (дБ)"));
    Type(*d, 1173, QStringLiteral(" 40 "));
    Type(*d, 1174, QStringLiteral("60"));
    Type(*d, 1181, QStringLiteral("\t80"));
    // Row 2, OR: channels 3 to 5, written as the file names them.
    Click(*d, 1166);
    Pick(*d, 1175, QStringLiteral("Канал"));
    Type(*d, 1176, QStringLiteral("03"));
    Type(*d, 1177, QStringLiteral("5"));
    // Row 3, AND: flag D.
    Click(*d, 1167);
    Pick(*d, 1178, QStringLiteral("Флаг D"));
    // Row 4: only an upper bound 2.5 in range 2.
    Click(*d, 1169);
    Pick(*d, 1193, QStringLiteral("Длительность (мкс)"));
    Type(*d, 1197, QStringLiteral("2.5"));
    // Delete the matching hits; common mode within 7 us, joined by OR.
    Click(*d, M::IDC_DELETE);
    Click(*d, M::IDC_COMMON);
    Click(*d, M::IDC_COMMON_OR);
    Type(*d, M::IDC_MAX_TIME_DIFF, QStringLiteral("7"));
    Click(*d, 1);
    ASSERT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.texts.isEmpty());

    TAGFilterCond expected[4] = {
        Cond(5, "Амплитуда (дБ)", {{3, 40, 60}, {1, 80, 0}}),
        Cond(2, "Канал", {{3, 3, 5}}),
        Cond(18, "Флаг D", {}),
        Cond(13, "Длительность (мкс)", {{0, 0, 0}, {2, 0, 2.5}, {0, 0, 0}}),
    };
    ASSERT_EQ(d->m_Data.GetRowsSize(), 640u);
    uint8_t rows[640];
    std::memset(rows, 0xEE, sizeof rows);
    d->m_Data.GetRows(rows, 639); // too small: nothing
    EXPECT_EQ(rows[0], 0xEE);
    d->m_Data.GetRows(rows, 640);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(std::memcmp(rows + 160 * r, &expected[r], 160), 0) << "row " << r + 1;
    EXPECT_EQ(d->m_Data.IsDeleteMode(), 1);
    EXPECT_EQ(d->m_Data.m_nRowLink[0], 1);
    EXPECT_EQ(d->m_Data.m_nRowLink[1], 0);
    EXPECT_EQ(d->m_Data.m_nCommonModeLink, 1);
    EXPECT_EQ(d->m_Data.m_nMaxTimeDiff, 7u);

    // "Сохранить .flt" adds the same filter to the history and writes it.
    const QString path = Path(QStringLiteral("saved.flt"));
    env.files.push_back(path);
    Click(*d, M::IDC_SAVE_FLT);
    ASSERT_EQ(env.history.Count(), 1);
    TAGFilterData rec;
    std::memset(&rec, 0, sizeof rec);
    rec.nDelete = 1;
    std::memcpy(rec.Cond, expected, sizeof rec.Cond);
    rec.nLink[1] = 1;
    rec.bCommonMode = 1;
    rec.nCommonModeLink = 1;
    rec.nMaxTimeDiff = 7;
    EXPECT_EQ(std::memcmp(&env.history.m_FilterHist[0], &rec, 1232), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 104 + 1232);
    EXPECT_EQ(std::memcmp(bytes.constData() + 104, &rec, 1232), 0);
    // Saving the same filter again keeps one record.
    env.files.push_back(path);
    Click(*d, M::IDC_SAVE_FLT);
    EXPECT_EQ(env.history.Count(), 1);
}

TEST_F(FilterDlg, RangeErrorsNameTheFieldThatGetsTheFocus)
{
    const QString badRange = QStringLiteral("Указан неверный диапазон.\nИсправьте, пожалуйста.");
    const QString choose = QStringLiteral("Выберите параметры фильтрации!");
    struct Step {
        int id;           // picker (text is an item) or field
        const char* text; // null: click
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        QString message;
        int focus; // 0: the dialog closed
    } cases[] = {
        {"lower above upper", {{1172, "Выбросы"}, {1173, "1"}, {1175, "Выбросы"}, {1189, "10"}, {1190, "5"}},
         badRange, 1190},
        {"equal bounds", {{1172, "Выбросы"}, {1173, "1"}, {1175, "Выбросы"}, {1189, "5"}, {1190, "5"}}, QString(), 0},
        {"a parameter without bounds", {{1172, "Выбросы"}, {1173, "  "}}, badRange, 1173},
        {"a channel the file does not have", {{1172, "Канал"}, {1173, "1"}, {1174, "9"}}, badRange, 1174},
        {"a channel text that names none", {{1172, "Канал"}, {1181, "x"}}, badRange, 1181},
        {"nothing chosen", {}, choose, -1},
        {"a formula with P1 only", {{M::IDC_FORMULA, nullptr}, {M::IDC_P1, "Выбросы"}}, choose, -1},
        {"a common-mode window that is no number", {{M::IDC_COMMON, nullptr}, {M::IDC_MAX_TIME_DIFF, "3x"}},
         QStringLiteral("Введите положительное целое число."), M::IDC_MAX_TIME_DIFF},
        {"a formula constant that is no number",
         {{M::IDC_FORMULA, nullptr}, {M::IDC_P1, "Выбросы"}, {M::IDC_P2, "Выбросы"}, {M::IDC_DA, "?"}},
         QStringLiteral("Введите число."), M::IDC_DA},
        {"a complete formula", {{M::IDC_FORMULA, nullptr}, {M::IDC_P1, "Выбросы"}, {M::IDC_P2, "MARSE"}}, QString(),
         0},
        {"a flag alone", {{1172, "Флаг А"}}, QString(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = FileDialog();
        d->show();
        for (const Step& s : c.steps) {
            if (!s.text)
                Click(*d, s.id);
            else if (qobject_cast<QComboBox*>(d->Control(s.id)))
                Pick(*d, s.id, QString::fromUtf8(s.text));
            else
                Type(*d, s.id, QString::fromUtf8(s.text));
        }
        boxes.Clear();
        Click(*d, 1);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QStringLiteral("|")).toStdString();
            EXPECT_EQ(d->result(), QDialog::Accepted);
            continue;
        }
        EXPECT_EQ(boxes.texts, QStringList{c.message});
        EXPECT_NE(d->result(), QDialog::Accepted);
        if (c.focus > 0) {
            auto* field = static_cast<QLineEdit*>(d->Control(c.focus));
            EXPECT_EQ(d->focusWidget(), field);
            EXPECT_EQ(field->selectedText(), field->text());
        }
        // "Сохранить .flt" shows nothing for an empty filter and adds nothing.
        if (c.message == choose) {
            boxes.Clear();
            Click(*d, M::IDC_SAVE_FLT);
            EXPECT_TRUE(boxes.texts.isEmpty());
            EXPECT_EQ(env.history.Count(), 0);
        }
    }
}

// ---- The history -----------------------------------------------------------------------------------

TEST_F(FilterDlg, TheHistoryIsWalkedAndRestoredIntoTheControls)
{
    // Three records: by label; by code when the label is unknown (code 10 is item 11, since code 81
    // stands before code 9); a code beyond the list; bounds with decimals.
    TAGFilterData a;
    std::memset(&a, 0, sizeof a);
    a.nDelete = 1;
    a.Cond[0] = Cond(5, "АМПЛИТУДА (ДБ)", {{3, 2.5, 60.25}});
    a.Cond[1] = Cond(2, "Канал", {{1, 4, 0}});
    a.nLink[2] = 7; // any non-zero link is OR
    TAGFilterData b;
    std::memset(&b, 0, sizeof b);
    b.Cond[0] = Cond(10, "unknown", {{2, 0, 1e6}});
    b.Cond[1] = Cond(5, "unknown", {{1, 3, 0}});
    b.Cond[2] = Cond(77, "unknown", {{1, 3, 0}});
    b.bCommonMode = 1;
    b.nCommonModeLink = 1;
    b.nMaxTimeDiff = 12;
    TAGFilterData c = b;
    c.Cond[0] = Cond(13, "Длительность (мкс)", {{1, 100, 0}});
    env.history.Add(a);
    env.history.Add(b);
    env.history.Add(c);

    auto d = FileDialog();
    EXPECT_TRUE(Enabled(*d, M::IDC_PREV));
    EXPECT_FALSE(Enabled(*d, M::IDC_NEXT));
    Click(*d, M::IDC_PREV); // the newest
    EXPECT_EQ(Current(*d, 1172), QStringLiteral("Длительность (мкс)"));
    EXPECT_EQ(Text(*d, 1173), QStringLiteral("100"));
    EXPECT_FALSE(Enabled(*d, M::IDC_NEXT));
    Click(*d, M::IDC_PREV);
    EXPECT_EQ(Current(*d, 1172), QStringLiteral("Энергия (мкВ^2*мкс)"));
    EXPECT_EQ(Text(*d, 1174), QStringLiteral("1000000"));
    EXPECT_EQ(Current(*d, 1175), QStringLiteral("Амплитуда (дБ)"));
    EXPECT_EQ(Current(*d, 1178), QStringLiteral("---Ничего---"));
    EXPECT_EQ(Text(*d, 1179), QString());
    EXPECT_TRUE(static_cast<QCheckBox*>(d->Control(M::IDC_COMMON))->isChecked());
    EXPECT_EQ(Text(*d, M::IDC_MAX_TIME_DIFF), QStringLiteral("12"));
    EXPECT_TRUE(static_cast<QRadioButton*>(d->Control(M::IDC_COMMON_OR))->isChecked());
    EXPECT_TRUE(static_cast<QRadioButton*>(d->Control(M::IDC_KEEP))->isChecked());
    EXPECT_TRUE(Enabled(*d, M::IDC_NEXT));
    Click(*d, M::IDC_PREV); // the oldest
    EXPECT_FALSE(Enabled(*d, M::IDC_PREV));
    EXPECT_EQ(Current(*d, 1172), QStringLiteral("Амплитуда (дБ)"));
    // Bounds come back with every decimal they were stored with: shown as whole numbers, 2.5 would
    // read back as 3 at OK, and the filter taken again from the history would silently run with
    // another bound than the one it was saved with.
    EXPECT_EQ(Text(*d, 1173), QStringLiteral("2.5"));
    EXPECT_EQ(Text(*d, 1174), QStringLiteral("60.25"));
    EXPECT_EQ(Text(*d, 1176), QStringLiteral("04"));
    EXPECT_TRUE(static_cast<QRadioButton*>(d->Control(M::IDC_DELETE))->isChecked());
    EXPECT_TRUE(static_cast<QRadioButton*>(d->Control(1168))->isChecked());
    EXPECT_FALSE(static_cast<QCheckBox*>(d->Control(M::IDC_COMMON))->isChecked());
    // Read back unchanged, it is the same filter.
    Click(*d, 1);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    uint8_t rows[640];
    d->m_Data.GetRows(rows, 640);
    EXPECT_EQ(std::memcmp(rows, &a.Cond[0].nParam, 4), 0);
    TAGFilterCond first;
    std::memcpy(&first, rows, 160);
    EXPECT_EQ(first.dMin[0], 2.5);
    EXPECT_EQ(first.dMax[0], 60.25);
    Click(*d, M::IDC_NEXT);
    Click(*d, M::IDC_NEXT);
    EXPECT_FALSE(Enabled(*d, M::IDC_NEXT));
    EXPECT_EQ(Current(*d, 1172), QStringLiteral("Длительность (мкс)"));
    // Clear: a new filter after the newest; the keep action; the range texts gone.
    Click(*d, M::IDC_CLEAR);
    EXPECT_EQ(Current(*d, 1172), QString());
    EXPECT_EQ(Text(*d, 1173), QString());
    EXPECT_EQ(Text(*d, M::IDC_A), QStringLiteral("1"));
    EXPECT_TRUE(Enabled(*d, M::IDC_PREV));
    EXPECT_FALSE(Enabled(*d, M::IDC_NEXT));
}

TEST_F(FilterDlg, AGivenFltFileIsLoadedAndTheDialogClosesByItself)
{
    TAGFilterData rec;
    std::memset(&rec, 0, sizeof rec);
    rec.Cond[0] = Cond(15, "Выбросы", {{1, 10, 0}});
    CFilterHistory h;
    h.Add(rec);
    const QString path = Path(QStringLiteral("batch.flt"));
    ASSERT_EQ(h.Write(path, &env.kernel), 1);

    CFilterDlg d;
    d.m_Data.SetDataInfo(M::USE_FILE, nullptr, &kList1, &kList2, &kList3, "", nullptr);
    d.m_Data.m_strFltFile = path;
    env.modal = [](QDialog& dlg) { return dlg.exec() == QDialog::Accepted ? IDOK : IDCANCEL; };
    ASSERT_EQ(d.DoModal(), IDOK);
    uint8_t rows[640];
    d.m_Data.GetRows(rows, 640);
    EXPECT_EQ(std::memcmp(rows, &rec.Cond[0], 160), 0);
    EXPECT_EQ(env.history.Count(), 1);
    EXPECT_TRUE(boxes.texts.isEmpty());

    // A file whose newest record does not read keeps the dialog open with the message.
    rec.Cond[0] = Cond(15, "Выбросы", {}); // a parameter without bounds
    CFilterHistory bad;
    bad.Add(rec);
    ASSERT_EQ(bad.Write(path, &env.kernel), 1);
    CFilterDlg open;
    open.m_Data.SetDataInfo(M::USE_FILE, nullptr, &kList1, &kList2, &kList3, "", nullptr);
    open.m_Data.m_strFltFile = path;
    env.modal = [&](QDialog& dlg) {
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.reject(); });
        return dlg.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Указан неверный диапазон.\nИсправьте, пожалуйста.")});
}

// A history kept for another system may name channels this file does not have: a channel bound
// beyond the file's channels shows as its number (and OK refuses it); one within them shows as the
// channel's name with its radio number from the file's own table, which has an entry per channel.
TEST_F(FilterDlg, AHistoryChannelBoundBeyondTheFileShowsAsItsNumber)
{
    TAGFilterData rec;
    std::memset(&rec, 0, sizeof rec);
    rec.Cond[0] = Cond(2, "Канал", {{3, 4, 100000}});
    CFilterHistory h;
    h.Add(rec);
    const QString path = Path(QStringLiteral("other.flt"));
    ASSERT_EQ(h.Write(path, &env.kernel), 1);

    const std::vector<uint16_t> radio{0, 0, 0, 12, 0, 0, 0, 0};
    CFilterDlg d;
    const TAG_MEAS_HEADER hdr = MeasHdr();
    d.m_Data.SetDataInfo(M::USE_FILE, &hdr, &kList1, &kList2, &kList3, "", &radio);
    d.m_Data.m_bHitsInFile = 1;
    d.OnInitDialog();
    env.files.push_back(path);
    Click(d, M::IDC_LOAD_FLT);
    EXPECT_EQ(Text(d, M::kRangeLow[0][0]), QStringLiteral("04[R12]"));
    EXPECT_EQ(Text(d, M::kRangeHigh[0][0]), QStringLiteral("100000"));
    EXPECT_TRUE(boxes.texts.isEmpty());
    if (qEnvironmentVariableIsSet("ZK_SHOTS"))
        d.grab().save(QDir(qEnvironmentVariable("ZK_SHOTS")).filePath(QStringLiteral("filter-history-beyond.png")));
}

// ---- The formula -----------------------------------------------------------------------------------

TEST_F(FilterDlg, FormulaConstantsOfLengthsFollowTheLengthUnit)
{
    const auto saved = CLengthUnits::s_fnUnitSource;
    struct Restore {
        std::function<int()> f;
        ~Restore() { CLengthUnits::s_fnUnitSource = f; }
    } restore{saved};
    const struct {
        int unit;
        const char* p1;
        const char* typed;
        float stored;
        const char* shownAgain;
    } cases[] = {
        {1, "Лок. X (см)", "1.5", 15.0f, "1.5"},     // centimetres: stored in millimetres
        {0, "Лок. X (мм)", "1.4", 1.0f, "1"},        // millimetres: no decimals
        {1, "Амплитуда (дБ)", "1.45", 1.45f, "1.45"}, // not a length: as typed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p1);
        CLengthUnits::s_fnUnitSource = [u = c.unit] { return u; };
        auto d = FileDialog(MeasHdr(7, 2));
        Click(*d, M::IDC_FORMULA);
        Pick(*d, M::IDC_P1, QString::fromUtf8(c.p1));
        Pick(*d, M::IDC_COMPARE, QStringLiteral(">="));
        Type(*d, M::IDC_A, QString::fromUtf8(c.typed));
        Type(*d, M::IDC_DA, QStringLiteral("0.5"));
        Pick(*d, M::IDC_OPERATION, QStringLiteral("lg"));
        Pick(*d, M::IDC_P2, QStringLiteral("Выбросы"));
        Pick(*d, M::IDC_SIGN, QStringLiteral("-"));
        Type(*d, M::IDC_B, QStringLiteral("2"));
        env.files.push_back(Path(QStringLiteral("f.flt")));
        Click(*d, M::IDC_SAVE_FLT);
        ASSERT_GE(env.history.Count(), 1);
        const TAGFilterData& rec = env.history.m_FilterHist[env.history.m_nLastFilter];
        EXPECT_EQ(rec.bFormula, 1);
        EXPECT_EQ(rec.Formula.nCompare, 71);
        EXPECT_EQ(rec.Formula.nOperation, 76);
        EXPECT_EQ(rec.Formula.nSign, 80);
        EXPECT_EQ(rec.Formula.nParam2, 15);
        EXPECT_FLOAT_EQ(rec.Formula.fA, c.stored);
        EXPECT_FLOAT_EQ(rec.Formula.fB, 2.0f);
        EXPECT_EQ(CopyAnsiToWide(rec.Formula.szParam1, 100), QString::fromUtf8(c.p1));
        // Shown again from the history.
        Click(*d, M::IDC_CLEAR);
        EXPECT_EQ(Text(*d, M::IDC_A), QStringLiteral("1"));
        EXPECT_FALSE(Enabled(*d, M::IDC_P1));
        Click(*d, M::IDC_PREV);
        EXPECT_EQ(Current(*d, M::IDC_P1), QString::fromUtf8(c.p1));
        EXPECT_EQ(Text(*d, M::IDC_A), QString::fromUtf8(c.shownAgain));
        EXPECT_TRUE(Enabled(*d, M::IDC_P1));
        env.history = CFilterHistory();
    }
}

TEST_F(FilterDlg, AFormulaWithAnUnknownOperationMustBeCompleted)
{
    TAGFilterData rec;
    std::memset(&rec, 0, sizeof rec);
    rec.bFormula = 1;
    rec.Formula.nParam1 = 5;
    rec.Formula.nParam2 = 15;
    rec.Formula.nCompare = 70;
    rec.Formula.nOperation = 99;
    rec.Formula.nSign = 79;
    env.history.Add(rec);
    auto d = FileDialog();
    Click(*d, M::IDC_PREV);
    EXPECT_EQ(Current(*d, M::IDC_OPERATION), QString());
    Click(*d, 1);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Выберите параметры фильтрации!")});
    Pick(*d, M::IDC_OPERATION, QStringLiteral("exp"));
    Click(*d, 1);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    TAGFilterFormula f;
    d->m_Data.GetFormula(&f);
    EXPECT_EQ(f.nOperation, 78);
    EXPECT_EQ(f.nCompare, 70);
}

// ---- The burst parameters and the pre-filter ---------------------------------------------------------

TEST_F(FilterDlg, BurstParametersAreEditedInTheirOwnDialog)
{
    auto d = FileDialog();
    Click(*d, M::IDC_DELETE);
    Click(*d, M::IDC_PACK);
    int action = -2;
    env.modal = [&](QDialog& dlg) {
        auto* pack = dynamic_cast<CPackFilterDlg*>(&dlg);
        if (!pack)
            return IDCANCEL;
        action = pack->m_Data.m_nAction;
        static_cast<QLineEdit*>(pack->Control(1445))->setText(QStringLiteral("2000"));
        static_cast<QRadioButton*>(pack->Control(1447))->click();
        static_cast<QRadioButton*>(pack->Control(1449))->click();
        static_cast<QPushButton*>(pack->findChild<QPushButton*>(QStringLiteral("1")))->click();
        return pack->result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
    Click(*d, M::IDC_PACK_PARAMS);
    EXPECT_EQ(action, 0); // the filter deletes the matching records
    TAGPackFilterData p;
    d->m_Data.GetPackParams(&p);
    EXPECT_EQ(p.nDuration, 2000u);
    EXPECT_EQ(p.nStartMode, 0);
    EXPECT_EQ(p.nMemberMode, 1);
}

TEST_F(FilterDlg, TheMeasurementPreFilterIsEditedThroughTheDialog)
{
    TAGPreFilterData f;
    std::memset(&f, 0, sizeof f);
    f.nFileFlag = 0xABCD0000; // bytes 2 and 3 stay
    f.nLink[0] = 0x1234;      // the head word at 12 stays
    f.nReserved28 = 0x55;
    f.nAction = 1;
    f.nLink[2] = 1;
    f.Cond[0] = Cond(5, "Амплитуда (дБ)", {{3, 2.5, 60}});
    f.Cond[1] = Cond(2, "Канал", {{1, 3, 0}});
    QStringList shown;
    env.modal = [&](QDialog& dlg) {
        auto& d = static_cast<CFilterDlg&>(dlg);
        shown << static_cast<QComboBox*>(d.Control(1172))->currentText()
              << static_cast<QLineEdit*>(d.Control(1173))->text()
              << static_cast<QLineEdit*>(d.Control(1174))->text()
              << static_cast<QComboBox*>(d.Control(1175))->currentText()
              << static_cast<QLineEdit*>(d.Control(1176))->text();
        static_cast<QCheckBox*>(d.Control(M::IDC_NO_SAVE_DELETED))->click();
        static_cast<QRadioButton*>(d.Control(M::IDC_DELETE))->click();
        static_cast<QLineEdit*>(d.Control(1174))->setText(QStringLiteral("70"));
        d.findChild<QPushButton*>(QStringLiteral("1"))->click();
        return d.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
    ASSERT_EQ(CPreFilterEdit::Edit(nullptr, &f), 1);
    // The bound 2.5 is shown as it is, so OK keeps it (shown as a whole number it would come back as 3).
    EXPECT_EQ(shown, (QStringList{"Амплитуда (дБ)", "2.5", "60", "Канал", "3"}));
    EXPECT_EQ(f.nFileFlag, 0xABCD0101u);
    EXPECT_EQ(f.nDisplayFlag, 0u);
    EXPECT_EQ(f.nAction, 0u);
    EXPECT_EQ(f.nLink[0], 0x1234u);
    EXPECT_EQ(f.nLink[1], 0u);
    EXPECT_EQ(f.nLink[2], 1u);
    EXPECT_EQ(f.nReserved28, 0x55u);
    const TAGFilterCond amp = Cond(5, "Амплитуда (дБ)", {{3, 2.5, 70}});
    const TAGFilterCond chan = Cond(2, "Канал", {{1, 3, 0}});
    EXPECT_EQ(std::memcmp(&f.Cond[0], &amp, 160), 0);
    EXPECT_EQ(std::memcmp(&f.Cond[1], &chan, 160), 0);

    // Cancel leaves the pre-filter as it was.
    const TAGPreFilterData before = f;
    env.modal = [](QDialog&) { return IDCANCEL; };
    EXPECT_EQ(CPreFilterEdit::Edit(nullptr, &f), 0);
    EXPECT_EQ(std::memcmp(&f, &before, sizeof f), 0);
}
