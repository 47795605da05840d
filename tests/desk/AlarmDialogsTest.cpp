// The alarm editor and the alarm manager as an operator uses them: the parameter lists and what
// they enable, the checks of OK and the record written back, coordinates in the display unit, the
// name kept to what its field holds; the manager's rows, its commands on the selection, and its
// alarm list files.
#include "AlarmEditDlg.h"
#include "AlarmEnv.h"
#include "AlarmMan.h"
#include "BoxRecorder.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "platform/Dialogs.h"
#include "views/LengthUnits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{

// The program as the dialogs see it: four channels "1" to "4", two location groups (the second a
// picture group), a sound output, and the files the test says exist.
class FakeAlarmEnv : public IAlarmEnv
{
public:
    int SystemType() override { return 0; }
    QString ParamName(int code) override
    {
        static const std::map<int, const char*> names{
            {59, "АЭ импульс"},     {2, "Канал"},          {5, "Амплитуда (дБ)"},
            {13, "Длительность (мкс)"}, {20, "Лок. X (мм)"}, {27, "Активность импульсов АЭ"},
            {30, "Непрер. активность (c)"}, {42, "Калибровка начата"}, {1000, "---Ничего---"}};
        const auto it = names.find(code);
        return it != names.end() ? QString::fromUtf8(it->second) : QStringLiteral("P%1").arg(code);
    }
    QString ChannelText(uint32_t channel) override { return QString::number(channel); }
    uint32_t ParseChannel(const QString& text) override
    {
        bool ok = false;
        const uint32_t n = text.toUInt(&ok);
        return ok && n >= 1 && n <= 4 ? n : 0;
    }
    bool FileExists(const QString& path) override { return files.contains(path); }
    bool HasAudioOutput() override { return true; }
    void PlaySound(const QString& path) override { played << path; }
    uint32_t GroupCount() override { return 2; }
    QString GroupName(uint32_t g) override { return groupNames.value(int(g)); }
    bool IsPictureGroup(uint32_t g) override { return g == 1; }
    // The named section (when one is set) is shown by the picture group 1.
    bool SectionInfo(uint32_t, int32_t, QString* name, uint32_t* picture) override
    {
        if (sectionName.isEmpty())
            return false;
        *name = sectionName;
        *picture = 1;
        return true;
    }
    bool SelectSection(uint32_t, int32_t*, uint32_t*) override { return false; }
    // The file prompt and the modal runs, answered on the dialog seams while the environment lives.
    FakeAlarmEnv()
    {
        m_previousFiles =
            platform::SetFileNameHandler([this](const platform::FileNameRequest&, QStringList* chosen) {
                if (prompt.isEmpty())
                    return false;
                *chosen = QStringList{prompt};
                return true;
            });
        m_previousDialogs =
            platform::SetDialogHandler([this](QDialog& d) { return answer ? answer(d) : IDCANCEL; });
    }
    ~FakeAlarmEnv() override
    {
        platform::SetDialogHandler(m_previousDialogs);
        platform::SetFileNameHandler(m_previousFiles);
    }
    FakeAlarmEnv(const FakeAlarmEnv&) = delete;
    FakeAlarmEnv& operator=(const FakeAlarmEnv&) = delete;

    QStringList files;
    QStringList played;
    QStringList groupNames{QStringLiteral("Днище"), QStringLiteral("Схема")};
    QString sectionName;
    QString prompt;
    std::function<int(QDialog&)> answer;

private:
    platform::FileNameHandler m_previousFiles;
    platform::DialogHandler m_previousDialogs;
};

