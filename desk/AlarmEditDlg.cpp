/*
 * Builds the editor window for one alarm record, loads the record into it, keeps the controls
 * consistent while the operator edits, and packs the result again after OK. SetAlarmData unpacks
 * the record into members, DoModal fills the controls from them and runs the dialog, accept checks
 * the conditions and takes over their rows, and GetAlarmData writes the members out, so they are
 * called in that order. Condition logic is left to m_Cond; ReadControls and ShowTexts carry its
 * bound texts from and to the line edits. Coordinate bounds are shown in the display unit but
 * stored in millimetres. While m_bFilling is set, changes of the combo boxes made by the code are
 * not taken for the operator's.
 */
#include "AlarmEditDlg.h"

#include "AlarmEnv.h"
#include "DeskStrings.h"
#include "FieldText.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "views/ViewStrings.h"
#include "views/ZKNXMComboBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace
{
constexpr int kNone = CAlarmConditions::NONE;
// Shown when a chosen sound file's path does not fit the record's path field.
constexpr const char* kPathTooLong = "Путь к файлу слишком длинный для записи тревоги:\n%1";
} // namespace

// The environment is held by reference, so it must outlive the dialog. Its system type is asked
// once, here, and fixes which parameters the conditions can offer.
CAlarmEditDlg::CAlarmEditDlg(IAlarmEnv& env, QWidget* parent)
    : QDialog(parent), m_Env(env), m_Cond(env.SystemType())
{
    BuildControls();
}

CAlarmEditDlg::~CAlarmEditDlg() = default;

// Finds a control by its number written in decimal, at any depth of the widget tree. The result is
// null when no control was given that number in BuildControls.
QWidget* CAlarmEditDlg::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

