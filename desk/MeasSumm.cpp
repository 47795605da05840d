/*
 * Builds a modal form in code and moves values between its widgets and m_Data, which decides what
 * they mean. The Add helpers enter each widget under its id in m_controls and, if it holds a
 * value, in a map by widget type; reading, writing and enabling are loops over these maps.
 * OnInitDialog has to run before the form is shown, as the constructor leaves the controls empty.
 * A click on a check box reads the controls into m_Data, lets m_Data react, then writes the result
 * back and refreshes the enabled states. m_bWriting marks the time when the program, not the
 * operator, changes the texts.
 */
#include "MeasSumm.h"

#include "DeskStrings.h"
#include "FieldEdit.h"

#include "common/ModuleStrings.h"
#include "platform/MsgBox.h"
#include "views/ViewStrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

using Model = CMeasSummModel;

using desk::IDS_MEAS_TITLE;
using viewstr::IDS_CANCEL;
using viewstr::IDS_OK;

constexpr int IDOK_BUTTON = 1;
constexpr int IDCANCEL_BUTTON = 2;

// The label has no parent yet; the layout it is added to hands it to the dialog or group box,
// which then deletes it. A label kept out of a layout would leak.
QLabel* Label(UINT id)
{
    return new QLabel(zk::LoadString(id));
}

} // namespace

// env is kept as a reference and must outlive the dialog. The caller fills m_Data between
// construction and DoModal.
CMeasSumm::CMeasSumm(QWidget* parent, IMeasSummEnv& env) : QDialog(parent), m_env(env)
{
    setWindowTitle(zk::LoadString(IDS_MEAS_TITLE));
    BuildControls();
}

// The id must be unique: a second insert under the same id would replace the map entries, and the
// earlier edit would stay visible but no longer be read or written.
QLineEdit* CMeasSumm::AddLineEdit(int id)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::number(id));
    m_controls.insert(id, e);
    m_lineEdits.insert(id, e);
    return e;
}

// Its text shares Controls::text with the line edits, so ids must also differ between the two
// kinds of edit.
CFieldEdit* CMeasSumm::AddFieldEdit(int id, int fieldBytes, int maxChars)
{
    auto* e = new CFieldEdit(this);
    e->setObjectName(QString::number(id));
    e->SetFieldLimit(fieldBytes, maxChars);
    m_controls.insert(id, e);
    m_fieldEdits.insert(id, e);
    return e;
}

QCheckBox* CMeasSumm::AddCheck(int id, const QString& text)
{
    auto* c = new QCheckBox(text, this);
    c->setObjectName(QString::number(id));
    m_controls.insert(id, c);
    m_checks.insert(id, c);
    // clicked is emitted for the operator's clicks but not by setCheckState, so WriteControls can
    // set the boxes from within OnCheck without calling it again.
    connect(c, &QCheckBox::clicked, this, [this, id] { OnCheck(id); });
    return c;
}

QPushButton* CMeasSumm::AddButton(int id, UINT textId)
{
    auto* b = new QPushButton(zk::LoadString(textId), this);
    b->setObjectName(QString::number(id));
    // Otherwise a focused button would take over Enter; this way Enter stays with the OK button,
    // the dialog's default.
    b->setAutoDefault(false);
    m_controls.insert(id, b);
    return b;
}

