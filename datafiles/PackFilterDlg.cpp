/*
 * Builds the burst-filter dialog's widgets in code and carries values between them and m_Data,
 * which decides what is accepted, enabled and hidden. DoModal has the model initialise first and
 * then shows its state. A click on a start-channel radio or on OK goes through ReadControls, a
 * model call and WriteControls, in that order, so the model works on what the operator entered and
 * the window then shows its answer. m_controls, keyed by control id, links the two sides.
 */
#include "PackFilterDlg.h"

#include "FilterStrings.h"

#include "common/ModuleStrings.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ids = zk::ids;
using Model = CPackFilterDlgModel;

namespace
{
constexpr int IDOK_BUTTON = 1;
constexpr int IDCANCEL_BUTTON = 2;

// A radio group showing value (-1: none of its buttons).
void SetGroupValue(QButtonGroup* group, int value)
{
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while the buttons are set; otherwise -1 could not clear the group.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(group->id(b) == value);
    group->setExclusive(true);
}
} // namespace

CPackFilterDlg::CPackFilterDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(zk::LoadString(ids::IDS_PACK_CAPTION));
    BuildControls();
}

// The id keys the widget in m_controls and becomes its object name; value is the button's id
// inside the group, which checkedId() gives back to ReadControls.
QRadioButton* CPackFilterDlg::AddRadio(int id, UINT textId, QButtonGroup* group, int value)
{
    auto* r = new QRadioButton(zk::LoadString(textId), this);
    r->setObjectName(QString::number(id));
    group->addButton(r, value);
    m_controls.insert(id, r);
    return r;
}

QLineEdit* CPackFilterDlg::AddEdit(int id)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::number(id));
    m_controls.insert(id, e);
    return e;
}

void CPackFilterDlg::BuildControls()
{
    m_pAction = new QButtonGroup(this);
    m_pStart = new QButtonGroup(this);
    m_pMembers = new QButtonGroup(this);

    auto* action = new QGroupBox(zk::LoadString(ids::IDS_PACK_ACTION), this);
    auto* al = new QVBoxLayout(action);
    al->addWidget(AddRadio(Model::IDC_DELETE, ids::IDS_PACK_DELETE, m_pAction, 0));
    al->addWidget(AddRadio(Model::IDC_KEEP, ids::IDS_PACK_KEEP, m_pAction, 1));

    auto* selection = new QGroupBox(zk::LoadString(ids::IDS_PACK_SELECTION), this);
    auto* sg = new QGridLayout(selection);
    m_pDurationLabel = new QLabel(this);
    m_pDurationLabel->setObjectName(QString::number(Model::IDC_DURATION_LABEL));
    // Labels are registered too, so that WriteControls enables and hides them by the model's rules
    // like the edits.
    m_controls.insert(Model::IDC_DURATION_LABEL, m_pDurationLabel);
    sg->addWidget(m_pDurationLabel, 0, 0);
    sg->addWidget(AddEdit(Model::IDC_DURATION), 0, 1);
    auto* deadLabel = new QLabel(zk::LoadString(ids::IDS_PACK_DEAD_TIME), this);
    m_controls.insert(Model::IDC_DEAD_TIME_LABEL, deadLabel);
    sg->addWidget(deadLabel, 1, 0);
    sg->addWidget(AddEdit(Model::IDC_DEAD_TIME), 1, 1);
    auto* ampLabel = new QLabel(zk::LoadString(ids::IDS_PACK_START_AMP), this);
    m_controls.insert(Model::IDC_START_AMP_LABEL, ampLabel);
    sg->addWidget(ampLabel, 2, 0);
    sg->addWidget(AddEdit(Model::IDC_START_AMP), 2, 1);
    for (int id : {Model::IDC_DURATION, Model::IDC_DEAD_TIME, Model::IDC_START_AMP})
        static_cast<QLineEdit*>(m_controls[id])->setMaximumWidth(100);

    auto* start = new QGroupBox(zk::LoadString(ids::IDS_PACK_START_CHAN), this);
    // The box itself is registered: disabling or hiding it takes the radios, list and hint inside
    // along.
    m_controls.insert(Model::IDC_START_CHAN_GROUP, start);
    auto* stl = new QGridLayout(start);
    stl->addWidget(AddRadio(Model::IDC_ANY_CHAN, ids::IDS_PACK_ANY, m_pStart, 0), 0, 0);
    stl->addWidget(AddRadio(Model::IDC_LIST_CHAN, ids::IDS_PACK_FROM_LIST, m_pStart, 1), 1, 0);
    QLineEdit* list = AddEdit(Model::IDC_CHAN_LIST);
    list->setMaxLength(199); // the record's field keeps 199 characters
    stl->addWidget(list, 1, 1);
    auto* hint = new QLabel(zk::LoadString(ids::IDS_PACK_LIST_HINT), this);
    hint->setWordWrap(true);
    m_controls.insert(Model::IDC_LIST_HINT, hint);
    stl->addWidget(hint, 2, 0, 1, 2);

    auto* members = new QGroupBox(zk::LoadString(ids::IDS_PACK_MEMBERS), this);
    auto* ml = new QVBoxLayout(members);
    const UINT memberTexts[4] = {ids::IDS_PACK_ALL, ids::IDS_PACK_FIRST_PER_CHAN, ids::IDS_PACK_MAX_PER_CHAN,
                                 ids::IDS_PACK_START_ONLY};
    // The index i serves as control, text and group value at once, so both arrays must keep the
    // order of m_nMemberMode: value 2 is the IDS_PACK_MAX_PER_CHAN radio.
    for (int i = 0; i < 4; ++i)
        ml->addWidget(AddRadio(Model::IDC_MEMBER[i], memberTexts[i], m_pMembers, i));

    auto* ok = new QPushButton(zk::LoadString(ids::IDS_OK), this);
    ok->setObjectName(QString::number(IDOK_BUTTON));
    ok->setDefault(true);
    auto* cancel = new QPushButton(zk::LoadString(ids::IDS_CANCEL), this);
    cancel->setObjectName(QString::number(IDCANCEL_BUTTON));
    // Without auto-default, Cancel does not take over the default role when focused, so Enter
    // still means OK.
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* main = new QVBoxLayout(this);
    main->addWidget(action);
    main->addWidget(selection);
    main->addWidget(start);
    main->addWidget(members);
    main->addLayout(buttons);

    // OK leads to OnOk instead of accept(), because the model may refuse to close.
    connect(ok, &QPushButton::clicked, this, &CPackFilterDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // idClicked comes from the operator's clicks only, so the setChecked calls in WriteControls do
    // not re-enter this handler. Reading first keeps text already typed from being overwritten by
    // older model values.
    connect(m_pStart, &QButtonGroup::idClicked, this, [this] {
        ReadControls();
        m_Data.OnStartChanMode();
        WriteControls();
    });
    connect(list, &QLineEdit::textEdited, this, &CPackFilterDlg::OnChangeChanList);
}

void CPackFilterDlg::WriteControls()
{
    m_bWriting = true;
    SetGroupValue(m_pAction, m_Data.m_nAction);
    SetGroupValue(m_pStart, m_Data.m_nStartMode);
    SetGroupValue(m_pMembers, m_Data.m_nMemberMode);
    auto setText = [this](int id, const QString& text) {
        auto* e = static_cast<QLineEdit*>(m_controls[id]);
        // setText moves the cursor to the end and drops the selection and undo history, so an
        // unchanged text is left alone.
        if (e->text() != text)
            e->setText(text);
    };
    setText(Model::IDC_START_AMP, m_Data.m_strStartAmp);
    setText(Model::IDC_DEAD_TIME, m_Data.m_strDeadTime);
    setText(Model::IDC_DURATION, m_Data.m_strDuration);
    setText(Model::IDC_CHAN_LIST, m_Data.m_strChanList);
    m_pDurationLabel->setText(m_Data.DurationLabel());
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        it.value()->setEnabled(m_Data.IsEnabled(it.key()));
        it.value()->setHidden(m_Data.IsHidden(it.key()));
    }
    m_bWriting = false;
}

