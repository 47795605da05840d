/*
 * Lets the user edit the level checks and quality points held in m_Params.NT, with a text edit and
 * an up-down control for each value. The caller fills m_Params after construction; the first show
 * clamps it and loads the controls. From then on the edits hold the working values: OnSpin reads
 * neighbours from them and rewrites them, while m_Params keeps the old numbers until OnOK reads
 * every edit back. The level check boxes differ, as a click writes their flag straight into
 * m_Params. Controls, fields and flags are all found by EValue and ECheck index, so the order of
 * those enums is part of the logic.
 */
#include "NoiseTestQualSetup.h"

#include "ClbDlgControls.h"
#include "ClbStrings.h"
#include "UpDown.h"

#include "common/ModuleStrings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace clb;

namespace
{

// NaN is the only value unequal to itself, so the comparison sends it to lo; std::clamp alone
// would let NaN through. lo must not exceed hi.
float Clamp(float v, float lo, float hi)
{
    return v == v ? std::clamp(v, lo, hi) : lo;
}

// Turns a position in hundredths back into edit text, so 1234 becomes " 12.34". The division is
// done in double, otherwise the decimals would be lost.
QString Text(int pos)
{
    return QString::asprintf("%6.2f", double(pos) / CNoiseTestQualSetup::SCALE);
}

// Limits each field on its own and ignores how the fields relate; ClampParams repairs the
// relations afterwards. Only the lower level limit differs between the two checks, hence the low
// parameter.
void ClampCheck(TAGClbLevelCheck& c, float low)
{
    c.Min = Clamp(c.Min, low, CNoiseTestQualSetup::LEVEL_HIGH);
    c.Max = Clamp(c.Max, low, CNoiseTestQualSetup::LEVEL_HIGH);
    c.Delta = Clamp(c.Delta, CNoiseTestQualSetup::DELTA_LOW, CNoiseTestQualSetup::LEVEL_HIGH);
    c.QualThreshold = Clamp(c.QualThreshold, CNoiseTestQualSetup::POINT_LOW, CNoiseTestQualSetup::POINT_HIGH);
    c.QualSecond = Clamp(c.QualSecond, CNoiseTestQualSetup::POINT_LOW, CNoiseTestQualSetup::POINT_HIGH);
    c.QualDenominator =
        Clamp(c.QualDenominator, CNoiseTestQualSetup::DENOMINATOR_LOW, CNoiseTestQualSetup::POINT_HIGH);
    c.QualMin = Clamp(c.QualMin, 0.0f, 1.0f);
}

// Keeps the threshold strictly below the second point by moving the second point 10 above it. If
// that passes POINT_HIGH, the pair is placed at the top of the range: a threshold of 320 with a
// second point of 50 first gives 330, then ends as 317 and 327.
void OrderPoints(TAGClbLevelCheck& c)
{
    if (c.QualThreshold >= c.QualSecond) {
        c.QualSecond = c.QualThreshold + 10;
        if (c.QualSecond > CNoiseTestQualSetup::POINT_HIGH) {
            c.QualSecond = CNoiseTestQualSetup::POINT_HIGH;
            c.QualThreshold = CNoiseTestQualSetup::POINT_HIGH - 10;
        }
    }
}

// Separates a minimum and maximum that meet or cross by setting them 1 apart. The maximum moves up
// unless it is already at LEVEL_HIGH. It can pass 100 here, for example 99.5 becomes 100.5, and
// ClampParams brings it back.
void OrderLevels(TAGClbLevelCheck& c)
{
    if (c.Min >= c.Max) {
        if (c.Max == CNoiseTestQualSetup::LEVEL_HIGH)
            c.Min = c.Max - 1;
        else
            c.Max = c.Min + 1;
    }
}

} // namespace

