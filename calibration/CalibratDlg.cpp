/*
 * Edits one calibration settings set, m_Set: the channels, the emission values, the profile and
 * the test, quality and location options. The constructor only builds widgets; the first show runs
 * OnInitDialog, which fills them from m_Set and the environment m_Env. After that, spinner moves
 * change only the text boxes and their strings, and CollectSettings carries the boxes into
 * m_Set.m_Params before OK, Save or the location filter uses them. FillChannelList is the central
 * refresh: it rebuilds the list, the emitters and the value limits whenever the channels change or
 * a file is loaded. Sub-dialogs get the current values and hand them back on IDOK.
 */
#include "CalibratDlg.h"

#include "CalibrEnv.h"
#include "CalibrSetupDlg.h"
#include "CalibrTestSetup.h"
#include "ClbDlgControls.h"
#include "ClbStrings.h"
#include "NoiseTestSetup.h"
#include "UpDown.h"

#include "3DSelectChannelsDlg.h"
#include "DlgExchange.h"
#include "WndPrompts.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "kernel/hardware/ChanRecord.h"
#include "location/Group.h"
#include "location/setup/AmpLocWndDlg.h"
#include "location/setup/LocFilterDlg.h"
#include "location/setup/SchemeBundles.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace clb;

namespace
{

// The calibration's location filter: the location filter dialog without coordinates (the events
// kept), the calibration's values carried in a group record through the scheme bundles.
bool RunLocFilter(QWidget* parent, SClbLocFilter& v)
{
    // The record is only a carrier for this one call. Cancel returns before anything is copied
    // back, so v keeps the values it came with.
    CGroup g;
    g.m_nCoordAction = 1;
    g.m_aCoordFilter = {};
    g.m_bSaveFiltered = uint8_t(v.bSaveToFile ? 1 : 0);
    g.m_bKeepUnlocated = uint8_t(v.bKeepUnlocated ? 1 : 0);
    g.m_strFilteredFile = v.strResultFile;
    g.m_bAmpCriterion = v.bAmpCritOn;
    g.m_nAmpCriterionTol = v.nAmpCritResidual;
    g.m_bAmpDifference = 0;
    g.m_bTimeDifference = v.bMinDtOn;
    g.m_nTimeDifference = v.nMinDt;
    g.m_bDeadTime = v.bDeadTimeOn;
    g.m_nDeadTime = v.nDeadTime;
    g.m_bParamGate = uint16_t(v.bGateOn);
    g.m_nGateMode = int16_t(v.nGateMode);
    g.m_nGateFrom = v.nGateLow;
    g.m_nGateTo = v.nGateHigh;
    g.m_nGateInput = uint16_t(v.nGateInput);
    g.m_nGateChannel = uint16_t(v.nGateChannel);
    CLocFilterDlg dlg(parent);
    CSchemeBundles::FillFilter(dlg, g, 0, v.nChannels);
    if (dlg.DoModal() != IDOK)
        return false;
    CSchemeBundles::TakeFilter(dlg, g);
    v.bSaveToFile = g.m_bSaveFiltered;
    v.bKeepUnlocated = g.m_bKeepUnlocated;
    v.strResultFile = g.m_strFilteredFile;
    v.bAmpCritOn = g.m_bAmpCriterion;
    v.nAmpCritResidual = g.m_nAmpCriterionTol;
    v.bMinDtOn = g.m_bTimeDifference;
    v.nMinDt = g.m_nTimeDifference;
    v.bDeadTimeOn = g.m_bDeadTime;
    // A negative dead time becomes 0 here because OnLocFilter packs the value into 31 bits: -1
    // masked with 0x7FFFFFFF would turn into 2147483647.
    v.nDeadTime = std::max(g.m_nDeadTime, 0);
    v.bGateOn = g.m_bParamGate;
    v.nGateMode = g.m_nGateMode;
    v.nGateLow = g.m_nGateFrom;
    v.nGateHigh = g.m_nGateTo;
    v.nGateInput = g.m_nGateInput;
    v.nGateChannel = g.m_nGateChannel;
    return true;
}

// The calibration's additional location options: the reduced options dialog, burst filtering
// always on; the burst-filter words are the calibration's own (the last one its whole dead-time
// word, not the scheme records' switch), so they are written and read here directly.
bool RunLocOptions(QWidget* parent, SClbLocOptions& v)
{
    // On Cancel v stays untouched, and OnLocOptions relies on the false result to leave the
    // parameters alone. The fixed switches set below are not read back; only the values that came
    // from v are.
    CAmpLocWndDlg dlg(parent);
    dlg.m_bCalibration = 1;
    dlg.m_bCalibAtLeastTwo = v.bManualEmission;
    dlg.m_bPackFilter = 1;
    dlg.m_bOfferPackFilter = 0;
    dlg.m_bAmpWindow = 0;
    dlg.m_bEfClusters = 0;
    dlg.m_nMaxDistance = 1;
    dlg.m_bAccumWindow = v.bShowAccum;
    dlg.m_nLocTimeRef = v.nByPeakTime;
    dlg.m_nMinBurstHits = v.nMinHits;
    dlg.m_PackFilter.nStartAmp = v.nPackStartAmp;
    dlg.m_PackFilter.nMemberMode = v.nPackHits;
    dlg.m_PackFilter.nDuration = v.nMaxSensorDist;
    // The whole word passes through unsplit, including bit 31, which OnLocFilter uses as the
    // on/off switch of the same parameter.
    dlg.m_PackFilter.nDeadTime = v.nDeadTime;
    if (dlg.DoModal() != IDOK)
        return false;
    v.bShowAccum = dlg.m_bAccumWindow;
    v.nByPeakTime = dlg.m_nLocTimeRef;
    v.nMinHits = dlg.m_nMinBurstHits;
    v.nPackStartAmp = dlg.m_PackFilter.nStartAmp;
    v.nPackHits = dlg.m_PackFilter.nMemberMode;
    v.nMaxSensorDist = dlg.m_PackFilter.nDuration;
    v.nDeadTime = dlg.m_PackFilter.nDeadTime;
    return true;
}

// A calibrator amplitude in volts of code x: x F5 F6 / (F4 1000) in single precision, halves up.
uint32_t CalibVolts(const TAGClbModInfo& info, int32_t code)
{
    // With nValue[5] = 10, nValue[6] = 30, nValue[4] = 8 and code 100 this gives 30000 / 8000 =
    // 3.75, which rounds to 4. The caller must make sure nValue[4] is not zero, as it is the
    // divisor.
    const float v =
        float(info.nValue[5]) * float(info.nValue[6]) * float(code) / (float(info.nValue[4]) * 1000.0f);
    // The floor at zero comes before the cast because converting a negative float to an unsigned
    // integer is undefined.
    return uint32_t(std::max(0.0f, std::floor(v + 0.5f)));
}

// The lower limit wins if the two cross: Clamp(5, 10, 3) takes min(5, 3) = 3 and then max(10, 3) =
// 10. std::clamp would be undefined for such limits.
uint32_t Clamp(uint32_t v, uint32_t lo, uint32_t hi)
{
    return std::max(lo, std::min(v, hi));
}

} // namespace

