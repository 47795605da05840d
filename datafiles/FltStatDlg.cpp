/*
 * Builds a form of read-only fields, radio pairs and check boxes and copies the values of a model
 * into it. The Add helpers create a widget, register it by number in m_controls and, for bound
 * widgets, keep a pointer to the model member it shows. Refresh walks these tables, writes the
 * values and then sets the enabled states. Create refreshes before it shows the window; after that
 * a changed model value appears only through another Refresh, except for progress and counts,
 * whose setters write model and widget together.
 */
#include "FltStatDlg.h"

#include "FilterDlgModel.h"
#include "FilterStrings.h"

#include "common/ModuleStrings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWindow>

namespace ids = zk::ids;
using Model = CFltStatDlgModel;

// The model is held by reference, and the tables filled here keep the addresses of its members, so
// it has to stay in place for as long as Refresh can be called. Construction takes only addresses,
// not values: the fields stay empty until the first Refresh.
CFltStatDlg::CFltStatDlg(CFltStatDlgModel& model) : QDialog(nullptr), m_Model(model)
{
    // No Qt parent: the progress window disables the view's window, and the echo is to stay
    // readable meanwhile.
    setWindowTitle(zk::LoadString(ids::IDS_FST_CAPTION));
    BuildControls();
}

CFltStatDlg::~CFltStatDlg() = default;

// With a value pointer the field joins m_texts and Refresh fills it; with null the caller has to
// write it by id. A width of 0 leaves the size to the layout. Ids have to be unique, because a
// second insert under the same id replaces the first widget in m_controls.
QLineEdit* CFltStatDlg::AddText(int id, QString* value, int width)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::number(id));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    if (width > 0)
        e->setFixedWidth(width);
    m_controls.insert(id, e);
    if (value)
        m_texts.insert(e, value);
    return e;
}

