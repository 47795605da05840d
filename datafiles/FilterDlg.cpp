/*
 * Binds Qt widgets to the fields of m_Data by pointer and copies values between the two sides in
 * bulk. The Add helpers register a widget under its numeric id, mostly together with the address
 * of the value it shows, and WriteControls and ReadControls walk those tables. An operator's
 * action takes one path: the widgets are read into the model, a model method runs, and the model
 * is written back. A model method can therefore change values, picker lists or enabled states
 * without knowing the widgets. OnInitDialog has to run before the event loop, because until then
 * the widgets show none of the model's values.
 */
#include "FilterDlg.h"

#include "FilterStrings.h"
#include "PackFilterDlg.h"

#include "common/ModuleStrings.h"
#include "platform/Dialogs.h"
#include "views/ZKNXMComboBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ids = zk::ids;
using Model = CFilterDlgModel;

namespace
{
constexpr int IDOK_BUTTON = 1;
constexpr int IDCANCEL_BUTTON = 2;
} // namespace

// Leaves the widgets without values: texts, picker items and enabled states come with the first
// WriteControls, called from OnInitDialog. This gives the caller room to set up m_Data between
// construction and DoModal.
CFilterDlg::CFilterDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(zk::LoadString(ids::IDS_FLT_CAPTION));
    BuildControls();
}

// The id lets WriteControls grey the label along with the fields it describes. A label made by
// AddText has no id and so stays enabled.
QLabel* CFilterDlg::AddLabel(int id, UINT textId)
{
    auto* l = new QLabel(zk::LoadString(textId), this);
    l->setObjectName(QString::number(id));
    m_controls.insert(id, l);
    return l;
}

QLabel* CFilterDlg::AddText(UINT textId)
{
    return new QLabel(zk::LoadString(textId), this);
}

// The widget keeps the address of value, so it must stay valid as long as the dialog does. A
// maxChars of 0 leaves Qt's own length limit in place.
QLineEdit* CFilterDlg::AddEdit(int id, QString* value, int maxChars)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::number(id));
    if (maxChars > 0)
        e->setMaxLength(maxChars);
    m_controls.insert(id, e);
    m_edits.insert(id, e);
    m_editValues.insert(e, value);
    return e;
}

QCheckBox* CFilterDlg::AddCheck(int id, UINT textId, int* value)
{
    auto* c = new QCheckBox(zk::LoadString(textId), this);
    c->setObjectName(QString::number(id));
    m_controls.insert(id, c);
    m_checkValues.insert(c, value);
    return c;
}

CZKNXMComboBox* CFilterDlg::AddPicker(int id, CFilterDlgModel::SPicker* picker)
{
    auto* c = new CZKNXMComboBox(this);
    c->setObjectName(QString::number(id));
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_controls.insert(id, c);
    m_pickers.insert(c, picker);
    // Marks the box as not yet filled. WriteControls compares this number with the picker's
    // nGeneration and loads the items when they differ.
    m_pickerGenerations.insert(c, -1);
    return c;
}

QPushButton* CFilterDlg::AddButton(int id, const QString& text)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::number(id));
    // Qt would otherwise let a focused push button take the Enter key in a dialog. With this off,
    // Enter goes to the OK button, which BuildControls makes the default.
    b->setAutoDefault(false);
    m_controls.insert(id, b);
    return b;
}

// Stores the choice as an int: 0 for the first radio, 1 for the second, and -1 when neither is
// set. For the action pair the first radio is IDC_DELETE, so choosing it gives m_nKeepMatching =
// 0.
void CFilterDlg::AddRadioPair(int firstId, int secondId, int* value, const QString& first, const QString& second)
{
    SRadioPair p;
    p.first = new QRadioButton(first, this);
    p.second = new QRadioButton(second, this);
    p.first->setObjectName(QString::number(firstId));
    p.second->setObjectName(QString::number(secondId));
    p.group = new QButtonGroup(this);
    p.group->addButton(p.first, 0);
    p.group->addButton(p.second, 1);
    p.value = value;
    m_controls.insert(firstId, p.first);
    m_controls.insert(secondId, p.second);
    m_radioPairs.push_back(p);
}