// Creates and connects the widgets without asking env for anything. Channels, profiles and limits
// come later in OnInitDialog, so a settings file can be loaded between construction and the first
// show.
CCalibratDlg::CCalibratDlg(ICalibrEnv& env, QWidget* parent) : QDialog(parent), m_Env(env)
{
    m_strMultiplier = QString();
    auto* top = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    top->addLayout(columns);

    // Channels.
    auto* channels = new QGroupBox(zk::LoadString(IDS_CD_CHANNELS), this);
    auto* cl = new QGridLayout(channels);
    m_cbListMode = new QComboBox(channels);
    m_cbListMode->setEnabled(false);
    m_chkAll = new QCheckBox(zk::LoadString(IDS_CD_ALL), channels);
    m_chkAll->setTristate(true);
    connect(m_chkAll, &QCheckBox::clicked, this, &CCalibratDlg::OnAllClicked);
    m_lbChannels = new QListWidget(channels);
    m_lbChannels->setMinimumSize(170, 240);
    // Changes made by code while m_bFilling is set are ignored, so that only the user's own ticks
    // rebuild the emitter list from here.
    connect(m_lbChannels, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        if (!m_bFilling)
            OnCheckChanged();
    });
    m_btnChoose = new QPushButton(zk::LoadString(IDS_CD_CHOOSE), channels);
    m_btnChoose->setAutoDefault(false);
    connect(m_btnChoose, &QPushButton::clicked, this, &CCalibratDlg::OnChooseChannels);
    cl->addWidget(m_cbListMode, 0, 0);
    cl->addWidget(m_chkAll, 0, 1);
    cl->addWidget(m_lbChannels, 1, 0, 1, 2);
    cl->addWidget(m_btnChoose, 2, 0, 1, 2);
    columns->addWidget(channels);

    auto* right = new QVBoxLayout;
    columns->addLayout(right, 1);

    // Emission.
    auto spin = [this](QWidget* owner, bool fast) {
        auto* s = new CUpDown(owner);
        s->SetAccel(fast ? CUpDown::FastAccel() : CUpDown::DefaultAccel());
        connect(s, &CUpDown::Scrolled, this, [this, s](int p) { OnSpin(s, p); });
        return s;
    };
    auto* emission = new QGroupBox(zk::LoadString(IDS_CD_EMISSION), this);
    auto* el = new QGridLayout(emission);
    m_radManual = new QRadioButton(zk::LoadString(IDS_CD_MANUAL), emission);
    m_radModule = new QRadioButton(zk::LoadString(IDS_CD_MODULE), emission);
    // The pair is kept exclusive by UpdateControls, which sets both buttons from m_nEmitMode, and
    // not by Qt. Without auto-exclusion a click on the button already set clears it, and the
    // UpdateControls call in OnEmissionClicked sets it again.
    m_radManual->setAutoExclusive(false);
    m_radModule->setAutoExclusive(false);
    connect(m_radManual, &QRadioButton::clicked, this, [this] { OnEmissionClicked(0); });
    connect(m_radModule, &QRadioButton::clicked, this, [this] { OnEmissionClicked(1); });
    el->addWidget(m_radManual, 0, 0, 1, 3);
    el->addWidget(m_radModule, 1, 0, 1, 3);
    m_lblAmplitude = new QLabel(zk::LoadString(IDS_CD_AMPLITUDE), emission);
    m_edAmplitude = CClbDlgControls::ReadOnlyEdit(emission);
    m_spAmplitude = spin(emission, false);
    m_lblInterval = new QLabel(zk::LoadString(IDS_CD_INTERVAL), emission);
    m_edInterval = CClbDlgControls::ReadOnlyEdit(emission);
    m_spInterval = spin(emission, false);
    m_lblCount = new QLabel(zk::LoadString(IDS_CD_COUNT), emission);
    m_edCount = CClbDlgControls::ReadOnlyEdit(emission);
    m_spCount = spin(emission, true);
    QLabel* labels[3] = {m_lblAmplitude, m_lblInterval, m_lblCount};
    QLineEdit* edits[3] = {m_edAmplitude, m_edInterval, m_edCount};
    CUpDown* spins[3] = {m_spAmplitude, m_spInterval, m_spCount};
    // The three arrays run in parallel: index i gives the label, box and spinner of grid row 2 +
    // i, so their orders must match.
    for (int i = 0; i < 3; ++i) {
        el->addWidget(labels[i], 2 + i, 0);
        el->addWidget(edits[i], 2 + i, 1);
        el->addWidget(spins[i], 2 + i, 2);
    }
    el->addWidget(new QLabel(zk::LoadString(IDS_CD_MIN_VELOCITY), emission), 5, 0);
    m_edMinVelocity = new QLineEdit(emission);
    m_edMinVelocity->setFixedWidth(56);
    m_edMinVelocity->setAlignment(Qt::AlignRight);
    el->addWidget(m_edMinVelocity, 5, 1);
    el->setColumnStretch(0, 1);
    right->addWidget(emission);

    // Tests and calibration.
    auto* tests = new QGroupBox(zk::LoadString(IDS_CD_TESTS_GROUP), this);
    auto* tl = new QGridLayout(tests);
    auto* multLabel = new QLabel(zk::LoadString(IDS_CD_MULTIPLIER), tests);
    multLabel->setWordWrap(true);
    m_edMultiplier = CClbDlgControls::ReadOnlyEdit(tests);
    m_spMultiplier = spin(tests, true);
    tl->addWidget(multLabel, 0, 0, 1, 2);
    auto* multRow = new QHBoxLayout;
    multRow->addWidget(m_edMultiplier);
    multRow->addWidget(m_spMultiplier);
    multRow->addStretch(1);
    tl->addLayout(multRow, 0, 2);
    auto button = [this, tests](uint32_t text, void (CCalibratDlg::*slot)()) {
        auto* b = new QPushButton(zk::LoadString(text), tests);
        // In a QDialog an auto-default button takes over the Enter key while it has the focus.
        // Switching this off keeps Enter with the OK button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_btnNoiseTest = button(IDS_CD_NOISE_TEST, &CCalibratDlg::OnNoiseTest);
    m_btnCalibrTest = button(IDS_CD_CALIBR_TEST, &CCalibratDlg::OnCalibrTest);
    m_btnQuality = button(IDS_CD_QUALITY, &CCalibratDlg::OnQuality);
    m_btnAdditional = button(IDS_CD_ADDITIONAL, &CCalibratDlg::OnLocOptions);
    m_btnFilter = button(IDS_CD_FILTER, &CCalibratDlg::OnLocFilter);
    tl->addWidget(m_btnNoiseTest, 1, 0);
    tl->addWidget(m_btnCalibrTest, 1, 1);
    tl->addWidget(m_btnQuality, 1, 2);
    tl->addWidget(m_btnAdditional, 2, 0);
    tl->addWidget(m_btnFilter, 2, 1);
    right->addWidget(tests);

    // Profile.
    auto* profile = new QGroupBox(zk::LoadString(IDS_CD_PROFILE_GROUP), this);
    auto* pl = new QGridLayout(profile);
    m_btnProfileEdit = new QPushButton(QStringLiteral("..."), profile);
    m_btnProfileEdit->setAutoDefault(false);
    m_btnProfileEdit->setFixedWidth(30);
    connect(m_btnProfileEdit, &QPushButton::clicked, this, &CCalibratDlg::OnProfileEdit);
    m_cbProfile = new QComboBox(profile);
    // Must come before the lineEdit() calls below, since a combo box has a line edit only while it
    // is editable.
    m_cbProfile->setEditable(true);
    m_cbProfile->setEnabled(false);
    m_cbProfile->installEventFilter(this);
    // In an editable combo box the typing focus can sit in the line edit, so both objects are
    // watched for the focus loss that ends an edit.
    m_cbProfile->lineEdit()->installEventFilter(this);
    connect(m_cbProfile, &QComboBox::activated, this, [this](int) { OnProfileChosen(); });
    m_chkAutoProfile = new QCheckBox(zk::LoadString(IDS_CD_AUTO_PROFILE), profile);
    pl->addWidget(m_btnProfileEdit, 0, 0);
    pl->addWidget(m_cbProfile, 0, 1);
    pl->addWidget(m_chkAutoProfile, 1, 0, 1, 2);
    pl->setColumnStretch(1, 1);
    right->addWidget(profile);
    right->addStretch(1);

    auto* buttons = new QHBoxLayout;
    m_btnLoad = new QPushButton(zk::LoadString(IDS_CD_LOAD), this);
    m_btnSave = new QPushButton(zk::LoadString(IDS_CD_SAVE), this);
    m_btnOK = new QPushButton(zk::LoadString(IDS_OK), this);
    auto* cancel = new QPushButton(zk::LoadString(IDS_CANCEL), this);
    for (QPushButton* b : {m_btnLoad, m_btnSave, cancel})
        b->setAutoDefault(false);
    m_btnOK->setDefault(true);
    buttons->addWidget(m_btnLoad);
    buttons->addWidget(m_btnSave);
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(m_btnLoad, &QPushButton::clicked, this, &CCalibratDlg::OnLoad);
    connect(m_btnSave, &QPushButton::clicked, this, &CCalibratDlg::OnSave);
    connect(m_btnOK, &QPushButton::clicked, this, &CCalibratDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- the settings set and its files -----------------------------------------------------------

int CCalibratDlg::LoadClbFile(QString path, int remember)
{
    if (path.isEmpty()) {
        if (!CWndPrompts::PromptFileName(&path, TRUE, zk::LoadString(IDS_CLB_FILTER),
                                         zk::LoadString(IDS_CLB_DEF_EXT), QString(), QString()))
            return 0;
    }
    if (!m_Set.Load(path, m_Env))
        return 0;
    // The dialog keeps its own copies of these two values for the controls, so they have to follow
    // the loaded parameters.
    m_nEmitMode = int32_t(m_Set.m_Params.EmitMode);
    m_nMinVelocity = int32_t(m_Set.m_Params.MinVelocity);
    if (remember)
        m_strFilePath = path;
    return 1;
}

// Writes m_Set as it stands. Values still waiting in the text boxes are included only if
// CollectSettings has run first, as it does in OnSave; the same holds for WriteClb.
int CCalibratDlg::SaveClbFile(const QString& path)
{
    return m_Set.Save(path, m_Env);
}

int CCalibratDlg::WriteClb(QFileDevice& file)
{
    return m_Set.Write(file, m_Env);
}

void CCalibratDlg::SetCfgBlocks(const void* blob1, const void* blob2, const void* blob3,
                                const uint32_t* lengths)
{
    m_Set.SetCfgBlocks(blob1, blob2, blob3, lengths);
}

// ---- opening ----------------------------------------------------------------------------------

void CCalibratDlg::showEvent(QShowEvent* event)
{
    // A dialog can be shown more than once. Without the flag each show would refill the controls
    // and drop edits not yet collected.
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

QString CCalibratDlg::Caption() const
{
    QString caption = zk::LoadString(IDS_CD_TITLE);
    if (!m_strFilePath.isEmpty())
        caption += QStringLiteral("- ") + QFileInfo(m_strFilePath).fileName();
    return caption;
}

// Runs at the first show and again after OnLoad, so each step has to replace what an earlier run
// left, which is why the lists are cleared before they are filled.
void CCalibratDlg::OnInitDialog()
{
    ShowMembers();
    setWindowTitle(zk::LoadString(IDS_CD_CAPTION));
    {
        const QSignalBlocker block(m_cbListMode);
        m_cbListMode->clear();
        m_cbListMode->addItem(zk::LoadString(IDS_CD_EMITTING));
        m_cbListMode->addItem(zk::LoadString(IDS_CD_FIXED));
        m_cbListMode->setCurrentIndex(m_nListMode);
    }
    setWindowTitle(Caption());
    // Set before FillChannelList, which ends in ShowMembers and puts this number into the velocity
    // box.
    m_nMinVelocity = int32_t(m_Set.m_Params.MinVelocity);
    m_nEmitMode = 1;
    // Needed before FillChannelList too: channel numbers at or above this count are listed there
    // as not present.
    m_Set.m_nChannels = m_Env.MaxChannel();
    FillChannelList();
    FillProfileCombo();
    // Comes after FillChannelList, because the UpdateControls call in there sets the enabled state
    // of this button as well.
    m_radManual->setEnabled(false);
}

void CCalibratDlg::ShowMembers()
{
    m_edAmplitude->setText(m_strAmplitude);
    m_edInterval->setText(m_strInterval);
    m_edCount->setText(m_strCount);
    m_edMultiplier->setText(m_strMultiplier);
    m_edMinVelocity->setText(QString::number(m_nMinVelocity));
    ShowAllState();
}

void CCalibratDlg::ShowAllState()
{
    // Three states: 0 for no emitter, 1 for every present channel, and any other value for a part
    // of them. The click handler listens to clicked, which setCheckState does not emit, so this
    // cannot start OnAllClicked.
    m_chkAll->setCheckState(m_nAllState == 0   ? Qt::Unchecked
                            : m_nAllState == 1 ? Qt::Checked
                                               : Qt::PartiallyChecked);
}

// Rebuilds the list from m_ChanList and derives the emitters, the counters and the limits from it
// in one pass. The parameters are then clamped to the new limits and copied to the spinners and
// strings, so all three agree when it ends. Call it after any change of m_ChanList or m_nChannels.
void CCalibratDlg::FillChannelList()
{
    m_bReady = m_Env.IsReady() ? 1 : 0;
    // Copied before the clear because the old choice decides which rows are ticked. Emitters whose
    // channel has left the list or is not present drop out here, and the rest follow the order of
    // m_ChanList.
    const std::vector<uint32_t> wanted = m_Set.m_EmitList;
    m_Set.m_EmitList.clear();
    m_nEmitChecked = 0;
    m_nExisting = 0;
    m_nCalibChannels = 0;
    // The limits start inverted so that the first channel with a code scale sets the minimum.
    // Ranges of 10 to 100 and 20 to 200 V give 10 to 200, the span covering both.
    m_nAmpMax = 1;
    m_nAmpMin = 0xFFFFFFFF;
    m_nIntMax = 60;
    m_nIntMin = 1;
    const uint32_t N = m_Set.m_nChannels;

    m_bFilling = true;
    m_lbChannels->clear();
    for (uint32_t c : m_Set.m_ChanList) {
        // Rows show numbers counted from 1, so channel 4 reads "05". ItemChannel parses this text
        // back, so the number must stay first and be followed by a space.
        QString text = QString::asprintf("%02u", c + 1);
        auto* item = new QListWidgetItem;
        Qt::ItemFlags flags = Qt::ItemIsUserCheckable;
        bool checked = false;
        if (c < N) {
            text += QStringLiteral(" [") + m_Env.ChanString(c) + QStringLiteral("]");
            ++m_nExisting;
            TAGClbModInfo info{};
            if (m_Env.CalibInfo(c, &info)) {
                // A module that reports no code scale gives no amplitude range.
                if (info.nValue[4] > 0) {
                    m_nAmpMax = std::max(m_nAmpMax, CalibVolts(info, info.nValue[3]));
                    m_nAmpMin = std::min(m_nAmpMin, CalibVolts(info, info.nValue[2]));
                }
                // Zero is caught first because it would be the divisor. Across the channels the
                // largest lower limit wins, so the interval suits all of them.
                const uint32_t interval = info.nValue[1] == 0 ? 1 : uint32_t(1 / info.nValue[1]);
                m_nIntMin = std::max(m_nIntMin, interval);
                ++m_nCalibChannels;
            }
            if (std::find(wanted.begin(), wanted.end(), c) != wanted.end()) {
                m_Set.m_EmitList.push_back(c);
                ++m_nEmitChecked;
                checked = true;
            }
            // Only present channels get the enabled flag. OnAllClicked skips rows without it when
            // it checks whether everything is ticked.
            flags |= Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        } else {
            text += QStringLiteral(" [-]");
        }
        item->setText(text);
        item->setFlags(flags);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        m_lbChannels->addItem(item);
    }
    m_bFilling = false;

    // Zero is tested first, so a list with no present channel gives 0 and not 1, although both
    // counts are equal. With 4 present channels, 3 ticked give 2 and 4 ticked give 1.
    m_nAllState = m_nEmitChecked == 0 ? 0 : (m_nEmitChecked == m_nExisting ? 1 : 2);
    // If no channel supplied an amplitude range, the minimum is still 0xFFFFFFFF and the maximum
    // 1; this makes the range 1 to 1. The next check does the same for an interval minimum above
    // 60, which comes down to 60.
    if (m_nAmpMax < m_nAmpMin)
        m_nAmpMin = m_nAmpMax;
    if (m_nIntMax < m_nIntMin)
        m_nIntMin = m_nIntMax;

    TAGCalibrParams& p = m_Set.m_Params;
    p.EmitAmplitude = Clamp(p.EmitAmplitude, m_nAmpMin, m_nAmpMax);
    p.EmitInterval = Clamp(p.EmitInterval, m_nIntMin, m_nIntMax);
    p.EmitCount = Clamp(p.EmitCount, m_nCountMin, m_nCountMax);
    p.QualMultiplier = Clamp(p.QualMultiplier, m_nMultMin, m_nMultMax);
    m_spAmplitude->SetRange(int(m_nAmpMin), int(m_nAmpMax));
    m_spInterval->SetRange(int(m_nIntMin), int(m_nIntMax));
    m_spCount->SetRange(int(m_nCountMin), int(m_nCountMax));
    m_spMultiplier->SetRange(int(m_nMultMin), int(m_nMultMax));
    m_spAmplitude->SetPos(int(p.EmitAmplitude));
    m_spInterval->SetPos(int(p.EmitInterval));
    m_spCount->SetPos(int(p.EmitCount));
    m_spMultiplier->SetPos(int(p.QualMultiplier));
    m_strAmplitude = QString::number(p.EmitAmplitude);
    m_strInterval = QString::number(p.EmitInterval);
    m_strCount = QString::number(p.EmitCount);
    m_strMultiplier = QString::number(p.QualMultiplier);

    UpdateControls();
    ShowMembers();
}

void CCalibratDlg::FillProfileCombo()
{
    // Keeps the refill from sending the combo box's signals while its content is incomplete.
    const QSignalBlocker block(m_cbProfile);
    m_cbProfile->clear();
    m_cbProfile->addItems(m_Env.ProfileNames());
    if (!m_Set.m_strProfile.isEmpty()) {
        m_cbProfile->setCurrentIndex(m_cbProfile->findText(m_Set.m_strProfile));
        // Has to follow setCurrentIndex, which overwrites the edit text. A profile name missing
        // from the list gives index -1 and an empty box, and this line puts the name back.
        m_cbProfile->setEditText(m_Set.m_strProfile);
    } else {
        m_cbProfile->setCurrentIndex(-1);
        m_cbProfile->setEditText(QString());
        // Without a profile name there is nothing to create, so the flag is dropped and its check
        // box is disabled below.
        m_Set.m_Params.AutoCreateProfile = 0;
    }
    m_chkAutoProfile->setChecked(m_Set.m_Params.AutoCreateProfile != 0);
    m_chkAutoProfile->setEnabled(!m_Set.m_strProfile.isEmpty());
}

void CCalibratDlg::UpdateControls()
{
    const TAGCalibrParams& p = m_Set.m_Params;
    // Most settings lock only when both flags are set; either one alone leaves them free.
    const bool free = !(p.StatsStored && p.StatsCompare);
    const bool module = m_nEmitMode == 1;
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_edMinVelocity, m_radManual, m_radModule, m_chkAll, m_btnChoose,
                                         m_lbChannels, m_edCount, m_spCount, m_lblCount})
        w->setEnabled(free);
    // Beyond module emission, the amplitude box also needs more than one listed channel and an
    // environment that was ready when FillChannelList last ran.
    m_edAmplitude->setEnabled(free && module && m_Set.m_ChanList.size() > 1 && m_bReady);
    for (QWidget* w : std::initializer_list<QWidget*>{m_edInterval, m_spAmplitude, m_spInterval,
                                                      m_lblAmplitude, m_lblInterval})
        w->setEnabled(free && module);
    // Calling setChecked does not emit clicked, so OnEmissionClicked is not entered again from
    // here.
    m_radManual->setChecked(m_nEmitMode == 0);
    m_radModule->setChecked(m_nEmitMode == 1);
    // At least two emitters must be ticked before the dialog can be accepted.
    m_btnOK->setEnabled(m_nEmitChecked > 1);
    m_cbListMode->setEnabled(false);
    m_btnFilter->setEnabled(true);
    m_btnAdditional->setEnabled(true);
}

// ---- channels and emission --------------------------------------------------------------------

void CCalibratDlg::OnEmissionClicked(int mode)
{
    m_nEmitMode = mode == 0 ? 0 : 1;
    m_Set.m_Params.EmitMode = uint32_t(m_nEmitMode);
    UpdateControls();
}

// Turns a row back into its zero-based channel, so "05 [...]" gives 4. It returns -1 for text
// without a number and for channels at or above m_nChannels, which keeps rows of absent channels
// out of the emitter list.
int CCalibratDlg::ItemChannel(const QListWidgetItem* item) const
{
    bool ok = false;
    const int number = item->text().section(QLatin1Char(' '), 0, 0).toInt(&ok);
    if (!ok || number < 1 || uint32_t(number - 1) >= m_Set.m_nChannels)
        return -1;
    return number - 1;
}

// Takes the check marks as the truth and derives m_EmitList, its count and the all-state from
// them. The controls are not updated, so callers follow it with ShowAllState and UpdateControls.
void CCalibratDlg::RebuildEmitters()
{
    m_Set.m_EmitList.clear();
    for (int i = 0; i < m_lbChannels->count(); ++i) {
        const QListWidgetItem* item = m_lbChannels->item(i);
        const int c = ItemChannel(item);
        if (c >= 0 && item->checkState() == Qt::Checked)
            m_Set.m_EmitList.push_back(uint32_t(c));
    }
    m_nEmitChecked = uint32_t(m_Set.m_EmitList.size());
    m_nAllState = m_nEmitChecked == 0 ? 0 : (m_nEmitChecked == m_nExisting ? 1 : 2);
}

void CCalibratDlg::OnCheckChanged()
{
    RebuildEmitters();
    ShowAllState();
    UpdateControls();
}

void CCalibratDlg::OnAllClicked()
{
    // The new state is decided from the rows and not from the check box, which has already moved
    // on by itself when clicked arrives. If every enabled row is ticked they are all cleared,
    // otherwise all are ticked, so a partial choice becomes a full one first.
    bool allChecked = true;
    for (int i = 0; i < m_lbChannels->count(); ++i) {
        const QListWidgetItem* item = m_lbChannels->item(i);
        if ((item->flags() & Qt::ItemIsEnabled) && item->checkState() != Qt::Checked)
            allChecked = false;
    }
    m_nAllState = allChecked ? 0 : 1;
    // Each setCheckState below can emit itemChanged. The flag holds those back, and one rebuild
    // after the loop replaces a rebuild for each row.
    m_bFilling = true;
    for (int i = 0; i < m_lbChannels->count(); ++i) {
        QListWidgetItem* item = m_lbChannels->item(i);
        if (ItemChannel(item) >= 0)
            item->setCheckState(m_nAllState ? Qt::Checked : Qt::Unchecked);
    }
    m_bFilling = false;
    RebuildEmitters();
    ShowAllState();
    UpdateControls();
}

void CCalibratDlg::OnChooseChannels()
{
    S3DSelectChannelsEnv env;
    env.chanName = [this](uint32_t c) { return m_Env.ChanString(c); };
    env.isBoardEqual = [this](uint32_t a, uint32_t b) { return m_Env.IsBoardEqual(a, b); };
    env.contrVersion = m_Env.ContrVersion();
    C3DSelectChannelsDlg dlg(env, this);
    // Splits the channels 0 to m_nChannels - 1 into selected and available. A listed channel
    // outside that range is not offered, so it leaves the list when the user confirms.
    for (uint32_t c = 0; c < m_Set.m_nChannels; ++c) {
        CLocalPoint3D point{};
        point.nChannel = int32_t(c);
        const bool used =
            std::find(m_Set.m_ChanList.begin(), m_Set.m_ChanList.end(), c) != m_Set.m_ChanList.end();
        (used ? dlg.m_arrSelected : dlg.m_arrAvailable).push_back(point);
    }
    if (platform::RunModal(dlg) != IDOK)
        return;
    m_Set.m_ChanList.clear();
    for (const CLocalPoint3D& p : dlg.m_arrSelected)
        m_Set.m_ChanList.push_back(uint32_t(p.nChannel));
    // Emitters that are still listed keep their tick, because FillChannelList carries them over
    // from the old m_EmitList.
    FillChannelList();
}

// Records the new position as text only; m_Set.m_Params gets it when CollectSettings reads the
// boxes.
void CCalibratDlg::OnSpin(CUpDown* spin, int pos)
{
    const QString text = QString::number(pos);
    if (spin == m_spAmplitude)
        m_strAmplitude = text;
    else if (spin == m_spInterval)
        m_strInterval = text;
    else if (spin == m_spCount)
        m_strCount = text;
    else if (spin == m_spMultiplier)
        m_strMultiplier = text;
    else
        return;
    m_edAmplitude->setText(m_strAmplitude);
    m_edInterval->setText(m_strInterval);
    m_edCount->setText(m_strCount);
    m_edMultiplier->setText(m_strMultiplier);
}

// ---- profile ----------------------------------------------------------------------------------

void CCalibratDlg::OnProfileEdit()
{
    // The box is disabled except during an edit. OnProfileChosen ends the edit and disables it
    // again, either when an entry is picked or when the focus leaves.
    m_cbProfile->setEnabled(true);
    m_cbProfile->setFocus(Qt::OtherFocusReason);
}

void CCalibratDlg::OnProfileChosen()
{
    // Both a picked entry and a focus loss lead here, and disabling the box below can itself take
    // the focus away. The check lets only the first call of an edit store the name.
    if (!m_cbProfile->isEnabled())
        return;
    m_Set.m_strProfile = m_cbProfile->currentText();
    m_cbProfile->setEnabled(false);
    const bool listed = m_cbProfile->findText(m_Set.m_strProfile) >= 0;
    // Auto-creation is switched on only for a name that is not empty and not in the list. findText
    // compares whole names and respects case, so a name differing only in case counts as new.
    m_Set.m_Params.AutoCreateProfile = !m_Set.m_strProfile.isEmpty() && !listed ? 1 : 0;
    m_chkAutoProfile->setChecked(m_Set.m_Params.AutoCreateProfile != 0);
    m_chkAutoProfile->setEnabled(!m_Set.m_strProfile.isEmpty());
}

bool CCalibratDlg::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_cbProfile || watched == m_cbProfile->lineEdit()) && event->type() == QEvent::FocusOut) {
        // Leaving the box for its own drop-down list is not leaving it.
        if (!m_cbProfile->hasFocus() && !m_cbProfile->lineEdit()->hasFocus())
            OnProfileChosen();
    }
    // The event is only observed: it still goes on to the base class, so the combo box handles its
    // focus loss as usual.
    return QDialog::eventFilter(watched, event);
}