// Passes no value pointer because the model holds these values as numbers. Refresh formats each
// one and writes it by id, so a new number field also needs its own line there.
QLineEdit* CFltStatDlg::AddNumber(int id)
{
    QLineEdit* e = AddText(id, nullptr, 90);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// Labels are registered like the fields, so that the model can grey a caption together with the
// condition it belongs to.
QLabel* CFltStatDlg::AddLabel(int id, UINT textId)
{
    auto* l = new QLabel(zk::LoadString(textId), this);
    l->setObjectName(QString::number(id));
    m_controls.insert(id, l);
    return l;
}

QCheckBox* CFltStatDlg::AddCheck(int id, UINT textId, int* value)
{
    auto* c = new QCheckBox(textId ? zk::LoadString(textId) : QString(), this);
    c->setObjectName(QString::number(id));
    // Without mouse events and focus the user cannot toggle the box, while it keeps the look of a
    // normal control. Its state changes only through setChecked in Refresh.
    c->setAttribute(Qt::WA_TransparentForMouseEvents);
    c->setFocusPolicy(Qt::NoFocus);
    m_controls.insert(id, c);
    m_checks.insert(c, value);
    return c;
}

// The value behind a pair is 0 for the first button and 1 for the second; anything else, such as
// the model's initial -1, leaves both unchecked. The order of the two ids therefore carries
// meaning.
void CFltStatDlg::AddRadioPair(int first, int second, int* value, const QString& firstText, const QString& secondText)
{
    SRadioPair p;
    p.first = new QRadioButton(firstText, this);
    p.second = new QRadioButton(secondText, this);
    p.first->setObjectName(QString::number(first));
    p.second->setObjectName(QString::number(second));
    for (QRadioButton* b : {p.first, p.second}) {
        // Auto-exclusive buttons with the same parent form one group, and several pairs end up in
        // the same group box, so checking one pair would clear another. An exclusive button that
        // is checked also ignores setChecked(false), which Refresh relies on to clear it.
        b->setAutoExclusive(false);
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        b->setFocusPolicy(Qt::NoFocus);
    }
    p.value = value;
    m_controls.insert(first, p.first);
    m_controls.insert(second, p.second);
    m_radios.push_back(p);
}

// The id has to be registered before its alias. An unknown id would store a null pointer under the
// alias, and Refresh calls setEnabled on every entry of m_controls.
void CFltStatDlg::AddAlias(int alias, int id)
{
    // The pointer is copied out first: inserting may move the hash's entries, and with them any
    // reference into the hash (what operator[] returns).
    QWidget* const control = m_controls.value(id);
    m_controls.insert(alias, control);
}

void CFltStatDlg::BuildControls()
{
    Model& m = m_Model;
    // Lays out a caption and a radio pair in one line. The pair must already exist, since
    // operator[] on a missing id would add a null entry instead of failing. The returned layout
    // has no owner until the caller adds it to another one.
    auto linkCell = [this](int label, UINT text, int first, int second) {
        auto* h = new QHBoxLayout;
        h->addWidget(AddLabel(label, text));
        h->addWidget(m_controls[first]);
        h->addWidget(m_controls[second]);
        h->addStretch(1);
        return h;
    };

    // ---- files ----
    auto* files = new QGridLayout;
    files->addWidget(AddLabel(28032, ids::IDS_FST_SOURCE), 0, 0);
    files->addWidget(AddText(Model::IDC_SOURCE, &m.m_strSource), 0, 1);
    files->addWidget(AddLabel(28142, ids::IDS_FST_RESULT), 1, 0);
    files->addWidget(AddText(Model::IDC_RESULT, &m.m_strResult), 1, 1);
    files->setColumnStretch(1, 1);

    // ---- rows ----
    auto* criteria = new QGroupBox(zk::LoadString(ids::IDS_FST_CRITERIA), this);
    m_controls.insert(28143, criteria);
    auto* rg = new QGridLayout(criteria);
    rg->setHorizontalSpacing(4);
    rg->addWidget(AddLabel(28151, ids::IDS_FST_AND_OR), 0, 0);
    rg->addWidget(AddLabel(28149, ids::IDS_FST_PARAM), 0, 1);
    // Caption ids and texts per range, lower bound first. Range k takes grid columns 2 + 2k and 3
    // + 2k, so k = 2 gives columns 6 and 7; the fields below use the same formula and have to stay
    // in step.
    const int headIds[3][2] = {{28147, 28148}, {28156, 28157}, {28158, 28159}};
    const UINT headTexts[3][2] = {{ids::IDS_FST_GE1, ids::IDS_FST_LE1},
                                  {ids::IDS_FST_GE2, ids::IDS_FST_LE2},
                                  {ids::IDS_FST_GE3, ids::IDS_FST_LE3}};
    for (int k = 0; k < 3; ++k) {
        rg->addWidget(AddLabel(headIds[k][0], headTexts[k][0]), 0, 2 + 2 * k);
        rg->addWidget(AddLabel(headIds[k][1], headTexts[k][1]), 0, 3 + 2 * k);
    }
    // Condition r sits in grid row 1 + r, below the headings, which leaves row 5 for the operation
    // caption. The first condition has nothing before it to be linked to, so the link arrays have
    // three entries and row r uses entry r - 1.
    for (int r = 0; r < 4; ++r) {
        if (r > 0) {
            AddRadioPair(Model::kLinkAnd[r - 1], Model::kLinkOr[r - 1], &m.m_nLink[r - 1]);
            auto* links = new QHBoxLayout;
            links->addWidget(m_controls[Model::kLinkAnd[r - 1]]);
            links->addWidget(m_controls[Model::kLinkOr[r - 1]]);
            rg->addLayout(links, 1 + r, 0);
        }
        QLineEdit* name = AddText(Model::kName[r], &m.m_strName[r]);
        name->setMinimumWidth(190);
        rg->addWidget(name, 1 + r, 1);
        for (int k = 0; k < 3; ++k) {
            rg->addWidget(AddText(Model::kLower[r][k], &m.m_strLower[r][k], 95), 1 + r, 2 + 2 * k);
            rg->addWidget(AddText(Model::kUpper[r][k], &m.m_strUpper[r][k], 95), 1 + r, 3 + 2 * k);
        }
    }
    rg->addWidget(AddLabel(28150, ids::IDS_FST_OPERATION), 5, 1);
    rg->setColumnStretch(1, 1);

    // ---- action and additional actions ----
    auto* action = new QGroupBox(zk::LoadString(ids::IDS_FST_ACTION), this);
    m_controls.insert(28013, action);
    // Delete comes first because m_nAction is 0 for deleting and 1 for keeping; swapping the ids
    // would show the opposite action.
    AddRadioPair(Model::IDC_DELETE, Model::IDC_KEEP, &m.m_nAction, zk::LoadString(ids::IDS_FST_DELETE),
                 zk::LoadString(ids::IDS_FST_KEEP));
    auto* al = new QVBoxLayout(action);
    al->addWidget(m_controls[Model::IDC_DELETE]);
    al->addWidget(m_controls[Model::IDC_KEEP]);
    auto* more = new QGroupBox(zk::LoadString(ids::IDS_FST_MORE), this);
    m_controls.insert(28166, more);
    auto* ml = new QVBoxLayout(more);
    ml->addWidget(AddCheck(Model::IDC_DEL_PARAM, ids::IDS_FST_DEL_PARAM, &m.m_bDelParam));
    ml->addWidget(AddCheck(Model::IDC_DEL_NOISE, ids::IDS_FST_DEL_NOISE, &m.m_bDelNoise));
    auto* actions = new QHBoxLayout;
    actions->addWidget(action, 1);
    actions->addWidget(more, 1);

    // ---- formula ----
    auto* formula = new QGroupBox(this);
    auto* fg = new QGridLayout(formula);
    // Created before linkCell runs, because linkCell fetches both buttons from m_controls. The
    // pairs of the next group follow the same order.
    AddRadioPair(Model::IDC_FORMULA_AND, Model::IDC_FORMULA_OR, &m.m_nFormulaLink);
    auto* fhead = linkCell(Model::IDC_FORMULA_LINK_LABEL, ids::IDS_FST_FORMULA_LINK, Model::IDC_FORMULA_AND,
                           Model::IDC_FORMULA_OR);
    // linkCell returns the caption, two buttons and a stretch as items 0 to 3. The spacing goes in
    // at 3 and the check box at 4, which pushes the stretch to 5 and keeps the whole line to the
    // left.
    fhead->insertSpacing(3, 12);
    fhead->insertWidget(4, AddCheck(Model::IDC_FORMULA, ids::IDS_FST_FORMULA, &m.m_bFormula));
    AddAlias(28160, Model::IDC_FORMULA);
    // The link line spans all 15 columns, 0 to 14, of the formula row, so its width does not widen
    // any single column there.
    fg->addLayout(fhead, 0, 0, 1, 15);
    fg->addWidget(AddLabel(Model::IDC_P1_LABEL, ids::IDS_FST_P1), 1, 0);
    fg->addWidget(AddLabel(Model::IDC_P2_LABEL, ids::IDS_FST_P2), 1, 8);
    const struct {
        int id;
        const char* text;
        int column;
    } numberLabels[] = {{Model::IDC_A_LABEL, "a", 3},
                        {Model::IDC_DA_LABEL, "delta a", 5},
                        {Model::IDC_B_LABEL, "b", 11},
                        {Model::IDC_DB_LABEL, "delta b", 13}};
    // These captions are literals and not string resources, so AddLabel does not fit. They still
    // need the entry in m_controls, through which EnableFormula greys them.
    for (const auto& l : numberLabels) {
        auto* label = new QLabel(QString::fromLatin1(l.text), this);
        label->setObjectName(QString::number(l.id));
        m_controls.insert(l.id, label);
        fg->addWidget(label, 1, l.column);
    }
    fg->addWidget(AddText(Model::IDC_X, &m.m_strX), 2, 0);
    fg->addWidget(AddText(Model::IDC_COMPARE, &m.m_strCompare, 40), 2, 1);
    // The brackets and +/- signs have no id and are not registered, so Refresh does not touch
    // their enabled state.
    fg->addWidget(new QLabel(QStringLiteral("["), this), 2, 2);
    fg->addWidget(AddNumber(Model::IDC_A), 2, 3);
    fg->addWidget(new QLabel(QStringLiteral("+/-"), this), 2, 4);
    fg->addWidget(AddNumber(Model::IDC_DA), 2, 5);
    fg->addWidget(new QLabel(QStringLiteral("]"), this), 2, 6);
    fg->addWidget(AddText(Model::IDC_FUNCTION, &m.m_strFunction, 40), 2, 7);
    fg->addWidget(AddText(Model::IDC_Y, &m.m_strY), 2, 8);
    fg->addWidget(AddText(Model::IDC_SIGN, &m.m_strSign, 40), 2, 9);
    fg->addWidget(new QLabel(QStringLiteral("["), this), 2, 10);
    fg->addWidget(AddNumber(Model::IDC_B), 2, 11);
    fg->addWidget(new QLabel(QStringLiteral("+/-"), this), 2, 12);
    fg->addWidget(AddNumber(Model::IDC_DB), 2, 13);
    fg->addWidget(new QLabel(QStringLiteral("]"), this), 2, 14);
    fg->setColumnStretch(0, 1);
    fg->setColumnStretch(8, 1);

    // ---- region, common mode, bursts, over-long durations ----
    auto* other = new QGroupBox(this);
    auto* og = new QGridLayout(other);
    AddRadioPair(Model::IDC_REGION_AND, Model::IDC_REGION_OR, &m.m_nRegionLink);
    og->addLayout(linkCell(Model::IDC_REGION_LINK_LABEL, ids::IDS_FST_REGION_LINK, Model::IDC_REGION_AND,
                           Model::IDC_REGION_OR),
                  0, 0);
    og->addWidget(AddCheck(Model::IDC_REGION, ids::IDS_FST_REGION, &m.m_bRegion), 0, 1);
    AddAlias(28161, Model::IDC_REGION);
    // Spans columns 2 and 3, which the common-mode line below uses for its window caption and
    // number.
    og->addWidget(AddText(Model::IDC_REGION_TEXT, &m.m_strRegion), 0, 2, 1, 2);

    AddRadioPair(Model::IDC_COMMON_AND, Model::IDC_COMMON_OR, &m.m_nCommonModeLink);
    og->addLayout(linkCell(Model::IDC_COMMON_LINK_LABEL, ids::IDS_FST_COMMON_LINK, Model::IDC_COMMON_AND,
                           Model::IDC_COMMON_OR),
                  1, 0);
    og->addWidget(AddCheck(Model::IDC_COMMON, ids::IDS_FST_COMMON, &m.m_bCommonMode), 1, 1);
    AddAlias(28162, Model::IDC_COMMON);
    og->addWidget(AddLabel(Model::IDC_COMMON_WINDOW_LABEL, ids::IDS_FST_MAX_DT), 1, 2);
    og->addWidget(AddNumber(Model::IDC_COMMON_WINDOW), 1, 3);

    AddRadioPair(Model::IDC_PACK_AND, Model::IDC_PACK_OR, &m.m_nPackLink);
    og->addLayout(
        linkCell(Model::IDC_PACK_LINK_LABEL, ids::IDS_FST_PACK_LINK, Model::IDC_PACK_AND, Model::IDC_PACK_OR), 2, 0);
    og->addWidget(AddCheck(Model::IDC_PACK, ids::IDS_FST_PACK, &m.m_bPack), 2, 1);
    AddAlias(28163, Model::IDC_PACK);
    // The button is put in no layout and so takes up no room, but it is registered and Control can
    // return it. The explicit hide keeps it hidden when the dialog is shown.
    auto* packParams = new QPushButton(zk::LoadString(ids::IDS_FST_PACK_PARAMS), this);
    packParams->setObjectName(QString::number(Model::IDC_PACK_PARAMS));
    packParams->hide(); // the parameters are the filtering dialog's
    m_controls.insert(Model::IDC_PACK_PARAMS, packParams);

    AddRadioPair(Model::IDC_LONG_AND, Model::IDC_LONG_OR, &m.m_nLongDurLink);
    og->addLayout(
        linkCell(Model::IDC_LONG_LINK_LABEL, ids::IDS_FST_LONG_LINK, Model::IDC_LONG_AND, Model::IDC_LONG_OR), 3, 0);
    og->addWidget(AddCheck(Model::IDC_LONG, ids::IDS_FST_LONG, &m.m_bLongDur), 3, 1, 1, 3);
    AddAlias(28165, Model::IDC_LONG);
    og->setColumnStretch(2, 1);

    // ---- state ----
    auto* state = new QGroupBox(zk::LoadString(ids::IDS_FST_STATE), this);
    m_controls.insert(28144, state);
    auto* sg = new QGridLayout(state);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QString::number(Model::IDC_PROGRESS));
    // The bar works in percent and ignores a setValue outside 0 to 100.
    m_pProgress->setRange(0, 100);
    m_pProgress->setTextVisible(false);
    m_controls.insert(Model::IDC_PROGRESS, m_pProgress);
    sg->addWidget(m_pProgress, 0, 0, 1, 6);
    sg->addWidget(AddLabel(28145, ids::IDS_FST_READ), 1, 0);
    sg->addWidget(AddNumber(Model::IDC_READ), 1, 1);
    sg->addWidget(AddLabel(28146, ids::IDS_FST_SAVED), 1, 2);
    sg->addWidget(AddNumber(Model::IDC_SAVED), 1, 3);
    QLabel* toGoLabel = AddLabel(Model::IDC_TO_GO_LABEL, ids::IDS_FST_TO_GO);
    QLineEdit* toGo = AddNumber(Model::IDC_TO_GO);
    // Hidden explicitly, so that showing the dialog does not bring them up with the other
    // children. A hidden widget takes no space in the grid.
    toGoLabel->hide();
    toGo->hide();
    sg->addWidget(toGoLabel, 1, 4);
    sg->addWidget(toGo, 1, 5);
    sg->setColumnStretch(4, 1);
    auto* ok = new QPushButton(zk::LoadString(ids::IDS_FST_OK), this);
    ok->setObjectName(QString::number(Model::IDC_OK));
    ok->hide();
    m_controls.insert(Model::IDC_OK, ok);

    auto* main = new QVBoxLayout(this);
    main->addLayout(files);
    main->addWidget(criteria);
    main->addLayout(actions);
    main->addWidget(formula);
    main->addWidget(other);
    main->addWidget(state);
}

