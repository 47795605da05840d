// The frame's export and recovery commands as the operator meets them: the file dialogs, the
// questions, the names proposed and the files written; their enabling; the alarm parameters' names.
#include "../kernel/DialogScript.h"
#include "ExportFixture.h"
#include "WorkFolder.h"
#include "MainFrame.h"
#include "ZELKOR16RApp.h"

#include "views/ZKNXMComboBox.h"

#include <QAction>
#include <QDir>

using namespace dftest;
using namespace xtest;

namespace
{

// Drives a real main frame through its export, recovery and alarm-name code with nobody at the
// screen. Test files are written by one kernel and processed by the frame's own, so the two share
// nothing but the folder. A test queues message box replies in boxes.answers and file names in
// chosen and answers, triggers a command by its number, then checks the recorded boxes, the
// recorded prompts and the files on disk. Replies have to be queued before the command, because
// its dialogs are answered while it runs.
class ExportCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = m_folder.Enter();
        ASSERT_FALSE(m_root.isEmpty());
        kernel = std::make_unique<CKernel>();
        ASSERT_EQ(kernel->InitKernel(1, m_root + QStringLiteral("none.cfg"), QString()), 1);
        frame = std::make_unique<CMainFrame>(*kernel);
        ASSERT_TRUE(frame->LoadFrame());
        // Drops whatever was recorded while the kernel and frame started, so the tests can count
        // boxes from zero.
        boxes.Clear();
        m_prevFiles =
            platform::SetFileNameHandler([this](const platform::FileNameRequest& r, QStringList* out) {
                // The several-file dialog hands over the whole of chosen and does not use it up,
                // so a test can run the command again on the same files. An empty list acts as
                // Cancel.
                if (r.mode == platform::FileNameRequest::openFiles) {
                    prompts << QStringLiteral("many|%1|%2").arg(r.filter, r.defaultExt);
                    *out = chosen;
                    return !chosen.isEmpty();
                }
                const bool open = r.mode != platform::FileNameRequest::saveFile;
                // The three-argument arg fills %2 to %4 in one pass, so a percent sign inside a
                // filter is not taken for a placeholder. Only the proposed file name is kept, as
                // the folder differs from run to run. An opening dialog gives
                // "1|filter|extension|name", a saving one "0|...".
                prompts << QStringLiteral("%1|%2|%3|%4")
                               .arg(open ? 1 : 0)
                               .arg(r.filter, r.defaultExt, QFileInfo(r.fileName).fileName());
                // Each single-file dialog takes one path from the front; once the queue is empty,
                // further dialogs are cancelled.
                if (answers.isEmpty())
                    return false;
                *out = QStringList{answers.takeFirst()};
                return true;
            });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it must be replaced before the fixture goes away.
        platform::SetFileNameHandler(m_prevFiles);
        // The frame was built on a reference to the kernel and has to be destroyed before it.
        frame.reset();
        kernel.reset();
        m_folder.Leave();
    }
    // The name is joined on directly, so m_root must end with a separator.
    QString Path(const QString& name) const { return m_root + name; }
    void Command(UINT command)
    {
        // A disabled QAction ignores trigger(), so the states are brought up to date first;
        // otherwise the command could silently do nothing.
        frame->UpdateCommandStates();
        frame->Action(command)->trigger();
    }
    QString DataFile(const QString& name, const std::function<void(CStream&)>& records)
    {
        const QString path = Path(name);
        WriteDataFile(maker.kernel, path, MeasRecord(path, QString()), records);
        return path;
    }

    CWorkFolder m_folder;
    QString m_root;
    BoxRecorder boxes;
    CExportKernel maker; // writes the files (its configuration is stored in them)
    std::unique_ptr<CKernel> kernel;
    std::unique_ptr<CMainFrame> frame;
    QStringList chosen;  // the files of the several-file dialog
    QStringList answers; // the paths of the next file dialogs; then Cancel
    // One entry per file dialog in the order shown. Clearing boxes does not clear this list, so a
    // test that compares it whole clears it separately.
    QStringList prompts;
    platform::FileNameHandler m_prevFiles;
};

// A hit placed sec seconds after kStart, so tests set the time order of hits with small numbers.
TAG_EV_DATA_OUT HitAt(uint16_t channel, uint32_t sec)
{
    TAG_EV_DATA_OUT h = Hit(channel, 100, 0);
    h.Time.nSec = kStart + sec;
    return h;
}

} // namespace