void CAlarmEditDlg::BuildControls()
{
    // Returns the widget it has named, so that a label nobody else needs can be created, numbered
    // and put into a layout in one expression.
    auto named = [](QWidget* w, int id) {
        w->setObjectName(QString::number(id));
        return w;
    };
    auto* top = new QVBoxLayout(this);

    // Name and activity.
    auto* head = new QHBoxLayout;
    m_pActive = new QCheckBox(this);
    named(m_pActive, IDC_ACTIVE);
    m_pName = new QLineEdit(this);
    named(m_pName, IDC_NAME);
    m_pName->setMinimumWidth(260);
    head->addWidget(m_pActive);
    head->addWidget(m_pName, 1);
    top->addLayout(head);
    m_pMarker = new QCheckBox(this);
    named(m_pMarker, IDC_MARKER);
    top->addWidget(m_pMarker);

    // Sound and picture side by side.
    auto* middle = new QHBoxLayout;
    auto* sound = new QGroupBox(this);
    named(sound, 28223);
    auto* sg = new QGridLayout(sound);
    m_pSoundOn = new QCheckBox(sound);
    named(m_pSoundOn, IDC_SOUND_ON);
    sg->addWidget(m_pSoundOn, 0, 0, 1, 3);
    sg->addWidget(named(new QLabel(sound), 28224), 1, 0, 1, 3);
    m_pSound = new QLineEdit(sound);
    named(m_pSound, IDC_SOUND_PATH);
    m_pSound->setReadOnly(true);
    sg->addWidget(m_pSound, 2, 0, 1, 3);
    m_pPlay = new QPushButton(sound);
    named(m_pPlay, IDC_PLAY);
    m_pBrowse = new QPushButton(sound);
    named(m_pBrowse, IDC_BROWSE);
    sg->addWidget(m_pPlay, 3, 1);
    sg->addWidget(m_pBrowse, 3, 2);
    sg->setRowStretch(4, 1);
    middle->addWidget(sound, 1);

    auto* picture = new QGroupBox(this);
    named(picture, 28225);
    auto* pg = new QGridLayout(picture);
    m_pSectionOn = new QCheckBox(picture);
    named(m_pSectionOn, IDC_SECTION_ON);
    pg->addWidget(m_pSectionOn, 0, 0, 1, 3);
    m_pGroupLabel = new QLabel(picture);
    named(m_pGroupLabel, IDC_GROUP_LABEL);
    m_pGroup = new QComboBox(picture);
    named(m_pGroup, IDC_GROUP);
    m_pChoose = new QPushButton(picture);
    named(m_pChoose, IDC_CHOOSE);
    pg->addWidget(m_pGroupLabel, 1, 0);
    pg->addWidget(m_pGroup, 1, 1);
    pg->addWidget(m_pChoose, 1, 2);
    m_pSectionLabel = new QLabel(picture);
    named(m_pSectionLabel, IDC_SECTION_LABEL);
    m_pSection = new QLineEdit(picture);
    named(m_pSection, IDC_SECTION);
    m_pSection->setReadOnly(true);
    pg->addWidget(m_pSectionLabel, 2, 0);
    pg->addWidget(m_pSection, 2, 1, 1, 2);
    m_pActionBox = new QGroupBox(picture);
    named(m_pActionBox, IDC_ACTION_BOX);
    auto* ag = new QHBoxLayout(m_pActionBox);
    const int actionIds[3] = {IDC_LIGHT, IDC_PUT_OUT, IDC_PUT_OUT_ALL};
    for (int a = 0; a < 3; ++a) {
        m_pAction[a] = new QRadioButton(m_pActionBox);
        named(m_pAction[a], actionIds[a]);
        ag->addWidget(m_pAction[a]);
        // clicked comes from the operator and not from setChecked, so UpdateSectionControls can
        // set these buttons without running OnAction again.
        connect(m_pAction[a], &QRadioButton::clicked, this, [this, a] { OnAction(a); });
    }
    pg->addWidget(m_pActionBox, 3, 0, 1, 3);
    middle->addWidget(picture, 1);
    top->addLayout(middle);

    // The shelf options are inert.
    auto* shelf = new QHBoxLayout;
    m_pShelf = new QCheckBox(this);
    named(m_pShelf, IDC_SHELF);
    m_pShelf->setEnabled(false);
    m_pShelfSettings = new QPushButton(this);
    named(m_pShelfSettings, IDC_SHELF_SETTINGS);
    m_pShelfSettings->setEnabled(false);
    shelf->addWidget(m_pShelf);
    shelf->addWidget(m_pShelfSettings);
    shelf->addStretch();
    top->addLayout(shelf);

    // The conditions: operation, parameter, three ranges.
    auto* conds = new QGroupBox(this);
    named(conds, 28150);
    auto* cg = new QGridLayout(conds);
    cg->addWidget(named(new QLabel(conds), 28151), 0, 0);
    cg->addWidget(named(new QLabel(conds), 28149), 0, 1);
    const int columnIds[6] = {28156, 28157, 28158, 28159, 28167, 28168};
    for (int i = 0; i < 6; ++i)
        cg->addWidget(named(new QLabel(conds), columnIds[i]), 0, 2 + i);
    m_pChannelsLabel = new QLabel(conds);
    named(m_pChannelsLabel, IDC_CHANNELS_LABEL);
    m_pChannelsLabel->setFrameStyle(QFrame::HLine | QFrame::Plain);
    m_pChannelsLabel->setAlignment(Qt::AlignCenter);
    // Row 5 lies below the four condition rows 1 to 4. Bound i sits in column 2 + i, so columns 6
    // and 7 are bounds 4 and 5, the two of the third range.
    cg->addWidget(m_pChannelsLabel, 5, 6, 1, 2);
    for (int k = 0; k < 4; ++k) {
        if (k > 0) {
            // Each AND/OR pair gets a parent widget of its own, because radio buttons with the
            // same parent exclude one another. Placed directly in the group box, all six would
            // allow just one choice between them.
            auto* joins = new QWidget(conds);
            auto* jl = new QHBoxLayout(joins);
            jl->setContentsMargins(0, 0, 0, 0);
            for (int s = 0; s < 2; ++s) {
                m_pJoin[k - 1][s] = new QRadioButton(joins);
                named(m_pJoin[k - 1][s], kJoinIds[k - 1][s]);
                jl->addWidget(m_pJoin[k - 1][s]);
                connect(m_pJoin[k - 1][s], &QRadioButton::clicked, this, [this, k, s] { m_nJoin[k - 1] = s; });
            }
            cg->addWidget(joins, 1 + k, 0);
        }
        m_pParam[k] = new CZKNXMComboBox(conds);
        named(m_pParam[k], kParamIds[k]);
        m_pParam[k]->setMinimumWidth(220);
        m_pParam[k]->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        cg->addWidget(m_pParam[k], 1 + k, 1);
        // currentIndexChanged also fires when the code refills or selects. Without the test of
        // m_bFilling, FillParamCombo would start OnParamChange, which itself fills the combos
        // after it.
        connect(m_pParam[k], &QComboBox::currentIndexChanged, this, [this, k] {
            if (!m_bFilling)
                OnParamChange(k);
        });
        for (int i = 0; i < 6; ++i) {
            m_pBound[k][i] = new QLineEdit(conds);
            named(m_pBound[k][i], kBoundIds[k][i]);
            m_pBound[k][i]->setMaxLength(20);
            m_pBound[k][i]->setFixedWidth(90);
            cg->addWidget(m_pBound[k][i], 1 + k, 2 + i);
        }
    }
    top->addWidget(conds);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(this);
    named(ok, IDOK);
    ok->setDefault(true);
    auto* cancel = new QPushButton(this);
    named(cancel, IDCANCEL);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CAlarmEditDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CAlarmEditDlg::reject);

    // The name keeps only what its record field can hold in the form it is stored in.
    connect(m_pName, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited is sent for the operator's edits and not for setText, so the correction below
        // does not call this handler again.
        if (CFieldText::Fits(text, NAME_FIELD))
            return;
        QApplication::beep();
        // setText moves the cursor to the end, so its place is remembered and put back, limited to
        // the length of the shortened text.
        const int cursor = m_pName->cursorPosition();
        const QString kept = CFieldText::Fit(text, NAME_FIELD);
        m_pName->setText(kept);
        m_pName->setCursorPosition(std::min(cursor, int(kept.size())));
    });
    connect(m_pActive, &QCheckBox::clicked, this, [this](bool on) { m_bActive = on ? 1 : 0; });
    connect(m_pMarker, &QCheckBox::clicked, this, [this](bool on) { m_bMarker = on ? 1 : 0; });
    connect(m_pSoundOn, &QCheckBox::clicked, this, [this] { OnSoundToggle(); });
    connect(m_pBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_pPlay, &QPushButton::clicked, this, [this] {
        ReadControls();
        if (!m_strSound.isEmpty())
            m_Env.PlaySound(m_strSound);
    });
    connect(m_pSectionOn, &QCheckBox::clicked, this, [this] { OnSectionToggle(); });
    // A change of group made by the code must not reach OnGroupChange, which would replace the
    // section and action loaded from the record.
    connect(m_pGroup, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bFilling)
            OnGroupChange();
    });
    connect(m_pChoose, &QPushButton::clicked, this, [this] { OnChooseSection(); });
}

