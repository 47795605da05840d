// The rules of the new-measurement dialog without its window: the record mapping, the opening
// adjustments, the checks on read-back and OK with their messages, and the effects of its boxes.
#include "BoxRecorder.h"
#include "FakeMeasSummEnv.h"

#include "MeasSummModel.h"
#include "common/TextField.h"
#include "files/FileHeaders.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace
{

using M = CMeasSummModel;

// Reads the record by byte offset instead of by field name, so a test built on it also pins the
// stored layout: a field that moved would fail even if the model and the struct agreed with each
// other. The copy through memcpy works for an offset of any alignment. The offset is not checked,
// so it must leave four bytes before the end of the record.
uint32_t U32(const TAG_MEAS_HEADER& rec, int offset)
{
    uint32_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(&rec) + offset, 4);
    return v;
}

// Same as U32 for the two-byte limit switches, which start at offset 3840.
uint16_t U16(const TAG_MEAS_HEADER& rec, int offset)
{
    uint16_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(&rec) + offset, 2);
    return v;
}

// The size is that of the field in bytes, 255 for names and 1000 for the comment. Decoding goes
// through CopyAnsiToWide, so a text stored as raw UTF-16 reads back the same way as one in the
// code page.
QString Text(const TAG_MEAS_HEADER& rec, int offset, int size)
{
    return CopyAnsiToWide(reinterpret_cast<const char*>(&rec) + offset, size);
}

// Clears the record as raw bytes, any padding included, because several tests compare whole
// records with memcmp.
TAG_MEAS_HEADER ZeroRecord()
{
    TAG_MEAS_HEADER rec;
    std::memset(&rec, 0, sizeof(rec));
    return rec;
}

// A record the dialog accepts as it stands, with the names it will propose.
TAG_MEAS_HEADER AcceptedRecord()
{
    TAG_MEAS_HEADER rec = ZeroRecord();
    // With unit 1 the interval counts microseconds, so the 500000 below is 0.5 s. With unit 0 the
    // same field counts seconds.
    rec.dwIntervalUnit = 1;
    CopyWideToAnsi(QStringLiteral("Сосуд 12"), rec.szObject, 255);
    CopyWideToAnsi(QStringLiteral("Петров"), rec.szOperator, 255);
    CopyWideToAnsi(QStringLiteral("ПБ 03-593"), rec.szReference, 255);
    CopyWideToAnsi(QStringLiteral("нагрузка"), rec.szComment, 1000);
    // Must equal the length of the comment above, 8 letters, because Store writes the length
    // itself and the round trip compares every byte.
    rec.dwCommentFlag = 8;
    rec.dwMeasHours = 2;
    rec.dwMeasMinutes = 30;
    rec.dwScaleHours = 0;
    rec.dwScaleMinutes = 10;
    rec.dwInterval = 500000;
    rec.dwStartTime = 1234; // not the dialog's: kept
    // The three paths must match what OpenWith passes and what the model joins again from folder
    // and name, or the unchanged-record test fails.
    CopyWideToAnsi(QStringLiteral("/data/base#03.zkd"), rec.szDataFile, 255);
    CopyWideToAnsi(QStringLiteral("/cfg/plate.cfg"), rec.szConfigFile, 255);
    CopyWideToAnsi(QStringLiteral("/osc/base#02.osc"), rec.szSdoFile, 255);
    rec.nNumSdo = 250;
    rec.dwNoData = 0;
    rec.dwNoParam = 1;
    rec.dwNoSdo = 0;
    // Makes OnOk ask about the pre-filter. Each test that reaches OK with this record either
    // queues an answer or clears m_bUsePreFilter first.
    rec.dwUsePreFilter = 1;
    // The values wrap at 256, for example index 40 gives 280 and is stored as 24. Neighbouring
    // bytes differ, so a shifted or shortened copy of the settings shows up in a comparison.
    for (int i = 0; i < 672; ++i)
        rec.PreFilter[i] = uint8_t(i * 7);
    // The values stand one place lower than their switches, because the time limit has a switch
    // but no value here: hits are dwLimits[0] and wLimitOn[1], file size is dwLimits[2] and
    // wLimitOn[3].
    rec.dwLimits[0] = 5000;
    rec.dwLimits[1] = 70000;
    rec.dwLimits[2] = 2048;
    rec.dwLimits[3] = 40;
    rec.wLimitOn[LIMIT_TIME] = 1;
    rec.wLimitOn[LIMIT_HITS] = 1;
    rec.wLimitOn[LIMIT_FILE_SIZE] = 1;
    rec.nRepeat = 1;
    rec.dwHitTotal = 99; // not the dialog's
    rec.dwStopReason = 3;
    return rec;
}