TEST_F(ExportCommands, DataExportNamesTheOutputsAfterTheTemplateOrOneByOne)
{
    const QString a = DataFile(QStringLiteral("a.ZKD"), [](CStream& s) { s.AddHit(HitAt(0, 1)); });
    const QString b = DataFile(QStringLiteral("b.zkd"), [](CStream& s) { s.AddHit(HitAt(1, 1)); });
    QFile::copy(a, Path(QStringLiteral("c.dat")));
    // The .dat copy sits between the two data files, so b being exported also shows that the
    // skipped file does not stop the batch.
    chosen = {a, Path(QStringLiteral("c.dat")), b};
    TAGExportData& info = *kernel->GetHardPtr()->GetExportInfo();
    // Set in the frame's kernel, the one the export command works with, not in maker's.
    info.Page[2].bOn = 1; // hits and noise

    // Several files, named after the template: the .dat file is skipped.
    boxes.answers = {IDNO};
    Command(32786);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.captions[0], QStringLiteral("Задание итогового имени файла для экспорта"));
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Задать имена индивидуально (Да)\nили по шаблону *.zkd -> *_zkd.txt (Нет) ?\n"
                                             "_AE_nse"));
    EXPECT_EQ(prompts, QStringList({QStringLiteral("many|Данные Zelkor (*.zkd)|*.zkd|Все файлы ( *.* )|*.*||")
                                        .append(QStringLiteral("|zkd"))}));
    // The upper-case a.ZKD still gives the lower-case _zkd of the template.
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("a_zkd.txt"))));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("b_zkd.txt"))));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("c_zkd.txt"))));
    // value() yields an empty string when the line or item is absent, so a short output fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(Items(Lines(ReadUtf16(Path(QStringLiteral("a_zkd.txt")))).value(6)).value(5), QStringLiteral("[АЭ]"));

    // One by one: each name asked for; a CSV name gives the semicolon form; cancel ends the batch.
    boxes.Clear();
    prompts.clear();
    boxes.answers = {IDYES};
    // One path for two files: a gets first.csv, while the dialog for b finds the queue empty and
    // is cancelled.
    answers = {Path(QStringLiteral("first.csv"))};
    Command(32786);
    // mid(1) passes over the entry of the several-file dialog, leaving the two saving dialogs.
    EXPECT_EQ(prompts.mid(1), QStringList({QStringLiteral("0|Табличные файлы (*.csv)|*.csv|Текстовые файлы (*.txt)|*.txt|"
                                                          "Все файлы ( *.* )|*.*|||csv|a_zkd.txt"),
                                           QStringLiteral("0|Табличные файлы (*.csv)|*.csv|Текстовые файлы (*.txt)|*.txt|"
                                                          "Все файлы ( *.* )|*.*|||csv|b_zkd.txt")}));
    EXPECT_EQ(Lines(ReadUtf16(Path(QStringLiteral("first.csv")))).value(6).left(11), QStringLiteral("0014.11.23;"));

    // A single file asks no naming question.
    boxes.Clear();
    chosen = {b};
    answers = {Path(QStringLiteral("single.txt"))};
    Command(32786);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("single.txt"))));
}

