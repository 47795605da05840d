/*
 * Edits the noise test settings in m_Params.NT and opens a second dialog for their evaluation. The
 * first show clamps the record, loads the controls and then ties the qualifying duration to the
 * test duration. Some handlers write to m_Params at once, namely those for the enable box,
 * threshold mode, threshold spinner, slider and duration spinner. Gain, automatic-threshold excess
 * and the remaining check boxes stay in their controls until OnOK collects them. The threshold
 * controls are shared by two fields, and ThreshMode decides which one they show and change.
 */
#include "NoiseTestSetup.h"

#include "ClbDlgControls.h"
#include "ClbStrings.h"
#include "NoiseTestQualSetup.h"
#include "SelSlider.h"
#include "UpDown.h"

#include "common/ModuleStrings.h"
#include "platform/Dialogs.h"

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

namespace
{

// Works on unsigned values, so it cannot repair a subtraction that has already wrapped below zero.
uint32_t Clamp(uint32_t v, uint32_t lo, uint32_t hi)
{
    return std::max(lo, std::min(v, hi));
}

QLineEdit* NumberEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setFixedWidth(44);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

// Builds and connects the controls without loading values; OnInitDialog does that on the first
// show, after the caller has set the parameters.
CNoiseTestSetup::CNoiseTestSetup(QWidget* parent) : QDialog(parent)
{
    auto* top = new QVBoxLayout(this);
    // Collects the widgets that EnableControls switches together with the test. The list only
    // refers to them; their Qt parents own them.
    auto remember = [this](std::initializer_list<QWidget*> ws) {
        m_Dependent.insert(m_Dependent.end(), ws.begin(), ws.end());
    };
    auto spin = [this](QWidget* owner) {
        auto* s = new CUpDown(owner);
        s->SetAccel(CUpDown::FastAccel());
        // The spinner passes itself along, and OnSpin finds the matching edit by comparing it with
        // the member pointers.
        connect(s, &CUpDown::Scrolled, this, [this, s](int p) { OnSpin(s, p); });
        return s;
    };

    m_chkEnable = new QCheckBox(zk::LoadString(IDS_NT_ENABLE), this);
    connect(m_chkEnable, &QCheckBox::clicked, this, &CNoiseTestSetup::OnClickedEnable);
    top->addWidget(m_chkEnable);

    auto* values = new QGridLayout;
    const uint32_t texts[3] = {IDS_NT_GAIN, IDS_NT_ATH_EXCESS, IDS_NT_DURATION};
    // The three tables run in parallel, so index i must mean the same setting in texts, edits and
    // spins.
    QLineEdit** edits[3] = {&m_edGain, &m_edAth, &m_edDuration};
    CUpDown** spins[3] = {&m_spGain, &m_spAth, &m_spDuration};
    for (int i = 0; i < 3; ++i) {
        *edits[i] = NumberEdit(this);
        *spins[i] = spin(this);
        auto* label = new QLabel(zk::LoadString(texts[i]), this);
        values->addWidget(*edits[i], i, 0);
        values->addWidget(*spins[i], i, 1);
        values->addWidget(label, i, 2);
        remember({*edits[i], *spins[i], label});
    }
    values->setColumnStretch(2, 1);
    top->addLayout(values);

    auto* qual = new QGroupBox(zk::LoadString(IDS_NT_QUAL_GROUP), this);
    auto* ql = new QGridLayout(qual);
    m_tbQual = new CSelSlider(qual);
    m_tbQual->setMinimumWidth(260);
    // valueChanged also fires when code changes the slider, which is why OnInitDialog and
    // UpdateQualDuration block its signals.
    connect(m_tbQual, &QSlider::valueChanged, this, &CNoiseTestSetup::OnSliderMoved);
    m_edQual = CClbDlgControls::ReadOnlyEdit(qual, 44);
    auto* low = new QLabel(zk::LoadString(IDS_NT_QUAL_LOW), qual);
    auto* high = new QLabel(zk::LoadString(IDS_NT_QUAL_HIGH), qual);
    auto* unit = new QLabel(zk::LoadString(IDS_NT_QUAL_UNIT), qual);
    ql->addWidget(m_tbQual, 0, 0, 1, 2);
    ql->addWidget(m_edQual, 0, 2);
    ql->addWidget(unit, 0, 3);
    ql->addWidget(low, 1, 0, Qt::AlignLeft);
    ql->addWidget(high, 1, 1, Qt::AlignRight);
    remember({qual, m_tbQual, m_edQual, low, high, unit});
    top->addWidget(qual);

    auto* eval = new QGroupBox(zk::LoadString(IDS_NT_EVAL_GROUP), this);
    auto* el = new QHBoxLayout(eval);
    auto* evalLabel = new QLabel(zk::LoadString(IDS_NT_EVAL_LABEL), eval);
    m_btnQual = new QPushButton(zk::LoadString(IDS_NT_EVAL_BUTTON), eval);
    // Push buttons in a dialog are auto-default by default and would take over the Enter key when
    // focused; this leaves it with OK.
    m_btnQual->setAutoDefault(false);
    connect(m_btnQual, &QPushButton::clicked, this, &CNoiseTestSetup::OnClickedQualSetup);
    el->addWidget(evalLabel, 1);
    el->addWidget(m_btnQual);
    remember({eval, evalLabel, m_btnQual});
    top->addWidget(eval);

    auto* reset = new QGroupBox(zk::LoadString(IDS_NT_RESET_GROUP), this);
    auto* rl = new QHBoxLayout(reset);
    m_chkResetStart = new QCheckBox(zk::LoadString(IDS_NT_RESET_START), reset);
    m_chkResetRepeat = new QCheckBox(zk::LoadString(IDS_NT_RESET_REPEAT), reset);
    rl->addWidget(m_chkResetStart);
    rl->addWidget(m_chkResetRepeat);
    remember({reset, m_chkResetStart, m_chkResetRepeat});
    top->addWidget(reset);
    m_chkMarker = new QCheckBox(zk::LoadString(IDS_NT_MARKER), this);
    m_chkAutoStart = new QCheckBox(zk::LoadString(IDS_NT_AUTOSTART), this);
    remember({m_chkMarker, m_chkAutoStart});
    top->addWidget(m_chkMarker);
    top->addWidget(m_chkAutoStart);

    auto* thresh = new QGroupBox(zk::LoadString(IDS_NT_THRESH_GROUP), this);
    auto* tl = new QGridLayout(thresh);
    const uint32_t modeTexts[3] = {IDS_NT_THRESH_BEFORE, IDS_NT_THRESH_EXCESS, IDS_NT_THRESH_ABS};
    for (int i = 0; i < 3; ++i) {
        m_radThresh[i] = new QRadioButton(zk::LoadString(modeTexts[i]), thresh);
        // Qt no longer keeps the buttons exclusive; ShowThreshMode sets all three from ThreshMode
        // instead. Without exclusivity, clicking the chosen button unchecks it, and the same
        // handler checks it again.
        m_radThresh[i]->setAutoExclusive(false);
        connect(m_radThresh[i], &QRadioButton::clicked, this, [this, i] { OnClickedThreshMode(i); });
        tl->addWidget(m_radThresh[i], i, 0);
        remember({m_radThresh[i]});
    }
    m_edThresh = NumberEdit(thresh);
    m_spThresh = spin(thresh);
    m_lblThresh = new QLabel(zk::LoadString(IDS_NT_DB), thresh);
    auto* tv = new QHBoxLayout;
    tv->addWidget(m_edThresh);
    tv->addWidget(m_spThresh);
    tv->addWidget(m_lblThresh);
    // Spans the rows of modes 1 and 2, the ones that use a value.
    tl->addLayout(tv, 1, 1, 2, 1, Qt::AlignVCenter);
    tl->setColumnStretch(0, 1);
    // Only the box is remembered here. The edit, spinner and unit label also depend on the mode,
    // so EnableControls treats them separately.
    remember({thresh});
    top->addWidget(thresh);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(zk::LoadString(IDS_OK), QDialogButtonBox::AcceptRole);
    buttons->addButton(zk::LoadString(IDS_CANCEL), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    top->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, &CNoiseTestSetup::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Hands out the whole record; a null pointer is ignored. Settings that are kept only in their
// controls are included once OnOK has run.
void CNoiseTestSetup::GetParams(TAGCalibrParams* p) const
{
    if (p)
        *p = m_Params;
}

void CNoiseTestSetup::ClampParams(TAGCalibrParams& p)
{
    TAGClbNoiseTest& nt = p.NT;
    nt.Gain = Clamp(nt.Gain, GAIN_LOW, GAIN_HIGH);
    nt.Duration = Clamp(nt.Duration, DURATION_LOW, DURATION_HIGH);
    nt.QualDuration = Clamp(nt.QualDuration, QUAL_LOW, QUAL_HIGH);
    nt.AThExcess = Clamp(nt.AThExcess, ATH_LOW, ATH_HIGH);
    nt.ThreshExcess = Clamp(nt.ThreshExcess, EXCESS_LOW, EXCESS_HIGH);
    nt.ThreshAbs = Clamp(nt.ThreshAbs, ABS_LOW, ABS_HIGH);
    nt.ThreshMode = std::min(nt.ThreshMode, 2u);
    // Must follow the clamping of Duration: that is now at least 7, so the unsigned subtraction
    // cannot wrap and the result stays above QUAL_LOW. A duration of 10 limits the qualifying part
    // to 7.
    nt.QualDuration = std::min(nt.QualDuration, nt.Duration - 3);
}

void CNoiseTestSetup::showEvent(QShowEvent* event)
{
    // Loads the controls only once, so a later show keeps the user's entries.
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CNoiseTestSetup::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_NT_CAPTION));
    // Comes first because every later step reads the clamped record.
    ClampParams(m_Params);
    EnableControls();
    SetupSpinners();
    ShowChecks();
    ShowThreshMode();
    ShowValues();
    {
        // Setting the range can move the slider's value. Unblocked, a slider at 0 would jump to 1,
        // and OnSliderMoved would store 1 over the loaded qualifying duration.
        const QSignalBlocker block(m_tbQual);
        m_tbQual->setRange(1, int(QUAL_HIGH));
        m_tbQual->setPageStep(10);
    }
    // Needs both ShowValues and the slider range: it reads the duration from its edit and then
    // positions the slider.
    UpdateQualDuration();
}

void CNoiseTestSetup::EnableControls()
{
    const bool on = m_Params.NT.Enable != 0;
    for (QWidget* w : m_Dependent)
        w->setEnabled(on);
    // Mode 0 uses no value, so the threshold controls need both an enabled test and another mode.
    // This follows the loop because they are not in m_Dependent.
    const bool value = on && m_Params.NT.ThreshMode != 0;
    m_edThresh->setEnabled(value);
    m_spThresh->setEnabled(value);
    m_lblThresh->setEnabled(value);
}

void CNoiseTestSetup::SetupSpinners()
{
    const TAGClbNoiseTest& nt = m_Params.NT;
    m_spGain->SetRange(int(GAIN_LOW), int(GAIN_HIGH));
    m_spDuration->SetRange(int(DURATION_LOW), SPIN_HIGH);
    m_spAth->SetRange(int(ATH_LOW), SPIN_HIGH);
    m_spGain->SetPos(int(nt.Gain));
    m_spDuration->SetPos(int(nt.Duration));
    m_spAth->SetPos(int(nt.AThExcess));
    // Excess and absolute level have different ranges, up to 30 and up to 60. Mode 0 falls into
    // the other branch and shows the excess, though disabled.
    if (nt.ThreshMode == 2) {
        m_spThresh->SetRange(int(ABS_LOW), int(ABS_HIGH));
        m_spThresh->SetPos(int(nt.ThreshAbs));
    } else {
        m_spThresh->SetRange(int(EXCESS_LOW), int(EXCESS_HIGH));
        m_spThresh->SetPos(int(nt.ThreshExcess));
    }
}

void CNoiseTestSetup::ShowChecks()
{
    const TAGClbNoiseTest& nt = m_Params.NT;
    m_chkEnable->setChecked(nt.Enable != 0);
    m_chkResetStart->setChecked(nt.ResetFailOnStart != 0);
    m_chkResetRepeat->setChecked(nt.ResetFailOnRepeat != 0);
    m_chkMarker->setChecked(nt.Marker != 0);
    m_chkAutoStart->setChecked(nt.AutoStartCalibr != 0);
}

// Loads the shared threshold controls for the current mode. Each mode's number has its own field,
// so switching loses nothing: with an excess of 10 and an absolute level of 40, going from mode 1
// to 2 shows 40, and going back shows 10.
void CNoiseTestSetup::ShowThreshMode()
{
    const uint32_t mode = m_Params.NT.ThreshMode;
    if (mode == 2) {
        m_spThresh->SetRange(int(ABS_LOW), int(ABS_HIGH));
        m_spThresh->SetPos(int(m_Params.NT.ThreshAbs));
    } else {
        m_spThresh->SetRange(int(EXCESS_LOW), int(EXCESS_HIGH));
        m_spThresh->SetPos(int(m_Params.NT.ThreshExcess));
    }
    for (int i = 0; i < 3; ++i)
        m_radThresh[i]->setChecked(uint32_t(i) == mode);
    // Taken from the spinner after SetPos, so that edit and spinner show the same number.
    m_edThresh->setText(CClbDlgControls::Int3(m_spThresh->Pos()));
}

void CNoiseTestSetup::ShowValues()
{
    const TAGClbNoiseTest& nt = m_Params.NT;
    m_edGain->setText(CClbDlgControls::Int3(nt.Gain));
    m_edAth->setText(CClbDlgControls::Int3(nt.AThExcess));
    m_edDuration->setText(CClbDlgControls::Int3(nt.Duration));
    m_edQual->setText(CClbDlgControls::Int3(nt.QualDuration));
}

// Keeps the qualifying duration at least 3 below the test duration, and brings the slider's
// selection, its position and the edit into line. It starts from the duration edit, so that must
// be filled before the call.
void CNoiseTestSetup::UpdateQualDuration()
{
    TAGClbNoiseTest& nt = m_Params.NT;
    nt.Duration = CClbDlgControls::ReadUInt(m_edDuration);
    // The comparison prevents the unsigned subtraction from wrapping: a duration of 20 gives 17,
    // one of 3 or less gives 0.
    const uint32_t limit = nt.Duration > QUAL_LOW ? nt.Duration - 3 : 0;
    // Only ever lowers the value. If 17 is cut to 7 by a duration of 10, raising the duration to
    // 20 again leaves it at 7.
    nt.QualDuration = std::min(nt.QualDuration, limit);
    m_tbQual->SetSelection(int(QUAL_LOW), int(limit));
    {
        // Otherwise the new position would return through OnSliderMoved, which stores the slider's
        // own limited value; a limit of 0 would become 1.
        const QSignalBlocker block(m_tbQual);
        m_tbQual->setValue(int(nt.QualDuration));
    }
    m_tbQual->update();
    m_edQual->setText(CClbDlgControls::Int3(nt.QualDuration));
}

void CNoiseTestSetup::OnSpin(CUpDown* spin, int pos)
{
    QLineEdit* edit = spin == m_spGain       ? m_edGain
                      : spin == m_spAth      ? m_edAth
                      : spin == m_spDuration ? m_edDuration
                      : spin == m_spThresh   ? m_edThresh
                                             : nullptr;
    if (!edit)
        return;
    edit->setText(CClbDlgControls::Int3(pos));
    // The threshold is stored at once, in the field of the current mode, since the next mode
    // change reloads the spinner from m_Params. In mode 0 neither field changes.
    if (spin == m_spThresh) {
        if (m_Params.NT.ThreshMode == 1)
            m_Params.NT.ThreshExcess = uint32_t(pos);
        else if (m_Params.NT.ThreshMode == 2)
            m_Params.NT.ThreshAbs = uint32_t(pos);
    } else if (spin == m_spDuration) {
        UpdateQualDuration();
    }
}

void CNoiseTestSetup::OnSliderMoved(int pos)
{
    // Limits the position before the cast to unsigned, where a negative number would become huge.
    pos = std::clamp(pos, m_tbQual->minimum(), m_tbQual->maximum());
    m_Params.NT.QualDuration = uint32_t(pos);
    m_edQual->setText(CClbDlgControls::Int3(pos));
}

void CNoiseTestSetup::OnClickedEnable()
{
    m_Params.NT.Enable = m_chkEnable->isChecked() ? 1 : 0;
    // Disabling the test only greys out the controls; their values stay and return when it is
    // enabled again.
    EnableControls();
}

void CNoiseTestSetup::OnClickedThreshMode(int mode)
{
    m_Params.NT.ThreshMode = uint32_t(std::clamp(mode, 0, 2));
    // Reloads range, value and buttons for the new mode. EnableControls must then run before
    // setFocus, as a disabled edit cannot take the focus.
    ShowThreshMode();
    EnableControls();
    if (mode == 1 || mode == 2)
        m_edThresh->setFocus(Qt::OtherFocusReason);
}

void CNoiseTestSetup::OnClickedQualSetup()
{
    CNoiseTestQualSetup dlg(this);
    // The evaluation dialog works on its own copy, which replaces the record here only after OK;
    // cancelling drops its changes. Gain and other entries still held in this dialog's controls
    // are unaffected, because OnOK reads them afterwards.
    dlg.m_Params = m_Params;
    if (platform::RunModal(dlg) == IDOK)
        dlg.GetParams(&m_Params);
}

void CNoiseTestSetup::OnOK()
{
    TAGClbNoiseTest& nt = m_Params.NT;
    nt.Gain = CClbDlgControls::ReadUInt(m_edGain);
    nt.AThExcess = CClbDlgControls::ReadUInt(m_edAth);
    nt.Duration = CClbDlgControls::ReadUInt(m_edDuration);
    // The edit is read-only and is written together with the field by UpdateQualDuration and
    // OnSliderMoved, so it carries the slider's value.
    nt.QualDuration = CClbDlgControls::ReadUInt(m_edQual);
    nt.ResetFailOnStart = m_chkResetStart->isChecked() ? 1 : 0;
    nt.ResetFailOnRepeat = m_chkResetRepeat->isChecked() ? 1 : 0;
    nt.Marker = m_chkMarker->isChecked() ? 1 : 0;
    nt.AutoStartCalibr = m_chkAutoStart->isChecked() ? 1 : 0;
    accept();
}