// Drives the model the way the window would: OpenWith fills it, Shown gives the control contents,
// a test edits those and hands them to OnOk or FromControls, and Stored shows what would reach the
// record.
class MeasSummModelTest : public ::testing::Test
{
protected:
    // Loads and opens the dialog's values as the main frame does.
    void OpenWith(const TAG_MEAS_HEADER& rec, const QString& data = QStringLiteral("/data/base#03.zkd"),
                  const QString& sdo = QStringLiteral("/osc/base#02.osc"), int scrolling = 0)
    {
        // Load has to come first, since Open adjusts the loaded values and remembers the folders
        // of the proposed names in env.
        m.Load(rec, env.fast, data, sdo, scrolling);
        m.Open(env);
        // Drops what opening may have recorded, so a test counts only the boxes of its own step.
        // Answers are therefore queued after OpenWith.
        boxes.Clear();
    }
    // Returns a fresh copy of what the window would show, so a test can change one text or box and
    // leave the rest as valid as the model had it.
    M::Controls Shown() const
    {
        M::Controls c;
        m.ToControls(&c);
        return c;
    }
    // Stores over an accepted record, not an empty one, and does not run the OK checks. A field
    // that Store leaves alone therefore shows the accepted value, not zero.
    TAG_MEAS_HEADER Stored()
    {
        TAG_MEAS_HEADER rec = AcceptedRecord();
        m.Store(&rec, env);
        return rec;
    }

    BoxRecorder boxes;
    // Shared by all openings within one test: folders remembered by an earlier OpenWith are still
    // there for the next, and Store takes the folder of a bare file name from here.
    FakeMeasSummEnv env;
    M m;
};

// Full round trip: record to members, members to control texts, texts parsed by OnOk, and members
// back to a record. Any loss in formatting or parsing, such as 0.5 s not returning as 500000,
// breaks the final comparison.
TEST_F(MeasSummModelTest, AnAcceptedRecordComesBackUnchanged)
{
    const TAG_MEAS_HEADER rec = AcceptedRecord();
    OpenWith(rec);
    // The proposed names keep only their file names; their folders are remembered for storing.
    EXPECT_EQ(m.m_strDataName, QStringLiteral("base#03.zkd"));
    EXPECT_EQ(m.m_strSdoName, QStringLiteral("base#02.osc"));
    EXPECT_EQ(m.m_strConfigName, QStringLiteral("plate.cfg"));
    // A fatal check, because the entries are indexed right below. The order is data, oscillograms,
    // configuration.
    ASSERT_EQ(env.stored.size(), 3u);
    EXPECT_EQ(env.stored[0].path, QStringLiteral("/data/base#03.zkd"));
    EXPECT_EQ(env.stored[0].type, QStringLiteral("ZKD"));
    EXPECT_EQ(env.stored[0].mode, 2);
    EXPECT_EQ(env.stored[1].type, QStringLiteral("OSC"));
    EXPECT_EQ(env.stored[2].path, QStringLiteral("/cfg/plate.cfg"));
    EXPECT_EQ(env.stored[2].mode, 0); // the configuration's folder only for saving

    bool rewrite = false;
    int focus = -1;
    boxes.answers = {IDYES}; // keep the pre-filter
    ASSERT_EQ(m.OnOk(Shown(), env, &focus, &rewrite), 1);
    TAG_MEAS_HEADER out = ZeroRecord();
    // Starts from the complete record so that fields outside the dialog, such as the start time
    // and the hit total, must survive Store untouched for memcmp to give 0.
    std::memcpy(&out, &rec, sizeof(rec));
    m.Store(&out, env);
    EXPECT_EQ(std::memcmp(&out, &rec, sizeof(rec)), 0);
}