// ---- values -----------------------------------------------------------------------------------

int CCalibratDlg::CollectSettings()
{
    uint32_t velocity = 0;
    if (!CDlgExchange::ReadUInt(m_edMinVelocity, uint32_t(MIN_VELOCITY_LOW), uint32_t(MIN_VELOCITY_HIGH),
                                &velocity))
        return 0;
    m_nMinVelocity = int32_t(velocity);
    TAGCalibrParams& p = m_Set.m_Params;
    p.EmitMode = uint32_t(m_nEmitMode);
    p.EmitAmplitude = uint32_t(CDlgExchange::LeadingInt(m_edAmplitude->text()));
    uint32_t interval = uint32_t(CDlgExchange::LeadingInt(m_edInterval->text()));
    // Keeps the interval between 1 and m_nIntMax: 0 becomes 1, and with a maximum of 60 a value of
    // 75 becomes 60.
    if (interval == 0)
        interval = 1;
    p.EmitInterval = std::min(interval, m_nIntMax);
    p.EmitCount = uint32_t(CDlgExchange::LeadingInt(m_edCount->text()));
    p.QualMultiplier = uint32_t(CDlgExchange::LeadingInt(m_edMultiplier->text()));
    p.AutoCreateProfile = m_chkAutoProfile->isChecked() ? 1 : 0;
    p.MinVelocity = uint32_t(m_nMinVelocity);
    // A zero velocity is refused as well, and its box is selected and focused so that the user can
    // type over it.
    if (m_nMinVelocity == 0) {
        m_edMinVelocity->selectAll();
        m_edMinVelocity->setFocus(Qt::OtherFocusReason);
        return 0;
    }
    return 1;
}