void CPackFilterDlg::ReadControls()
{
    // The action radios are shown only.
    m_Data.m_nStartMode = m_pStart->checkedId();
    // With no button checked this stores -1, which SetGroupValue shows as an empty group again.
    m_Data.m_nMemberMode = m_pMembers->checkedId();
    m_Data.m_strStartAmp = static_cast<QLineEdit*>(m_controls[Model::IDC_START_AMP])->text();
    m_Data.m_strDeadTime = static_cast<QLineEdit*>(m_controls[Model::IDC_DEAD_TIME])->text();
    m_Data.m_strDuration = static_cast<QLineEdit*>(m_controls[Model::IDC_DURATION])->text();
    m_Data.m_strChanList = static_cast<QLineEdit*>(m_controls[Model::IDC_CHAN_LIST])->text();
}

// Filters the channel list at each edit: the model returns the cleaned text, a count that is
// sounded as that many beeps, and the cursor position adjusted through the pointer.
void CPackFilterDlg::OnChangeChanList()
{
    if (m_bWriting)
        return;
    auto* e = static_cast<QLineEdit*>(m_controls[Model::IDC_CHAN_LIST]);
    QString cleaned;
    int cursor = e->cursorPosition();
    const int dropped = m_Data.CleanChanList(e->text(), &cleaned, &cursor);
    for (int i = 0; i < dropped; ++i)
        QApplication::beep();
    if (cleaned != e->text()) {
        m_bWriting = true;
        e->setText(cleaned);
        // Must follow setText, which would leave the cursor at the end while the operator edits in
        // the middle.
        e->setCursorPosition(cursor);
        m_bWriting = false;
    }
    m_Data.m_strChanList = cleaned;
}

void CPackFilterDlg::OnInitDialog()
{
    m_Data.OnInitDialog();
    WriteControls();
}

int CPackFilterDlg::DoModal()
{
    OnInitDialog();
    return platform::RunModal(*this);
}

void CPackFilterDlg::OnOk()
{
    ReadControls();
    int focus = 0;
    const int close = m_Data.OnOK(&focus);
    // Done before the focus step, since replacing a text would clear the selection made below.
    WriteControls();
    if (close) {
        accept();
        return;
    }
    // A focus id that is not registered, or is not an edit, gives null here and the focus stays
    // where it was; the dialog remains open either way.
    if (auto* e = qobject_cast<QLineEdit*>(m_controls.value(focus))) {
        e->setFocus();
        e->selectAll();
    }
}