// Sets the members directly, without controls or checks, and looks at the raw offsets. Nearly
// every value differs from the accepted record, so a member that Store forgot would show its old
// value.
TEST_F(MeasSummModelTest, ValuesLandInTheirFields)
{
    OpenWith(AcceptedRecord());
    m.m_strComment.clear();
    m.m_fAvgTime = 0.1f;
    m.m_nNumSdo = M::FRAMES_UNLIMITED;
    m.m_bTimeLimit = 0;
    m.m_bCountLimit = 1;
    m.m_bSdoLimit = 1;
    m.m_bRepeat = 0;
    m.m_bNoData = 1;
    m.m_bNoNoise = 1;
    m.m_bNoSdo = 1;
    m.m_bUsePreFilter = 0;
    m.m_nMaxFileSize = 70;
    m.m_strObject = QStringLiteral("Ёмкость ☢"); // not in the code page: raw UTF-16
    TAG_MEAS_HEADER rec = Stored();
    EXPECT_EQ(U32(rec, 776), 0u); // no comment: length 0, first byte 0
    EXPECT_EQ(reinterpret_cast<const char*>(&rec)[780], 0);
    // 0.1 s has no exact float form, yet the stored count of microseconds has to be exactly
    // 100000.
    EXPECT_EQ(U32(rec, 1808), 100000u);
    EXPECT_EQ(U32(rec, 4), 1u);
    EXPECT_EQ(U32(rec, 3088), 0xFFFFFFFFu);
    // Each switch takes two bytes from 3840 on: time has index 0, counts index 2 at 3844 and
    // oscillograms index 4 at 3848. The restart flag follows the five switches at 3850.
    EXPECT_EQ(U16(rec, 3840), 0);
    EXPECT_EQ(U16(rec, 3844), 1);
    EXPECT_EQ(U16(rec, 3848), 1);
    EXPECT_EQ(U16(rec, 3850), 0);
    EXPECT_EQ(U32(rec, 3092), 1u);
    EXPECT_EQ(U32(rec, 3100), 1u);
    EXPECT_EQ(U32(rec, 3104), 1u);
    EXPECT_EQ(U32(rec, 3108), 0u);
    EXPECT_EQ(U32(rec, 3832), 70u);
    EXPECT_EQ(Text(rec, 8, 255), QStringLiteral("Ёмкость ☢"));
    EXPECT_EQ(Text(rec, 1812, 255), QStringLiteral("/data/base#03.zkd"));
    EXPECT_EQ(Text(rec, 2322, 255), QStringLiteral("/osc/base#02.osc"));

    // A second store with a longer averaging time and a comment shows that the length and text
    // return after having been emptied.
    m.m_fAvgTime = 2.0f;
    m.m_strComment = QStringLiteral("Тест");
    rec = Stored();
    EXPECT_EQ(U32(rec, 1808), 2000000u);
    EXPECT_EQ(U32(rec, 776), 4u);
    EXPECT_EQ(Text(rec, 780, 1000), QStringLiteral("Тест"));

    // Without a remembered folder the name is saved in the current folder.
    env.folders.remove(QStringLiteral("ZKD"));
    rec = Stored();
    // The expected path is built from the current folder at run time, so the test does not depend
    // on where it is started.
    EXPECT_EQ(Text(rec, 1812, 255), QDir::currentPath() + QStringLiteral("/base#03.zkd"));
}

// Covers both ways the interval can differ from the record: devices that cannot change it force 1
// s, and a record with unit 0 has its number taken as seconds.
TEST_F(MeasSummModelTest, AveragingTimeFollowsTheKernelsFastAbility)
{
    TAG_MEAS_HEADER rec = AcceptedRecord();
    env.fast = 0;
    OpenWith(rec); // 0.5 s in the record, but the devices cannot change it
    EXPECT_FLOAT_EQ(m.m_fAvgTime, 1.0f);
    EXPECT_TRUE(m.IsAvgReadOnly());
    M::Controls c = Shown();
    // 0.3 lies within the accepted range, so only the read-only rule can keep it out. If the field
    // were read, the record would get 300000 instead of 1000000.
    c.text[M::IDC_AVG_TIME] = QStringLiteral("0.3"); // a read-only field is not read back
    boxes.answers = {IDYES};
    // A null focus is allowed when the caller does not need to know which control was refused.
    ASSERT_EQ(m.OnOk(c, env, nullptr), 1);
    EXPECT_EQ(U32(Stored(), 1808), 1000000u);

    // A record of an older version holds the interval in seconds.
    env.fast = 1;
    rec.dwIntervalUnit = 0;
    // Taken as seconds this opens as 2.0. Read as microseconds it would be far below the least
    // accepted time of 0.1 s.
    rec.dwInterval = 2;
    OpenWith(rec);
    EXPECT_FLOAT_EQ(m.m_fAvgTime, 2.0f);
    EXPECT_FALSE(m.IsAvgReadOnly());
}

