/*
 * Shows the calibrator settings of each channel in a list and edits them for all selected channels
 * at once. Fill builds the rows, and UpdateControls reduces the selection to common values for the
 * controls below the list. Check boxes, spins and the sensor combo write straight into the model's
 * records and then call Changed, which flags the records, rewrites their rows and refreshes the
 * controls. Two modes exist, set once in the constructor: module channels step through a list of
 * offered amplitudes and may edit duration and band, while other channels use a plain range in
 * volts.
 */
#include "CalibrSetupMod.h"

#include "ChanPageRules.h"
#include "GenChanSetupMod.h"

#include "common/ModuleStrings.h"
#include "kernel/KernelIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

using namespace kernelids;

using namespace zk::setup;

namespace
{

// Snaps a value to the nearest multiple of step, computed in double so that repeated steps do not
// pile up float error: 20.04 with step 0.1 becomes 200.4 steps, rounds to 200 and returns 20.0.
float RoundTo(float v, float step)
{
    return float(std::round(double(v) / double(step)) * double(step));
}

} // namespace

CCalibrSetupMod::CCalibrSetupMod(CGenChanSetupMod* sheet, CChanSheetModel* model) : CChanPageBase(sheet, model)
{
    QVBoxLayout* below = BuildFrame({zk::LoadString(IDS_CAL_COL_ON), zk::LoadString(IDS_CAL_COL_CHANNEL),
                                     zk::LoadString(IDS_CAL_COL_AMPLITUDE), zk::LoadString(IDS_CAL_DURATION),
                                     zk::LoadString(IDS_CAL_FREQ_LOW), zk::LoadString(IDS_CAL_FREQ_HIGH),
                                     zk::LoadString(IDS_CAL_SMAX)},
                                    {40, 64, 85, 85, 85, 85, 85}, IDS_CAL_SELECT_ALL);
    auto* grid = new QGridLayout;
    below->addLayout(grid);
    m_pOn = new QCheckBox(zk::LoadString(IDS_CAL_ON), this);
    m_pAuto = new QCheckBox(zk::LoadString(IDS_CAL_AKK), this);
    grid->addWidget(m_pOn, 0, 0);
    grid->addWidget(m_pAuto, 1, 0);
    const uint32_t labels[5] = {IDS_CAL_AMPLITUDE, IDS_CAL_DURATION, IDS_CAL_FREQ_LOW, IDS_CAL_FREQ_HIGH,
                                IDS_CAL_SMAX};
    for (int i = 0; i < 5; ++i) {
        m_pFields[i] = new QLineEdit(this);
        // The fields just display values; changes come through the spins, which apply the limits.
        m_pFields[i]->setReadOnly(true);
        m_pFields[i]->setFixedWidth(70);
        // Fields 0 and 1 fill rows 0 and 1 of the left block, and fields 2 to 4 fill rows 0 to 2
        // of the right block; field 4 lands in row 2, column 5. The spins below use the same row
        // rule.
        grid->addWidget(new QLabel(zk::LoadString(labels[i]), this), i < 2 ? i : i - 2, i < 2 ? 1 : 4);
        grid->addWidget(m_pFields[i], i < 2 ? i : i - 2, i < 2 ? 2 : 5);
    }
    m_pSpins[0] = MakeSpin([this](bool up) { StepAmplitude(up); });
    m_pSpins[1] = MakeSpin([this](bool up) { StepDuration(up); });
    for (int f = 0; f < 3; ++f)
        m_pSpins[2 + f] = MakeSpin([this, f](bool up) { StepSensor(f, up); });
    for (int i = 0; i < 5; ++i)
        grid->addWidget(m_pSpins[i], i < 2 ? i : i - 2, i < 2 ? 3 : 6);
    m_pSensor = new QComboBox(this);
    const auto& types = SensorTypes();
    // The type's index travels as item data because the sort that follows changes the row order.
    // Code must go from row to type through itemData and from type to row through findData.
    for (size_t i = 0; i < types.size(); ++i)
        m_pSensor->addItem(QString::fromUtf8(types[i].name), int(i));
    m_pSensor->model()->sort(0);
    grid->addWidget(new QLabel(QStringLiteral("ПАЭ:"), this), 2, 1);
    grid->addWidget(m_pSensor, 2, 2, 1, 2);
    m_pCommand = new QLineEdit(this);
    auto* execute = new QPushButton(zk::LoadString(IDS_CAL_EXECUTE), this);
    m_pExecute = execute;
    grid->addWidget(new QLabel(zk::LoadString(IDS_CAL_COMMAND), this), 3, 1);
    grid->addWidget(m_pCommand, 3, 2, 1, 2);
    grid->addWidget(execute, 3, 4);
    m_pCommand->setEnabled(false);
    execute->setEnabled(false);
    grid->setColumnStretch(7, 1);

    // The first record decides for the whole page, so the channels are taken to be all of one
    // kind.
    m_bModuleMode = m_pModel->Channels() > 0 && IsModuleChannel(m_pModel->m_Records[0]);
    // The signal is clicked, which Qt emits for user action and not for setChecked, so refreshing
    // the box from UpdateControls cannot write to the records.
    connect(m_pOn, &QCheckBox::clicked, this, [this] {
        const std::vector<uint32_t> sel = Selection();
        // s folds the selection into one state: -1 nothing seen yet, 0 all off, 1 all on, 2 mixed.
        // Once it is 2 it stays 2, since v is only 0 or 1.
        int s = -1;
        for (uint32_t c : sel) {
            const int v = m_pModel->m_Records[c].Calibr.bOn ? 1 : 0;
            s = s < 0 ? v : (s == v ? s : 2);
        }
        // A mixed selection is switched on first; the next click then finds all on and switches
        // all off.
        const int v = s == 1 ? 0 : 1;
        for (uint32_t c : sel)
            m_pModel->m_Records[c].Calibr.bOn = v;
        Changed(sel);
    });
    connect(m_pAuto, &QCheckBox::clicked, this, [this] {
        const std::vector<uint32_t> sel = Selection();
        int s = -1;
        for (uint32_t c : sel) {
            const int v = m_pModel->m_Records[c].Calibr.nMode == 3 ? 1 : 0;
            s = s < 0 ? v : (s == v ? s : 2);
        }
        // Mode 3 is the automatic mode. Switching it off stores 0, whatever mode a channel had
        // before it was switched on.
        const int mode = s == 1 ? 0 : 3;
        for (uint32_t c : sel)
            m_pModel->m_Records[c].Calibr.nMode = mode;
        Changed(sel);
    });
    // activated fires on a user's choice and not on setCurrentIndex, so showing a matching type
    // does not write it back into the records.
    connect(m_pSensor, &QComboBox::activated, this, [this](int i) { ChooseSensor(m_pSensor->itemData(i).toInt()); });
}