template <class T> T* Get(QWidget* dlg, int id)
{
    T* w = dlg->findChild<T*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// Picks the item with key code in the parameter list of condition k (0-based).
void Pick(CAlarmEditDlg& d, int k, int code)
{
    auto* combo = Get<QComboBox>(&d, CAlarmEditDlg::kParamIds[k]);
    const int index = combo->findData(code);
    ASSERT_GE(index, 0) << "code " << code << " not offered for condition " << k + 1;
    combo->setCurrentIndex(index);
}

std::vector<int> Keys(CAlarmEditDlg& d, int k)
{
    std::vector<int> keys;
    auto* combo = Get<QComboBox>(&d, CAlarmEditDlg::kParamIds[k]);
    for (int i = 0; i < combo->count(); ++i)
        keys.push_back(combo->itemData(i).toInt());
    return keys;
}

void Bound(CAlarmEditDlg& d, int k, int i, const QString& text)
{
    Get<QLineEdit>(&d, CAlarmEditDlg::kBoundIds[k][i])->setText(text);
}

QString BoundText(CAlarmEditDlg& d, int k, int i)
{
    return Get<QLineEdit>(&d, CAlarmEditDlg::kBoundIds[k][i])->text();
}

bool Ok(CAlarmEditDlg& d)
{
    d.show();
    Get<QPushButton>(&d, IDOK)->click();
    return d.result() == QDialog::Accepted && !d.isVisible();
}

bool Has(const std::vector<int>& v, int x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}

class AlarmDialogs : public ::testing::Test
{
protected:
    void SetUp() override { CLengthUnits::s_fnUnitSource = [] { return 0; }; }
    void TearDown() override { CLengthUnits::s_fnUnitSource = [] { return 0; }; }

    FakeAlarmEnv env;
    BoxRecorder boxes;
};

TEST_F(AlarmDialogs, ANewAlarmTakesItsNameFromTheFirstParameterAndIsCheckedOnOk)
{
    CAlarmEditDlg d(env);
    for (int& j : d.m_nJoin)
        j = 0;
    d.OnInitDialog();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Настройка параметров тревоги"));
    // Only the first list is open until it has a parameter; И is checked in every pair.
    EXPECT_TRUE(Get<QComboBox>(&d, 1172)->isEnabled());
    EXPECT_FALSE(Get<QComboBox>(&d, 1175)->isEnabled());
    EXPECT_TRUE(Get<QRadioButton>(&d, 1314)->isChecked());
    EXPECT_EQ(Keys(d, 0).front(), 59);
    EXPECT_EQ(Keys(d, 0).back(), 1000);

    Get<QCheckBox>(&d, CAlarmEditDlg::IDC_ACTIVE)->click();
    Get<QCheckBox>(&d, CAlarmEditDlg::IDC_MARKER)->click();
    Pick(d, 0, 5);
    EXPECT_EQ(Get<QLineEdit>(&d, CAlarmEditDlg::IDC_NAME)->text(), QStringLiteral("Амплитуда (дБ)"));
    EXPECT_TRUE(Get<QComboBox>(&d, 1175)->isEnabled());
    EXPECT_TRUE(Get<QLineEdit>(&d, 1173)->isEnabled());
    EXPECT_TRUE(Get<QRadioButton>(&d, 1166)->isEnabled());

    // An inverted range is refused and the dialog stays open.
    Bound(d, 0, 0, QStringLiteral("50"));
    Bound(d, 0, 1, QStringLiteral("20"));
    EXPECT_FALSE(Ok(d));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Указан неверный диапазон.\nИсправьте, пожалуйста."));
    // One-sided, with OR for the second condition (duration, range 2 only).
    Bound(d, 0, 1, QString());
    Pick(d, 1, 13);
    Get<QRadioButton>(&d, 1166)->click();
    Bound(d, 1, 2, QStringLiteral("100"));
    Bound(d, 1, 3, QStringLiteral("200"));
    ASSERT_TRUE(Ok(d));

    TAGAlarmData a{};
    a.bReserved1016[5] = 0x5A; // the caller's bytes stay
    d.GetAlarmData(&a);
    EXPECT_EQ(CopyAnsiToWide(a.szName, 80), QStringLiteral("Амплитуда (дБ)"));
    EXPECT_EQ(a.bEnabled, 1);
    EXPECT_EQ(a.bMarker, 1);
    EXPECT_EQ(a.Cond[0].nParam, 5);
    EXPECT_EQ(a.Cond[0].bUse, 1);
    EXPECT_EQ(a.Cond[0].nBounds[0], 1);
    EXPECT_EQ(a.Cond[0].dMin[0], 50.0);
    EXPECT_EQ(CopyAnsiToWide(a.Cond[0].szName, 100), QStringLiteral("Амплитуда (дБ)"));
    EXPECT_EQ(a.Cond[1].nParam, 13);
    EXPECT_EQ(a.Cond[1].nBounds[0], 0);
    EXPECT_EQ(a.Cond[1].nBounds[1], 3);
    EXPECT_EQ(a.Cond[1].dMax[1], 200.0);
    for (int k = 2; k < 4; ++k) {
        EXPECT_EQ(a.Cond[k].nParam, -1);
        EXPECT_EQ(a.Cond[k].bUse, 0);
    }
    EXPECT_EQ(a.nLink[0], 0);
    EXPECT_EQ(a.nLink[1], 1);
    EXPECT_EQ(a.nLink[2], 0);
    EXPECT_EQ(a.nGroup, 0xFFFF);
    EXPECT_EQ(a.nSection, -1);
    EXPECT_EQ(a.bReserved1016[5], 0x5A);

    // Reopened, the record shows as it was written.
    CAlarmEditDlg again(env);
    again.SetAlarmData(a);
    again.OnInitDialog();
    EXPECT_EQ(Get<QComboBox>(&again, 1172)->currentData().toInt(), 5);
    EXPECT_EQ(Get<QComboBox>(&again, 1175)->currentData().toInt(), 13);
    EXPECT_EQ(BoundText(again, 0, 0), QStringLiteral("50"));
    EXPECT_EQ(BoundText(again, 0, 1), QString());
    EXPECT_EQ(BoundText(again, 1, 3), QStringLiteral("200"));
    EXPECT_TRUE(Get<QRadioButton>(&again, 1166)->isChecked());
}

TEST_F(AlarmDialogs, TheListsOfferOnlyParametersThatGoWithTheConditionsBefore)
{
    CAlarmEditDlg d(env);
    d.OnInitDialog();
    // An event stands alone: the other lists and all joins stay closed.
    Pick(d, 0, 42);
    for (int id : {1175, 1178, 1193})
        EXPECT_FALSE(Get<QComboBox>(&d, id)->isEnabled()) << id;
    for (int id : {1314, 1166, 1167, 1168, 1169, 1200})
        EXPECT_FALSE(Get<QRadioButton>(&d, id)->isEnabled()) << id;
    EXPECT_FALSE(Has(Keys(d, 1), 43));

    // A block parameter: the channel, block parameters, parametric inputs and nothing; no hit
    // parameter and no event.
    Pick(d, 0, 27);
    const std::vector<int> second = Keys(d, 1);
    for (int code : {2, 27, 28, 33, 1001, 1002, 1003, 1000})
        EXPECT_TRUE(Has(second, code)) << code;
    for (int code : {59, 5, 13, 20, 42, 58})
        EXPECT_FALSE(Has(second, code)) << code;
    EXPECT_TRUE(Get<QLineEdit>(&d, 1092 - 1092 + 1173)->isEnabled());

    // A second condition; a change of the first to a compatible parameter keeps it, to an
    // incompatible one clears it.
    Pick(d, 0, 5);
    Pick(d, 1, 13);
    Pick(d, 0, 59);
    EXPECT_EQ(Get<QComboBox>(&d, 1175)->currentData().toInt(), 13);
    Pick(d, 0, 30);
    EXPECT_EQ(Get<QComboBox>(&d, 1175)->currentIndex(), -1);
    EXPECT_FALSE(Get<QComboBox>(&d, 1178)->isEnabled());
}

TEST_F(AlarmDialogs, ChannelAndCoordinateBoundsAreStoredAsTheKernelTestsThem)
{
    // A channel text naming no channel is refused; a known one is stored by its number.
    {
        CAlarmEditDlg d(env);
        d.OnInitDialog();
        Get<QCheckBox>(&d, CAlarmEditDlg::IDC_MARKER)->click();
        Pick(d, 0, 2);
        Bound(d, 0, 0, QStringLiteral("9"));
        EXPECT_FALSE(Ok(d));
        EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Указан неверный диапазон.\nИсправьте, пожалуйста."));
        Bound(d, 0, 0, QStringLiteral("3"));
        ASSERT_TRUE(Ok(d));
        TAGAlarmData a{};
        d.GetAlarmData(&a);
        EXPECT_EQ(a.Cond[0].dMin[0], 3.0);
        EXPECT_EQ(a.Cond[0].nBounds[0], 1);
    }
    // X typed in metres is stored in millimetres and shown in metres again.
    CLengthUnits::s_fnUnitSource = [] { return 3; };
    CAlarmEditDlg d(env);
    d.OnInitDialog();
    EXPECT_EQ(Get<QComboBox>(&d, 1172)->itemText(Get<QComboBox>(&d, 1172)->findData(20)), QStringLiteral("Лок. X (м)"));
    Pick(d, 0, 20);
    Bound(d, 0, 0, QStringLiteral("1.5"));
    Bound(d, 0, 1, QStringLiteral("2.25"));
    ASSERT_TRUE(Ok(d));
    TAGAlarmData a{};
    d.GetAlarmData(&a);
    EXPECT_EQ(a.Cond[0].dMin[0], 1500.0);
    EXPECT_EQ(a.Cond[0].dMax[0], 2250.0);
    CAlarmEditDlg again(env);
    again.SetAlarmData(a);
    again.OnInitDialog();
    EXPECT_EQ(BoundText(again, 0, 0), QStringLiteral("1.500"));
    EXPECT_EQ(BoundText(again, 0, 1), QStringLiteral("2.250"));
}

TEST_F(AlarmDialogs, NoticesSoundAndSectionFollowWhatTheMachineHas)
{
    const QString wave = QStringLiteral("/snd/alarm.wav");
    TAGAlarmData a{};
    a.bEnabled = 1;
    a.bSound = 1;
    CopyWideToAnsi(wave, a.szSound, 260);
    a.nPicture = 1;
    a.nGroup = 7; // beyond the groups
    a.nSection = -1;
    for (TAGFilterCond& c : a.Cond)
        c.nParam = -1;
    a.Cond[0].nParam = 59;
    a.Cond[0].bUse = 1;

    // A missing sound file and a group that does not exist switch both notices off at opening.
    {
        CAlarmEditDlg d(env);
        d.SetAlarmData(a);
        d.OnInitDialog();
        EXPECT_FALSE(Get<QCheckBox>(&d, CAlarmEditDlg::IDC_SOUND_ON)->isChecked());
        EXPECT_FALSE(Get<QPushButton>(&d, CAlarmEditDlg::IDC_PLAY)->isEnabled());
        EXPECT_FALSE(Get<QCheckBox>(&d, CAlarmEditDlg::IDC_SECTION_ON)->isChecked());
        EXPECT_FALSE(Get<QComboBox>(&d, CAlarmEditDlg::IDC_GROUP)->isEnabled());
        // Switched on again without a playable sound or a section: nothing could tell the operator.
        Get<QCheckBox>(&d, CAlarmEditDlg::IDC_SOUND_ON)->click();
        Get<QCheckBox>(&d, CAlarmEditDlg::IDC_SECTION_ON)->click();
        EXPECT_FALSE(Ok(d));
        EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Выберите параметры тревоги и способ оповещения!"));
        // A picture group: all its sections, put out.
        Get<QComboBox>(&d, CAlarmEditDlg::IDC_GROUP)->setCurrentIndex(1);
        EXPECT_EQ(Get<QLineEdit>(&d, CAlarmEditDlg::IDC_SECTION)->text(), QStringLiteral("все"));
        EXPECT_TRUE(Get<QRadioButton>(&d, CAlarmEditDlg::IDC_PUT_OUT_ALL)->isChecked());
        EXPECT_TRUE(Get<QRadioButton>(&d, CAlarmEditDlg::IDC_PUT_OUT_ALL)->isEnabled());
        EXPECT_FALSE(Get<QRadioButton>(&d, CAlarmEditDlg::IDC_LIGHT)->isEnabled());
        ASSERT_TRUE(Ok(d));
        TAGAlarmData out = a;
        d.GetAlarmData(&out);
        EXPECT_EQ(out.nGroup, 1);
        EXPECT_EQ(out.nSection, -2);
        EXPECT_EQ(out.bPutOut, 1);
        EXPECT_EQ(out.nPicture, 1);
    }
    // With the file there the sound stays on and can be tried.
    env.files << wave;
    CAlarmEditDlg d(env);
    d.SetAlarmData(a);
    d.OnInitDialog();
    EXPECT_TRUE(Get<QCheckBox>(&d, CAlarmEditDlg::IDC_SOUND_ON)->isChecked());
    Get<QPushButton>(&d, CAlarmEditDlg::IDC_PLAY)->click();
    EXPECT_EQ(env.played, QStringList{wave});
    // A chosen path the record cannot hold is refused with a warning; the old one stays.
    env.prompt = QStringLiteral("/snd/") + QString(300, QLatin1Char('x')) + QStringLiteral(".wav");
    Get<QPushButton>(&d, CAlarmEditDlg::IDC_BROWSE)->click();
    EXPECT_EQ(Get<QLineEdit>(&d, CAlarmEditDlg::IDC_SOUND_PATH)->text(), wave);
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[1].contains(env.prompt));
}