// ---- the record ---------------------------------------------------------------------------------------

void CAlarmEditDlg::SetAlarmData(const TAGAlarmData& a)
{
    m_strName = CopyAnsiToWide(a.szName, int(sizeof a.szName));
    m_strSound = CopyAnsiToWide(a.szSound, int(sizeof a.szSound));
    for (int k = 0; k < 4; ++k)
        m_Rows[size_t(k)] = a.Cond[k];
    // The joins are shifted by one: link 0 belongs to the first condition, which has nothing
    // before it to join, so links 1 to 3 become joins 0 to 2. Any nonzero link counts as OR.
    for (int j = 0; j < 3; ++j)
        m_nJoin[j] = a.nLink[j + 1] != 0 ? 1 : 0;
    m_bMarker = a.bMarker ? 1 : 0;
    m_bActive = a.bEnabled ? 1 : 0;
    m_bSound = a.bSound ? 1 : 0;
    m_bSection = a.nPicture ? 1 : 0;
    m_nGroup = a.nGroup; // 0xFFFF becomes no group when the dialog opens
    m_nSection = a.nSection;
    // The record has one put-out flag for two choices, and section -2 tells them apart. With the
    // flag set, section 5 gives action 1 and section -2 gives action 2; with the flag clear the
    // action is 0 whatever the section.
    m_nAction = a.bPutOut == 0 ? 0 : (a.nSection == -2 ? 2 : 1);
}

