// The groups set-up dialog offscreen: its OK checks with their messages, the list commands, the
// scheme-parameter dispatch and the channel selection of a group.
#include "SetupTestKit.h"

#include "LinearLocSetupDlg.h"
#include "LocFilterDlg.h"
#include "SensorSelectDlg.h"
#include "ZonaryDetailesDlg.h"

#include "windows/ClusterSetupDlg.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace setuptest;

namespace
{

class GroupsSetup : public ::testing::Test
{
protected:
    GroupsSetup() : data(2, 0, {QStringLiteral("Первая"), QStringLiteral("Вторая")})
    {
        data.m_nSystemChannels = 8;
        data.m_Legend.nLengthX = data.m_Legend.nWidthY = data.m_Legend.nHeightZ = 100;
        legend = platform::SetDialogHandler(
            platform::DialogHandlerFor<CClusterSetupDlg>([this](CClusterSetupDlg&) {
                ++legendRuns;
                return int(IDCANCEL);
            }));
        dlg = std::make_unique<CLinearLocSetupDlg>(data);
        dlg->OnInitDialog();
    }
    ~GroupsSetup() override { platform::SetDialogHandler(legend); }

    // A planar group of w x h mm with n channels, selected.
    void AddPlanar(int w, int h, int n)
    {
        dlg->OnAddGroup();
        dlg->Ctl<QComboBox>(1055)->setCurrentIndex(1);
        dlg->OnTypeChange();
        dlg->SetText(1058, QString::number(w));
        dlg->SetText(1059, QString::number(h));
        dlg->OnDimensionChange();
        CGroup& g = data.m_pGroups.back();
        g.m_nChannels = n;
        g.m_aPoints.clear();
        for (int i = 0; i < n; ++i)
            g.m_aPoints.push_back({i, 0, 100 * i, 100, 0});
        data.m_aParamsCurrent.back() = 1;
        dlg->UpdateGroupRecord(0);
        dlg->DataToControls();
    }

    EnvScope env;
    BoxRecorder boxes;
    CLocSetupData data;
    std::unique_ptr<CLinearLocSetupDlg> dlg;
    platform::DialogHandler legend; // the handler before: the cluster legend dialog is cancelled

    int legendRuns = 0;
};

TEST_F(GroupsSetup, OkChecksTheGroupsInOrder)
{
    EXPECT_EQ(PressOk(*dlg), IDCANCEL);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Не сформирована ни одна группа!"));
    EXPECT_EQ(boxes.captions[0], QStringLiteral("Ошибка ввода"));

    dlg->OnAddGroup(); // type 0, length 0
    boxes.Clear();
    EXPECT_EQ(PressOk(*dlg), IDCANCEL);
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Для Группа №1 указаны неверные параметры."));

    dlg->SetText(1058, QStringLiteral("3000"));
    dlg->OnDimensionChange(); // parameters now out of date
    boxes.Clear();
    EXPECT_EQ(PressOk(*dlg), IDCANCEL);
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Необходимо обновить \"Параметры\" группы 1!"));

    data.m_aParamsCurrent[0] = 1;
    boxes.Clear();
    EXPECT_EQ(PressOk(*dlg), IDOK);
    EXPECT_TRUE(boxes.texts.isEmpty()); // a linear group is not checked against the cluster size
}