// Runs once, from the constructor. Edits and boxes must be added before they are looked up with
// [], which would insert a null pointer for an unknown id.
void CMeasSumm::BuildControls()
{
    // ---- limits ----
    auto* limits = new QGroupBox(zk::LoadString(desk::IDS_MEAS_LIMITS_GROUP), this);
    auto* lg = new QGridLayout(limits);
    AddCheck(Model::IDC_TIME_LIMIT);
    lg->addWidget(m_checks[Model::IDC_TIME_LIMIT], 0, 0);
    lg->addWidget(Label(desk::IDS_MEAS_MAX_TIME), 0, 1);
    lg->addWidget(AddLineEdit(Model::IDC_MEAS_HOURS), 0, 2);
    lg->addWidget(Label(desk::IDS_MEAS_HOURS), 0, 3);
    lg->addWidget(AddLineEdit(Model::IDC_MEAS_MINUTES), 0, 4);
    lg->addWidget(Label(desk::IDS_MEAS_MINUTES), 0, 5);
    const struct {
        int check, edit;
        UINT label, unit;
    } rows[] = {
        {Model::IDC_HIT_LIMIT, Model::IDC_MAX_HITS, desk::IDS_MEAS_MAX_HITS, desk::IDS_MEAS_HITS_UNIT},
        {Model::IDC_COUNT_LIMIT, Model::IDC_MAX_COUNTS, desk::IDS_MEAS_MAX_COUNTS,
         desk::IDS_MEAS_COUNTS_UNIT},
        {Model::IDC_SIZE_LIMIT, Model::IDC_MAX_FILE_SIZE, desk::IDS_MEAS_MAX_FILE_SIZE,
         desk::IDS_MEAS_SIZE_UNIT},
        {Model::IDC_SDO_LIMIT, Model::IDC_MAX_SDO, desk::IDS_MEAS_MAX_SDO, desk::IDS_MEAS_SDO_UNIT},
    };
    // Row 0 holds the time limit, the four table entries take rows 1 to 4, and the repeat box ends
    // up in row 5. Each edit spans columns 2 to 4, so its unit lines up with the minutes label in
    // column 5.
    int row = 1;
    for (const auto& r : rows) {
        lg->addWidget(AddCheck(r.check), row, 0);
        lg->addWidget(Label(r.label), row, 1);
        lg->addWidget(AddLineEdit(r.edit), row, 2, 1, 3);
        lg->addWidget(Label(r.unit), row, 5);
        ++row;
    }
    lg->addWidget(AddCheck(Model::IDC_REPEAT, zk::LoadString(desk::IDS_MEAS_REPEAT)), row, 0, 1, 6);

    // ---- times and scrolling ----
    auto* times = new QGridLayout;
    times->addWidget(Label(desk::IDS_MEAS_INTERVAL), 0, 0);
    times->addWidget(AddLineEdit(Model::IDC_AVG_TIME), 0, 1);
    times->addWidget(Label(desk::IDS_MEAS_SECONDS), 0, 2);
    times->addWidget(Label(desk::IDS_MEAS_SCALE), 1, 0);
    times->addWidget(AddLineEdit(Model::IDC_SCALE_HOURS), 1, 1);
    times->addWidget(Label(desk::IDS_MEAS_SCALE_HOURS), 1, 2);
    times->addWidget(AddLineEdit(Model::IDC_SCALE_MINUTES), 1, 3);
    times->addWidget(Label(desk::IDS_MEAS_SCALE_MINUTES), 1, 4);
    QCheckBox* scrolling = AddCheck(Model::IDC_SCROLLING, zk::LoadString(hdrs::IDS_SCROLLING));
    // The state a click leaves here is not read: m_Data.OnScrolling picks the next value and
    // WriteControls shows it.
    scrolling->setTristate(true);
    times->addWidget(scrolling, 2, 0, 1, 5);

    // ---- saving ----
    auto* saving = new QGroupBox(zk::LoadString(desk::IDS_MEAS_SAVING_GROUP), this);
    auto* sg = new QGridLayout(saving);
    sg->addWidget(AddCheck(Model::IDC_NO_DATA, zk::LoadString(desk::IDS_MEAS_NO_DATA)), 0, 0, 1, 2);
    sg->addWidget(AddCheck(Model::IDC_NO_PARAM, zk::LoadString(desk::IDS_MEAS_NO_PARAM)), 1, 0, 1, 2);
    sg->addWidget(AddCheck(Model::IDC_NO_NOISE, zk::LoadString(desk::IDS_MEAS_NO_NOISE)), 2, 0, 1, 2);
    sg->addWidget(AddCheck(Model::IDC_NO_SDO, zk::LoadString(desk::IDS_MEAS_NO_SDO)), 3, 0, 1, 2);
    sg->addWidget(Label(desk::IDS_MEAS_SDO_FRAMES), 4, 0);
    m_pFrames = new QComboBox(this);
    m_pFrames->setObjectName(QString::number(Model::IDC_FRAMES));
    m_pFrames->setEditable(true);
    // Enter would otherwise append the typed text to the list, which must stay equal to FrameItems
    // because framesSel is an index into it.
    m_pFrames->setInsertPolicy(QComboBox::NoInsert);
    m_pFrames->lineEdit()->setMaxLength(10);
    // The combo is in no typed map; ReadControls and WriteControls handle it separately.
    m_controls.insert(Model::IDC_FRAMES, m_pFrames);
    sg->addWidget(m_pFrames, 4, 1);

    auto* preFilter = new QGroupBox(zk::LoadString(desk::IDS_MEAS_PREFILTER_GROUP), this);
    auto* pg = new QHBoxLayout(preFilter);
    pg->addWidget(AddCheck(Model::IDC_USE_PREFILTER, zk::LoadString(desk::IDS_MEAS_USE_PREFILTER)));
    QPushButton* setup = AddButton(Model::IDC_PREFILTER_SETUP, desk::IDS_MEAS_PREFILTER_SETUP);
    connect(setup, &QPushButton::clicked, this, &CMeasSumm::OnPreFilterSetup);
    pg->addWidget(setup);

    // ---- file names ----
    auto* names = new QGroupBox(zk::LoadString(desk::IDS_MEAS_NAMES_GROUP), this);
    auto* ng = new QGridLayout(names);
    ng->addWidget(Label(desk::IDS_MEAS_CONFIG), 0, 0);
    ng->addWidget(AddLineEdit(Model::IDC_CONFIG_NAME), 0, 1);
    ng->addWidget(Label(desk::IDS_MEAS_DATA), 1, 0);
    ng->addWidget(AddLineEdit(Model::IDC_DATA_NAME), 1, 1);
    QPushButton* browseData = AddButton(Model::IDC_BROWSE_DATA, desk::IDS_MEAS_BROWSE_DATA);
    connect(browseData, &QPushButton::clicked, this, [this] { OnBrowse(0); });
    ng->addWidget(browseData, 1, 2);
    ng->addWidget(Label(desk::IDS_MEAS_SDO), 2, 0);
    ng->addWidget(AddLineEdit(Model::IDC_SDO_NAME), 2, 1);
    QPushButton* browseSdo = AddButton(Model::IDC_BROWSE_SDO, desk::IDS_MEAS_BROWSE_SDO);
    connect(browseSdo, &QPushButton::clicked, this, [this] { OnBrowse(1); });
    ng->addWidget(browseSdo, 2, 2);
    for (const int id : {Model::IDC_CONFIG_NAME, Model::IDC_DATA_NAME, Model::IDC_SDO_NAME})
        m_lineEdits[id]->setMaxLength(Model::NAME_CHARS);
    for (const int id : {Model::IDC_DATA_NAME, Model::IDC_SDO_NAME}) {
        // textChanged also fires on setText. While WriteControls runs, one name may be new and the
        // other still old, so the query waits; OnInitDialog and OnBrowse make it afterwards.
        connect(m_lineEdits[id], &QLineEdit::textChanged, this, [this] {
            if (!m_bWriting)
                UpdateFreeSpace();
        });
    }

    // ---- descriptive texts ----
    auto* general = new QGroupBox(zk::LoadString(desk::IDS_MEAS_GENERAL_GROUP), this);
    auto* gg = new QGridLayout(general);
    const struct {
        int id;
        UINT label;
        int field, chars, lines;
    } texts[] = {
        {Model::IDC_OBJECT, desk::IDS_MEAS_OBJECT, Model::TEXT_FIELD, Model::NAME_CHARS, 2},
        {Model::IDC_OPERATOR, desk::IDS_MEAS_OPERATOR, Model::TEXT_FIELD, Model::NAME_CHARS, 2},
        {Model::IDC_REFERENCE, desk::IDS_MEAS_REFERENCE, Model::TEXT_FIELD, Model::NAME_CHARS, 2},
        {Model::IDC_COMMENT, desk::IDS_MEAS_COMMENT, Model::COMMENT_FIELD, 2000, 4},
    };
    row = 0;
    for (const auto& t : texts) {
        gg->addWidget(Label(t.label), row, 0, Qt::AlignTop);
        CFieldEdit* e = AddFieldEdit(t.id, t.field, t.chars);
        // Height for the given number of lines plus 12 pixels for the surround: with a line
        // spacing of 16, two lines give 2 * 16 + 12 = 44 and the comment's four give 76.
        e->setFixedHeight(e->fontMetrics().lineSpacing() * t.lines + 12);
        gg->addWidget(e, row, 1);
        ++row;
    }

    // ---- free space and buttons ----
    m_pFreeSpace = new QLabel(this);
    m_pFreeSpace->setObjectName(QString::number(Model::IDC_FREE_SPACE));
    m_controls.insert(Model::IDC_FREE_SPACE, m_pFreeSpace);
    QPushButton* ok = AddButton(IDOK_BUTTON, IDS_OK);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CMeasSumm::OnOk);
    QPushButton* cancel = AddButton(IDCANCEL_BUTTON, IDS_CANCEL);
    // Cancel does not undo m_Data, which may already hold values read back by earlier clicks; the
    // caller must drop them on IDCANCEL.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The two columns about equally high, so that the dialog leaves room for its title bar on a
    // screen of 720 lines (1080 at a scale of 1.5): the file names under the limits' column.
    auto* left = new QVBoxLayout;
    left->addWidget(limits);
    left->addLayout(times);
    left->addWidget(preFilter);
    left->addWidget(names);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(m_pFreeSpace, 0, Qt::AlignRight);
    right->addWidget(saving);
    right->addWidget(general);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    right->addLayout(buttons);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right);
}