// A new record with nothing in it has to become a dialog that OK accepts once the file names and
// one limit are given. The second half covers two more opening adjustments: the frame count under
// the oscillogram limit and a folder that cannot be used.
TEST_F(MeasSummModelTest, OpeningAZeroedRecordGivesWorkableDefaults)
{
    OpenWith(ZeroRecord(), QString(), QString());
    EXPECT_EQ(m.m_nMeasHours, 1u); // 0:00 opens as one hour
    EXPECT_EQ(m.m_nMeasMinutes, 0u);
    EXPECT_EQ(m.m_nScaleHours, 0u); // and the time scale as 3 minutes
    EXPECT_EQ(m.m_nScaleMinutes, 3u);
    EXPECT_EQ(m.m_nNumSdo, 100u);
    EXPECT_FLOAT_EQ(m.m_fAvgTime, 1.0f);
    EXPECT_EQ(m.m_strObject, QStringLiteral("Без названия"));
    EXPECT_EQ(m.m_strOperator, QStringLiteral("Неизвестный оператор"));
    EXPECT_EQ(m.m_strReference, QStringLiteral("Не указана"));
    EXPECT_EQ(m.m_strConfigName, QStringLiteral("zelkor.cfg"));
    // Limit values the checks would refuse open as the defaults, so no disabled field blocks OK.
    EXPECT_EQ(m.m_nMaxHits, 1u);
    EXPECT_EQ(m.m_nMaxCounts, 1u);
    // The default has to be at least 70, the least file size the check accepts.
    EXPECT_EQ(m.m_nMaxFileSize, 100u);
    EXPECT_EQ(m.m_nMaxSdo, 10u);
    M::Controls c = Shown();
    c.text[M::IDC_DATA_NAME] = QStringLiteral("run.zkd");
    c.text[M::IDC_SDO_NAME] = QStringLiteral("run.osc");
    // At least one limit must be on, otherwise OnOk refuses with the message about the missing
    // measurement type. The zeroed record has the pre-filter off, so no question needs an answer.
    c.check[M::IDC_TIME_LIMIT] = 1;
    EXPECT_EQ(m.OnOk(c, env, nullptr), 1) << boxes.texts.join(QLatin1Char('|')).toStdString();

    // The oscillogram limit on opens with unlimited frames.
    TAG_MEAS_HEADER rec = AcceptedRecord();
    // The record still asks for 250 frames. The limit overrides that number on opening, selects
    // the last combo item and locks the combo.
    rec.wLimitOn[LIMIT_SDO] = 1;
    OpenWith(rec);
    EXPECT_EQ(m.m_nNumSdo, M::FRAMES_UNLIMITED);
    EXPECT_EQ(Shown().framesSel, M::FRAME_ITEMS - 1);
    EXPECT_EQ(Shown().framesText, QStringLiteral("Неогранич."));
    EXPECT_FALSE(m.IsEnabled(M::IDC_FRAMES));

    // A name whose folder cannot be entered takes the remembered folder of its type.
    env.folders[QStringLiteral("ZKD")] = QStringLiteral("/saved/");
    OpenWith(AcceptedRecord(), QStringLiteral("/missing/x#01.zkd"));
    EXPECT_EQ(m.m_strDataName, QStringLiteral("x#01.zkd"));
    EXPECT_EQ(Text(Stored(), 1812, 255), QStringLiteral("/saved/x#01.zkd"));
}