TEST_F(GroupsSetup, SameFilteredFileInTwoGroups)
{
    AddPlanar(3000, 3000, 3);
    AddPlanar(3000, 3000, 3);
    for (CGroup& g : data.m_pGroups) {
        g.m_strFilteredFile = QStringLiteral("same.zkd");
        g.m_bSaveFiltered = 1;
    }
    EXPECT_EQ(PressOk(*dlg), IDCANCEL);
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Одинаковое имя файла фильтрации\nпо локации указано в разных группах!"));
    data.m_pGroups[1].m_bSaveFiltered = 0;
    boxes.Clear();
    EXPECT_EQ(PressOk(*dlg), IDOK);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(GroupsSetup, ClusterSizeQuestion)
{
    AddPlanar(600, 600, 3);
    data.m_Legend.nLengthX = data.m_Legend.nWidthY = data.m_Legend.nHeightZ = 200;
    boxes.answers = {IDNO};
    EXPECT_EQ(PressOk(*dlg), IDCANCEL);
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Размеры кластера слишком велики, игнорировать?..."));
    EXPECT_EQ(legendRuns, 1); // No opens the cluster legend
    boxes.answers = {IDYES};
    EXPECT_EQ(PressOk(*dlg), IDOK);
}

TEST_F(GroupsSetup, ListCommands)
{
    AddPlanar(1000, 800, 3);
    AddPlanar(1200, 900, 4);
    dlg->SetText(1054, QStringLiteral("Днище"));
    dlg->OnEditChange();
    EXPECT_EQ(dlg->m_List->item(1, 1)->text(), QStringLiteral("Днище"));
    EXPECT_EQ(dlg->m_List->item(1, 6)->text(), QStringLiteral("---")); // no height for a plane
    EXPECT_EQ(dlg->m_List->item(1, 4)->text(), QStringLiteral("1200"));
    dlg->m_CopyCombo->setCurrentIndex(1);
    dlg->OnCopyLocation();
    ASSERT_EQ(data.GroupCount(), 3u);
    EXPECT_EQ(data.m_pGroups[2].m_strName, QStringLiteral("Днище"));
    EXPECT_EQ(data.m_pGroups[2].m_nChannels, 4);
    EXPECT_EQ(dlg->m_nSel, 2);
    EXPECT_EQ(data.m_aParamsCurrent.size(), 3u);

    // Renaming a group that existed when the dialog was filled marks it changed at OK.
    dlg->RefreshAll();
    dlg->SelectRows({0});
    dlg->SetText(1054, QStringLiteral("Новое"));
    dlg->OnEditChange();
    data.m_aGroupChanged.assign(3, 0);
    EXPECT_EQ(PressOk(*dlg), IDOK);
    EXPECT_EQ(data.m_aGroupChanged[0], 1);
    EXPECT_EQ(data.m_aGroupChanged[1], 0);

    // Removing every row: the list empties, "Удалить" is disabled, the fields are cleared.
    dlg->SelectRows({0, 1, 2});
    EXPECT_TRUE(dlg->IsEnabled(1134));
    dlg->OnRemove();
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Вы уверены, что хотите удалить выделенные строки?\n     \tОбщее число - 3"));
    EXPECT_EQ(data.GroupCount(), 0u);
    EXPECT_EQ(dlg->m_List->rowCount(), 0);
    EXPECT_FALSE(dlg->IsEnabled(1134));
    EXPECT_EQ(dlg->m_nSel, -1);
    EXPECT_TRUE(dlg->Text(1054).isEmpty());
    EXPECT_FALSE(dlg->IsEnabled(3));
}

TEST_F(GroupsSetup, ARefusedFileLeavesTheGroups)
{
    AddPlanar(1000, 800, 3);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.lfg"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300, '\x13'));
    }
    PromptScope prompt(path);
    dlg->OnLoadFile();
    EXPECT_EQ(boxes.texts.size(), 1);
    ASSERT_EQ(data.GroupCount(), 1u);
    EXPECT_EQ(data.m_pGroups[0].m_nLength, 1000);
    EXPECT_EQ(dlg->m_List->rowCount(), 1);

    // A good file replaces them (after the question) and the caption names it.
    const QString good = dir.filePath(QStringLiteral("good.lfg"));
    prompt.answer = good;
    dlg->OnSaveFile();
    data.m_pGroups[0].m_nLength = 5;
    boxes.answers = {IDYES};
    dlg->OnLoadFile();
    EXPECT_EQ(data.m_pGroups[0].m_nLength, 1000);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Настройка локационных групп - ") + good);
}