void CCalibratDlg::OnOK()
{
    if (!CollectSettings())
        return;
    // Computed last, because it is derived from the parameters that CollectSettings has just
    // updated.
    m_Set.m_Params.Q.Norm = CCalibrParams::ComputeNorm(m_Set.m_Params);
    accept();
}

// ---- sub-dialogs ------------------------------------------------------------------------------

void CCalibratDlg::OnNoiseTest()
{
    CNoiseTestSetup dlg(this);
    dlg.SetParams(m_Set.m_Params);
    if (platform::RunModal(dlg) == IDOK)
        dlg.GetParams(&m_Set.m_Params);
}

void CCalibratDlg::OnCalibrTest()
{
    CCalibrTestSetup dlg(this);
    // The dialog works on its own copy of the parameters, so Cancel needs no undo.
    dlg.m_Params = m_Set.m_Params;
    if (platform::RunModal(dlg) == IDOK)
        m_Set.m_Params = dlg.m_Params;
}

void CCalibratDlg::OnQuality()
{
    CCalibrSetupDlg dlg(this);
    dlg.m_Params = m_Set.m_Params;
    dlg.m_strProfile = m_Set.m_strProfile;
    dlg.m_strStatFile = m_Set.m_strStatFile;
    if (platform::RunModal(dlg) != IDOK)
        return;
    // The parameters, profile name and statistics file are taken over together, so Cancel leaves
    // all three as they were.
    m_Set.m_Params = dlg.m_Params;
    m_Set.m_strProfile = dlg.m_strProfile;
    m_Set.m_strStatFile = dlg.m_strStatFile;
}