// Each row puts one text into an otherwise valid dialog and presses OK. A refusal must give
// exactly one message, name the control to focus and leave the record as it was. An accepted row
// must give no message.
TEST_F(MeasSummModelTest, RefusedValuesAreNamedFocusedAndNeverStored)
{
    const QString input = QStringLiteral("Ошибка ввода");
    // Used for a number outside the range, which includes 4294967296, one more than 32 bits can
    // hold.
    const QString u32 = QStringLiteral("Введите целое число в диапазоне от 1 до 4294967295.");
    // Used for text that is no unsigned number at all: empty, with a minus sign, or with letters
    // behind the digits.
    const QString positive = QStringLiteral("Введите положительное целое число.");
    const QString avgRange = QStringLiteral("Введите число в диапазоне от 0.1 до 2.");
    // The rows come in pairs on both sides of a border. A 255-byte name field takes 254 one-byte
    // characters, as one byte is left for the end. Characters outside the code page cost two bytes
    // each: 125 of them (250 bytes) pass and 126 (252 bytes) are refused. The comment field
    // likewise takes 999 of 1000.
    const struct {
        int id;
        QString text;
        QString message; // empty: accepted
        int offset;      // where an accepted number lands (0: not checked)
        uint32_t stored;
    } cases[] = {
        {M::IDC_MEAS_HOURS, QStringLiteral("95"), QStringLiteral("Введите целое число в диапазоне от 0 до 94."), 0, 0},
        {M::IDC_MEAS_HOURS, QStringLiteral("94"), {}, 1784, 94},
        {M::IDC_MEAS_MINUTES, QStringLiteral("60"), QStringLiteral("Введите целое число в диапазоне от 0 до 59."), 0,
         0},
        {M::IDC_MAX_FILE_SIZE, QStringLiteral("69"),
         QStringLiteral("Введите целое число в диапазоне от 70 до 4294967295."), 0, 0},
        {M::IDC_MAX_FILE_SIZE, QStringLiteral("70"), {}, 3832, 70},
        {M::IDC_MAX_HITS, QStringLiteral("0"), u32, 0, 0},
        {M::IDC_MAX_HITS, QStringLiteral("4294967296"), u32, 0, 0},
        {M::IDC_MAX_HITS, QStringLiteral(" 4294967295 "), {}, 3824, 4294967295u},
        {M::IDC_MAX_COUNTS, QString(), positive, 0, 0},
        {M::IDC_MAX_SDO, QStringLiteral("-1"), positive, 0, 0},
        {M::IDC_MAX_SDO, QStringLiteral("12a"), positive, 0, 0},
        {M::IDC_SCALE_HOURS, QStringLiteral("101"), QStringLiteral("Введите целое число в диапазоне от 0 до 100."), 0,
         0},
        {M::IDC_SCALE_HOURS, QStringLiteral("100"), {}, 1792, 100},
        {M::IDC_SCALE_MINUTES, QStringLiteral("60"), QStringLiteral("Введите целое число в диапазоне от 0 до 59."), 0,
         0},
        {M::IDC_AVG_TIME, QStringLiteral("0.09"), avgRange, 0, 0},
        {M::IDC_AVG_TIME, QStringLiteral("2.5"), avgRange, 0, 0},
        {M::IDC_AVG_TIME, QStringLiteral("1,5"), QStringLiteral("Введите число."), 0, 0},
        {M::IDC_AVG_TIME, QStringLiteral("0.1"), {}, 1808, 100000},
        {M::IDC_AVG_TIME, QStringLiteral("2"), {}, 1808, 2000000},
        // Texts that their record fields would cut.
        {M::IDC_OBJECT, QString(255, QLatin1Char('x')), input, 0, 0},
        {M::IDC_OBJECT, QString(254, QChar(0x436)), {}, 0, 0},
        {M::IDC_OPERATOR, QString(126, QChar(0x4E2D)), input, 0, 0},
        {M::IDC_OPERATOR, QString(125, QChar(0x4E2D)), {}, 0, 0},
        {M::IDC_COMMENT, QString(1000, QLatin1Char('c')), input, 0, 0},
        {M::IDC_COMMENT, QString(999, QLatin1Char('c')), {}, 776, 999},
        // Names of files to be written.
        {M::IDC_DATA_NAME, QString(), input, 0, 0},
        {M::IDC_DATA_NAME, QStringLiteral("  "), input, 0, 0},
        {M::IDC_DATA_NAME, QStringLiteral("../etc/x.zkd"), input, 0, 0},
        {M::IDC_SDO_NAME, QStringLiteral("/abs.osc"), input, 0, 0},
        {M::IDC_DATA_NAME, QString(249, QLatin1Char('n')), input, 0, 0}, // "/data/" + 249 > 254
        {M::IDC_DATA_NAME, QString(248, QLatin1Char('n')), {}, 0, 0},
    };
    OpenWith(AcceptedRecord());
    // Without this OnOk would ask the pre-filter question, and the message counts below would
    // include it.
    m.m_bUsePreFilter = 0;
    // A copy of the model is put back before each row, so an accepted value cannot carry over into
    // the next one. The baseline record is stored after the pre-filter was switched off, to match
    // that copy.
    const M before = m;
    const TAG_MEAS_HEADER storedBefore = Stored();
    for (const auto& c : cases) {
        // Only the first 20 characters are printed, as some rows hold up to 1000.
        SCOPED_TRACE(testing::Message() << c.id << " \"" << c.text.left(20).toStdString() << "\"");
        m = before;
        boxes.Clear();
        M::Controls controls = Shown();
        controls.text[c.id] = c.text;
        // Both start with values a refusal must not leave behind: -1 is no control, and true
        // becomes false only if OnOk writes it.
        int focus = -1;
        bool rewrite = true;
        const int ok = m.OnOk(controls, env, &focus, &rewrite);
        if (c.message.isEmpty()) {
            EXPECT_EQ(ok, 1);
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
            if (c.offset) {
                EXPECT_EQ(U32(Stored(), c.offset), c.stored);
            }
            continue;
        }
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(focus, c.id);
        EXPECT_FALSE(rewrite); // what the operator typed stays in the field
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts[0], c.message);
        // Compares the whole record, so a refused text may not change its own field nor any other
        // one.
        const TAG_MEAS_HEADER after = Stored();
        EXPECT_EQ(std::memcmp(&after, &storedBefore, sizeof(after)), 0);
    }
}

// Empty names are refused in the table above, but not when the file will not be written. The boxes
// are ticked only in the controls, so the check has to go by the state just read, not by what the
// model held before.
TEST_F(MeasSummModelTest, NamesOfFilesNotWrittenAreNotChecked)
{
    OpenWith(AcceptedRecord());
    m.m_bUsePreFilter = 0;
    M::Controls c = Shown();
    c.check[M::IDC_NO_DATA] = 1;
    c.check[M::IDC_NO_SDO] = 1;
    c.text[M::IDC_DATA_NAME] = QString();
    c.text[M::IDC_SDO_NAME] = QString();
    EXPECT_EQ(m.OnOk(c, env, nullptr), 1);
}