// Rewrites the seven cells of one channel from its record. A channel without a row in the list is
// skipped.
void CCalibrSetupMod::WriteRow(uint32_t c)
{
    const int row = RowOfChannel(c);
    if (row < 0)
        return;
    const TAGCalibrDefMod& cal = m_pModel->m_Records[c].Calibr;
    QTreeWidgetItem* item = m_pList->topLevelItem(row);
    item->setText(0, QStringLiteral("%1%2").arg(cal.bOn ? QStringLiteral("⎍") : QStringLiteral(" "),
                                               cal.nMode == 3 ? QStringLiteral("A") : QString()));
    item->setText(1, ChanName(c));
    item->setText(2, QString::number(cal.nParam3));
    item->setText(3, QString::number(cal.nMode3Param));
    item->setText(4, QString::asprintf("%.1f", double(cal.fF1)));
    item->setText(5, QString::asprintf("%.1f", double(cal.fF2)));
    item->setText(6, QString::asprintf("%.2f", double(cal.fSmax)));
}

void CCalibrSetupMod::Fill()
{
    m_bFilling = true;
    m_pList->clear();
    for (uint32_t c = 0; c < m_pModel->Channels(); ++c) {
        // The empty row has to exist before WriteRow, which looks it up by channel and would
        // otherwise do nothing.
        AddRow(c, QStringList(7, QString()));
        WriteRow(c);
    }
    m_bFilling = false;
}

void CCalibrSetupMod::OnSetActive()
{
    RestoreSelection();
    UpdateControls();
}