void CCalibratDlg::OnLocFilter()
{
    if (!CollectSettings())
        return;
    TAGCalibrParams& p = m_Set.m_Params;
    SClbLocFilter v;
    v.nChannels = m_Env.MaxChannel();
    // These three values are kept in members of this dialog, whereas the other filter values live
    // in m_Params.
    v.bSaveToFile = m_bLocSaveToFile;
    v.bKeepUnlocated = m_bLocKeepUnlocated;
    v.strResultFile = m_strLocResultFile;
    v.bAmpCritOn = p.LocAmpCritOn;
    v.nAmpCritResidual = p.LocAmpCritResidual;
    v.bMinDtOn = p.LocMinDtOn;
    v.nMinDt = p.LocMinDt;
    // DeadTime holds two values: bit 31 is the switch and the low 31 bits are the time. An active
    // dead time of 500 is stored as 0x800001F4 and splits into 1 and 500; the line after the
    // dialog joins them again.
    v.bDeadTimeOn = (p.DeadTime >> 31) & 1;
    v.nDeadTime = int32_t(p.DeadTime & 0x7FFFFFFF);
    v.bGateOn = p.LocGateOn;
    v.nGateMode = p.LocGateMode;
    v.nGateLow = p.LocGateLow;
    v.nGateHigh = p.LocGateHigh;
    v.nGateInput = p.LocGateInput;
    v.nGateChannel = p.LocGateChannel;
    if (!RunLocFilter(this, v))
        return;
    m_bLocSaveToFile = v.bSaveToFile;
    m_bLocKeepUnlocated = v.bKeepUnlocated;
    m_strLocResultFile = v.strResultFile;
    p.LocAmpCritOn = v.bAmpCritOn;
    p.LocAmpCritResidual = v.nAmpCritResidual;
    p.LocMinDtOn = v.bMinDtOn;
    p.LocMinDt = v.nMinDt;
    p.DeadTime = (v.bDeadTimeOn ? 0x80000000u : 0u) | (uint32_t(v.nDeadTime) & 0x7FFFFFFF);
    p.LocGateOn = uint16_t(v.bGateOn);
    p.LocGateMode = int16_t(v.nGateMode);
    p.LocGateLow = v.nGateLow;
    p.LocGateHigh = v.nGateHigh;
    p.LocGateInput = uint16_t(v.nGateInput);
    p.LocGateChannel = uint16_t(v.nGateChannel);
}