// The condition rows come from m_Rows, which takes the edited conditions only when accept
// succeeds, while most other members follow the controls at once. After a cancel the two would
// therefore not belong together.
void CAlarmEditDlg::GetAlarmData(TAGAlarmData* a) const
{
    CopyWideToAnsi(m_strName, a->szName, int(sizeof a->szName));
    CopyWideToAnsi(m_strSound, a->szSound, int(sizeof a->szSound));
    for (int k = 0; k < 4; ++k)
        a->Cond[k] = m_Rows[size_t(k)];
    // Link 0 is written as 0, and a join that was never chosen (-1) is stored like AND.
    a->nLink[0] = 0;
    for (int j = 0; j < 3; ++j)
        a->nLink[j + 1] = m_nJoin[j] == 1 ? 1 : 0;
    a->bMarker = uint8_t(m_bMarker);
    a->bEnabled = uint8_t(m_bActive);
    a->bSound = uint8_t(m_bSound);
    a->nPicture = int8_t(m_bSection);
    // Actions 1 and 2 both store 1; the section number written below lets SetAlarmData separate
    // them again.
    a->bPutOut = m_nAction == 1 || m_nAction == 2 ? 1 : 0;
    a->nGroup = m_nGroup < 0 ? 0xFFFF : uint16_t(m_nGroup);
    a->nSection = m_nSection;
}

// ---- opening --------------------------------------------------------------------------------------------