// Common end of each edit. The records must already hold their new values, because both the rows
// and the controls are read back from them here.
void CCalibrSetupMod::Changed(const std::vector<uint32_t>& sel)
{
    for (uint32_t c : sel) {
        m_pModel->m_Records[c].Calibr.bChanged = 1;
        WriteRow(c);
    }
    SetModified();
    UpdateControls();
}

// Shows what the selected channels have in common: a field gets text when its lowest and highest
// value agree and stays blank otherwise. Also decides which controls can be used.
void CCalibrSetupMod::UpdateControls()
{
    const std::vector<uint32_t> sel = Selection();
    const bool editable = Editable();
    for (QLineEdit* e : m_pFields)
        e->clear();
    // StepAmplitude steps through this list in module mode, so it has to be renewed whenever the
    // selection changes.
    m_Offered = OfferedAmplitudes(*m_pModel, sel);
    int on = -1, automatic = -1;
    double lo[5] = {}, hi[5] = {};
    bool first = true;
    for (uint32_t c : sel) {
        const TAGCalibrDefMod& cal = m_pModel->m_Records[c].Calibr;
        const double v[5] = {double(cal.nParam3), double(cal.nMode3Param), double(cal.fF1), double(cal.fF2),
                             double(cal.fSmax)};
        for (int i = 0; i < 5; ++i) {
            lo[i] = first ? v[i] : std::min(lo[i], v[i]);
            hi[i] = first ? v[i] : std::max(hi[i], v[i]);
        }
        first = false;
        const int o = cal.bOn ? 1 : 0, a = cal.nMode == 3 ? 1 : 0;
        on = on < 0 ? o : (on == o ? on : 2);
        automatic = automatic < 0 ? a : (automatic == a ? automatic : 2);
    }
    // An empty selection leaves both states at -1; they are shown as off.
    on = std::max(on, 0);
    automatic = std::max(automatic, 0);
    // Without a selection lo and hi are all 0 and would compare equal, so this test keeps false
    // zeros out of the fields.
    if (!sel.empty()) {
        if (lo[0] == hi[0])
            m_pFields[0]->setText(QString::number(int(lo[0])));
        if (lo[1] == hi[1])
            m_pFields[1]->setText(QString::number(int(lo[1])));
        for (int i = 2; i < 4; ++i)
            if (lo[i] == hi[i])
                m_pFields[i]->setText(QString::asprintf("%.1f", lo[i]));
        if (lo[4] == hi[4])
            m_pFields[4]->setText(QString::asprintf("%.2f", lo[4]));
    }
    // The sensor type whose band and Smax equal the common values.
    int sensor = -1;
    if (!sel.empty() && lo[2] == hi[2] && lo[3] == hi[3] && lo[4] == hi[4]) {
        // The doubles were widened from floats, so casting them back is exact and plain equality
        // works. If several types share the same band and Smax, the last one is shown; with no
        // match sensor stays -1 and the combo is blank.
        const auto& types = SensorTypes();
        for (size_t i = 0; i < types.size(); ++i)
            if (float(lo[2]) == types[i].fLow && float(lo[3]) == types[i].fHigh && float(lo[4]) == types[i].fSmax)
                sensor = m_pSensor->findData(int(i));
    }
    m_pSensor->setCurrentIndex(sensor);
    ShowTriState(m_pOn, on);
    ShowTriState(m_pAuto, automatic);
    m_pOn->setEnabled(editable);
    m_pFields[0]->setEnabled(editable);
    m_pFields[1]->setEnabled(editable);
    // The band and Smax fields go with their spins: without a selection, or on board channels,
    // nothing there can be changed, and the fields must not look as if it could.
    for (QWidget* w : {static_cast<QWidget*>(m_pAuto), m_pSpins[1], m_pSpins[2], m_pSpins[3], m_pSpins[4],
                       static_cast<QWidget*>(m_pFields[2]), static_cast<QWidget*>(m_pFields[3]),
                       static_cast<QWidget*>(m_pFields[4]), static_cast<QWidget*>(m_pSensor)})
        w->setEnabled(editable && m_bModuleMode);
    // The amplitude can be stepped only when no selected channel is automatic; a mixed selection,
    // state 2, blocks it too.
    m_pSpins[0]->setEnabled(editable && automatic == 0);
}

