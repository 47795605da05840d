// The data-file header dialog: what it shows of a settings record (the tables of its codes, the
// averaging interval kept in seconds by old records), which controls each use leaves editable, and
// the one write it makes: exactly the 3864-byte record at offset 96, nothing else of the file.
#include "BoxRecorder.h"

#include "desk/MeasHdrModel.h"
#include "desk/MeasHdrShow.h"

#include "common/TextField.h"
#include "datafiles/FilterDlg.h"
#include "datafiles/HitParams.h"
#include "files/FileHeaders.h"
#include "kernel/PreFilterRecord.h"
#include "platform/Dialogs.h"
#include "views/ZKNXMComboBox.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Builds a base settings record that the tests copy or alter before handing it to the header model
// or dialog. The model tests compare the texts made by SetMeasData with those expected for one
// changed field. The dialog tests work on a temporary data file holding the same record, so they
// can compare its bytes after saving or declining to save. In each of them the record, path and
// mode flags are set before OnInitDialog, which fills and locks the controls from them.
// GetMeasData hands the record back for comparison.
TAG_MEAS_HEADER Record()
{
    TAG_MEAS_HEADER r{};
    // Unit 1 counts millionths of a second, so this interval is one second and needs no
    // conversion; unit 0, used in the interval test, counts whole seconds.
    r.dwIntervalUnit = 1;
    r.dwInterval = 1000000;
    r.dwStartTime = 1700000000;
    r.dwHitTotal = 12;
    r.dwNoSdo = 1;
    CopyWideToAnsi(QStringLiteral("Сосуд 1"), r.szObject, 255);
    CopyWideToAnsi(QStringLiteral("Иванов"), r.szOperator, 255);
    return r;
}

// One row changes the base record through edit and names, by member pointer, the model text to
// compare. The edit lambdas capture nothing, which is what lets them convert to a plain function
// pointer.
struct ShownCase {
    const char* name;
    void (*edit)(TAG_MEAS_HEADER&);
    QString CMeasHdrModel::*field;
    QString expected;
};

// The hit count has two special values that are easy to swap: 0xFFFFFFFF means no hits and shows
// "0", while 0 means not counted and shows a single blank. Blank texts are " ", not empty, except
// the location of an unnamed scheme.
const ShownCase kShown[] = {
    {"NoHitsAtAllShowsZero", [](TAG_MEAS_HEADER& r) { r.dwHitTotal = 0xFFFFFFFF; }, &CMeasHdrModel::m_strHits, "0"},
    {"UncountedHitsShowBlank", [](TAG_MEAS_HEADER& r) { r.dwHitTotal = 0; }, &CMeasHdrModel::m_strHits, " "},
    {"HitsShowTheirNumber", [](TAG_MEAS_HEADER&) {}, &CMeasHdrModel::m_strHits, "12"},
    {"NoEndShowsBlank", [](TAG_MEAS_HEADER& r) { r.dwStopTime = 0; }, &CMeasHdrModel::m_strEndTime, " "},
    {"LinearSchemeNamed",
     [](TAG_MEAS_HEADER& r) {
         r.dwLocType = 100;
         CopyWideToAnsi(QStringLiteral("Группа"), r.szLocGroup, 255);
     },
     &CMeasHdrModel::m_strLocation, "Группа [Линейная]"},
    {"SchemeSevenNamesNothing", [](TAG_MEAS_HEADER& r) { r.dwLocType = 7; }, &CMeasHdrModel::m_strLocation, ""},
    {"UnknownKindWithNumber", [](TAG_MEAS_HEADER& r) { r.wDataFileKind = 9; }, &CMeasHdrModel::m_strDataSource,
     "Неизвестный тип файла данных - [9]"},
    {"ChangedHeaderMarked",
     [](TAG_MEAS_HEADER& r) {
         // The mark is appended to the text of the kind, so this row checks both parts at once.
         r.wDataFileKind = 3;
         r.wChanged = 1;
     },
     &CMeasHdrModel::m_strDataSource, "Объединенный файл данных (Изменен заголовок/настройки)"},
    {"StopByFileSize", [](TAG_MEAS_HEADER& r) { r.dwStopReason = 3; }, &CMeasHdrModel::m_strStopReason,
     "Достигнут размер файла"},
    {"UnknownStopIsTheOperator", [](TAG_MEAS_HEADER& r) { r.dwStopReason = 77; }, &CMeasHdrModel::m_strStopReason,
     "Остановлено оператором"},
};