// Only builds and connects the controls. No values are loaded here because m_Params is assigned
// after construction; OnInitDialog does that on the first show.
CNoiseTestQualSetup::CNoiseTestQualSetup(QWidget* parent) : QDialog(parent)
{
    auto* top = new QVBoxLayout(this);
    // Creates the edit and spinner of one value and files both under its EValue index. The index
    // is captured by value so that each spinner reports its own value to OnSpin. The edit has no
    // handler, so typed text is noticed only when something reads the edit.
    auto valueRow = [this](QWidget* owner, QGridLayout* l, int row, int col, int value) {
        m_ed[value] = new QLineEdit(owner);
        m_ed[value]->setFixedWidth(64);
        m_ed[value]->setAlignment(Qt::AlignRight);
        m_sp[value] = new CUpDown(owner);
        m_sp[value]->SetAccel(CUpDown::FastAccel());
        connect(m_sp[value], &CUpDown::Scrolled, this, [this, value](int p) { OnSpin(value, p); });
        l->addWidget(m_ed[value], row, col);
        l->addWidget(m_sp[value], row, col + 1);
    };
    auto checkBox = [this](QWidget* owner, const QString& text, int check) {
        m_chk[check] = new QCheckBox(text, owner);
        // clicked is emitted for user action but not for setChecked, so ShowChecks can load the
        // boxes without running OnClickedCheck.
        connect(m_chk[check], &QCheckBox::clicked, this, [this, check] { OnClickedCheck(check); });
        return m_chk[check];
    };

    // The two level checks side by side.
    auto* checks = new QHBoxLayout;
    for (int g = 0; g < 2; ++g) {
        const bool asl = g == 0;
        auto* box = new QGroupBox(zk::LoadString(asl ? IDS_NQ_ASL_GROUP : IDS_NQ_STD_GROUP), this);
        auto* l = new QGridLayout(box);
        // The loops below add offsets to these bases: c0 is the group's switch and c0 + 1 to c0 +
        // 3 its minimum, maximum and delta boxes, matching v0 to v0 + 2. Both enums must keep that
        // order.
        const int c0 = asl ? ASL_USE : STD_USE;
        const int v0 = asl ? ASL_MIN : STD_MIN;
        l->addWidget(checkBox(box, zk::LoadString(asl ? IDS_NQ_ASL_ENABLE : IDS_NQ_STD_ENABLE), c0), 0, 0, 1,
                     3);
        const QString names[3] = {asl ? QStringLiteral("min ASL") : QStringLiteral("min STD"),
                                  asl ? QStringLiteral("max ASL") : QStringLiteral("max STD"),
                                  QStringLiteral("max Delta")};
        for (int i = 0; i < 3; ++i) {
            l->addWidget(checkBox(box, names[i], c0 + 1 + i), 1 + i, 0);
            valueRow(box, l, 1 + i, 1, v0 + i);
        }
        l->setColumnStretch(0, 1);
        checks->addWidget(box);
    }
    top->addLayout(checks);

    auto* crit = new QGroupBox(zk::LoadString(IDS_NQ_CRIT_GROUP), this);
    auto* cl = new QHBoxLayout(crit);
    m_chkThreeSigma = new QCheckBox(zk::LoadString(IDS_NQ_THREE_SIGMA), crit);
    m_chkChauvenet = new QCheckBox(zk::LoadString(IDS_NQ_CHAUVENET), crit);
    cl->addWidget(m_chkThreeSigma);
    cl->addWidget(m_chkChauvenet);
    cl->addStretch(1);
    top->addWidget(crit);

    top->addWidget(new QLabel(zk::LoadString(IDS_NQ_POINTS), this));
    auto* points = new QHBoxLayout;
    for (int g = 0; g < 2; ++g) {
        const bool asl = g == 0;
        auto* box = new QGroupBox(asl ? QStringLiteral(" ASL ") : QStringLiteral(" STD "), this);
        auto* l = new QGridLayout(box);
        const uint32_t texts[3] = {asl ? IDS_NQ_ASL_THRESHOLD : IDS_NQ_STD_THRESHOLD,
                                   asl ? IDS_NQ_ASL_SECOND : IDS_NQ_STD_SECOND,
                                   asl ? IDS_NQ_ASL_DENOMINATOR : IDS_NQ_STD_DENOMINATOR};
        // Relies on threshold, second point and denominator being consecutive in EValue, in the
        // same order as texts.
        const int v0 = asl ? ASL_THRESHOLD : STD_THRESHOLD;
        for (int i = 0; i < 3; ++i) {
            l->addWidget(new QLabel(zk::LoadString(texts[i]), box), i, 0);
            valueRow(box, l, i, 1, v0 + i);
        }
        l->setColumnStretch(0, 1);
        points->addWidget(box);
    }
    top->addLayout(points);

    auto* qual = new QGroupBox(zk::LoadString(IDS_NQ_QUALMIN_GROUP), this);
    auto* ql = new QGridLayout(qual);
    ql->addWidget(new QLabel(zk::LoadString(IDS_NQ_QUALMIN_LINE), qual), 0, 0, 1, 6);
    ql->addWidget(new QLabel(QStringLiteral("ASL"), qual), 1, 0);
    valueRow(qual, ql, 1, 1, ASL_QUALMIN);
    ql->addWidget(new QLabel(QStringLiteral("STD"), qual), 1, 3);
    valueRow(qual, ql, 1, 4, STD_QUALMIN);
    ql->setColumnStretch(2, 1);
    ql->setColumnStretch(5, 1);
    top->addWidget(qual);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(zk::LoadString(IDS_OK), QDialogButtonBox::AcceptRole);
    buttons->addButton(zk::LoadString(IDS_CANCEL), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    top->addWidget(buttons);
    // OK goes through OnOK, which collects the edits before accepting. Cancel goes directly to
    // reject, so the edits are never read.
    connect(ok, &QPushButton::clicked, this, &CNoiseTestQualSetup::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Copies the whole record, not just the evaluation. The numbers are current only after OnOK; a
// null pointer is ignored.
void CNoiseTestQualSetup::GetParams(TAGCalibrParams* p) const
{
    if (p)
        *p = m_Params;
}

int CNoiseTestQualSetup::Position(double v)
{
    return int(SCALE * v + 0.5);
}

// The order matters: single limits first, then the ordering of pairs, then the delta, which needs
// a settled minimum and maximum.
void CNoiseTestQualSetup::ClampParams(TAGCalibrParams& p)
{
    TAGClbLevelCheck& asl = p.NT.ASL;
    TAGClbLevelCheck& sd = p.NT.STD;
    ClampCheck(asl, ASL_LOW);
    ClampCheck(sd, STD_LOW);
    OrderPoints(asl);
    OrderPoints(sd);
    OrderLevels(asl);
    OrderLevels(sd);
    for (TAGClbLevelCheck* c : {&asl, &sd}) {
        // The delta may not exceed the distance between the levels: with 20 and 50, a delta of 40
        // becomes 30. The next line can then change the maximum only by float rounding.
        c->Delta = std::min(c->Delta, c->Max - c->Min);
        c->Max = std::max(c->Max, c->Min + c->Delta);
    }
    // OrderLevels may have pushed the maximum past 100, so it is limited again, and the minimum is
    // then held at or below it.
    asl.Max = Clamp(asl.Max, asl.Min, LEVEL_HIGH);
    asl.Min = Clamp(asl.Min, ASL_LOW, asl.Max);
    sd.Max = Clamp(sd.Max, sd.Min, LEVEL_HIGH);
    sd.Min = Clamp(sd.Min, STD_LOW, sd.Max);
}

// Maps an EValue index to its field in m_Params. The table must follow the enum exactly, including
// the two quality minima at its end. The pointer refers into this dialog's own record; an index
// out of range gives null, and the loops that dereference it directly stay below VALUE_COUNT.
float* CNoiseTestQualSetup::Field(int value)
{
    TAGClbLevelCheck& asl = m_Params.NT.ASL;
    TAGClbLevelCheck& sd = m_Params.NT.STD;
    float* fields[VALUE_COUNT] = {&asl.Min,
                                  &asl.Max,
                                  &asl.Delta,
                                  &sd.Min,
                                  &sd.Max,
                                  &sd.Delta,
                                  &asl.QualThreshold,
                                  &asl.QualSecond,
                                  &asl.QualDenominator,
                                  &sd.QualThreshold,
                                  &sd.QualSecond,
                                  &sd.QualDenominator,
                                  &asl.QualMin,
                                  &sd.QualMin};
    return value >= 0 && value < VALUE_COUNT ? fields[value] : nullptr;
}

// The counterpart of Field for check boxes; the table must follow ECheck.
int32_t* CNoiseTestQualSetup::Flag(int check)
{
    TAGClbLevelCheck& asl = m_Params.NT.ASL;
    TAGClbLevelCheck& sd = m_Params.NT.STD;
    int32_t* flags[CHECK_COUNT] = {&asl.Use, &asl.UseMin, &asl.UseMax, &asl.UseDelta,
                                   &sd.Use,  &sd.UseMin,  &sd.UseMax,  &sd.UseDelta};
    return check >= 0 && check < CHECK_COUNT ? flags[check] : nullptr;
}

// Initialises on the first show only, so hiding and showing the dialog again does not overwrite
// what the user has entered.
void CNoiseTestQualSetup::showEvent(QShowEvent* event)
{
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CNoiseTestQualSetup::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_NQ_CAPTION));
    // Must come first, since the steps below derive enabling, spinner ranges and texts from
    // m_Params.
    ClampParams(m_Params);
    EnableControls();
    SetupSpinners();
    ShowChecks();
    ShowValues();
}

void CNoiseTestQualSetup::EnableControls()
{
    const TAGClbLevelCheck* checks[2] = {&m_Params.NT.ASL, &m_Params.NT.STD};
    for (int g = 0; g < 2; ++g) {
        const TAGClbLevelCheck& c = *checks[g];
        const int c0 = g == 0 ? ASL_USE : STD_USE;
        const int v0 = g == 0 ? ASL_MIN : STD_MIN;
        const int32_t uses[3] = {c.UseMin, c.UseMax, c.UseDelta};
        for (int i = 0; i < 3; ++i) {
            // A box follows its group's switch alone, while its edit and spinner also need the box
            // itself to be set. The switch is never disabled here, so the group can be turned on
            // again.
            m_chk[c0 + 1 + i]->setEnabled(c.Use != 0);
            const bool on = c.Use != 0 && uses[i] != 0;
            m_ed[v0 + i]->setEnabled(on);
            m_sp[v0 + i]->setEnabled(on);
        }
    }
}

void CNoiseTestQualSetup::SetupSpinners()
{
    const TAGClbLevelCheck& asl = m_Params.NT.ASL;
    const TAGClbLevelCheck& sd = m_Params.NT.STD;
    const int top = Position(LEVEL_HIGH);
    const int pointTop = Position(POINT_HIGH);
    // Each spinner stops one hundredth short of its neighbour. With levels 20 and 80 the minimum
    // runs from 1500 to 7999, the maximum from 2001 to 10000 and the delta from 1 to 6000.
    m_sp[ASL_MIN]->SetRange(Position(ASL_LOW), Position(asl.Max) - 1);
    m_sp[ASL_MAX]->SetRange(Position(asl.Min) + 1, top);
    m_sp[ASL_DELTA]->SetRange(1, Position(double(asl.Max) - asl.Min));
    m_sp[STD_MIN]->SetRange(Position(STD_LOW), Position(sd.Max) - 1);
    m_sp[STD_MAX]->SetRange(Position(sd.Min) + 1, top);
    m_sp[STD_DELTA]->SetRange(1, Position(double(sd.Max) - sd.Min));
    m_sp[ASL_THRESHOLD]->SetRange(Position(POINT_LOW), Position(asl.QualSecond) - 1);
    m_sp[ASL_SECOND]->SetRange(Position(asl.QualThreshold) + 1, pointTop);
    m_sp[ASL_DENOMINATOR]->SetRange(Position(DENOMINATOR_LOW), pointTop);
    m_sp[STD_THRESHOLD]->SetRange(Position(POINT_LOW), Position(sd.QualSecond) - 1);
    m_sp[STD_SECOND]->SetRange(Position(sd.QualThreshold) + 1, pointTop);
    m_sp[STD_DENOMINATOR]->SetRange(Position(DENOMINATOR_LOW), pointTop);
    m_sp[ASL_QUALMIN]->SetRange(0, SCALE);
    m_sp[STD_QUALMIN]->SetRange(0, SCALE);
    for (int v = 0; v < VALUE_COUNT; ++v)
        m_sp[v]->SetPos(Position(*Field(v)));
}

void CNoiseTestQualSetup::ShowChecks()
{
    for (int c = 0; c < CHECK_COUNT; ++c)
        m_chk[c]->setChecked(*Flag(c) != 0);
    m_chkThreeSigma->setChecked(m_Params.NT.ThreeSigma != 0);
    m_chkChauvenet->setChecked(m_Params.NT.Chauvenet != 0);
}

void CNoiseTestQualSetup::ShowValues()
{
    // Texts carry two decimals and OnOK reads them back, so even an untouched value is rounded:
    // 0.126 is shown and later stored as 0.13.
    for (int v = 0; v < VALUE_COUNT; ++v)
        m_ed[v]->setText(QString::asprintf("%6.2f", double(*Field(v))));
}

void CNoiseTestQualSetup::OnClickedCheck(int check)
{
    int32_t* flag = Flag(check);
    if (!flag)
        return;
    *flag = m_chk[check]->isChecked() ? 1 : 0;
    // Must precede setFocus, because a disabled edit cannot take the focus.
    EnableControls();
    if (*flag && check != ASL_USE && check != STD_USE) {
        // Translates the box index into the value index. STD_USEDELTA is 7, so 3 + 7 - 5 gives 5,
        // which is STD_DELTA.
        const int value = check < STD_USE ? ASL_MIN + check - ASL_USEMIN : STD_MIN + check - STD_USEMIN;
        m_ed[value]->setFocus(Qt::OtherFocusReason);
    }
}

// Reads the edit rather than m_Params, so numbers typed or spun since opening count.
int CNoiseTestQualSetup::EditPosition(int value) const
{
    return Position(CClbDlgControls::ReadReal(m_ed[value]));
}

void CNoiseTestQualSetup::SetValue(int value, int pos)
{
    m_ed[value]->setText(Text(pos));
    m_sp[value]->SetPos(pos);
}

void CNoiseTestQualSetup::OnSpin(int value, int pos)
{
    if (value < 0 || value >= VALUE_COUNT)
        return;
    // Must be read before the edit is overwritten; it tells whether the value went up or down.
    const int previous = EditPosition(value);
    m_ed[value]->setText(Text(pos));
    switch (value) {
    case ASL_MIN:
    case STD_MIN: {
        const int maxV = value + 1, deltaV = value + 2;
        const int maximum = EditPosition(maxV);
        m_sp[maxV]->SetRange(pos + 1, Position(LEVEL_HIGH));
        m_sp[deltaV]->SetRange(1, maximum - pos);
        // Only a rising minimum narrows the spread. With a maximum of 30.00 and a delta of 9.50,
        // raising the minimum from 20.00 to 21.00 leaves 900 hundredths, so the delta drops to
        // 9.00.
        if (pos > previous && EditPosition(deltaV) > maximum - pos)
            SetValue(deltaV, maximum - pos);
        break;
    }
    case ASL_MAX:
    case STD_MAX: {
        const int minV = value - 1, deltaV = value + 1;
        const int minimum = EditPosition(minV);
        m_sp[minV]->SetRange(Position(value == ASL_MAX ? ASL_LOW : STD_LOW), pos - 1);
        m_sp[deltaV]->SetRange(1, pos - minimum);
        // The mirror case: only a falling maximum can force the delta down.
        if (pos < previous && EditPosition(deltaV) > pos - minimum)
            SetValue(deltaV, pos - minimum);
        break;
    }
    case ASL_THRESHOLD:
    case STD_THRESHOLD:
        // The neighbour's range is moved so that the two points stay at least one hundredth apart;
        // its value is left alone.
        m_sp[value + 1]->SetRange(pos + 1, Position(POINT_HIGH));
        break;
    case ASL_SECOND:
    case STD_SECOND:
        m_sp[value - 1]->SetRange(Position(POINT_LOW), pos - 1);
        break;
    default:
        break;
    }
}

void CNoiseTestQualSetup::OnOK()
{
    m_Params.NT.ThreeSigma = m_chkThreeSigma->isChecked() ? 1 : 0;
    m_Params.NT.Chauvenet = m_chkChauvenet->isChecked() ? 1 : 0;
    // Reads every edit, disabled ones included, so switching a check off keeps its numbers. The
    // level flags are already in m_Params from OnClickedCheck.
    for (int v = 0; v < VALUE_COUNT; ++v)
        *Field(v) = float(CClbDlgControls::ReadReal(m_ed[v]));
    accept();
}
