/*
 * Edits the calibration-test part of the run parameters in a dialog. The constructor only builds
 * and connects the controls; the first show clamps m_Params and fills them from it. The enable box
 * and the mode radios write to m_Params at each click and then refresh the other controls, while
 * the numbers live in their edit fields, fed by the spins through OnSpin, until OnOK reads them
 * back. ShowRadios and EnableControls derive the picture from m_Params alone, so a handler has to
 * store its change before calling them.
 */
#include "CalibrTestSetup.h"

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
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace clb;

CCalibrTestSetup::CCalibrTestSetup(QWidget* parent) : QDialog(parent)
{
    auto* top = new QVBoxLayout(this);
    // Builds one row of edit, spin and label and hands the three widgets back through the
    // pointers. The spin passes itself to OnSpin, so one handler serves all rows and tells them
    // apart by pointer.
    auto numberRow = [this](QWidget* owner, QGridLayout* l, int row, uint32_t text, QLineEdit** edit,
                            CUpDown** spin, QLabel** label) {
        *edit = CClbDlgControls::ReadOnlyEdit(owner, 44);
        *spin = new CUpDown(owner);
        (*spin)->SetAccel(CUpDown::FastAccel());
        *label = new QLabel(zk::LoadString(text), owner);
        l->addWidget(*edit, row, 0);
        l->addWidget(*spin, row, 1);
        l->addWidget(*label, row, 2);
        CUpDown* s = *spin;
        connect(s, &CUpDown::Scrolled, this, [this, s](int p) { OnSpin(s, p); });
    };

    m_chkEnable = new QCheckBox(zk::LoadString(IDS_CT_ENABLE), this);
    connect(m_chkEnable, &QCheckBox::clicked, this, &CCalibrTestSetup::OnEnableClicked);
    top->addWidget(m_chkEnable);
    auto* trials = new QGridLayout;
    numberRow(this, trials, 0, IDS_CT_TRIALS, &m_edTrials, &m_spTrials, &m_lblTrials);
    trials->setColumnStretch(2, 1);
    top->addLayout(trials);

    auto* gain = new QGroupBox(zk::LoadString(IDS_CT_GAIN_GROUP), this);
    auto* gl = new QGridLayout(gain);
    gl->addWidget(new QLabel(zk::LoadString(IDS_CT_NXM_ONLY), gain), 0, 0, 1, 3);
    const uint32_t gainTexts[3] = {IDS_CT_GAIN_BEFORE, IDS_CT_GAIN_CONST, IDS_CT_GAIN_AUTO};
    for (int i = 0; i < 3; ++i) {
        m_radGain[i] = new QRadioButton(zk::LoadString(gainTexts[i]), gain);
        // Qt refuses to uncheck the checked button of an auto-exclusive group, which would get in
        // the way of ShowRadios setting each button from the parameters. With exclusion off, a
        // click on a checked radio clears it, and the click handler's ShowRadios sets it again.
        m_radGain[i]->setAutoExclusive(false);
        gl->addWidget(m_radGain[i], 1 + i, 0, 1, 3);
        connect(m_radGain[i], &QRadioButton::clicked, this, [this, i] { OnGainModeClicked(i); });
    }
    auto* gainValues = new QGridLayout;
    numberRow(gain, gainValues, 0, IDS_CT_GAIN_START_OPEN, &m_edGainStart, &m_spGainStart, &m_lblGainStart);
    numberRow(gain, gainValues, 1, IDS_CT_GAIN_STEP, &m_edGainStep, &m_spGainStep, &m_lblGainStep);
    numberRow(gain, gainValues, 2, IDS_CT_GAIN_MIN, &m_edGainMin, &m_spGainMin, &m_lblGainMin);
    gainValues->setColumnStretch(2, 1);
    gainValues->setContentsMargins(20, 0, 0, 0);
    gl->addLayout(gainValues, 4, 0, 1, 3);
    top->addWidget(gain);

    auto* thresh = new QGroupBox(zk::LoadString(IDS_CT_THRESH_GROUP), this);
    auto* tl = new QGridLayout(thresh);
    m_radThresh[0] = new QRadioButton(zk::LoadString(IDS_CT_THRESH_BEFORE), thresh);
    m_radThresh[1] = new QRadioButton(zk::LoadString(IDS_CT_THRESH_ABS), thresh);
    for (int i = 0; i < 2; ++i) {
        m_radThresh[i]->setAutoExclusive(false);
        connect(m_radThresh[i], &QRadioButton::clicked, this, [this, i] { OnThreshModeClicked(i); });
    }
    tl->addWidget(m_radThresh[0], 0, 0, 1, 4);
    tl->addWidget(m_radThresh[1], 1, 0);
    m_edThresh = CClbDlgControls::ReadOnlyEdit(thresh, 44);
    m_spThresh = new CUpDown(thresh);
    m_spThresh->SetAccel(CUpDown::FastAccel());
    connect(m_spThresh, &CUpDown::Scrolled, this, [this](int p) { OnSpin(m_spThresh, p); });
    m_lblThresh = new QLabel(zk::LoadString(IDS_CT_DB), thresh);
    tl->addWidget(m_edThresh, 1, 1);
    tl->addWidget(m_spThresh, 1, 2);
    tl->addWidget(m_lblThresh, 1, 3);
    tl->setColumnStretch(4, 1);
    top->addWidget(thresh);

    m_grpReset = new QGroupBox(zk::LoadString(IDS_CT_RESET_GROUP), this);
    auto* rl = new QHBoxLayout(m_grpReset);
    m_chkResetStart = new QCheckBox(zk::LoadString(IDS_CT_RESET_START), m_grpReset);
    m_chkResetRepeat = new QCheckBox(zk::LoadString(IDS_CT_RESET_REPEAT), m_grpReset);
    rl->addWidget(m_chkResetStart);
    rl->addWidget(m_chkResetRepeat);
    top->addWidget(m_grpReset);
    m_chkMarker = new QCheckBox(zk::LoadString(IDS_CT_MARKER), this);
    m_chkAutoStart = new QCheckBox(zk::LoadString(IDS_CT_AUTOSTART), this);
    top->addWidget(m_chkMarker);
    top->addWidget(m_chkAutoStart);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(zk::LoadString(IDS_OK), QDialogButtonBox::AcceptRole);
    buttons->addButton(zk::LoadString(IDS_CANCEL), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    top->addWidget(buttons);
    // OK goes through OnOK, which collects the controls and accepts the dialog itself; Cancel
    // closes it without reading them.
    connect(ok, &QPushButton::clicked, this, &CCalibrTestSetup::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CCalibrTestSetup::ClampParams(TAGCalibrParams& p)
{
    TAGClbCalibrTest& ct = p.CT;
    // The lower bound is applied last and therefore wins should EmitCount be smaller than
    // TRIALS_MIN.
    ct.TrialCount = std::max(TRIALS_MIN, std::min(ct.TrialCount, p.EmitCount));
    ct.ThreshAbs = std::max(THRESH_LOW, std::min(ct.ThreshAbs, THRESH_HIGH));
    // The minimum is settled first because it is the lower bound of the start gain in the next
    // line.
    ct.GainMin = std::max(GAIN_MIN_LOWEST, std::min(ct.GainMin, GAIN_HIGHEST));
    ct.GainStart = std::min(GAIN_HIGHEST, std::max(ct.GainStart, ct.GainMin));
    // Equal gains would leave no room for a step, so they are moved apart: the minimum goes down
    // when it lies far enough above its lowest value, otherwise the start goes up.
    if (ct.GainStart == ct.GainMin) {
        if (ct.GainMin > GAIN_MIN_LOWEST + 1)
            ct.GainMin = ct.GainStart - GAIN_GAP;
        else
            ct.GainStart = ct.GainMin + GAIN_GAP;
    }
    // Comes after the gains are final, as the distance between them is the largest step: with the
    // start 20 above the minimum, a step of 30 becomes 20. The result is at least 1.
    ct.GainStep = std::max(1u, std::min(ct.GainStep, ct.GainStart - ct.GainMin));
    if (ct.ThreshMode != 0)
        ct.ThreshMode = 1;
    // The field is unsigned, so a stored -1 would otherwise look like a huge mode; read as signed
    // it becomes 0. Other values are limited to 2, and 2 is turned into 1: a stored 7 ends as 1.
    if (int32_t(ct.GainMode) < 0)
        ct.GainMode = 0;
    else
        ct.GainMode = std::min(ct.GainMode, 2u);
    if (ct.GainMode == 2)
        ct.GainMode = 1;
}

void CCalibrTestSetup::showEvent(QShowEvent* event)
{
    // Filling waits for the first show, so m_Params can still be set after construction. Later
    // shows keep what the controls hold.
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CCalibrTestSetup::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_CT_CAPTION));
    // Must precede the ranges below, which are computed from the clamped values; the step's upper
    // limit is an unsigned difference that needs the start above the minimum.
    ClampParams(m_Params);
    const TAGClbCalibrTest& ct = m_Params.CT;
    EnableControls();
    m_spTrials->SetRange(int(TRIALS_MIN), int(m_Params.EmitCount));
    m_spThresh->SetRange(int(THRESH_LOW), int(THRESH_HIGH));
    // The start and minimum ranges exclude each other's current value, so that each spin stops one
    // short of the other gain.
    m_spGainStart->SetRange(int(ct.GainMin + 1), int(GAIN_HIGHEST));
    m_spGainMin->SetRange(int(GAIN_MIN_LOWEST), int(ct.GainStart) - 1);
    m_spGainStep->SetRange(1, int(ct.GainStart - ct.GainMin));
    m_spTrials->SetPos(int(ct.TrialCount));
    m_spThresh->SetPos(int(ct.ThreshAbs));
    m_spGainStart->SetPos(int(ct.GainStart));
    m_spGainMin->SetPos(int(ct.GainMin));
    m_spGainStep->SetPos(int(ct.GainStep));
    // setChecked does not emit clicked, so filling the boxes and radios does not run the click
    // handlers.
    m_chkEnable->setChecked(ct.Enable != 0);
    m_chkResetStart->setChecked(ct.ResetFailOnStart != 0);
    m_chkResetRepeat->setChecked(ct.ResetFailOnRepeat != 0);
    m_chkMarker->setChecked(ct.Marker != 0);
    m_chkAutoStart->setChecked(ct.AutoStartCalibr != 0);
    ShowRadios();
    m_edTrials->setText(CClbDlgControls::Int3(ct.TrialCount));
    m_edThresh->setText(CClbDlgControls::Int3(ct.ThreshAbs));
    m_edGainStart->setText(CClbDlgControls::Int3(ct.GainStart));
    m_edGainStep->setText(CClbDlgControls::Int3(ct.GainStep));
    m_edGainMin->setText(CClbDlgControls::Int3(ct.GainMin));
}

void CCalibrTestSetup::ShowRadios()
{
    for (int i = 0; i < 3; ++i)
        m_radGain[i]->setChecked(m_Params.CT.GainMode == uint32_t(i));
    m_radThresh[0]->setChecked(m_Params.CT.ThreshMode == 0);
    m_radThresh[1]->setChecked(m_Params.CT.ThreshMode == 1);
}

void CCalibrTestSetup::EnableControls()
{
    const TAGClbCalibrTest& ct = m_Params.CT;
    const bool on = ct.Enable != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{m_edTrials, m_spTrials, m_lblTrials})
        w->setEnabled(on);
    // Mode 2 cannot be chosen: its button stays disabled, OnGainModeClicked ignores it and
    // ClampParams replaces a stored 2.
    m_radGain[2]->setEnabled(false);
    // The start gain and the absolute threshold follow their own mode only; the trials, reset and
    // marker controls follow the enable box.
    const bool constant = ct.GainMode == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{m_edGainStart, m_spGainStart, m_lblGainStart})
        w->setEnabled(constant);
    const bool automatic = on && ct.GainMode == 2;
    for (QWidget* w : std::initializer_list<QWidget*>{m_edGainStep, m_spGainStep, m_lblGainStep, m_edGainMin,
                                                      m_spGainMin, m_lblGainMin})
        w->setEnabled(automatic);
    const bool absolute = ct.ThreshMode == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{m_edThresh, m_spThresh, m_lblThresh})
        w->setEnabled(absolute);
    m_grpReset->setEnabled(on);
    m_chkMarker->setEnabled(on);
    m_chkAutoStart->setEnabled(true);
    // The same field serves two modes, so its label changes with the mode: the fixed value in
    // constant gain, the starting value otherwise.
    m_lblGainStart->setText(zk::LoadString(constant ? IDS_CT_GAIN_VALUE : IDS_CT_GAIN_START));
}