class MeasHdrShown : public ::testing::TestWithParam<ShownCase>
{
};

TEST_P(MeasHdrShown, Text)
{
    // Each row starts from a fresh record, and the edit must come before SetMeasData, since that
    // call makes the texts.
    TAG_MEAS_HEADER r = Record();
    GetParam().edit(r);
    CMeasHdrModel m;
    m.SetMeasData(&r);
    EXPECT_EQ(m.*GetParam().field, GetParam().expected);
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique, so
// a new row must follow that too.
INSTANTIATE_TEST_SUITE_P(Record, MeasHdrShown, ::testing::ValuesIn(kShown),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeasHdrModel, IntervalInSecondsIsConvertedInTheCallersRecord)
{
    TAG_MEAS_HEADER r = Record();
    r.dwIntervalUnit = 0;
    r.dwInterval = 2;
    CMeasHdrModel m;
    m.SetMeasData(&r);
    // The model shows 2 seconds while the caller's record is rewritten to 2 * 1000000 with unit 1.
    // Changing the unit together with the number keeps the record readable as the same interval.
    EXPECT_FLOAT_EQ(m.m_fInterval, 2.0f);
    EXPECT_EQ(r.dwInterval, 2000000u);
    EXPECT_EQ(r.dwIntervalUnit, 1u);
    TAG_MEAS_HEADER back{};
    m.GetMeasData(&back);
    // Compares the whole record, so the converted interval must come back and no other field may
    // differ.
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

class MeasHdrDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("a.zkd"));
        // A head, a record, and bytes that stand for the configuration image and the records.
        bytes.resize(96 + 3864 + 1000);
        // The pattern runs 3, 10, 17 and so on, modulo 256. Neighbouring bytes differ, so a stray
        // or shifted write outside the record shows up in the comparison.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7 + 3);
        rec = Record();
        std::memcpy(bytes.data() + 96, &rec, sizeof rec);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Gives an empty array when the file cannot be opened; the size check or the comparison with
    // bytes then fails.
    QByteArray Read() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The dialog's controls carry their decimal number as object name. The result is null when no
    // child has both that name and type T.
    template <class T> T* Find(CMeasHdrShow& d, int id) { return d.findChild<T*>(QString::number(id)); }

    QTemporaryDir dir;
    QString path;
    QByteArray bytes;
    TAG_MEAS_HEADER rec{};
};

TEST_F(MeasHdrDialog, SaveWritesTheRecordAndNothingElse)
{
    CMeasHdrShow d;
    d.SetMeasData(&rec);
    d.m_bViewer = 1;
    d.m_strPath = path;
    d.OnInitDialog();
    Find<QPlainTextEdit>(d, CMeasHdrShow::IDC_OPERATOR)->setPlainText(QStringLiteral("Петров"));
    Find<QPlainTextEdit>(d, CMeasHdrShow::IDC_COMMENT)->setPlainText(QStringLiteral("Без замечаний"));
    ASSERT_EQ(d.OnSave(), 1);

    // The 4960-byte file is checked in three pieces: the head up to 96, the record up to 96 + 3864
    // = 3960, and the last 1000 bytes.
    const QByteArray after = Read();
    ASSERT_EQ(after.size(), bytes.size());
    EXPECT_EQ(after.left(96), bytes.left(96));
    EXPECT_EQ(after.mid(96 + 3864), bytes.mid(96 + 3864));
    TAG_MEAS_HEADER saved{};
    std::memcpy(&saved, after.constData() + 96, sizeof saved);
    TAG_MEAS_HEADER kept{};
    d.GetMeasData(&kept);
    // The saved bytes must equal the dialog's own record, so a save also has to update what
    // GetMeasData returns.
    EXPECT_EQ(std::memcmp(&saved, &kept, sizeof saved), 0);
    EXPECT_EQ(CopyAnsiToWide(saved.szOperator, 255), QStringLiteral("Петров"));
    EXPECT_EQ(CopyAnsiToWide(saved.szComment, 1000), QStringLiteral("Без замечаний"));
    // The comment has 13 characters and the flag holds twice that, 26, although the text field
    // itself is in the code page.
    EXPECT_EQ(saved.dwCommentFlag, 2u * 13u);
    EXPECT_EQ(saved.wChanged, 1);
    // The next showing tells that the header was changed.
    CMeasHdrModel again;
    again.SetMeasData(&saved);
    EXPECT_TRUE(again.m_strDataSource.endsWith(QStringLiteral(" (Изменен заголовок/настройки)")));
}

