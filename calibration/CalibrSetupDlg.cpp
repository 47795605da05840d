/*
 * Lets the user edit the pass levels, weights and options held in m_Params. The constructor only
 * builds and wires the controls; the first showEvent runs OnInitDialog, which brings the record
 * into range and loads it, so the caller fills the public members between construction and
 * showing. From then on the two kinds of number travel differently: a weight goes into m_Params as
 * its slider moves, while a level lives as text in its edit field until OnOK reads it back
 * together with the check boxes. After a cancel m_Params can therefore hold moved weights.
 */
#include "CalibrSetupDlg.h"

#include "ClbDlgControls.h"
#include "ClbStrings.h"
#include "UpDown.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

using namespace clb;

namespace
{

QString LevelText(double level)
{
    return QString::asprintf("%.2f", level);
}

// Weights are whole thousandths, so 250 is shown as 0.250.
QString WeightText(int weight)
{
    return QString::asprintf("%.3f", double(weight) / 1000.0);
}

// Values other than 0 and 2 show as checked, so a stored 5 comes back from FromTriState as 1.
Qt::CheckState TriState(int32_t v)
{
    return v == 0 ? Qt::Unchecked : v == 2 ? Qt::PartiallyChecked : Qt::Checked;
}

int32_t FromTriState(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

} // namespace

CCalibrSetupDlg::CCalibrSetupDlg(QWidget* parent) : QDialog(parent)
{
    auto* top = new QVBoxLayout(this);

    auto* levels = new QGroupBox(zk::LoadString(IDS_QS_LEVELS_GROUP), this);
    auto* grid = new QGridLayout(levels);
    auto* lblLevels = new QLabel(zk::LoadString(IDS_QS_LEVELS), levels);
    lblLevels->setWordWrap(true);
    auto* lblWeights = new QLabel(zk::LoadString(IDS_QS_WEIGHTS), levels);
    lblWeights->setWordWrap(true);
    grid->addWidget(lblLevels, 0, 1, 1, 2);
    grid->addWidget(lblWeights, 0, 3, 1, 3);
    auto* lblMin = new QLabel(zk::LoadString(IDS_QS_MIN), levels);
    auto* lblMax = new QLabel(zk::LoadString(IDS_QS_MAX), levels);
    lblMax->setAlignment(Qt::AlignRight);
    grid->addWidget(lblMin, 1, 3);
    grid->addWidget(lblMax, 1, 4);

    // Rows in storage order; the names of rows 1 to 6 come from the string table.
    const uint32_t names[ROWS] = {0,
                                  IDS_QS_PAR_DT,
                                  IDS_QS_PAR_AMP,
                                  IDS_QS_PAR_ENERGY,
                                  IDS_QS_PAR_DURATION,
                                  IDS_QS_PAR_COUNTS,
                                  IDS_QS_PAR_RISE};
    // The pass with k equal to ROWS builds the total's row, which has a level but no weight;
    // m_tbWeight and m_lblWeight have no element for it, so that pass must end at the continue.
    for (int k = 0; k <= ROWS; ++k) {
        const int row = 2 + k;
        QString name = k == ROWS ? zk::LoadString(IDS_QS_TOTAL)
                       : k == 0  ? QStringLiteral("N")
                                 : zk::LoadString(names[k]);
        auto* label = new QLabel(name, levels);
        label->setWordWrap(true);
        m_edLevel[k] = CClbDlgControls::ReadOnlyEdit(levels, 48);
        m_spLevel[k] = new CUpDown(levels);
        m_spLevel[k]->SetAccel(CUpDown::FastAccel());
        connect(m_spLevel[k], &CUpDown::Scrolled, this, [this, k](int pos) { OnLevelSpin(k, pos); });
        if (k == ROWS) {
            // The total goes one grid row further down; the row left empty becomes the gap whose
            // height is set after the loop.
            grid->addWidget(label, row + 1, 3, 1, 3);
            grid->addWidget(m_edLevel[k], row + 1, 1);
            grid->addWidget(m_spLevel[k], row + 1, 2);
            continue;
        }
        grid->addWidget(label, row, 0);
        grid->addWidget(m_edLevel[k], row, 1);
        grid->addWidget(m_spLevel[k], row, 2);
        m_tbWeight[k] = new QSlider(Qt::Horizontal, levels);
        m_tbWeight[k]->setMinimumWidth(180);
        grid->addWidget(m_tbWeight[k], row, 3, 1, 2);
        m_lblWeight[k] = new QLabel(levels);
        m_lblWeight[k]->setMinimumWidth(40);
        grid->addWidget(m_lblWeight[k], row, 5);
        connect(m_tbWeight[k], &QSlider::valueChanged, this, [this, k](int v) { OnWeightMoved(k, v); });
    }
    grid->setRowMinimumHeight(2 + ROWS, 6);
    top->addWidget(levels);

    auto* stats = new QGroupBox(zk::LoadString(IDS_QS_STATS_GROUP), this);
    auto* sl = new QGridLayout(stats);
    m_chkAskSave = new QCheckBox(zk::LoadString(IDS_QS_ASK_SAVE), stats);
    m_chkAskSave->setTristate(true);
    m_chkCompare = new QCheckBox(zk::LoadString(IDS_QS_COMPARE), stats);
    m_chkCompare->setTristate(true);
    sl->addWidget(m_chkAskSave, 0, 0);
    sl->addWidget(m_chkCompare, 0, 1);
    sl->addWidget(new QLabel(zk::LoadString(IDS_QS_STATS_FILE), stats), 1, 0, 1, 2);
    m_edStatFile = new QLineEdit(stats);
    m_edStatFile->setReadOnly(true);
    QPalette pal = m_edStatFile->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    m_edStatFile->setPalette(pal);
    sl->addWidget(m_edStatFile, 2, 0, 1, 2);
    top->addWidget(stats);

    m_chkMarker = new QCheckBox(zk::LoadString(IDS_QS_MARKER), this);
    m_chkRestore = new QCheckBox(zk::LoadString(IDS_QS_RESTORE), this);
    top->addWidget(m_chkMarker);
    top->addWidget(m_chkRestore);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(zk::LoadString(IDS_OK), QDialogButtonBox::AcceptRole);
    buttons->addButton(zk::LoadString(IDS_CANCEL), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    top->addWidget(buttons);
    // OK goes to OnOK, not straight to accept, because the levels and check boxes are still to be
    // copied into m_Params; OnOK then accepts by itself.
    connect(ok, &QPushButton::clicked, this, &CCalibrSetupDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CCalibrSetupDlg::ClampParams(TAGCalibrParams& p)
{
    // NaN is the one value unequal to itself; std::clamp would let it through, so it becomes
    // LEVEL_MIN.
    auto level = [](float v) { return v == v ? std::clamp(v, LEVEL_MIN, LEVEL_MAX) : LEVEL_MIN; };
    for (TAGClbQualPar& par : p.Q.Par) {
        // The weight is read as signed first: a stored 0xFFFFFFFF counts as -1 and becomes 0, not
        // 1000.
        par.Weight = uint32_t(std::clamp<int64_t>(int32_t(par.Weight), WEIGHT_MIN, WEIGHT_MAX));
        par.MinLevel = level(par.MinLevel);
    }
    p.Q.MinTotal = level(p.Q.MinTotal);
}

// Loads the controls once, ahead of the first display; hiding and showing again keeps what the
// user has entered.
void CCalibrSetupDlg::showEvent(QShowEvent* event)
{
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CCalibrSetupDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_QS_CAPTION));
    ClampParams(m_Params);
    for (int k = 0; k <= ROWS; ++k) {
        const float level = k == ROWS ? m_Params.Q.MinTotal : m_Params.Q.Par[k].MinLevel;
        m_edLevel[k]->setText(LevelText(level));
        // Positions are hundredths of a level: the range is 1 to 100, and a level of 0.75 sits at
        // 75.
        m_spLevel[k]->SetRange(RoundToInt(SPIN_SCALE * LEVEL_MIN), RoundToInt(SPIN_SCALE * LEVEL_MAX));
        m_spLevel[k]->SetPos(RoundToInt(SPIN_SCALE * double(level)));
    }
    // Without stored statistics there is nothing to compare with: the name is dropped, and the
    // disabled box stays unchecked, so OnOK writes 0 back.
    if (!m_Params.StatsStored) {
        m_strStatFile.clear();
        m_Params.StatsCompare = 0;
        m_chkCompare->setEnabled(false);
    }
    m_edStatFile->setText(m_strStatFile);
    m_chkAskSave->setCheckState(TriState(m_Params.AskSaveStats));
    m_chkCompare->setCheckState(TriState(m_Params.StatsCompare));
    m_chkMarker->setChecked(m_Params.Marker != 0);
    m_chkRestore->setChecked(m_Params.RestoreGainThresh != 0);
    for (int k = 0; k < ROWS; ++k) {
        // Loading must not count as a move by the user, so OnWeightMoved is kept from running and
        // the label is set here directly.
        const QSignalBlocker block(m_tbWeight[k]);
        m_tbWeight[k]->setRange(WEIGHT_MIN, WEIGHT_MAX);
        m_tbWeight[k]->setPageStep(50);
        m_tbWeight[k]->setValue(int(m_Params.Q.Par[k].Weight));
        m_lblWeight[k]->setText(WeightText(int(m_Params.Q.Par[k].Weight)));
    }
}

void CCalibrSetupDlg::OnWeightMoved(int k, int position)
{
    if (k < 0 || k >= ROWS)
        return;
    position = std::clamp(position, WEIGHT_MIN, WEIGHT_MAX);
    m_Params.Q.Par[k].Weight = uint32_t(position);
    m_lblWeight[k]->setText(WeightText(position));
    // A move by the slider already agrees with position; this serves calls that pass another
    // value, and the blocker stops setValue from calling this method again.
    if (m_tbWeight[k]->value() != position) {
        const QSignalBlocker block(m_tbWeight[k]);
        m_tbWeight[k]->setValue(position);
    }
}

// Changes only the text, position 75 giving 0.75; the record gets the level in OnOK.
void CCalibrSetupDlg::OnLevelSpin(int k, int position)
{
    if (k >= 0 && k <= ROWS)
        m_edLevel[k]->setText(LevelText(double(position) / SPIN_SCALE));
}

void CCalibrSetupDlg::OnOK()
{
    // The text has two decimals, so a loaded level of 0.456 returns as 0.46 even if it was never
    // touched.
    for (int k = 0; k < ROWS; ++k)
        m_Params.Q.Par[k].MinLevel = float(CClbDlgControls::ReadReal(m_edLevel[k]));
    m_Params.Q.MinTotal = float(CClbDlgControls::ReadReal(m_edLevel[ROWS]));
    m_Params.AskSaveStats = FromTriState(m_chkAskSave);
    m_Params.StatsCompare = FromTriState(m_chkCompare);
    m_Params.Marker = m_chkMarker->isChecked() ? 1 : 0;
    m_Params.RestoreGainThresh = m_chkRestore->isChecked() ? 1 : 0;
    accept();
}