// Values are written first, then the enabled states from the model, then radio buttons and check
// boxes are disabled. That last step has to follow the pass over m_controls, which would otherwise
// enable them again. An aliased widget is visited there once per id.
void CFltStatDlg::Refresh()
{
    Model& m = m_Model;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        it.key()->setText(*it.value());
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
        it.key()->setChecked(*it.value() != 0);
    // Both buttons are set explicitly, so that a pair whose value went back to -1 loses its old
    // mark.
    for (const SRadioPair& p : m_radios) {
        p.first->setChecked(*p.value == 0);
        p.second->setChecked(*p.value == 1);
    }
    // The cast is unchecked and operator[] adds a null entry for an unknown id, so only ids
    // created through AddText or AddNumber may be passed.
    const auto number = [this](int id, const QString& text) { static_cast<QLineEdit*>(m_controls[id])->setText(text); };
    number(Model::IDC_A, CFilterDlgModel::FloatText(m.m_fA));
    number(Model::IDC_DA, CFilterDlgModel::FloatText(m.m_fDA));
    number(Model::IDC_B, CFilterDlgModel::FloatText(m.m_fB));
    number(Model::IDC_DB, CFilterDlgModel::FloatText(m.m_fDB));
    number(Model::IDC_COMMON_WINDOW, QString::number(m.m_nCommonModeWindow));
    number(Model::IDC_READ, QString::number(m.m_nRead));
    number(Model::IDC_SAVED, QString::number(m.m_nSaved));
    number(Model::IDC_TO_GO, QString::number(m.m_nToGo));
    m_pProgress->setValue(m.m_nProgress);
    // Every control of the echo is read-only: the enabled state shows which conditions apply.
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it)
        it.value()->setEnabled(m.IsEnabled(it.key()));
    for (const SRadioPair& p : m_radios)
        for (QRadioButton* b : {p.first, p.second})
            b->setEnabled(false);
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
        it.key()->setEnabled(false);
}