// Creation order matters here: a layout that looks a widget up in m_controls needs the Add call
// for it to have run before, since operator[] on a missing id would insert and return a null
// pointer.
void CFilterDlg::BuildControls()
{
    Model& d = m_Data;

    // ---- action and pre-filter actions ----
    auto* action = new QGroupBox(zk::LoadString(ids::IDS_FLT_ACTION), this);
    AddRadioPair(Model::IDC_DELETE, Model::IDC_KEEP, &d.m_nKeepMatching, zk::LoadString(ids::IDS_FLT_DELETE),
                 zk::LoadString(ids::IDS_FLT_KEEP));
    auto* al = new QVBoxLayout(action);
    al->addWidget(m_controls[Model::IDC_DELETE]);
    al->addWidget(m_controls[Model::IDC_KEEP]);
    auto* pre = new QGroupBox(zk::LoadString(ids::IDS_FLT_PRE_ACTIONS), this);
    auto* pl = new QVBoxLayout(pre);
    pl->addWidget(AddCheck(Model::IDC_NO_SAVE_DELETED, ids::IDS_FLT_NO_SAVE, &d.m_bNoSaveDeleted));
    pl->addWidget(AddCheck(Model::IDC_NO_PROCESS_DELETED, ids::IDS_FLT_NO_PROCESS, &d.m_bNoProcessDeleted));
    auto* top = new QHBoxLayout;
    top->addWidget(action, 1);
    top->addWidget(pre, 1);

    // ---- parameter rows ----
    auto* rows = new QGroupBox(zk::LoadString(ids::IDS_FLT_OPERATION), this);
    auto* rg = new QGridLayout(rows);
    rg->setHorizontalSpacing(4);
    rg->addWidget(AddText(ids::IDS_FLT_AND_OR), 0, 0);
    rg->addWidget(AddText(ids::IDS_FLT_PARAM), 0, 1);
    const UINT rangeLabels[3][2] = {{ids::IDS_FLT_GE1, ids::IDS_FLT_LE1},
                                    {ids::IDS_FLT_GE2, ids::IDS_FLT_LE2},
                                    {ids::IDS_FLT_GE3, ids::IDS_FLT_LE3}};
    // Each of the three ranges takes three grid columns: low, high and a "+" between ranges. Range
    // 0 uses columns 2, 3 and 4, range 1 uses 5, 6 and 7, and range 2 uses 8 and 9 with no "+"
    // after it. The edit rows below use the same arithmetic, so the headings stay above their
    // fields.
    for (int k = 0; k < 3; ++k) {
        rg->addWidget(AddText(rangeLabels[k][0]), 0, 2 + 3 * k);
        rg->addWidget(AddText(rangeLabels[k][1]), 0, 3 + 3 * k);
    }
    for (int r = 0; r < 4; ++r) {
        const int line = 1 + r;
        // The link joins a row to the one above it, so row 0 has none and row r uses entry r - 1
        // of the link arrays.
        if (r > 0) {
            AddRadioPair(Model::kRowLinkAnd[r - 1], Model::kRowLinkOr[r - 1], &d.m_nRowLink[r - 1], QString(),
                         QString());
            auto* links = new QHBoxLayout;
            links->addWidget(m_controls[Model::kRowLinkAnd[r - 1]]);
            links->addWidget(m_controls[Model::kRowLinkOr[r - 1]]);
            rg->addLayout(links, line, 0);
        }
        CZKNXMComboBox* picker = AddPicker(Model::kRowPicker[r], &d.m_Row[r]);
        picker->setMinimumContentsLength(22);
        rg->addWidget(picker, line, 1);
        for (int k = 0; k < 3; ++k) {
            QLineEdit* low = AddEdit(Model::kRangeLow[r][k], &d.m_strMin[r][k], Model::kRangeChars);
            QLineEdit* high = AddEdit(Model::kRangeHigh[r][k], &d.m_strMax[r][k], Model::kRangeChars);
            low->setMinimumWidth(70);
            high->setMinimumWidth(70);
            rg->addWidget(low, line, 2 + 3 * k);
            rg->addWidget(high, line, 3 + 3 * k);
            if (k < 2)
                rg->addWidget(new QLabel(QStringLiteral("+"), this), line, 4 + 3 * k);
        }
        // The activated signal comes from the operator's choice and not from setCurrentIndex, so
        // WriteControls does not set it off. The row number is captured by value because r changes
        // with the loop.
        connect(picker, &QComboBox::activated, this, [this, r] { Act([this, r] { m_Data.OnSelchangeParam(r); }); });
    }

    // ---- formula ----
    auto* formula = new QGroupBox(this);
    auto* fg = new QGridLayout(formula);
    QCheckBox* formulaCheck = AddCheck(Model::IDC_FORMULA, ids::IDS_FLT_FORMULA, &d.m_bFormula);
    // Act reads the widgets first, so m_bFormula already holds the new tick when OnFormulaCheck
    // runs. The other condition checkboxes below work the same way.
    connect(formulaCheck, &QCheckBox::clicked, this, [this] { Act([this] { m_Data.OnFormulaCheck(); }); });
    AddRadioPair(Model::IDC_FORMULA_AND, Model::IDC_FORMULA_OR, &d.m_nFormulaLink, QString(), QString());
    auto* fhead = new QHBoxLayout;
    fhead->addWidget(AddLabel(Model::IDC_FORMULA_LINK_LABEL, ids::IDS_FLT_FORMULA_LINK));
    fhead->addWidget(m_controls[Model::IDC_FORMULA_AND]);
    fhead->addWidget(m_controls[Model::IDC_FORMULA_OR]);
    fhead->addSpacing(12);
    fhead->addWidget(formulaCheck);
    fhead->addStretch(1);
    fg->addLayout(fhead, 0, 0, 1, 15);
    fg->addWidget(AddLabel(Model::IDC_P1_LABEL, ids::IDS_FLT_FORMULA_P1), 1, 0);
    fg->addWidget(AddLabel(Model::IDC_A_LABEL, 0), 1, 3);
    fg->addWidget(AddLabel(Model::IDC_DA_LABEL, 0), 1, 5);
    fg->addWidget(AddLabel(Model::IDC_P2_LABEL, ids::IDS_FLT_FORMULA_P2), 1, 8);
    fg->addWidget(AddLabel(Model::IDC_B_LABEL, 0), 1, 11);
    fg->addWidget(AddLabel(Model::IDC_DB_LABEL, 0), 1, 13);
    // These four labels were created with text id 0 and get their fixed text here. The cast holds
    // because AddLabel registered a QLabel under each of these ids.
    static_cast<QLabel*>(m_controls[Model::IDC_A_LABEL])->setText(QStringLiteral("a"));
    static_cast<QLabel*>(m_controls[Model::IDC_DA_LABEL])->setText(QStringLiteral("delta a"));
    static_cast<QLabel*>(m_controls[Model::IDC_B_LABEL])->setText(QStringLiteral("b"));
    static_cast<QLabel*>(m_controls[Model::IDC_DB_LABEL])->setText(QStringLiteral("delta b"));
    CZKNXMComboBox* p1 = AddPicker(Model::IDC_P1, &d.m_P1);
    p1->setMinimumContentsLength(18);
    fg->addWidget(p1, 2, 0);
    fg->addWidget(AddPicker(Model::IDC_COMPARE, &d.m_Compare), 2, 1);
    fg->addWidget(new QLabel(QStringLiteral("["), this), 2, 2);
    fg->addWidget(AddEdit(Model::IDC_A, &d.m_strA), 2, 3);
    fg->addWidget(new QLabel(QStringLiteral("+/-"), this), 2, 4);
    fg->addWidget(AddEdit(Model::IDC_DA, &d.m_strDA), 2, 5);
    fg->addWidget(new QLabel(QStringLiteral("]"), this), 2, 6);
    fg->addWidget(AddPicker(Model::IDC_OPERATION, &d.m_Operation), 2, 7);
    CZKNXMComboBox* p2 = AddPicker(Model::IDC_P2, &d.m_P2);
    p2->setMinimumContentsLength(18);
    fg->addWidget(p2, 2, 8);
    fg->addWidget(AddPicker(Model::IDC_SIGN, &d.m_Sign), 2, 9);
    fg->addWidget(new QLabel(QStringLiteral("["), this), 2, 10);
    fg->addWidget(AddEdit(Model::IDC_B, &d.m_strB), 2, 11);
    fg->addWidget(new QLabel(QStringLiteral("+/-"), this), 2, 12);
    fg->addWidget(AddEdit(Model::IDC_DB, &d.m_strDB), 2, 13);
    fg->addWidget(new QLabel(QStringLiteral("]"), this), 2, 14);
    for (int id : {Model::IDC_A, Model::IDC_DA, Model::IDC_B, Model::IDC_DB})
        m_edits[id]->setMaximumWidth(70);
    // The operator pickers wide enough for their longest item (">=", "exp").
    for (int id : {Model::IDC_COMPARE, Model::IDC_OPERATION, Model::IDC_SIGN}) {
        auto* box = static_cast<QComboBox*>(m_controls[id]);
        box->setMinimumContentsLength(3);
    }

    // ---- region, common mode, bursts, over-long durations ----
    auto* more = new QGroupBox(this);
    auto* mg = new QGridLayout(more);
    // Puts a caption and an AND/OR pair into one grid cell. AddRadioPair must have been called for
    // both ids before this.
    auto linkCell = [this](int labelId, UINT labelText, int first, int second) {
        auto* h = new QHBoxLayout;
        h->addWidget(AddLabel(labelId, labelText));
        h->addWidget(m_controls[first]);
        h->addWidget(m_controls[second]);
        return h;
    };
    AddRadioPair(Model::IDC_REGION_AND, Model::IDC_REGION_OR, &d.m_nRegionLink, QString(), QString());
    mg->addLayout(linkCell(Model::IDC_REGION_LINK_LABEL, ids::IDS_FLT_REGION_LINK, Model::IDC_REGION_AND,
                           Model::IDC_REGION_OR),
                  0, 0);
    mg->addWidget(AddCheck(Model::IDC_REGION, ids::IDS_FLT_REGION, &d.m_bRegion), 0, 1);
    QLineEdit* regionWnd = AddEdit(Model::IDC_REGION_WND, &d.m_strRegionWnd);
    // The title is for display and the operator cannot edit it. It is still bound like other
    // edits, so ReadControls copies the same text back to m_strRegionWnd.
    regionWnd->setReadOnly(true);
    mg->addWidget(regionWnd, 0, 2, 1, 2);

    AddRadioPair(Model::IDC_COMMON_AND, Model::IDC_COMMON_OR, &d.m_nCommonModeLink, QString(), QString());
    mg->addLayout(linkCell(Model::IDC_COMMON_LINK_LABEL, ids::IDS_FLT_FORMULA_LINK, Model::IDC_COMMON_AND,
                           Model::IDC_COMMON_OR),
                  1, 0);
    QCheckBox* common = AddCheck(Model::IDC_COMMON, ids::IDS_FLT_COMMON, &d.m_bCommonMode);
    connect(common, &QCheckBox::clicked, this, [this] { Act([this] { m_Data.OnCommonModeCheck(); }); });
    mg->addWidget(common, 1, 1);
    mg->addWidget(AddLabel(Model::IDC_MAX_TIME_DIFF_LABEL, ids::IDS_FLT_MAX_DT), 1, 2);
    QLineEdit* diff = AddEdit(Model::IDC_MAX_TIME_DIFF, &d.m_strMaxTimeDiff, 10);
    diff->setMaximumWidth(80);
    mg->addWidget(diff, 1, 3);

    AddRadioPair(Model::IDC_PACK_AND, Model::IDC_PACK_OR, &d.m_nPackLink, QString(), QString());
    mg->addLayout(
        linkCell(Model::IDC_PACK_LINK_LABEL, ids::IDS_FLT_PACK_LINK, Model::IDC_PACK_AND, Model::IDC_PACK_OR), 2, 0);
    QCheckBox* pack = AddCheck(Model::IDC_PACK, ids::IDS_FLT_PACK, &d.m_bPack);
    connect(pack, &QCheckBox::clicked, this, [this] { Act([this] { m_Data.OnPackCheck(); }); });
    mg->addWidget(pack, 2, 1);
    QPushButton* packParams = AddButton(Model::IDC_PACK_PARAMS, zk::LoadString(ids::IDS_FLT_PACK_PARAMS));
    // Connected directly and not through Act, because the handler runs a nested modal dialog
    // between its own reading and writing.
    connect(packParams, &QPushButton::clicked, this, &CFilterDlg::OnPackParams);
    mg->addWidget(packParams, 2, 2, Qt::AlignLeft);

    AddRadioPair(Model::IDC_LONG_DUR_AND, Model::IDC_LONG_DUR_OR, &d.m_nLongDurLink, QString(), QString());
    mg->addLayout(linkCell(Model::IDC_LONG_DUR_LINK_LABEL, ids::IDS_FLT_LONG_DUR_LINK, Model::IDC_LONG_DUR_AND,
                           Model::IDC_LONG_DUR_OR),
                  3, 0);
    QCheckBox* longDur = AddCheck(Model::IDC_LONG_DUR, ids::IDS_FLT_LONG_DUR, &d.m_bLongDur);
    connect(longDur, &QCheckBox::clicked, this, [this] { Act([this] { m_Data.OnLongDurCheck(); }); });
    mg->addWidget(longDur, 3, 1, 1, 3);
    mg->setColumnStretch(2, 1);

    // ---- additional actions ----
    auto* extra = new QGroupBox(zk::LoadString(ids::IDS_FLT_MORE), this);
    auto* xl = new QVBoxLayout(extra);
    xl->addWidget(AddCheck(Model::IDC_DEL_PARAM, ids::IDS_FLT_DEL_PARAM, &d.m_bDelParam));
    xl->addWidget(AddCheck(Model::IDC_DEL_NOISE, ids::IDS_FLT_DEL_NOISE, &d.m_bDelNoise));

    // ---- buttons ----
    QPushButton* prev = AddButton(Model::IDC_PREV, QStringLiteral("<---"));
    QPushButton* next = AddButton(Model::IDC_NEXT, QStringLiteral("--->"));
    QPushButton* clear = AddButton(Model::IDC_CLEAR, zk::LoadString(ids::IDS_FLT_CLEAR));
    QPushButton* load = AddButton(Model::IDC_LOAD_FLT, zk::LoadString(ids::IDS_FLT_LOAD_FLT));
    QPushButton* save = AddButton(Model::IDC_SAVE_FLT, zk::LoadString(ids::IDS_FLT_SAVE_FLT));
    QPushButton* ok = AddButton(IDOK_BUTTON, zk::LoadString(ids::IDS_OK));
    QPushButton* cancel = AddButton(IDCANCEL_BUTTON, zk::LoadString(ids::IDS_CANCEL));
    ok->setDefault(true);
    connect(prev, &QPushButton::clicked, this, [this] { Act([this] { m_Data.OnPrevFilter(); }); });
    connect(next, &QPushButton::clicked, this, [this] { Act([this] { m_Data.OnNextFilter(); }); });
    connect(clear, &QPushButton::clicked, this, [this] { Act([this] { m_Data.OnClear(); }); });
    connect(load, &QPushButton::clicked, this, [this] { Act([this] { m_Data.OnLoadFlt(); }); });
    connect(save, &QPushButton::clicked, this, &CFilterDlg::OnSaveFlt);
    connect(ok, &QPushButton::clicked, this, &CFilterDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {prev, next, clear, load, save})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(rows);
    main->addWidget(formula);
    main->addWidget(more);
    main->addWidget(extra);
    main->addLayout(buttons);
}