TEST_F(GroupsSetup, WidthChangeClearsZonesAndClampsSensors)
{
    AddPlanar(1000, 800, 3);
    CGroup& g = data.m_pGroups[0];
    g.m_nZones = 1;
    g.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}};
    g.m_aPoints[2].nY = 700;
    dlg->SetText(1059, QStringLiteral("500"));
    dlg->OnDimensionChange();
    EXPECT_EQ(g.m_nZones, 0);
    EXPECT_TRUE(g.m_aTriads.empty());
    EXPECT_EQ(g.m_aPoints[2].nY, 500);
    EXPECT_EQ(data.m_aParamsCurrent[0], 0);
    EXPECT_EQ(data.m_aGeometryChanged[0], 1);
}

TEST_F(GroupsSetup, SchemeParametersDispatch)
{
    ModalScript script;
    dlg->OnAddGroup(); // linear, one channel
    dlg->SetText(1058, QStringLiteral("1000"));
    dlg->OnDimensionChange();
    data.m_pGroups[0].m_nChannels = 1;
    dlg->UpdateGroupRecord(0); // the edit fields mirror the record
    dlg->OnSchemeParams();
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Выбрано слишком мало каналов."));
    data.m_pGroups[0].m_nChannels = 2;
    data.m_pGroups[0].m_aPoints = {{0, 0, 0, 0, 0}, {1, 0, 900, 0, 0}};
    dlg->UpdateGroupRecord(0);
    boxes.Clear();
    dlg->OnSchemeParams(); // no linear scheme dialog in the program: said so
    EXPECT_EQ(boxes.texts.value(0),
              QStringLiteral("Диалог параметров схемы типа \"Линейная\" в программе пока отсутствует."));

    // A registered scheme dialog gets a working copy with the channels' colours and the group's
    // attenuation table; Cancel leaves the record, OK takes the copy.
    data.m_pGroups[0].m_pAttenTable = {{1.0f, 70.0f}};
    int runs = 0;
    int answer = IDCANCEL;
    const auto previous = CLinearLocSetupDlg::SetSchemeEditor(0, [&](CLinearLocSetupDlg&, CGroup& r) {
        ++runs;
        EXPECT_EQ(r.m_aPoints[1].nColor, int32_t(0x10000 * 1 + 1));
        EXPECT_EQ(SetupEnv().GetAtten().size(), 1u);
        r.m_nVelocity = 5000;
        SetupEnv().SetAtten({{1.0f, 70.0f}, {2.0f, 60.0f}});
        return answer;
    });
    dlg->OnSchemeParams();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(data.m_pGroups[0].m_nVelocity, 3000);
    EXPECT_EQ(data.m_pGroups[0].m_pAttenTable.size(), 1u);
    EXPECT_EQ(SetupEnv().GetAtten().size(), 1u); // the group's table stays the current one
    answer = IDOK;
    data.m_aParamsCurrent[0] = 0;
    dlg->OnSchemeParams();
    EXPECT_EQ(data.m_pGroups[0].m_nVelocity, 5000);
    EXPECT_EQ(data.m_pGroups[0].m_pAttenTable.size(), 2u);
    EXPECT_EQ(data.m_aParamsCurrent[0], 1);
    EXPECT_EQ(data.m_aGroupChanged[0], 1);
    CLinearLocSetupDlg::SetSchemeEditor(0, previous);

    // The default filtered-data file follows the group's name; one differing in case stays.
    dlg->SetText(1054, QStringLiteral("Труба"));
    dlg->OnEditChange();
    data.m_pGroups[0].m_strFilteredFile = QStringLiteral("Группа №1.zkd");
    dlg->OnSchemeParams();
    EXPECT_EQ(data.m_pGroups[0].m_strFilteredFile, QStringLiteral("Труба.zkd"));
    data.m_pGroups[0].m_strFilteredFile = QStringLiteral("группа №1.ZKD");
    dlg->OnSchemeParams();
    EXPECT_EQ(data.m_pGroups[0].m_strFilteredFile, QStringLiteral("группа №1.ZKD"));

    // Dimensions not valid: message 148 and no scheme dialog.
    dlg->SetText(1058, QStringLiteral("0"));
    dlg->OnDimensionChange();
    boxes.Clear();
    dlg->OnSchemeParams();
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Указаны неверные размеры!"));
}