// Names the operator typed (of groups and sections) are shown as typed, per-cent signs and digits
// included.
TEST_F(AlarmDialogs, GroupAndSectionNamesAreShownAsTyped)
{
    env.groupNames = {QStringLiteral("Днище %2"), QStringLiteral("Схема %3 %4")};
    env.sectionName = QStringLiteral("Люк %1");
    TAGAlarmData a{};
    a.bEnabled = 1;
    a.nPicture = 1;
    a.nGroup = 0;
    a.nSection = 4;
    for (TAGFilterCond& c : a.Cond)
        c.nParam = -1;
    CAlarmEditDlg d(env);
    d.SetAlarmData(a);
    d.OnInitDialog();
    EXPECT_EQ(Get<QComboBox>(&d, CAlarmEditDlg::IDC_GROUP)->itemText(1), QStringLiteral("2.Схема %3 %4"));
    EXPECT_EQ(Get<QLineEdit>(&d, CAlarmEditDlg::IDC_SECTION)->text(), QStringLiteral("2.Схема %3 %4 :: 5.Люк %1"));
}

TEST_F(AlarmDialogs, TheNameKeepsOnlyWhatItsFieldHolds)
{
    CAlarmEditDlg d(env);
    d.OnInitDialog();
    auto* name = Get<QLineEdit>(&d, CAlarmEditDlg::IDC_NAME);
    struct Case {
        QString typed;
        int kept; // characters kept
    };
    // Cyrillic is stored in the code page (79 characters); other scripts as UTF-16 ((80-4)/2).
    const Case cases[] = {{QString(100, QChar(0x0416)), 79}, {QString(60, QChar(0x4E2D)), 38},
                          {QStringLiteral("Давление"), 8}};
    for (const Case& c : cases) {
        name->clear();
        name->setFocus();
        name->insert(c.typed);
        EXPECT_EQ(name->text().size(), c.kept) << c.typed.size();
        EXPECT_EQ(name->text(), c.typed.left(c.kept));
    }
}