// ---- Values and controls -------------------------------------------------------------------------

void CFilterDlg::WriteControls()
{
    // While this is set, Act returns at once. A signal raised by the updates below would otherwise
    // read half-written widgets back over the model.
    m_bWriting = true;
    // Unchanged text is skipped, because setText would move the cursor and drop the selection and
    // undo history of a field the operator is working in.
    for (auto it = m_editValues.cbegin(); it != m_editValues.cend(); ++it)
        if (it.key()->text() != *it.value())
            it.key()->setText(*it.value());
    for (auto it = m_checkValues.cbegin(); it != m_checkValues.cend(); ++it)
        it.key()->setChecked(*it.value() != 0);
    for (const SRadioPair& p : m_radioPairs) {
        // Neither radio set: the group lets both go for a moment.
        p.group->setExclusive(false);
        p.first->setChecked(*p.value == 0);
        p.second->setChecked(*p.value == 1);
        p.group->setExclusive(true);
    }
    for (auto it = m_pickers.cbegin(); it != m_pickers.cend(); ++it) {
        CZKNXMComboBox* box = it.key();
        const CFilterDlgModel::SPicker* picker = it.value();
        // Items are reloaded when the model has replaced the list since the last write, which
        // SPicker::SetItems signals by raising nGeneration. A mere change of selection skips the
        // reload.
        if (m_pickerGenerations.value(box) != picker->nGeneration) {
            box->RemoveAllItems();
            for (const zk::hitparams::SHitParam& item : picker->items)
                box->AddItem(item.strLabel, item.nCode);
            box->FillList();
            m_pickerGenerations[box] = picker->nGeneration;
        }
        // Must come after the reload, since clearing and filling a box disturbs its current index.
        // The index is used unchanged in both directions, so the box has to hold the items in the
        // order of picker->items; -1 shows no selection.
        box->setCurrentIndex(picker->nSel);
    }
    // OK and Cancel are left out, so the dialog can be closed whatever the model has disabled.
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it)
        if (it.key() != IDOK_BUTTON && it.key() != IDCANCEL_BUTTON)
            it.value()->setEnabled(m_Data.IsEnabled(it.key()));
    m_bWriting = false;
}