int CAlarmEditDlg::DoModal()
{
    // Called by hand because QDialog has no such step of its own. The record must already be set,
    // since the controls are filled from the members here.
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

QString CAlarmEditDlg::ItemText(int code) const
{
    const QString text = m_Env.ParamName(code);
    return IsCoord(code) ? m_Units.RelabelText(text) : text;
}

// Fills the controls from the members. The order matters: the unit is updated before the
// conditions are shown, because item names and coordinate bounds go through m_Units, and the group
// number is checked before the group list and section text use it.
void CAlarmEditDlg::OnInitDialog()
{
    // 1. Texts.
    setWindowTitle(zk::LoadString(desk::IDS_ALARM_EDIT_TITLE));
    const std::pair<int, uint32_t> texts[] = {
        {IDC_ACTIVE, desk::IDS_ALARM_ACTIVE},
        {IDC_MARKER, desk::IDS_ALARM_MARKER},
        {28223, desk::IDS_ALARM_SOUND_GROUP},
        {IDC_SOUND_ON, desk::IDS_ALARM_SOUND_ON},
        {28224, desk::IDS_ALARM_SOUND_FILE},
        {IDC_PLAY, desk::IDS_ALARM_PLAY},
        {IDC_BROWSE, desk::IDS_ALARM_BROWSE},
        {28225, desk::IDS_ALARM_PICTURE_GROUP},
        {IDC_SECTION_ON, desk::IDS_ALARM_SECTION_ON},
        {IDC_GROUP_LABEL, desk::IDS_ALARM_LOC_GROUP},
        {IDC_CHOOSE, desk::IDS_ALARM_CHOOSE},
        {IDC_SECTION_LABEL, desk::IDS_ALARM_SECTION},
        {IDC_ACTION_BOX, desk::IDS_ALARM_ACTION},
        {IDC_LIGHT, desk::IDS_ALARM_LIGHT},
        {IDC_PUT_OUT, desk::IDS_ALARM_PUT_OUT},
        {IDC_PUT_OUT_ALL, desk::IDS_ALARM_PUT_OUT_ALL},
        {IDC_SHELF, desk::IDS_ALARM_SHELF},
        {IDC_SHELF_SETTINGS, desk::IDS_ALARM_SHELF_SETTINGS},
        {28150, desk::IDS_ALARM_OPERATION},
        {28151, desk::IDS_ALARM_AND_OR},
        {28149, desk::IDS_ALARM_PARAM},
        {28156, desk::IDS_ALARM_GE1},
        {28157, desk::IDS_ALARM_LE1},
        {28158, desk::IDS_ALARM_GE2},
        {28159, desk::IDS_ALARM_LE2},
        {28167, desk::IDS_ALARM_GE3},
        {28168, desk::IDS_ALARM_LE3},
        {IDC_CHANNELS_LABEL, desk::IDS_ALARM_CHANNELS},
        {IDOK, viewstr::IDS_OK},
        {IDCANCEL, viewstr::IDS_CANCEL},
    };
    for (const auto& [id, string] : texts) {
        QWidget* w = Control(id);
        const QString text = zk::LoadString(string);
        // A group box keeps its caption as a title. The labels, buttons and check boxes share a
        // property named "text", so one call serves them all without casting to each class.
        if (auto* box = qobject_cast<QGroupBox*>(w))
            box->setTitle(text);
        else if (w)
            w->setProperty("text", text);
    }
    m_pChannelsLabel->setFrameStyle(QFrame::NoFrame);
    m_pChannelsLabel->setStyleSheet(QStringLiteral("border-top: 1px solid palette(dark);"));
    for (int j = 0; j < 3; ++j) {
        m_pJoin[j][0]->setText(QStringLiteral("И"));
        m_pJoin[j][1]->setText(QStringLiteral("ИЛИ"));
    }
    // 2. The unit of the coordinates.
    m_Units.Update();
    // 3. The conditions of the record, 4. coordinates in the display unit.
    ShowConditions();
    // 5. Enabling.
    UpdateControls();
    // 6. The sound.
    m_strSound = m_strSound.trimmed();
    // A sound that cannot be played here is switched off in the member too, so OK then stores the
    // alarm with its sound off. The path itself is kept.
    if (m_bSound && !IsSoundPlayable())
        m_bSound = 0;
    m_pSoundOn->setChecked(m_bSound != 0);
    m_pPlay->setEnabled(m_bSound != 0);
    m_pSound->setEnabled(m_bSound != 0);
    m_pBrowse->setEnabled(m_bSound != 0);
    // 7. The location groups.
    const uint32_t groups = m_Env.GroupCount();
    // A group number at or past the count becomes -1, for example 7 when there are 5 groups. The
    // test for >= 0 comes first because -1 cast to unsigned would be a huge number.
    if (m_nGroup >= 0 && uint32_t(m_nGroup) >= groups)
        m_nGroup = -1;
    if (m_bSection && m_nGroup < 0)
        m_bSection = 0;
    m_pSectionOn->setChecked(m_bSection != 0);
    m_pGroup->setEnabled(m_bSection != 0);
    m_pGroupLabel->setEnabled(m_bSection != 0);
    // Clearing the list and adding its first item both can move the current index, so the flag
    // stays set until the record's group is selected. Index -1 leaves the combo without a
    // selection.
    m_bFilling = true;
    m_pGroup->clear();
    // Groups count from 0 but are shown from 1, so group 0 named "A" reads "1.A". Both values go
    // into one arg call, so a percent sign in a name is not taken for a placeholder.
    for (uint32_t g = 0; g < groups; ++g)
        m_pGroup->addItem(QStringLiteral("%1.%2").arg(QString::number(g + 1), m_Env.GroupName(g)));
    m_pGroup->setCurrentIndex(m_nGroup);
    m_bFilling = false;
    // 8. The section.
    UpdateSectionText();
    UpdateSectionControls();
    m_pShelfSettings->setEnabled(false);
    m_pActive->setChecked(m_bActive != 0);
    m_pMarker->setChecked(m_bMarker != 0);
    m_pName->setText(m_strName);
    m_pSound->setText(m_strSound);
    m_pPlay->setEnabled(m_bSound != 0 && IsSoundPlayable());
}

void CAlarmEditDlg::FillParamCombo(int k)
{
    // The earlier value is restored at the end, so a fill inside a longer filling does not lift
    // the guard too soon.
    const bool filling = m_bFilling;
    m_bFilling = true;
    CZKNXMComboBox* combo = m_pParam[size_t(k)];
    combo->RemoveAllItems();
    for (int code : m_Cond.List(k))
        combo->AddItem(ItemText(code), code);
    combo->FillList();
    // A condition not in use gets index -1, which OnParamChange reads as no parameter.
    const int index = m_Cond.InUse(k) ? combo->FindKey(m_Cond.Code(k)) : -1;
    combo->setCurrentIndex(index);
    m_bFilling = filling;
}

void CAlarmEditDlg::ShowConditions()
{
    // SetRows comes first, since the lists, codes and bound texts read below are its result. Its
    // coordinate texts are in millimetres and are turned into the display unit once, before
    // ShowTexts.
    m_Cond.SetRows(m_Rows, [this](uint32_t channel) { return m_Env.ChannelText(channel); });
    for (int k = 0; k < 4; ++k) {
        FillParamCombo(k);
        if (m_Cond.InUse(k) && IsCoord(m_Cond.Code(k)))
            ConvertCoordTexts(k, false);
    }
    ShowTexts();
}

void CAlarmEditDlg::ShowTexts()
{
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 6; ++i)
            m_pBound[k][i]->setText(m_Cond.Bound(k, i));
    for (int j = 0; j < 3; ++j)
        for (int s = 0; s < 2; ++s)
            m_pJoin[j][s]->setChecked(m_nJoin[j] == s);
    m_pName->setText(m_strName);
}