// ---- the manager -------------------------------------------------------------------------------------------

TAGAlarmData Named(const QString& name, bool active = true)
{
    TAGAlarmData a{};
    CopyWideToAnsi(name, a.szName, 80);
    for (TAGFilterCond& c : a.Cond)
        c.nParam = -1;
    a.Cond[0].nParam = 59;
    a.Cond[0].bUse = 1;
    a.bEnabled = active ? 1 : 0;
    a.bMarker = 1;
    a.nGroup = 0xFFFF;
    a.nSection = -1;
    return a;
}

QStringList Names(const CAlarmMan& m)
{
    QStringList names;
    for (UINT i = 0; i < m.Alarms().GetCount(); ++i)
        names << CopyAnsiToWide(m.Alarms().Record(i).szName, 80);
    return names;
}

std::vector<UINT> Rows(std::initializer_list<UINT> r)
{
    return std::vector<UINT>(r);
}

class AlarmManager : public AlarmDialogs
{
protected:
    void Open(const QString& letters)
    {
        std::vector<TAGAlarmData> records;
        for (QChar c : letters)
            records.push_back(Named(QString(c)));
        ASSERT_TRUE(man.SetAlarmData(UINT(records.size()), records.data()));
        man.OnInitDialog();
    }
    CAlarmMan man{env, nullptr};
};