// Copies the widgets as they are, disabled ones included, without checking them. Texts are parsed
// later by the model in its own ReadControls. A pair with neither radio set is kept as -1, which
// WriteControls shows as two empty radios again.
void CFilterDlg::ReadControls()
{
    for (auto it = m_editValues.cbegin(); it != m_editValues.cend(); ++it)
        *it.value() = it.key()->text();
    for (auto it = m_checkValues.cbegin(); it != m_checkValues.cend(); ++it)
        *it.value() = it.key()->isChecked() ? 1 : 0;
    for (const SRadioPair& p : m_radioPairs)
        *p.value = p.first->isChecked() ? 0 : (p.second->isChecked() ? 1 : -1);
    for (auto it = m_pickers.cbegin(); it != m_pickers.cend(); ++it)
        it.value()->nSel = it.key()->currentIndex();
}

void CFilterDlg::Act(const std::function<void()>& action)
{
    if (m_bWriting)
        return;
    ReadControls();
    action();
    WriteControls();
}

// An id of 0, or one that is not an edit field, finds nothing and leaves the focus alone.
// Selecting the whole text lets the operator type a replacement straight away.
void CFilterDlg::Focus(int id)
{
    QLineEdit* e = m_edits.value(id);
    if (!e)
        return;
    e->setFocus();
    e->selectAll();
}