// Typed names and bounds exist only in the line edits until this runs. Call it before using or
// changing them, because ShowTexts overwrites all these edits from the members. Joins, sound,
// group and section are not read here; their own handlers keep them.
void CAlarmEditDlg::ReadControls()
{
    m_strName = m_pName->text();
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 6; ++i)
            m_Cond.Bound(k, i) = m_pBound[k][i]->text();
    m_bActive = m_pActive->isChecked() ? 1 : 0;
    m_bMarker = m_pMarker->isChecked() ? 1 : 0;
}

// Rewrites the bound texts of condition k in place, to millimetres or back. The texts carry no
// mark of their unit, so the caller must know which one they are in. Empty bounds stay empty, and
// text that is not a number becomes a formatted 0.
void CAlarmEditDlg::ConvertCoordTexts(int k, bool toMm)
{
    for (int i = 0; i < 6; ++i) {
        QString& text = m_Cond.Bound(k, i);
        if (text.trimmed().isEmpty())
            continue;
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        text = m_Units.FormatLength(ok ? v : 0.0, toMm ? 1 : 0);
    }
}

void CAlarmEditDlg::UpdateControls()
{
    for (int k = 0; k < 4; ++k) {
        m_pParam[size_t(k)]->setEnabled(m_Cond.IsListEnabled(k));
        for (int i = 0; i < 6; ++i)
            m_pBound[k][i]->setEnabled(m_Cond.AreBoundsEnabled(k));
    }
    // Join j stands between condition j + 1 and those before it, so the pair m_pJoin[0] asks about
    // condition 1, the second one.
    for (int j = 0; j < 3; ++j)
        for (int s = 0; s < 2; ++s)
            m_pJoin[j][s]->setEnabled(m_Cond.IsJoinEnabled(j + 1));
    m_pChannelsLabel->setEnabled(m_Cond.IsChannelColumnShown());
}

void CAlarmEditDlg::OnParamChange(int k)
{
    ReadControls();
    CZKNXMComboBox* combo = m_pParam[size_t(k)];
    const int index = combo->currentIndex();
    const int code = index < 0 ? kNone : combo->itemData(index).toInt();
    // Coordinate bounds go to millimetres before Choose and back to the display unit after it, so
    // m_Cond works in the stored unit while the operator keeps seeing the display unit.
    if (IsCoord(code))
        ConvertCoordTexts(k, true);
    // Choose may fill in an empty name, which is why the typed name was read first and ShowTexts
    // writes it back at the end.
    m_Cond.Choose(k, code, &m_strName, [this](int c) { return ItemText(c); });
    // What later conditions may offer depends on this choice, so their combos are rebuilt; those
    // up to k keep their lists.
    for (int j = k + 1; j < 4; ++j)
        FillParamCombo(j);
    UpdateControls();
    if (IsCoord(m_Cond.Code(k)))
        ConvertCoordTexts(k, false);
    ShowTexts();
}