TEST_F(AlarmManager, RowsShowEachAlarmsNotices)
{
    TAGAlarmData silent = Named(QStringLiteral("Без звука"));
    silent.bMarker = 0;
    silent.bSound = 1;
    CopyWideToAnsi(QStringLiteral("/gone.wav"), silent.szSound, 260);
    TAGAlarmData all = Named(QStringLiteral("Все участки"), false);
    all.nGroup = 1;
    all.nSection = -2;
    const TAGAlarmData records[2] = {silent, all};
    ASSERT_TRUE(man.SetAlarmData(2, records));
    man.OnInitDialog();
    EXPECT_EQ(man.windowTitle(), QStringLiteral("Менеджер тревог"));
    QTreeWidget* list = man.List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Название тревоги"));
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("-- ( + )"));
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("-- ( + )"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("--"));
    EXPECT_EQ(list->topLevelItem(1)->text(7), QStringLiteral("все"));
    EXPECT_EQ(list->topLevelItem(1)->text(6), QStringLiteral("2.Схема / 2"));
}

TEST_F(AlarmManager, CommandsOnTheSelectionKeepTheSelectionOnTheMovedRecords)
{
    Open(QStringLiteral("ABCDEF"));
    // Edit needs exactly one row.
    int editors = 0;
    env.answer = [&](QDialog&) {
        ++editors;
        return IDCANCEL;
    };
    man.OnEdit();
    man.Select(Rows({0, 1}));
    man.OnEdit();
    EXPECT_EQ(editors, 0);

    man.Select(Rows({1, 4}));
    man.OnCopy();
    EXPECT_EQ(Names(man).join(QString()), QStringLiteral("ABCDEFBE"));
    EXPECT_EQ(man.ReadSelection(), Rows({6, 7}));

    man.Select(Rows({0, 2}));
    man.OnMoveUp();
    EXPECT_EQ(Names(man).join(QString()), QStringLiteral("ACBDEFBE"));
    EXPECT_EQ(man.ReadSelection(), Rows({0, 1}));
    man.Select(Rows({6, 7}));
    man.OnMoveDown();
    EXPECT_EQ(Names(man).join(QString()), QStringLiteral("ACBDEFBE"));
    EXPECT_EQ(man.ReadSelection(), Rows({6, 7}));

    // Remove asks once with the count; Cancel keeps the rows.
    man.OnSelectAll();
    boxes.answers.push_back(IDCANCEL);
    man.OnRemove();
    EXPECT_EQ(man.Alarms().GetCount(), 8u);
    man.OnRemove();
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[1].contains(QStringLiteral("Общее число - 8"))) << qPrintable(boxes.texts[1]);
    EXPECT_EQ(man.Alarms().GetCount(), 0u);
    EXPECT_EQ(man.List()->topLevelItemCount(), 0);
    UINT count = 99;
    man.GetAlarmData(&count);
    EXPECT_EQ(count, 0u);
    // Nothing to act on.
    man.OnRemove();
    man.OnCopy();
    man.OnMoveUp();
    EXPECT_EQ(boxes.texts.size(), 2);
}