TEST_F(GroupsSetup, ZonalSchemeRoundTrip)
{
    ModalScript script;
    dlg->OnAddGroup();
    dlg->Ctl<QComboBox>(1055)->setCurrentIndex(6);
    dlg->OnTypeChange();
    CGroup& g = data.m_pGroups[0];
    g.m_nChannels = 3;
    g.m_nSensorSize = 5;
    g.m_bAmpDifference = 1;
    g.m_nAmpDifference = 7;
    g.m_nTimeDifference = 11;
    g.m_nGateFrom = 9;
    dlg->UpdateGroupRecord(0);
    int opened = 0;
    script.On<CZonaryDetailesDlg>([&](CZonaryDetailesDlg& z) {
        ++opened;
        EXPECT_EQ(z.m_nBurstHits, 3); // the burst minimum no larger than the sensors
        EXPECT_EQ(z.m_FilterDlg.m_nAxes, 0);
        EXPECT_EQ(z.m_FilterDlg.m_bAmpDifference, 0);
        EXPECT_EQ(z.m_FilterDlg.m_nGateFrom, 0); // the gate keeps its defaults
        z.SetText(1220, QStringLiteral("4500"));
        z.OnDeltaPos(-1);
        // The filter opened and cancelled: the filter settings are not taken back.
        z.m_FilterDlg.m_nTimeDifference = 99;
        z.m_bFilterChanged = 0;
        return PressOk(z);
    });
    dlg->OnSchemeParams();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(g.m_nVelocity, 4500);
    EXPECT_EQ(g.m_nSensorSize, 2);
    EXPECT_EQ(g.m_nTimeDifference, 11);
    EXPECT_EQ(g.m_nAmpDifference, 7);
    EXPECT_EQ(data.m_aParamsCurrent[0], 1);

    g.m_nChannels = 1;
    dlg->UpdateGroupRecord(0);
    boxes.Clear();
    dlg->OnSchemeParams();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Выбрано слишком мало каналов."));
}

TEST_F(GroupsSetup, ChannelSelectionOfAPlanarGroup)
{
    ModalScript script;
    AddPlanar(1000, 800, 3);
    CGroup& g = data.m_pGroups[0];
    g.m_nZones = 1;
    g.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}};
    script.On<CSensorSelectDlg>([](CSensorSelectDlg& s) {
        EXPECT_EQ(s.m_nChannels, 8u);
        EXPECT_EQ(s.m_nPoints, 3u);
        s.m_pAvailList->item(3)->setSelected(true); // channel 3 once more
        s.OnAdd();
        s.SetCheck(1449, 1); // quadrangular
        return PressOk(s);
    });
    dlg->OnSelectChannels();
    EXPECT_EQ(g.m_nChannels, 4);
    EXPECT_EQ(g.m_nZones, 0);
    EXPECT_TRUE(g.m_aTriads.empty());
    EXPECT_EQ(g.m_nAntenna, 0);
    EXPECT_EQ(g.m_aPoints[1].nX, 100); // coordinates kept
    EXPECT_EQ(data.m_aParamsCurrent[0], 0);
    EXPECT_EQ(dlg->Text(1056), QStringLiteral("4"));

    // A vessel group has no selection dialog in the program yet: said so, nothing changes.
    dlg->Ctl<QComboBox>(1055)->setCurrentIndex(2);
    dlg->OnTypeChange();
    boxes.Clear();
    dlg->OnSelectChannels();
    EXPECT_EQ(boxes.texts.size(), 1);
}

} // namespace