// ---- sound ---------------------------------------------------------------------------------------------

bool CAlarmEditDlg::IsSoundPlayable() const
{
    // The path is tested first, so the environment is not asked about an empty one.
    return !m_strSound.isEmpty() && m_Env.FileExists(m_strSound) && m_Env.HasAudioOutput();
}

void CAlarmEditDlg::OnSoundToggle()
{
    m_bSound = m_pSoundOn->isChecked() ? 1 : 0;
    m_pSound->setEnabled(m_bSound != 0);
    m_pBrowse->setEnabled(m_bSound != 0);
    m_pPlay->setEnabled(m_bSound != 0 && IsSoundPlayable());
}

void CAlarmEditDlg::OnBrowse()
{
    ReadControls();
    QString path = m_strSound;
    if (CAlarmList::PromptFile(&path, true, zk::LoadString(desk::IDS_WAV_FILTER),
                               zk::LoadString(desk::IDS_WAV_EXT))) {
        // A path the record cannot hold whole would name another file: it is refused.
        if (!CFieldText::Fits(path, SOUND_FIELD)) {
            // Returning here leaves the earlier path and the sound switch as they were.
            CMsgMan::ErrMsg(QString::fromUtf8(kPathTooLong).arg(path));
            return;
        }
        m_strSound = path;
        m_pSound->setText(path);
        m_pPlay->setEnabled(m_Env.HasAudioOutput());
        return;
    }
    // When no file was chosen and the old path leads to none, the sound is switched off.
    // setChecked does not send clicked, so OnSoundToggle is called directly to update the member
    // and the buttons.
    if (m_strSound.isEmpty() || !m_Env.FileExists(m_strSound)) {
        m_pSoundOn->setChecked(false);
        OnSoundToggle();
    }
}

// ---- location section ------------------------------------------------------------------------------------

void CAlarmEditDlg::OnSectionToggle()
{
    // Group, section and action are kept while the switch is off, so turning it on again brings
    // the same choice back.
    m_bSection = m_pSectionOn->isChecked() ? 1 : 0;
    m_pGroup->setEnabled(m_bSection != 0);
    m_pGroupLabel->setEnabled(m_bSection != 0);
    UpdateSectionControls();
}

void CAlarmEditDlg::OnGroupChange()
{
    m_nGroup = m_pGroup->currentIndex();
    // A section number has meaning only within its group, so the old one is dropped. A picture
    // group starts with all sections (-2) and action 2, another group with no section (-1) and
    // action 0.
    if (m_nGroup >= 0 && m_Env.IsPictureGroup(uint32_t(m_nGroup))) {
        m_nSection = -2;
        m_nAction = 2;
    } else {
        m_nSection = -1;
        m_nAction = 0;
    }
    UpdateSectionText();
    UpdateSectionControls();
}

void CAlarmEditDlg::OnChooseSection()
{
    if (m_nGroup < 0)
        return;
    // The choice is made on a copy, so a cancelled pick or a picture group out of range leaves
    // m_nSection unchanged.
    int32_t section = m_nSection;
    uint32_t picture = 0;
    if (m_Env.SelectSection(uint32_t(m_nGroup), &section, &picture) && picture < m_Env.GroupCount()) {
        m_nSection = section;
        UpdateSectionText();
    }
    UpdateSectionControls();
}

void CAlarmEditDlg::OnAction(int action)
{
    // Action 2 goes with section -2, so leaving it clears the section to -1 and entering it sets
    // -2. Switching between 0 and 1 keeps the chosen section.
    if (action < 2 && m_nAction == 2) {
        m_nSection = -1;
        m_strSection.clear();
        m_pSection->clear();
    } else if (action == 2 && m_nAction != 2) {
        m_nSection = -2;
        m_nAction = action;
        UpdateSectionText();
    }
    m_nAction = action;
    UpdateSectionControls();
}