TEST_F(MeasHdrDialog, OkAsksAboutUnsavedTexts)
{
    BoxRecorder boxes;
    CMeasHdrShow d;
    d.SetMeasData(&rec);
    d.m_bViewer = 1;
    d.m_strPath = path;
    d.OnInitDialog();
    // Typed by the operator (a text set by the program does not count as an edit).
    QPlainTextEdit* op = Find<QPlainTextEdit>(d, CMeasHdrShow::IDC_OPERATOR);
    // Selecting everything first makes the insertion replace the operator's name from the record
    // instead of adding to it.
    op->selectAll();
    op->insertPlainText(QStringLiteral("Сидоров"));
    // Answers are used in order, one for each OnOk, so the first call gets Cancel and the second
    // No.
    boxes.answers = {IDCANCEL, IDNO};
    EXPECT_FALSE(d.OnOk()); // Cancel: the dialog stays
    EXPECT_TRUE(d.OnOk());  // No: ends without writing
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Заголовок файла изменен.\nСохранить?"));
    EXPECT_EQ(Read(), bytes);
}

TEST_F(MeasHdrDialog, EachUseLocksItsControls)
{
    struct Use {
        int viewer, running;
        bool textsEditable, choicesEditable;
    };
    // The rows are: no viewer, where the choices are open and the texts locked; viewer, the
    // reverse; viewer while running, where both are locked. One text field and the save button
    // stand for the texts, the interval and the replay check for the choices.
    for (const Use u : {Use{0, 0, false, true}, Use{1, 0, true, false}, Use{1, 1, false, false}}) {
        CMeasHdrShow d;
        d.SetMeasData(&rec);
        d.m_bViewer = u.viewer;
        d.m_bRunning = u.running;
        d.m_strPath = path;
        d.OnInitDialog();
        SCOPED_TRACE(testing::Message() << "viewer " << u.viewer << " running " << u.running);
        EXPECT_EQ(!Find<QPlainTextEdit>(d, CMeasHdrShow::IDC_OBJECT)->isReadOnly(), u.textsEditable);
        EXPECT_EQ(Find<QPushButton>(d, CMeasHdrShow::IDC_SAVE)->isEnabled(), u.textsEditable);
        EXPECT_EQ(!Find<QLineEdit>(d, CMeasHdrShow::IDC_INTERVAL)->isReadOnly(), u.choicesEditable);
        EXPECT_EQ(Find<QCheckBox>(d, CMeasHdrShow::IDC_REPLAY)->isEnabled(), u.choicesEditable);
    }
}