void CCalibrTestSetup::OnEnableClicked()
{
    m_Params.CT.Enable = m_chkEnable->isChecked() ? 1 : 0;
    ShowRadios();
    EnableControls();
}

void CCalibrTestSetup::OnGainModeClicked(int mode)
{
    if (mode == 0 || mode == 1)
        m_Params.CT.GainMode = uint32_t(mode);
    // Needed even when the mode was not changed, because the click has already toggled the button
    // itself.
    ShowRadios();
    EnableControls();
}

void CCalibrTestSetup::OnThreshModeClicked(int mode)
{
    m_Params.CT.ThreshMode = mode == 1 ? 1 : 0;
    ShowRadios();
    EnableControls();
}

void CCalibrTestSetup::OnSpin(CUpDown* spin, int p)
{
    // The edits still hold the values from before this scroll, since the start field is written
    // only at the end; that is how the old start can be compared with the new position p.
    if (spin == m_spGainStart) {
        const int32_t start = CClbDlgControls::ReadInt(m_edGainStart);
        const int32_t minimum = CClbDlgControls::ReadInt(m_edGainMin);
        const int32_t step = CClbDlgControls::ReadInt(m_edGainStep);
        m_spGainMin->SetRange(int(GAIN_MIN_LOWEST), p - 1);
        m_spGainStep->SetRange(1, p - minimum);
        // A lowered start can leave less room than the current step, so the step shrinks with it:
        // from start 60, minimum 40 and step 20, moving to 59 leaves 19, and both the step's field
        // and spin are set to 19.
        if (p < start && p - minimum < step) {
            m_edGainStep->setText(CClbDlgControls::Int3(p - minimum));
            m_spGainStep->SetPos(p - minimum);
        }
    }
    // Picks the field belonging to the spin that moved; an unknown spin gives null and changes no
    // text.
    QLineEdit* edit = spin == m_spTrials      ? m_edTrials
                      : spin == m_spGainStart ? m_edGainStart
                      : spin == m_spGainStep  ? m_edGainStep
                      : spin == m_spGainMin   ? m_edGainMin
                      : spin == m_spThresh    ? m_edThresh
                                              : nullptr;
    if (edit)
        edit->setText(CClbDlgControls::Int3(p));
}