void CAlarmEditDlg::UpdateSectionText()
{
    m_strSection.clear();
    if (m_nGroup >= 0) {
        if (m_nSection >= 0) {
            QString name;
            uint32_t picture = 0;
            // The text names the picture group that shows the section, which may differ from
            // m_nGroup. Picture 1 named "G" and section 4 named "N" give "2.G :: 5.N". If the
            // section is not found, the text stays empty.
            if (m_Env.SectionInfo(uint32_t(m_nGroup), m_nSection, &name, &picture) && picture < m_Env.GroupCount())
                m_strSection = QStringLiteral("%1.%2 :: %3.%4")
                                   .arg(QString::number(picture + 1), m_Env.GroupName(picture).trimmed(),
                                        QString::number(m_nSection + 1), name);
        } else if (m_nSection == -2) {
            m_strSection = zk::LoadString(desk::IDS_ALL_SECTIONS);
        }
    }
    m_pSection->setText(m_strSection);
}

void CAlarmEditDlg::UpdateSectionControls()
{
    const bool on = m_bSection && m_nGroup >= 0;
    const bool picture = m_nGroup >= 0 && m_Env.IsPictureGroup(uint32_t(m_nGroup));
    m_pSectionLabel->setEnabled(on);
    m_pSection->setEnabled(on);
    m_pChoose->setEnabled(on);
    m_pActionBox->setEnabled(on && (picture || m_nSection != -1));
    // Actions 0 and 1 need a section: with section 3 they are enabled in either kind of group. A
    // picture group at -2 leaves just action 2, and a group that is not a picture group never
    // offers action 2.
    const bool single = on && m_nSection != -1 && !(picture && m_nSection == -2);
    m_pAction[0]->setEnabled(single);
    m_pAction[1]->setEnabled(single);
    m_pAction[2]->setEnabled(on && picture);
    for (int a = 0; a < 3; ++a)
        m_pAction[size_t(a)]->setChecked(m_nAction == a);
}

// ---- OK ---------------------------------------------------------------------------------------------------

void CAlarmEditDlg::accept()
{
    ReadControls();
    // The bounds as they are stored: coordinates in millimetres (the shown texts stay).
    CAlarmConditions checked = m_Cond;
    for (int k = 0; k < 4; ++k)
        if (checked.InUse(k) && IsCoord(checked.Code(k)))
            for (int i = 0; i < 6; ++i) {
                // Converts as ConvertCoordTexts does, but on the copy; that method would change
                // the texts in m_Cond, which must still match the edits if the dialog stays open.
                QString& text = checked.Bound(k, i);
                if (!text.trimmed().isEmpty()) {
                    bool ok = false;
                    const double v = text.trimmed().toDouble(&ok);
                    text = m_Units.FormatLength(ok ? v : 0.0, 1);
                }
            }
    // An active alarm must have a way of telling the operator.
    const bool sectionComplete = m_nGroup >= 0 && m_nSection != -1;
    // Section -2 counts as complete, as does a chosen section; -1 or a missing group does not.
    // Returning without QDialog::accept keeps the dialog open for correction.
    if (!CAlarmConditions::NoticeWorks(m_bActive, m_bMarker, m_bSound, IsSoundPlayable(), m_bSection,
                                       sectionComplete)) {
        CMsgMan::ErrMsg(desk::IDS_ALARM_NO_NOTICE);
        return;
    }
    // MakeRows works on a copy, so a refused OK leaves m_Rows as it was.
    std::array<TAGFilterCond, 4> rows = m_Rows;
    const UINT message = checked.MakeRows(
        &rows, [this](int c) { return ItemText(c); },
        [this](const QString& text) { return m_Env.ParseChannel(text); });
    if (message != 0) {
        CMsgMan::ErrMsg(message);
        return;
    }
    m_Rows = rows;
    QDialog::accept();
}