// Closing the window or pressing Esc ends exec as a rejection and so gives IDCANCEL.
int CMeasSumm::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// The order matters: Open adjusts the values before they are shown, and the combo needs its items
// before WriteControls can select one by index. Clearing it first keeps a second opening from
// doubling the list. The free space comes last, as name changes are ignored during the write.
void CMeasSumm::OnInitDialog()
{
    m_Data.Open(m_env);
    m_pFrames->clear();
    m_pFrames->addItems(CMeasSummModel::FrameItems());
    WriteControls();
    UpdateStates();
    UpdateFreeSpace();
}

// Takes a plain snapshot without checking anything; FromControls or OnOk of m_Data judges the
// values.
CMeasSummModel::Controls CMeasSumm::ReadControls() const
{
    CMeasSummModel::Controls c;
    for (auto it = m_lineEdits.constBegin(); it != m_lineEdits.constEnd(); ++it)
        c.text.insert(it.key(), it.value()->text());
    for (auto it = m_fieldEdits.constBegin(); it != m_fieldEdits.constEnd(); ++it)
        c.text.insert(it.key(), it.value()->Text());
    for (auto it = m_checks.constBegin(); it != m_checks.constEnd(); ++it) {
        // isChecked is also true for a partially checked box, so reading this one would turn its
        // third state into 1.
        if (it.key() != Model::IDC_SCROLLING) // set by the dialog itself
            c.check.insert(it.key(), it.value()->isChecked() ? 1 : 0);
    }
    c.framesText = m_pFrames->currentText();
    // An item counts as chosen only while the edit still shows its text.
    const int sel = m_pFrames->currentIndex();
    // If item 2 was picked and "15" typed over it, currentIndex can still be 2, but the texts
    // differ, so framesSel becomes -1 and framesText "15" counts.
    c.framesSel = sel >= 0 && m_pFrames->itemText(sel) == c.framesText ? sel : -1;
    return c;
}