// Gives all selected channels one common amplitude, one step from the lowest when going up or from
// the highest when going down. With 50 and 80 selected on boards, up sets both to 51 and down sets
// both to 79.
void CCalibrSetupMod::StepAmplitude(bool up)
{
    const std::vector<uint32_t> sel = Selection();
    if (!Editable() || sel.empty())
        return;
    uint32_t lo = ~0u, hi = 0;
    for (uint32_t c : sel) {
        lo = std::min(lo, m_pModel->m_Records[c].Calibr.nParam3);
        hi = std::max(hi, m_pModel->m_Records[c].Calibr.nParam3);
    }
    uint32_t volts = 0;
    if (m_bModuleMode) {
        volts = ModuleAmplitudeStep(m_Offered, lo, hi, up);
        // Zero means there is no amplitude to step to, so the records stay untouched and
        // unflagged.
        if (volts == 0)
            return;
    } else {
        // Signed 64-bit arithmetic keeps 0 - 1 from wrapping to a huge value; the clamp then
        // yields 10.
        volts = uint32_t(std::clamp<int64_t>(up ? int64_t(lo) + 1 : int64_t(hi) - 1, 10, 140));
    }
    SetCalibrAmplitude(*m_pModel, sel, volts);
    Changed(sel);
}

// Works like the board branch of StepAmplitude, with limits 1 and 4000: for 1 and 4000 selected,
// up sets both to 2 and down sets both to 3999.
void CCalibrSetupMod::StepDuration(bool up)
{
    const std::vector<uint32_t> sel = Selection();
    if (!Editable() || sel.empty())
        return;
    uint32_t lo = ~0u, hi = 0;
    for (uint32_t c : sel) {
        lo = std::min(lo, m_pModel->m_Records[c].Calibr.nMode3Param);
        hi = std::max(hi, m_pModel->m_Records[c].Calibr.nMode3Param);
    }
    const uint32_t v = uint32_t(std::clamp<int64_t>(up ? int64_t(lo) + 1 : int64_t(hi) - 1, 1, 4000));
    for (uint32_t c : sel)
        m_pModel->m_Records[c].Calibr.nMode3Param = v;
    Changed(sel);
}

// Unlike the amplitude and duration steps, this one moves outwards: up starts from the highest
// value and down from the lowest. With 100.0 and 200.0 selected, up gives both 200.1 and down
// gives both 99.9.
void CCalibrSetupMod::StepSensor(int field, bool up)
{
    const std::vector<uint32_t> sel = Selection();
    if (!Editable() || sel.empty())
        return;
    // Returns a reference, so the same choice of field serves for reading the range and for
    // storing the result.
    auto value = [field](TAGCalibrDefMod& cal) -> float& {
        return field == 0 ? cal.fF1 : field == 1 ? cal.fF2 : cal.fSmax;
    };
    const float step = field == 2 ? 0.01f : 0.1f;
    const float top = field == 2 ? 10.0f : 500.0f;
    float lo = 1e9f, hi = -1e9f;
    for (uint32_t c : sel) {
        lo = std::min(lo, value(m_pModel->m_Records[c].Calibr));
        hi = std::max(hi, value(m_pModel->m_Records[c].Calibr));
    }
    // Rounding comes before the clamp, so the result lies on the step grid and still within 0 to
    // top.
    const float v = std::clamp(RoundTo(up ? hi + step : lo - step, step), 0.0f, top);
    for (uint32_t c : sel)
        value(m_pModel->m_Records[c].Calibr) = v;
    Changed(sel);
}

// Takes an index into SensorTypes, not a combo row; the two differ after sorting.
void CCalibrSetupMod::ChooseSensor(int index)
{
    const std::vector<uint32_t> sel = Selection();
    const auto& types = SensorTypes();
    if (!Editable() || index < 0 || size_t(index) >= types.size())
        return;
    for (uint32_t c : sel) {
        TAGCalibrDefMod& cal = m_pModel->m_Records[c].Calibr;
        cal.fF1 = types[size_t(index)].fLow;
        cal.fF2 = types[size_t(index)].fHigh;
        cal.fSmax = types[size_t(index)].fSmax;
        // The type's fCoef goes into fSmin, which this page neither displays nor compares when it
        // looks for the matching type.
        cal.fSmin = types[size_t(index)].fCoef;
    }
    Changed(sel);
}