TEST_F(MeasHdrDialog, OscillogramChoiceNeedsTheOscillogramFile)
{
    const QString sdo = dir.filePath(QStringLiteral("a.osc"));
    struct Case {
        uint32_t noSdo;
        bool present;
        bool enabled;
    };
    // The record's flag wins even when the file exists; without the flag, the file beside the data
    // file decides. An empty file is enough to count as present.
    for (const Case c : {Case{1, true, false}, Case{0, false, false}, Case{0, true, true}}) {
        // The directory outlives the loop, so the file of an earlier row must go before the next
        // one.
        QFile::remove(sdo);
        if (c.present) {
            QFile f(sdo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        TAG_MEAS_HEADER r = rec;
        r.dwNoSdo = c.noSdo;
        // Stored where it no longer is: found beside the data file.
        CopyWideToAnsi(QStringLiteral("/elsewhere/a.osc"), r.szSdoFile, 255);
        CMeasHdrShow d;
        d.SetMeasData(&r);
        d.m_strPath = path;
        // Asks for the box to be ticked in all rows; the expected tick follows c.enabled, so a
        // locked box must drop the request.
        d.m_bOpenSdoFile = 1;
        d.OnInitDialog();
        SCOPED_TRACE(testing::Message() << "noSdo " << c.noSdo << " present " << c.present);
        QCheckBox* box = Find<QCheckBox>(d, CMeasHdrShow::IDC_OPEN_SDO);
        EXPECT_EQ(box->isEnabled(), c.enabled);
        EXPECT_EQ(box->isChecked(), c.enabled);
    }
}

// The pre-filter button shows the file's pre-filter in the filtering parameters dialog, locked
// (the first picker, the action and the checks cannot change), with the file's row; nothing comes
// back into the record.
TEST_F(MeasHdrDialog, PreFilterButtonShowsTheFilesPreFilterLocked)
{
    TAG_MEAS_HEADER r = rec;
    r.dwUsePreFilter = 1;
    TAGPreFilterData f{};
    f.nAction = 1;
    // All conditions get -1 before the first one is given a parameter, which leaves a single row
    // for the dialog to show.
    for (TAGFilterCond& c : f.Cond)
        c.nParam = -1;
    f.Cond[0].nParam = zk::hitparams::HP_AMP_DB;
    f.Cond[0].bUse = 1;
    f.Cond[0].nBounds[0] = 3;
    f.Cond[0].dMin[0] = 40;
    f.Cond[0].dMax[0] = 60;
    // The record keeps the pre-filter as raw bytes, so the structure is copied in whole.
    std::memcpy(r.PreFilter, &f, sizeof f);
    CMeasHdrShow d;
    d.SetMeasData(&r);
    d.m_bViewer = 1;
    d.m_strPath = path;
    d.OnInitDialog();
    QPushButton* button = Find<QPushButton>(d, CMeasHdrShow::IDC_SHOW_PREFILTER);
    ASSERT_TRUE(button->isEnabled());

    int shown = 0;
    // Installed before the click, because click() runs the button's slot at once and the handler
    // answers for the operator. The earlier handler is put back before the final checks.
    const platform::DialogHandler previous =
        platform::SetDialogHandler(platform::DialogHandlerFor<CFilterDlg>([&](CFilterDlg& dlg) {
            ++shown;
            EXPECT_EQ(dlg.m_Data.m_nUse, CFilterDlgModel::USE_PREFILTER_SHOWN);
            auto* picker = static_cast<CZKNXMComboBox*>(dlg.Control(1172));
            EXPECT_EQ(picker->GetKey(picker->currentIndex()), zk::hitparams::HP_AMP_DB);
            EXPECT_EQ(static_cast<QLineEdit*>(dlg.Control(1173))->text(), QStringLiteral("40"));
            EXPECT_EQ(static_cast<QLineEdit*>(dlg.Control(1174))->text(), QStringLiteral("60"));
            for (int id : {1172, CFilterDlgModel::IDC_KEEP, CFilterDlgModel::IDC_DELETE,
                           CFilterDlgModel::IDC_NO_SAVE_DELETED, CFilterDlgModel::IDC_CLEAR})
                EXPECT_FALSE(dlg.Control(id)->isEnabled()) << id;
            // Whatever the operator does there, nothing comes back.
            static_cast<QLineEdit*>(dlg.Control(1174))->setText(QStringLiteral("70"));
            return IDOK;
        }));
    button->click();
    platform::SetDialogHandler(previous);
    // The expectations inside the handler run only if the dialog is opened; this count keeps the
    // test from passing without them.
    EXPECT_EQ(shown, 1);
    TAG_MEAS_HEADER back{};
    d.GetMeasData(&back);
    // The handler typed 70 over 60 and answered OK, yet the pre-filter bytes must equal those
    // handed in.
    EXPECT_EQ(std::memcmp(back.PreFilter, r.PreFilter, sizeof r.PreFilter), 0);
}

} // namespace