// Check boxes are written in either mode, since one click can change other boxes through m_Data.
// An id that ToControls leaves out comes back as 0 or an empty text, which unchecks the box or
// clears the edit.
void CMeasSumm::WriteControls(bool checksOnly)
{
    CMeasSummModel::Controls c;
    m_Data.ToControls(&c);
    m_bWriting = true;
    for (auto it = m_checks.constBegin(); it != m_checks.constEnd(); ++it) {
        // 0 is unchecked and 1 checked; another value, such as -1, shows as partially checked.
        const int v = c.check.value(it.key());
        it.value()->setCheckState(v == 0 ? Qt::Unchecked : v == 1 ? Qt::Checked : Qt::PartiallyChecked);
    }
    if (!checksOnly) {
        for (auto it = m_lineEdits.constBegin(); it != m_lineEdits.constEnd(); ++it)
            it.value()->setText(c.text.value(it.key()));
        for (auto it = m_fieldEdits.constBegin(); it != m_fieldEdits.constEnd(); ++it)
            it.value()->SetText(c.text.value(it.key()));
    }
    // The frame combo follows the values also when the edits keep their texts: the oscillogram
    // limit selects "unlimited" by itself.
    if (!checksOnly || c.framesSel >= 0) {
        if (c.framesSel >= 0) {
            m_pFrames->setCurrentIndex(c.framesSel);
        } else {
            // Deselecting clears the edit line, so the free text has to be set after it, not
            // before.
            m_pFrames->setCurrentIndex(-1);
            m_pFrames->setEditText(c.framesText);
        }
    }
    m_bWriting = false;
}