// The combo is editable, and its text is read more loosely than the edit fields: " 12x" counts as
// 12, whereas "12a" in a number field is refused.
TEST_F(MeasSummModelTest, FrameCountIsReadFromTheComboText)
{
    const struct {
        // -1 stands for a typed text that matches no chosen item; 3 is the last item, unlimited.
        int sel;
        QString text;
        int ok;
        // Unlimited is stored as 0xFFFFFFFF. That is why the typed number 4294967295 is refused:
        // it would be indistinguishable from the unlimited choice.
        uint32_t stored;
    } cases[] = {
        {-1, QStringLiteral("0"), 0, 0},
        {-1, QStringLiteral("abc"), 0, 0},
        {-1, QStringLiteral("4294967295"), 0, 0},
        {-1, QStringLiteral("250"), 1, 250},
        {-1, QStringLiteral(" 12x"), 1, 12},
        {1, QStringLiteral("1000"), 1, 1000},
        {3, QStringLiteral("Неогранич."), 1, 0xFFFFFFFF},
    };
    OpenWith(AcceptedRecord());
    m.m_bUsePreFilter = 0;
    const M before = m;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        m = before;
        boxes.Clear();
        M::Controls controls = Shown();
        controls.framesSel = c.sel;
        controls.framesText = c.text;
        int focus = -1;
        EXPECT_EQ(m.OnOk(controls, env, &focus), c.ok);
        if (c.ok) {
            EXPECT_EQ(U32(Stored(), 3088), c.stored);
            EXPECT_TRUE(boxes.texts.isEmpty());
        } else {
            EXPECT_EQ(focus, M::IDC_FRAMES);
            EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Ошибка ввода")});
            EXPECT_EQ(boxes.types.front(), UINT(MB_OK | MB_ICONERROR));
            EXPECT_EQ(boxes.captions.front(), QStringLiteral("TestDesk"));
        }
    }
}

// The question about the pre-filter comes before the check for a limit, and each of its three
// answers has its own effect: Cancel stops OK, No switches the pre-filter off and goes on, Yes
// keeps it.
TEST_F(MeasSummModelTest, PreFilterQuestionAndMissingLimit)
{
    TAG_MEAS_HEADER rec = AcceptedRecord();
    // Holds rec by reference, so later changes to the record apply to the next run. Each run opens
    // anew, which undoes the previous answer, and leaves the model open for inspection.
    const auto run = [&](std::initializer_list<int> answers, int* focus, bool* rewrite) {
        OpenWith(rec);
        boxes.answers = answers;
        return m.OnOk(Shown(), env, focus, rewrite);
    };
    int focus = -1;
    bool rewrite = false;
    EXPECT_EQ(run({IDCANCEL}, &focus, &rewrite), 0);
    // 0 means that no control is to be focused, since no field was wrong.
    EXPECT_EQ(focus, 0);
    EXPECT_FALSE(rewrite);
    EXPECT_EQ(m.m_bUsePreFilter, 1);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Вы выбрали использование префильтра!")));
    EXPECT_EQ(boxes.types[0], UINT(MB_YESNOCANCEL | MB_ICONQUESTION));

    // Answering No clears only the switch. The 672 bytes of settings are stored as before, so the
    // pre-filter can be switched on again later.
    EXPECT_EQ(run({IDNO}, &focus, &rewrite), 1);
    TAG_MEAS_HEADER out = Stored();
    EXPECT_EQ(U32(out, 3108), 0u);
    EXPECT_EQ(std::memcmp(out.PreFilter, rec.PreFilter, 672), 0); // the settings stay
    EXPECT_EQ(run({IDYES}, &focus, &rewrite), 1);
    EXPECT_EQ(U32(Stored(), 3108), 1u);

    // Only the automatic restart ticked: no limit. The pre-filter answer is kept meanwhile.
    for (uint16_t& on : rec.wLimitOn)
        on = 0;
    rec.nRepeat = 1;
    EXPECT_EQ(run({IDNO}, &focus, &rewrite), 0);
    // The refusal came after the answer had changed the model, so the window must show the new
    // state of the pre-filter box. For a refused text the flag is false instead, to keep the typed
    // text.
    EXPECT_TRUE(rewrite);
    EXPECT_EQ(m.m_bUsePreFilter, 0);
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[1], QStringLiteral("Не выбран тип измерения!"));
    EXPECT_EQ(boxes.types[1], UINT(MB_OK | MB_ICONINFORMATION));
}