// The values go in before the window appears, so its first paint already shows the model. Whatever
// is filled in later needs another Refresh.
void CFltStatDlg::Create(QWidget* parent)
{
    Refresh();
    // Forces the native window to exist now; without it windowHandle() can still be null before
    // the first show. The transient parent is set before show so that the window system stacks the
    // dialog above the parent's window. If either handle is missing, the dialog is shown without
    // that link.
    winId();
    if (parent && parent->window()->windowHandle() && windowHandle())
        windowHandle()->setTransientParent(parent->window()->windowHandle());
    show();
}

// The model stores the percentage as given, while the bar keeps its old value when the number is
// out of range.
void CFltStatDlg::SetProgress(int percent)
{
    m_Model.m_nProgress = percent;
    m_pProgress->setValue(percent);
    // Handles pending events for up to about 50 ms, so that the window repaints while the caller
    // is busy on this thread. User input and other handlers can run inside this call, so the
    // caller's state has to be consistent before it.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Does not process events itself: new counts become visible at the next SetProgress or when
// control returns to the event loop. Calling it before SetProgress shows both together.
void CFltStatDlg::SetCounts(int32_t read, int32_t saved)
{
    m_Model.m_nRead = read;
    m_Model.m_nSaved = saved;
    static_cast<QLineEdit*>(m_controls[Model::IDC_READ])->setText(QString::number(read));
    static_cast<QLineEdit*>(m_controls[Model::IDC_SAVED])->setText(QString::number(saved));
}