// Works from m_Data, not from the widgets, so call it after m_Data has changed. The averaging time
// can also be read-only, which still lets the operator select and copy it.
void CMeasSumm::UpdateStates()
{
    for (auto it = m_controls.constBegin(); it != m_controls.constEnd(); ++it)
        it.value()->setEnabled(m_Data.IsEnabled(it.key()));
    m_lineEdits[Model::IDC_AVG_TIME]->setReadOnly(m_Data.IsAvgReadOnly());
}

// Uses the names as they stand in the edits, so the display follows typing before anything is read
// back into m_Data.
void CMeasSumm::UpdateFreeSpace()
{
    m_pFreeSpace->setText(CMeasSummModel::FreeSpaceText(m_env, m_lineEdits[Model::IDC_DATA_NAME]->text(),
                                                        m_lineEdits[Model::IDC_SDO_NAME]->text()));
}

// An id without a control is ignored. In a line edit the whole text is selected, so typing
// replaces the refused value; other controls just get the focus.
void CMeasSumm::Focus(int id)
{
    if (QWidget* w = m_controls.value(id)) {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->selectAll();
    }
}

// After false the edits still hold the refused input, and the caller must not overwrite them.
bool CMeasSumm::ReadBack()
{
    int focus = 0;
    if (m_Data.FromControls(ReadControls(), &focus))
        return true;
    Focus(focus);
    return false;
}

void CMeasSumm::OnCheck(int id)
{
    // Read first, so that the handlers below see the new state of the clicked box. They run even
    // when the reading was refused.
    const bool read = ReadBack();
    switch (id) {
    case Model::IDC_NO_DATA:
        m_Data.OnNoData();
        break;
    case Model::IDC_NO_SDO:
        m_Data.OnNoSdo();
        break;
    case Model::IDC_TIME_LIMIT:
    case Model::IDC_HIT_LIMIT:
    case Model::IDC_COUNT_LIMIT:
    case Model::IDC_SIZE_LIMIT:
    case Model::IDC_SDO_LIMIT:
        m_Data.OnLimit(id);
        break;
    case Model::IDC_SCROLLING:
        m_Data.OnScrolling();
        break;
    // The remaining boxes, such as repeat or the pre-filter's use, have no handler; reading them
    // back and refreshing the states is enough.
    default:
        break;
    }
    // Texts the operator typed stay when they could not be read back.
    WriteControls(!read);
    UpdateStates();
}

void CMeasSumm::OnBrowse(int sdo)
{
    // After a refused value the file choice is not opened, because the full rewrite that follows
    // it would wipe out what was typed. If Browse returns 0, the edits stay untouched.
    if (ReadBack() && m_Data.Browse(sdo, m_env))
        WriteControls();
    UpdateFreeSpace();
}

// Nothing is read back or rewritten, as the edited pre-filter itself is not displayed in this
// window.
void CMeasSumm::OnPreFilterSetup()
{
    m_Data.EditPreFilter(m_env);
}

// The model checks the input and decides whether the dialog may close. It sets rewrite when the
// controls must show its values again, which can happen with either result.
void CMeasSumm::OnOk()
{
    int focus = 0;
    bool rewrite = false;
    const int ok = m_Data.OnOk(ReadControls(), m_env, &focus, &rewrite);
    if (rewrite)
        WriteControls();
    UpdateStates();
    if (ok) {
        accept();
        return;
    }
    // Comes last: a rewrite would drop the selection, and a control still disabled could not take
    // the focus.
    Focus(focus);
}