// Follows the order the window uses: the member takes the new state of the box first, then the
// handler adjusts the dependent members. IsEnabled is asked afterwards.
TEST_F(MeasSummModelTest, SavingChoicesAndLimitsSwitchTheOtherControls)
{
    OpenWith(AcceptedRecord()); // file-size limit on, parametric data not saved
    const int dataControls[] = {M::IDC_DATA_NAME, M::IDC_NO_PARAM, M::IDC_BROWSE_DATA, M::IDC_SIZE_LIMIT,
                                M::IDC_MAX_FILE_SIZE};
    for (const int id : dataControls)
        EXPECT_TRUE(m.IsEnabled(id)) << id;
    EXPECT_FALSE(m.IsEnabled(M::IDC_NO_NOISE));
    EXPECT_FALSE(m.IsEnabled(M::IDC_CONFIG_NAME));

    m.m_bNoData = 1;
    // Without a data file there is nothing for its parts or its size limit to apply to, so the
    // handler ticks both exclusion boxes and clears the limit.
    m.OnNoData();
    for (const int id : dataControls)
        EXPECT_FALSE(m.IsEnabled(id)) << id;
    EXPECT_EQ(m.m_bNoParam, 1);
    EXPECT_EQ(m.m_bNoNoise, 1);
    EXPECT_EQ(m.m_bSizeLimit, 0);
    m.m_bNoData = 0;
    m.OnNoData();
    // The box was ticked in the record but comes back cleared: the handler does not restore the
    // earlier choice, it resets it.
    EXPECT_EQ(m.m_bNoParam, 0);
    EXPECT_EQ(m.m_bNoNoise, 0);
    EXPECT_EQ(m.m_bSizeLimit, 0); // stays off
    EXPECT_TRUE(m.IsEnabled(M::IDC_DATA_NAME));
    EXPECT_FALSE(m.IsEnabled(M::IDC_MAX_FILE_SIZE));

    // The oscillogram limit takes the frame combo to "unlimited" and disables it.
    m.m_bSdoLimit = 1;
    m.OnLimit(M::IDC_SDO_LIMIT);
    EXPECT_EQ(m.m_nNumSdo, M::FRAMES_UNLIMITED);
    EXPECT_FALSE(m.IsEnabled(M::IDC_FRAMES));
    EXPECT_TRUE(m.IsEnabled(M::IDC_MAX_SDO));
    m.m_bSdoLimit = 0;
    m.OnLimit(M::IDC_SDO_LIMIT);
    // Switching the limit off only unlocks the combo. The earlier frame count is not brought back.
    EXPECT_EQ(m.m_nNumSdo, M::FRAMES_UNLIMITED);
    EXPECT_TRUE(m.IsEnabled(M::IDC_FRAMES));
    EXPECT_FALSE(m.IsEnabled(M::IDC_MAX_SDO));

    // Ticked again so that the next step can show OnNoSdo clearing it.
    m.m_bSdoLimit = 1;
    m.m_bNoSdo = 1;
    m.OnNoSdo();
    EXPECT_EQ(m.m_bSdoLimit, 0);
    for (const int id : {M::IDC_SDO_NAME, M::IDC_FRAMES, M::IDC_BROWSE_SDO, M::IDC_SDO_LIMIT, M::IDC_MAX_SDO})
        EXPECT_FALSE(m.IsEnabled(id)) << id;

    EXPECT_TRUE(m.IsEnabled(M::IDC_MEAS_HOURS));
    m.m_bTimeLimit = 0;
    // No handler is called here: IsEnabled answers from the current member.
    EXPECT_FALSE(m.IsEnabled(M::IDC_MEAS_MINUTES));

    // Scrolling: on unless it was fully on.
    for (const auto& [from, to] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{2, 1}}) {
        m.m_nScrolling = from;
        m.OnScrolling();
        EXPECT_EQ(m.m_nScrolling, to);
    }
}

TEST_F(MeasSummModelTest, ReadBackTakesTheBoxesEvenWhenANumberIsRefused)
{
    OpenWith(AcceptedRecord());
    M::Controls c = Shown();
    c.text[M::IDC_MEAS_HOURS] = QStringLiteral("95");
    // A valid number in another field. It must not be taken either, because numbers are accepted
    // all together or not at all.
    c.text[M::IDC_MAX_HITS] = QStringLiteral("77");
    c.check[M::IDC_COUNT_LIMIT] = 1;
    int focus = 0;
    EXPECT_EQ(m.FromControls(c, &focus), 0);
    EXPECT_EQ(focus, M::IDC_MEAS_HOURS);
    // Boxes are taken regardless, so a click on one can still switch its controls while some
    // number is wrong.
    EXPECT_EQ(m.m_bCountLimit, 1);
    EXPECT_EQ(m.m_nMeasHours, 2u);
    EXPECT_EQ(m.m_nMaxHits, 5000u); // nothing of a failed read-back is taken
}