void CCalibrTestSetup::OnOK()
{
    TAGClbCalibrTest& ct = m_Params.CT;
    // The numbers are taken from the edit fields, which OnSpin keeps in step with the spins.
    // Enable is not read here because OnEnableClicked has already stored it.
    ct.TrialCount = CClbDlgControls::ReadUInt(m_edTrials);
    ct.ThreshAbs = CClbDlgControls::ReadUInt(m_edThresh);
    ct.GainStart = CClbDlgControls::ReadUInt(m_edGainStart);
    ct.GainStep = CClbDlgControls::ReadUInt(m_edGainStep);
    ct.GainMin = CClbDlgControls::ReadUInt(m_edGainMin);
    ct.ResetFailOnStart = m_chkResetStart->isChecked() ? 1 : 0;
    ct.ResetFailOnRepeat = m_chkResetRepeat->isChecked() ? 1 : 0;
    ct.Marker = m_chkMarker->isChecked() ? 1 : 0;
    ct.AutoStartCalibr = m_chkAutoStart->isChecked() ? 1 : 0;
    // Only the constant-gain radio is asked, so the stored mode is 0 or 1.
    ct.GainMode = m_radGain[1]->isChecked() ? 1 : 0;
    ct.ThreshMode = m_radThresh[1]->isChecked() ? 1 : 0;
    // Comes last, so that m_Params is complete by the time the dialog reports acceptance.
    accept();
}