TEST_F(AlarmManager, AddAndEditGoThroughTheEditor)
{
    Open(QStringLiteral("AB"));
    man.Select(Rows({0}));
    env.answer = [&](QDialog& dlg) {
        auto& d = dynamic_cast<CAlarmEditDlg&>(dlg);
        Get<QCheckBox>(&d, CAlarmEditDlg::IDC_MARKER)->setChecked(true);
        Get<QLineEdit>(&d, CAlarmEditDlg::IDC_NAME)->setText(QStringLiteral("Новая"));
        Pick(d, 0, 59);
        EXPECT_TRUE(Get<QRadioButton>(&d, 1314)->isChecked());
        return Ok(d) ? IDOK : IDCANCEL;
    };
    man.OnAdd();
    EXPECT_EQ(Names(man), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Новая")}));
    EXPECT_EQ(man.ReadSelection(), Rows({0, 2}));
    EXPECT_EQ(man.Alarms().Record(2).Cond[0].nParam, 59);
    EXPECT_EQ(man.Alarms().Record(2).bMarker, 1);

    man.Select(Rows({1}));
    env.answer = [&](QDialog& dlg) {
        auto& d = dynamic_cast<CAlarmEditDlg&>(dlg);
        EXPECT_EQ(Get<QLineEdit>(&d, CAlarmEditDlg::IDC_NAME)->text(), QStringLiteral("B"));
        Get<QLineEdit>(&d, CAlarmEditDlg::IDC_NAME)->setText(QStringLiteral("Б2"));
        return Ok(d) ? IDOK : IDCANCEL;
    };
    man.OnEdit();
    EXPECT_EQ(Names(man).value(1), QStringLiteral("Б2"));
    EXPECT_EQ(man.List()->topLevelItem(1)->text(1), QStringLiteral("Б2"));
    EXPECT_EQ(man.ReadSelection(), Rows({1}));
}

TEST_F(AlarmManager, ListFilesAreSavedAndLoadedWithTheCaptionNamingThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Open(QStringLiteral("XYZ"));
    // A cancelled prompt does nothing.
    man.OnSave();
    EXPECT_EQ(man.windowTitle(), QStringLiteral("Менеджер тревог"));
    env.prompt = dir.filePath(QStringLiteral("set.alr"));
    man.OnSave();
    EXPECT_EQ(man.windowTitle(), QStringLiteral("Менеджер тревог - ") + env.prompt);

    CAlarmMan other(env, nullptr);
    other.OnInitDialog();
    // A foreign file is refused and the list stays.
    const QString bad = dir.filePath(QStringLiteral("bad.alr"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100, '\x01'));
    }
    env.prompt = bad;
    other.OnLoad();
    EXPECT_EQ(other.Alarms().GetCount(), 0u);
    EXPECT_EQ(other.windowTitle(), QStringLiteral("Менеджер тревог"));
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Неверный тип файла!\nЧтение невозможно."));
    env.prompt = dir.filePath(QStringLiteral("set.alr"));
    other.OnLoad();
    EXPECT_EQ(Names(other), (QStringList{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}));
    EXPECT_EQ(other.List()->topLevelItemCount(), 3);
    EXPECT_TRUE(other.windowTitle().endsWith(QStringLiteral("set.alr")));
}

} // namespace