void CFilterDlg::OnInitDialog()
{
    const int pressOk = m_Data.OnInitDialog();
    WriteControls();
    // OnInitDialog runs before the modal loop, so accepting here would come too early. The zero
    // timer delays OnOk until events are processed, and the usual checks still apply: if they
    // fail, the dialog stays open.
    if (pressOk)
        QTimer::singleShot(0, this, &CFilterDlg::OnOk);
}

int CFilterDlg::DoModal()
{
    OnInitDialog();
    return platform::RunModal(*this);
}

// Does the work of Act by hand because it needs the model's result. The focus id stays 0 when the
// refusal concerns no single field, such as when no filter is chosen.
void CFilterDlg::OnOk()
{
    int focus = 0;
    ReadControls();
    const int close = m_Data.OnOK(&focus);
    WriteControls();
    if (close) {
        accept();
        return;
    }
    Focus(focus);
}

// The dialog stays open whatever the outcome. If a field was refused, nothing is saved and the
// focus moves to that field.
void CFilterDlg::OnSaveFlt()
{
    int focus = 0;
    ReadControls();
    m_Data.OnSaveFlt(&focus);
    WriteControls();
    Focus(focus);
}

void CFilterDlg::OnPackParams()
{
    // Brings m_nKeepMatching up to date before it is handed to the burst dialog, since the
    // operator may have switched the radio since the last action.
    ReadControls();
    CPackFilterDlg pack(this);
    // The burst dialog shows the filter's own action (radio 1170 deletes the matching records).
    pack.m_Data.m_nAction = m_Data.m_nKeepMatching ? 1 : 0;
    pack.m_Data.SetParams(m_Data.m_PackData, &m_Data.m_arrChan1, &m_Data.m_arrChan2, &m_Data.m_arrChan3,
                          m_Data.m_szChanSep);
    // The edited parameters are taken over on IDOK alone. They have no widget in this window and
    // reach the filter record later through BuildRecord.
    if (pack.DoModal() == IDOK)
        pack.m_Data.GetParams(&m_Data.m_PackData);
    WriteControls();
}