void CCalibratDlg::OnLocOptions()
{
    TAGCalibrParams& p = m_Set.m_Params;
    const bool manual = m_nEmitMode == 0;
    SClbLocOptions v;
    v.bManualEmission = manual ? 1 : 0;
    v.bShowAccum = p.ShowAccum;
    v.nByPeakTime = p.ByPeakTime;
    // With manual emission the dialog shows one hit more than is stored: MinReceivers 3 appears as
    // 4, and 4 is stored back as 3. The mode is read once into manual so that both conversions
    // match.
    v.nMinHits = int32_t(p.MinReceivers) + (manual ? 1 : 0);
    v.nPackStartAmp = p.PackStartAmp;
    // Brings a stored value outside 1 to 2 into range before the dialog sees it; the corrected
    // value reaches the parameters only on OK.
    v.nPackHits = std::clamp(p.PackHits, 1, 2);
    v.nMaxSensorDist = p.MaxSensorDist;
    v.nDeadTime = p.DeadTime;
    if (!RunLocOptions(this, v))
        return;
    p.ShowAccum = v.bShowAccum;
    p.ByPeakTime = v.nByPeakTime;
    p.MinReceivers = uint32_t(v.nMinHits - (manual ? 1 : 0));
    p.PackStartAmp = v.nPackStartAmp;
    p.PackHits = v.nPackHits;
    p.MaxSensorDist = v.nMaxSensorDist;
    p.DeadTime = v.nDeadTime;
}

// ---- files ------------------------------------------------------------------------------------

void CCalibratDlg::OnLoad()
{
    LoadClbFile(QString(), 1);
    // Refills every control from m_Set, since LoadClbFile changes the data but none of the
    // widgets.
    OnInitDialog();
}

void CCalibratDlg::OnSave()
{
    if (!CollectSettings())
        return;
    // The prompt works on a copy, and m_strFilePath takes the new path only after the file is
    // written. A cancelled or failed save therefore keeps the old name in the title.
    QString path = m_strFilePath;
    if (!CWndPrompts::PromptFileName(&path, FALSE, zk::LoadString(IDS_CLB_FILTER),
                                     zk::LoadString(IDS_CLB_DEF_EXT), m_strFilePath, QString()))
        return;
    if (!SaveClbFile(path))
        return;
    m_strFilePath = path;
    setWindowTitle(Caption());
}
