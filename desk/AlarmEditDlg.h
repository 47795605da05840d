// The alarm editor: one alarm record, its name, up to four conditions picked from the list of
// alarm parameters (the lists keep the combinations consistent), the bounds of their ranges, and
// the ways it tells the operator: a marker, a sound file, a location section to light or put out.
// Built in code; every control carries its number as its object name.
#pragma once

#include "AlarmConditions.h"

#include "kernel/AlarmRecord.h"
#include "platform/MsgBox.h"
#include "platform/Win.h"
#include "views/LengthUnits.h"

#include <QDialog>

#include <array>

class IAlarmEnv;
class CZKNXMComboBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CAlarmEditDlg : public QDialog
{
    Q_OBJECT
public:
    enum {
        IDC_ACTIVE = 1089,
        IDC_NAME = 1320,
        IDC_MARKER = 1064,
        IDC_SOUND_ON = 1065,
        IDC_SOUND_PATH = 1321,
        IDC_PLAY = 1323,
        IDC_BROWSE = 1119,
        IDC_SECTION_ON = 1066,
        IDC_GROUP_LABEL = 1091,
        IDC_GROUP = 1088,
        IDC_CHOOSE = 1465,
        IDC_SECTION_LABEL = 1087,
        IDC_SECTION = 1202,
        IDC_ACTION_BOX = 1086,
        IDC_LIGHT = 1090,
        IDC_PUT_OUT = 1170,
        IDC_PUT_OUT_ALL = 1171,
        IDC_SHELF = 1093,
        IDC_SHELF_SETTINGS = 1324,
        IDC_CHANNELS_LABEL = 1092,
    };
    static constexpr int kParamIds[4] = {1172, 1175, 1178, 1193};
    static constexpr int kJoinIds[3][2] = {{1314, 1166}, {1167, 1168}, {1169, 1200}};
    static constexpr int kBoundIds[4][6] = {{1173, 1174, 1181, 1182, 1187, 1188},
                                            {1176, 1177, 1183, 1184, 1189, 1190},
                                            {1179, 1180, 1185, 1186, 1191, 1192},
                                            {1194, 1195, 1196, 1197, 1198, 1199}};
    static constexpr int NAME_FIELD = 80;
    static constexpr int SOUND_FIELD = 260;

    explicit CAlarmEditDlg(IAlarmEnv& env, QWidget* parent = nullptr);
    ~CAlarmEditDlg() override;

    // An existing alarm, before the dialog opens.
    void SetAlarmData(const TAGAlarmData& record);
    // After IDOK: the edited fields into the record; its other bytes stay as the caller left them.
    void GetAlarmData(TAGAlarmData* record) const;

    void OnInitDialog();
    // IDOK or IDCANCEL.
    int DoModal();

    QWidget* Control(int id) const;

    // ---- state (public for the manager, which sets the joins of a new alarm) ----
    int m_nJoin[3] = {-1, -1, -1}; // 0 AND, 1 OR, -1 neither

protected:
    void accept() override; // OK: validated before the dialog closes

private:
    void BuildControls();
    void FillParamCombo(int k);
    void ShowConditions();
    void ShowTexts();
    void ReadControls();
    void UpdateControls();
    void OnParamChange(int k);
    void ConvertCoordTexts(int k, bool toMm);
    void OnSoundToggle();
    void OnBrowse();
    void OnSectionToggle();
    void OnGroupChange();
    void OnChooseSection();
    void OnAction(int action);
    void UpdateSectionText();
    void UpdateSectionControls();
    bool IsSoundPlayable() const;
    bool IsCoord(int code) const { return code >= 20 && code <= 22; }
    QString ItemText(int code) const;

    IAlarmEnv& m_Env;
    CAlarmConditions m_Cond;
    CLengthUnits m_Units;
    std::array<TAGFilterCond, 4> m_Rows{};
    QString m_strName, m_strSound, m_strSection;
    int m_bActive = 0, m_bMarker = 0, m_bSound = 0, m_bSection = 0;
    int m_nGroup = -1, m_nSection = -1, m_nAction = 0;
    bool m_bFilling = false;

    QCheckBox* m_pActive = nullptr;
    QLineEdit* m_pName = nullptr;
    QCheckBox* m_pMarker = nullptr;
    QCheckBox* m_pSoundOn = nullptr;
    QLineEdit* m_pSound = nullptr;
    QPushButton* m_pPlay = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QCheckBox* m_pSectionOn = nullptr;
    QLabel* m_pGroupLabel = nullptr;
    QComboBox* m_pGroup = nullptr;
    QPushButton* m_pChoose = nullptr;
    QLabel* m_pSectionLabel = nullptr;
    QLineEdit* m_pSection = nullptr;
    QGroupBox* m_pActionBox = nullptr;
    std::array<QRadioButton*, 3> m_pAction{};
    QCheckBox* m_pShelf = nullptr;
    QPushButton* m_pShelfSettings = nullptr;
    QLabel* m_pChannelsLabel = nullptr;
    std::array<CZKNXMComboBox*, 4> m_pParam{};
    std::array<std::array<QRadioButton*, 2>, 3> m_pJoin{};
    std::array<std::array<QLineEdit*, 6>, 4> m_pBound{};
};