TEST_F(ExportCommands, RecoveryAsksThenWritesANewFile)
{
    // The hit times run backwards, 2 then 1, with two raw bytes between the hits; the question is
    // expected to report 2 errors.
    const QString source = DataFile(QStringLiteral("vessel.zkd"), [](CStream& s) {
        s.AddHit(HitAt(0, 2));
        s.AddRaw(QByteArray::fromHex("aabb"));
        s.AddHit(HitAt(1, 1));
    });
    const QByteArray before = ReadAll(source);

    // Answer No: nothing is written.
    answers = {source};
    boxes.answers = {IDNO};
    Command(32782);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("В файле %1 найдено ошибок: 2!\nЖелаете создать исправленный и "
                                             "отсортированный файл?")
                                  .arg(source));
    EXPECT_EQ(prompts, QStringList({QStringLiteral("1|Данные Zelkor (*.zkd, *.dat)|*.zkd;*.dat|Все файлы ( *.* )|*.*|||zkd|")}));

    // Yes; the source offered as the result is refused and the name asked again.
    boxes.Clear();
    prompts.clear();
    // The first path answers the opening dialog, the second offers the source as the result, and
    // the third is accepted. That makes three prompts, and two boxes: the question and the
    // refusal.
    answers = {source, source, Path(QStringLiteral("vessel_rest_sort.zkd"))};
    boxes.answers = {IDYES, IDOK};
    Command(32782);
    EXPECT_EQ(prompts.value(1), QStringLiteral("0|Данные Zelkor (*.zkd, *.dat)|*.zkd;*.dat|Все файлы ( *.* )|*.*|||zkd|"
                                               "vessel_rest_sort"));
    EXPECT_EQ(prompts.size(), 3);
    EXPECT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(ReadAll(source), before);
    const QByteArray out = ReadAll(Path(QStringLiteral("vessel_rest_sort.zkd")));
    // Stops the test on a short result, since the checks below read a header at offset 96.
    ASSERT_GT(out.size(), 3960);
    EXPECT_EQ(As<TAG_MEAS_HEADER>(out, 96).wDataFileKind, 5);
    // Both hits survive the recovery.
    EXPECT_EQ(As<TAG_MEAS_HEADER>(out, 96).dwHitTotal, 2u);

    // The command works on stored files only while no measurement runs and no file is read.
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->Action(32782)->isEnabled());
    // Raised by hand to stand for a file being read; the actions follow only after the next
    // UpdateCommandStates.
    kernel->m_bReadingFile = 1;
    frame->UpdateCommandStates();
    EXPECT_FALSE(frame->Action(32782)->isEnabled());
    EXPECT_FALSE(frame->Action(32786)->isEnabled());
    kernel->m_bReadingFile = 0;
}

TEST_F(ExportCommands, OscillogramExportInOneFileOrAFolderPerFile)
{
    TAG_MEAS_HEADER rec = MeasRecord(QString(), QString());
    std::vector<TAG_SDO_FRAME> frames = {Frame(0, 0, 4), Frame(1, 10, 4)};
    for (TAG_SDO_FRAME& f : frames)
        f.nRate = 1000;
    ASSERT_TRUE(WriteSdoFile(maker.kernel, Path(QStringLiteral("a.OSC")), rec, frames, 2));
    ASSERT_TRUE(WriteSdoFile(maker.kernel, Path(QStringLiteral("b.osc")), rec, frames, 2));
    // No file named c is created here, and nothing is expected of it in either form.
    chosen = {Path(QStringLiteral("a.OSC")), Path(QStringLiteral("b.osc")), Path(QStringLiteral("c"))};

    // A folder per file.
    boxes.answers = {IDNO};
    Command(32876);
    EXPECT_EQ(boxes.captions.value(0), QStringLiteral("Задание типа итогового(-ых) файлов"));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("a/Hdr.txt"))));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("b/#2.txt"))));

    // One file each, after the template.
    boxes.Clear();
    // The first reply picks one file per source, the second the template names. In the folder form
    // above, a single reply was enough.
    boxes.answers = {IDYES, IDNO};
    Command(32876);
    EXPECT_EQ(boxes.texts.value(1), QStringLiteral("Задать имена индивидуально (Да)\nили по шаблону *.osc -> *_osc.txt (Нет) ?"));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("a_osc.txt"))));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("b_osc.txt"))));
    EXPECT_EQ(boxes.texts.size(), 2);
}

TEST_F(ExportCommands, AlarmParameterNames)
{
    CZKNXMComboBox table;
    frame->FillAlarmParamNames(table);
    // The rows are counted before row 0 is read. The texts below are looked up by key, not by row:
    // key 59 stands in row 0.
    ASSERT_EQ(table.GetItemCount(), 52);
    EXPECT_EQ(table.GetKey(0), 59);
    EXPECT_EQ(table.GetKeyText(59), QStringLiteral("АЭ импульс"));
    EXPECT_EQ(table.GetKeyText(60), QStringLiteral("Слоцированное событие"));
    EXPECT_EQ(table.GetKeyText(16), QStringLiteral("Выбросы/Длит. (кГц)"));
    EXPECT_EQ(table.GetKeyText(1003).isNull(), false);
    // The keys have gaps: 50 and 58 are present, 53 is not.
    EXPECT_EQ(table.FindKey(53), -1);
    EXPECT_EQ(table.GetKeyText(50), QStringLiteral("Подстройка уровня усиления успешно завешена"));
    EXPECT_EQ(table.GetKeyText(58), QStringLiteral("Потеряна связь с аппаратной частью"));
}