TEST_F(MeasSummModelTest, FreeSpaceShowsOneLinePerVolume)
{
    env.folders[QStringLiteral("ZKD")] = QStringLiteral("/data/");
    env.folders[QStringLiteral("OSC")] = QStringLiteral("/osc/");
    // The free space is given in bytes, so 10 * 1048576 shows as 10.0 MB. Both folders report the
    // same volume, which must give a single line.
    env.disks[QStringLiteral("/data/")] = {10.0 * 1048576, QStringLiteral("/")};
    env.disks[QStringLiteral("/osc/")] = {10.0 * 1048576, QStringLiteral("/")};
    // The percent signs in the volume name have to appear literally, which shows that the name is
    // never used as a format.
    env.disks[QStringLiteral("/mnt/big/")] = {2.5 * 1048576, QStringLiteral("/mnt/%d%s")};

    EXPECT_EQ(M::FreeSpaceText(env, QStringLiteral("a.zkd"), QStringLiteral("a.osc")),
              QStringLiteral("На диске /: свободно 10.0 MB\n"));
    // A folder typed with the name wins over the remembered one.
    EXPECT_EQ(M::FreeSpaceText(env, QStringLiteral("a.zkd"), QStringLiteral("/mnt/big/a.osc")),
              QStringLiteral("На диске /: свободно 10.0 MB\nНа диске /mnt/%d%s: свободно 2.5 MB\n"));
    // An unknown folder gets its own line and does not suppress the line for the other file.
    EXPECT_EQ(M::FreeSpaceText(env, QStringLiteral("/gone/a.zkd"), QStringLiteral("a.osc")),
              QStringLiteral("Диск /gone/: недоступен\nНа диске /: свободно 10.0 MB\n"));
    // A name without folder and no remembered folder: the current folder.
    env.folders.clear();
    EXPECT_EQ(M::FreeSpaceText(env, QStringLiteral("a.zkd"), QStringLiteral("b.osc")),
              QStringLiteral("Диск %1: недоступен\n").arg(QDir::currentPath()));
}

// Index 0 browses for the data file and 1 for the oscillogram file. A cancelled prompt changes
// neither the name nor the remembered folder.
TEST_F(MeasSummModelTest, BrowseTakesTheChosenNameAndRemembersItsFolder)
{
    OpenWith(AcceptedRecord());
    env.stored.clear();
    env.promptAccept = false;
    EXPECT_EQ(m.Browse(0, env), 0);
    EXPECT_EQ(m.m_strDataName, QStringLiteral("base#03.zkd"));
    EXPECT_FALSE(env.promptOpen);
    // The prompt starts from the remembered folder joined with the bare name in the field.
    EXPECT_EQ(env.promptFile, QStringLiteral("/data/base#03.zkd"));
    EXPECT_EQ(env.promptFilter, QStringLiteral("Данные Zelkor (*.zkd)|*.zkd|Все файлы ( *.* )|*.*||"));
    EXPECT_EQ(env.promptExt, QStringLiteral("zkd"));
    EXPECT_TRUE(env.stored.empty());

    env.promptAccept = true;
    env.promptPath = QStringLiteral("/new/dir/run.osc");
    EXPECT_EQ(m.Browse(1, env), 1);
    EXPECT_EQ(env.promptExt, QStringLiteral("osc"));
    EXPECT_EQ(m.m_strSdoName, QStringLiteral("run.osc"));
    ASSERT_EQ(env.stored.size(), 1u);
    EXPECT_EQ(env.stored[0].path, QStringLiteral("/new/dir/run.osc"));
    EXPECT_EQ(env.stored[0].type, QStringLiteral("OSC"));
    EXPECT_EQ(env.stored[0].mode, 2);
    // Only the bare name is in the field, so the full path proves that Store now uses the folder
    // remembered by Browse.
    EXPECT_EQ(Text(Stored(), 2322, 255), QStringLiteral("/new/dir/run.osc"));
}

TEST_F(MeasSummModelTest, PreFilterEditorChangesOnlyOnOk)
{
    OpenWith(AcceptedRecord());
    EXPECT_FALSE(m.IsEnabled(M::IDC_PREFILTER_SETUP));
    EXPECT_EQ(m.EditPreFilter(env), 0);
    env.editor = true;
    // Opened again because IsEnabled gets no env and can only go by what the model learned
    // earlier.
    OpenWith(AcceptedRecord());
    EXPECT_TRUE(m.IsEnabled(M::IDC_PREFILTER_SETUP));
    // Holds 7 from the accepted record, so the 1 expected after acceptance is a real change.
    const uint8_t before = m.m_PreFilter[1];
    // The editor is there now but is cancelled, which gives the same 0 as having no editor.
    EXPECT_EQ(m.EditPreFilter(env), 0);
    EXPECT_EQ(m.m_PreFilter[1], before);
    env.editorAccept = true;
    EXPECT_EQ(m.EditPreFilter(env), 1);
    EXPECT_EQ(m.m_PreFilter[1], 1);
}

} // namespace
