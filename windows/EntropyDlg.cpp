/*
 * Lets the user edit the settings record of the statistical criterion and writes them back only on
 * OK. SetParams loads the record into controls and working copies, and must run before the dialog
 * is first shown, because showEvent then calls OnInitDialog once to fill the lists from those
 * copies and narrow the ranges. Until that has finished, m_bInitialized keeps the spin box and
 * range field handlers idle. The range fields serve one hit parameter at a time, the one chosen
 * for X, while the limits and automatic flags of the others wait in arrays. OnOK checks the
 * visible range, collects the controls into a copy of the record and reports through nChanged
 * whether anything the comparison covers differs.
 */
#include "EntropyDlg.h"

#include "DlgExchange.h"
#include "WndPrompts.h"
#include "WndStrings.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "views/ZKNXMComboBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

using namespace wnds;

namespace
{

// These narrow literals pass through QString::fromUtf8 where they are used, so they must be
// compiled as UTF-8 or the Cyrillic text is garbled.
const char* const kMinCaption = "Задание Min величины отсчета критерия";
const char* const kMaxCaption = "Задание Max величины отсчета критерия";
// Description and pattern alternate between bars and a double bar ends the list.
const char* const kExportFilter = "Текстовые файлы (*.txt)|*.txt|Все файлы ( *.* )|*.*||";

// "Все": a click on a cleared box checks it; a click in any other state clears it.
class CAllCheckBox : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    // The stock tristate cycle runs unchecked, partial, checked, so a user's click could land on
    // partial. Here that state can only be set from code, by SetAllState when some of the channels
    // are checked.
    void nextCheckState() override
    {
        setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
    }
};

// A name without the extension of its file part.
QString WithoutExtension(const QString& name)
{
    // Both separators count, and a dot matters only after the last of them: "C:\a.b\file" has its
    // dot at 4 and its last slash at 6, so it stays whole. With neither dot nor slash both indexes
    // are -1 and the name is returned unchanged.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? name.left(dot) : name;
}

} // namespace

// Builds and connects the controls. Many captions are left empty here and are set in OnInitDialog,
// which also fills the channel list and the combo boxes.
CEntropyDlg::CEntropyDlg(const SEntropyDlgEnv& env, QWidget* parent) : QDialog(parent), m_Env(env)
{
    auto* top = new QVBoxLayout(this);
    m_chkShow = new QCheckBox(this);
    top->addWidget(m_chkShow);

    auto* row = new QHBoxLayout;
    // Samples.
    auto* sample = new QGroupBox(this);
    // OnInitDialog finds the group box by this object name to set its title, as no member points
    // to it; the two strings must stay equal.
    sample->setObjectName(QStringLiteral("28256"));
    auto* sl = new QGridLayout(sample);
    m_radPulses = new QRadioButton(sample);
    m_radTime = new QRadioButton(sample);
    m_grpSampling = new QButtonGroup(this);
    // The button ids are the values of the record's nSampling: 0 samples by number of hits, 1 by
    // duration.
    m_grpSampling->addButton(m_radPulses, 0);
    m_grpSampling->addButton(m_radTime, 1);
    sl->addWidget(m_radPulses, 0, 0, 1, 2);
    sl->addWidget(m_radTime, 0, 2, 1, 2);
    m_lblPulses = new QLabel(sample);
    m_spPulses = new QSpinBox(sample);
    // Deliberately wide, like the other spin box ranges here, so that SetParams can load the
    // record's numbers unclipped. OnInitDialog sets the working limits.
    m_spPulses->setRange(0, 1 << 30);
    sl->addWidget(m_lblPulses, 1, 0, 1, 3);
    sl->addWidget(m_spPulses, 1, 3);
    m_lblDuration = new QLabel(sample);
    m_edDuration = new QLineEdit(sample);
    sl->addWidget(m_lblDuration, 2, 0, 1, 3);
    sl->addWidget(m_edDuration, 2, 3);
    auto* overlapLabel = new QLabel(zk::LoadString(IDS_ENT_OVERLAP), sample);
    m_spOverlap = new QSpinBox(sample);
    m_spOverlap->setRange(0, 1 << 30);
    m_edPercent = new QLineEdit(sample);
    m_edPercent->setReadOnly(true);
    m_edPercent->setMaximumWidth(70);
    sl->addWidget(overlapLabel, 3, 0);
    sl->addWidget(m_spOverlap, 3, 1);
    sl->addWidget(new QLabel(QStringLiteral("="), sample), 3, 2, Qt::AlignRight);
    sl->addWidget(m_edPercent, 3, 3);
    m_spIntervals = new QSpinBox(sample);
    m_spIntervals->setRange(0, 1 << 30);
    sl->addWidget(new QLabel(zk::LoadString(IDS_ENT_INTERVALS), sample), 4, 0, 1, 3);
    sl->addWidget(m_spIntervals, 4, 3);
    row->addWidget(sample, 3);

    // Channels.
    auto* channels = new QGroupBox(zk::LoadString(IDS_ENT_CHANNELS), this);
    auto* cl = new QGridLayout(channels);
    m_chkAll = new CAllCheckBox(channels);
    m_chkAll->setTristate(true);
    m_chkSplit = new QCheckBox(channels);
    m_lstChannels = new QListWidget(channels);
    m_lstChannels->setMinimumWidth(90);
    cl->addWidget(m_chkAll, 0, 0);
    cl->addWidget(m_lstChannels, 1, 0);
    cl->addWidget(m_chkSplit, 1, 1, Qt::AlignTop);
    row->addWidget(channels, 2);
    top->addLayout(row);

    // Axes.
    auto* axes = new QGroupBox(zk::LoadString(IDS_ENT_AXES), this);
    auto* al = new QGridLayout(axes);
    m_cbFunc = new CZKNXMComboBox(axes);
    m_cbY = new CZKNXMComboBox(axes);
    m_cbX = new CZKNXMComboBox(axes);
    m_chkAuto = new QCheckBox(axes);
    m_edMin = new QLineEdit(axes);
    m_edMax = new QLineEdit(axes);
    al->addWidget(new QLabel(zk::LoadString(IDS_ENT_AXIS_Y), axes), 0, 0);
    al->addWidget(m_cbFunc, 0, 1);
    al->addWidget(m_cbY, 0, 2, 1, 3);
    al->addWidget(new QLabel(zk::LoadString(IDS_ENT_AXIS_X), axes), 1, 0, 1, 2);
    al->addWidget(m_cbX, 1, 2, 1, 3);
    al->addWidget(m_chkAuto, 2, 0);
    al->addWidget(new QLabel(zk::LoadString(IDS_ENT_MIN), axes), 2, 1, Qt::AlignRight);
    al->addWidget(m_edMin, 2, 2);
    al->addWidget(new QLabel(zk::LoadString(IDS_ENT_MAX), axes), 2, 3, Qt::AlignRight);
    al->addWidget(m_edMax, 2, 4);
    al->setColumnStretch(2, 1);
    al->setColumnStretch(4, 1);
    top->addWidget(axes);

    // Results.
    auto* results = new QGroupBox(zk::LoadString(IDS_ENT_RESULTS), this);
    auto* rl = new QGridLayout(results);
    m_chkSave = new QCheckBox(results);
    m_btnBrowse = new QPushButton(results);
    m_lblFileName = new QLabel(results);
    m_chkSameName = new QCheckBox(results);
    m_edFileName = new QLineEdit(results);
    m_edFileName->setReadOnly(true);
    // Both fields are read-only, so they take the window's background colour to look like output
    // rather than input.
    for (QLineEdit* e : {m_edPercent, m_edFileName}) {
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Window));
        e->setPalette(pal);
    }
    rl->addWidget(m_chkSave, 0, 0);
    rl->addWidget(m_btnBrowse, 0, 1, Qt::AlignRight);
    rl->addWidget(m_lblFileName, 1, 0);
    rl->addWidget(m_chkSameName, 1, 1, Qt::AlignRight);
    rl->addWidget(m_edFileName, 2, 0, 1, 2);
    top->addWidget(results);

    m_chkTimeWindow = new QCheckBox(this);
    top->addWidget(m_chkTimeWindow);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(zk::LoadString(IDS_OK), QDialogButtonBox::AcceptRole);
    buttons->addButton(zk::LoadString(IDS_CANCEL), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    top->addWidget(buttons);

    // OK goes to OnOK instead of straight to accept, so the dialog stays open when the range check
    // fails.
    connect(ok, &QPushButton::clicked, this, &CEntropyDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_cbX, &QComboBox::activated, this, &CEntropyDlg::OnXParamChanged);
    // The check boxes and radio buttons use clicked, which setChecked and setCheckState do not
    // emit. Code that sets them must therefore call the handler itself where its effect is wanted,
    // as OnInitDialog does.
    connect(m_chkAuto, &QCheckBox::clicked, this, &CEntropyDlg::OnAutoClicked);
    // Unlike clicked, valueChanged also fires when code changes the value or when a new range
    // clips it, which is why both spin box handlers test m_bInitialized.
    connect(m_spPulses, &QSpinBox::valueChanged, this, &CEntropyDlg::OnPulsesChanged);
    connect(m_spOverlap, &QSpinBox::valueChanged, this, &CEntropyDlg::OnOverlapChanged);
    connect(m_radPulses, &QRadioButton::clicked, this, &CEntropyDlg::OnSamplingClicked);
    connect(m_radTime, &QRadioButton::clicked, this, &CEntropyDlg::OnSamplingClicked);
    connect(m_lstChannels, &QListWidget::itemChanged, this, &CEntropyDlg::OnChannelChanged);
    connect(m_chkAll, &QCheckBox::clicked, this, &CEntropyDlg::OnAllClicked);
    connect(m_chkSave, &QCheckBox::clicked, this, &CEntropyDlg::OnSaveClicked);
    connect(m_chkSameName, &QCheckBox::clicked, this, &CEntropyDlg::OnSameNameClicked);
    connect(m_btnBrowse, &QPushButton::clicked, this, &CEntropyDlg::OnBrowse);
    // Before OnInitDialog has filled the X list, CheckRange could not tell which parameter the
    // fields belong to.
    connect(m_edMin, &QLineEdit::editingFinished, this, [this] {
        if (m_bInitialized)
            CheckRange();
    });
    connect(m_edMax, &QLineEdit::editingFinished, this, [this] {
        if (m_bInitialized)
            CheckRange();
    });
}

// Integer-valued parameters are shown as whole numbers padded to 7 characters, the rest in
// exponent form with three decimals: 0.5 becomes " 5.000e-01".
QString CEntropyDlg::FormatRange(int position, float value)
{
    if (CEntropySettings::IsIntegerValued(position))
        return QString::asprintf("%7i", RoundToInt(double(value)));
    return QString::asprintf("%10.3e", double(value));
}

void CEntropyDlg::SetPercent()
{
    const int n = m_spPulses->value();
    // An overlap of 16 hits in samples of 64 gives 25.0 %. A sample size of zero, possible under
    // the wide starting range, shows 0 instead of dividing by it.
    const double percent = n > 0 ? double(m_spOverlap->value()) / double(n) * 100.0 : 0.0;
    m_edPercent->setText(QString::asprintf("%4.1f %% ", percent));
}

// Keeps the pointer, not a copy, so the record has to live until OnOK has written to it. With null
// the controls stay as they are and OnOK merely closes the dialog.
void CEntropyDlg::SetParams(TAGEntropyParams* params)
{
    m_pParams = params;
    if (!params)
        return;
    // Cleared in the caller's record at once, so after a cancelled dialog it reads as unchanged.
    params->nChanged = 0;
    // The limits and flags of every parameter are copied, so the user can switch X back and forth
    // and edit several ranges without touching the record.
    std::copy_n(params->fRangeMin, TAGEntropyParams::kParams, m_fRangeMin);
    std::copy_n(params->fRangeMax, TAGEntropyParams::kParams, m_fRangeMax);
    std::copy_n(params->nAutoRange, TAGEntropyParams::kParams, m_nAuto);
    m_nXKey = params->nXParam;
    m_nYKey = params->nYParam;
    m_nFuncKey = params->nYFunc;
    m_chkShow->setChecked(params->nShow != 0);
    m_chkSplit->setChecked(params->nPerChannel != 0);
    m_chkTimeWindow->setChecked(params->nTimeWindow != 0);
    CDlgExchange::SetRadio(m_grpSampling, params->nSampling);
    // The cap is applied while the number is still unsigned: 3000000000 would turn negative as an
    // int, but becomes 1073741824 here.
    m_spPulses->setValue(int(std::min<uint32_t>(params->nPulses, 1u << 30)));
    m_spOverlap->setValue(int(std::min<uint32_t>(params->nOverlap, 1u << 30)));
    m_spIntervals->setValue(int(std::min<uint32_t>(params->nIntervals, 1u << 30)));
    SetPercent();
    m_edDuration->setText(QString::asprintf("%g", params->dSampleDuration));
    // The position comes from the key and not from XPosition, because the X list is still empty at
    // this point. An unknown key falls back to position 0.
    const int pos = std::max(CEntropySettings::PositionOf(m_nXKey), 0);
    m_edMin->setText(FormatRange(pos, m_fRangeMin[pos]));
    m_edMax->setText(FormatRange(pos, m_fRangeMax[pos]));
    m_strFileName = params->pExportName ? *params->pExportName : QString();
    m_edFileName->setText(m_strFileName);
    // The record's nSaveToFile is not carried over: an export has to be asked for anew each time.
    m_chkSave->setChecked(false);
    m_bSameName = params->nSameName;
    m_chkSameName->setChecked(m_bSameName != 0);
    // -1 means all channels, any other value is the number of checked ones.
    m_nChecked = params->nSelChannels;
    m_bInitialized = false;
}

// The result indexes the range and flag arrays, so a key without a position yields 0 rather than a
// negative index.
int CEntropyDlg::XPosition() const
{
    const int index = m_cbX->currentIndex();
    const int pos = CEntropySettings::PositionOf(m_cbX->GetKey(index));
    return pos < 0 ? 0 : pos;
}

void CEntropyDlg::EnableSamplingControls()
{
    const bool bByPulses = CDlgExchange::GetRadio(m_grpSampling) == 0;
    m_lblPulses->setEnabled(bByPulses);
    m_spPulses->setEnabled(bByPulses);
    m_lblDuration->setEnabled(!bByPulses);
    m_edDuration->setEnabled(!bByPulses);
}

// Derives the box from m_nChecked: -1 checks it, 0 clears it, and 3, for example, shows it
// partial. Setting the state emits no clicked, so OnAllClicked does not run and overwrite the
// channel list.
void CEntropyDlg::SetAllState()
{
    Qt::CheckState state = Qt::Unchecked;
    if (m_nChecked == -1)
        state = Qt::Checked;
    else if (m_nChecked > 0)
        state = Qt::PartiallyChecked;
    m_chkAll->setCheckState(state);
}

// Loads the fields and the automatic box from the arrays for the current X parameter. Enabling the
// fields is left to OnAutoClicked, which must follow.
void CEntropyDlg::ShowXRange()
{
    const int pos = XPosition();
    m_edMin->setText(FormatRange(pos, m_fRangeMin[pos]));
    m_edMax->setText(FormatRange(pos, m_fRangeMax[pos]));
    m_chkAuto->setChecked(m_nAuto[pos] != 0);
}

void CEntropyDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_ENT_CAPTION));
    m_chkShow->setText(zk::LoadString(IDS_ENT_SHOW));
    if (auto* sample = findChild<QGroupBox*>(QStringLiteral("28256")))
        sample->setTitle(zk::LoadString(IDS_ENT_SAMPLE_GROUP));
    m_radPulses->setText(zk::LoadString(IDS_ENT_BY_PULSES));
    m_radTime->setText(zk::LoadString(IDS_ENT_BY_TIME));
    m_lblPulses->setText(zk::LoadString(IDS_ENT_PULSES));
    m_lblDuration->setText(zk::LoadString(IDS_ENT_DURATION));
    m_chkAll->setText(zk::LoadString(IDS_ENT_ALL));
    m_chkSplit->setText(zk::LoadString(IDS_ENT_SPLIT));
    m_chkAuto->setText(zk::LoadString(IDS_ENT_AUTO));
    m_chkSave->setText(zk::LoadString(IDS_ENT_SAVE));
    m_btnBrowse->setText(zk::LoadString(IDS_ENT_BROWSE));
    m_lblFileName->setText(zk::LoadString(IDS_ENT_FILE_NAME));
    m_chkSameName->setText(zk::LoadString(IDS_ENT_SAME_NAME));
    m_chkTimeWindow->setText(zk::LoadString(IDS_ENT_TIME_WINDOW));

    // 1. The channels, each checked by the record's selection.
    {
        // Without the blocker, setting up the first item would run OnChannelChanged, which
        // recounts the half-filled list and overwrites m_nChecked. A record with -1 would then
        // lose its "all" before the loop reached the other channels.
        const QSignalBlocker block(m_lstChannels);
        m_lstChannels->clear();
        const int32_t* flags = m_pParams ? m_pParams->pChannels : nullptr;
        const int flagCount = m_pParams ? m_pParams->nChannelCount : 0;
        for (int i = 0; i < m_Env.channelNames.size(); ++i) {
            auto* item = new QListWidgetItem(m_Env.channelNames[i], m_lstChannels);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // With -1 the flags are not consulted. Otherwise a channel beyond the end of the
            // record's flag array starts unchecked.
            const bool bOn = m_nChecked == -1 || (flags && i < flagCount && flags[i] == 1);
            item->setCheckState(bOn ? Qt::Checked : Qt::Unchecked);
        }
    }
    SetAllState();

    // 2. The up-down ranges: what the window can work with never leaves them.
    const int n = std::clamp(m_spPulses->value(), 16, 32767);
    m_spPulses->setRange(16, 32767);
    m_spPulses->setValue(n);
    m_spIntervals->setRange(4, std::min(n, 64));
    m_spOverlap->setRange(0, n - 1);
    // Called directly, since the spin box handlers are still idle here.
    SetPercent();

    // 3. The lists.
    CEntropySettings::FillParamCombo(*m_cbX, m_Env.systemType);
    CEntropySettings::FillParamCombo(*m_cbY, m_Env.systemType);
    CEntropySettings::FillFuncCombo(*m_cbFunc);
    // The lists must be filled before the keys saved by SetParams can be looked up, and X must be
    // selected before ShowXRange below reads its position.
    m_cbX->setCurrentIndex(m_cbX->FindKey(m_nXKey));
    m_cbY->setCurrentIndex(m_cbY->FindKey(m_nYKey));
    m_cbFunc->setCurrentIndex(m_cbFunc->FindKey(m_nFuncKey));

    // 4. - 7.
    EnableSamplingControls();
    ShowXRange();
    OnAutoClicked();
    // Splitting by channel is forced on and locked, whatever SetParams loaded, so OnOK stores
    // nPerChannel as 1. Sampling by time and the time window are locked too and cannot be switched
    // by the user.
    m_chkSplit->setChecked(true);
    m_chkSplit->setEnabled(false);
    m_radTime->setEnabled(false);
    m_chkTimeWindow->setEnabled(false);
    m_chkSave->setChecked(false);
    OnSaveClicked();
    // Last, so that the handlers start working only when lists, ranges and values agree.
    m_bInitialized = true;
}

void CEntropyDlg::showEvent(QShowEvent* event)
{
    // Runs the initialisation on the first show only; showing the dialog again keeps what the user
    // has entered.
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

// Validates the fields for the current X parameter, stores them in the arrays and rewrites them in
// standard format. On failure it shows a message, selects the offending field and returns false,
// which keeps OnOK from closing the dialog.
bool CEntropyDlg::CheckRange()
{
    const int pos = XPosition();
    const bool bInteger = CEntropySettings::IsIntegerValued(pos);
    double vMin = 0;
    double vMax = 0;
    // Integer-valued parameters are read as whole numbers, so any fraction typed for them does not
    // reach the array.
    if (bInteger) {
        vMin = CDlgExchange::LeadingInt(m_edMin->text());
        vMax = CDlgExchange::LeadingInt(m_edMax->text());
    } else {
        vMin = zk::ParseDecimal(m_edMin->text());
        vMax = zk::ParseDecimal(m_edMax->text());
    }
    if (vMin < 0) {
        QString text = QStringLiteral("Число должно быть неотрицательным");
        if (bInteger)
            text += QStringLiteral(" целым");
        CMsgMan::ErrMsg(text, QString::fromUtf8(kMinCaption));
        m_edMin->setFocus(Qt::OtherFocusReason);
        m_edMin->selectAll();
        return false;
    }
    m_fRangeMin[pos] = float(vMin);
    m_edMin->setText(FormatRange(pos, m_fRangeMin[pos]));
    // Equal limits are refused as well: 5 and 5 would leave no width to divide into histogram
    // intervals.
    if (vMax <= vMin) {
        QString text = QStringLiteral("Число должно быть неотрицательным ");
        if (bInteger)
            text += QStringLiteral(" целым и");
        text += QStringLiteral(" > Min значения");
        CMsgMan::ErrMsg(text, QString::fromUtf8(kMaxCaption));
        m_edMax->setFocus(Qt::OtherFocusReason);
        m_edMax->selectAll();
        return false;
    }
    m_fRangeMax[pos] = float(vMax);
    m_edMax->setText(FormatRange(pos, m_fRangeMax[pos]));
    return true;
}

void CEntropyDlg::OnXParamChanged()
{
    // The order matters. OnAutoClicked copies the box into the flag of the current parameter, so
    // ShowXRange must first set the box from that flag; the other way round, the previous
    // parameter's setting would overwrite the new one's.
    ShowXRange();
    OnAutoClicked();
}

void CEntropyDlg::OnAutoClicked()
{
    const bool bAuto = m_chkAuto->isChecked();
    // With automatic limits the fields are only disabled; their numbers stay in the arrays and
    // return when the box is cleared.
    m_edMin->setEnabled(!bAuto);
    m_edMax->setEnabled(!bAuto);
    m_nAuto[XPosition()] = bAuto ? 1 : 0;
}

void CEntropyDlg::OnPulsesChanged()
{
    if (!m_bInitialized)
        return;
    const int n = m_spPulses->value();
    // The spin boxes bring their values into the new ranges.
    m_spOverlap->setRange(0, std::max(n - 1, 0));
    m_spIntervals->setRange(4, std::max(std::min(n, 64), 4));
    // Needed even when the overlap keeps its value, because the percentage also depends on the
    // sample size.
    SetPercent();
}

void CEntropyDlg::OnOverlapChanged()
{
    if (m_bInitialized)
        SetPercent();
}

void CEntropyDlg::OnSamplingClicked()
{
    if (CheckRange())
        EnableSamplingControls();
}

void CEntropyDlg::OnChannelChanged(QListWidgetItem*)
{
    int checked = 0;
    for (int i = 0; i < m_lstChannels->count(); ++i)
        checked += m_lstChannels->item(i)->checkState() == Qt::Checked ? 1 : 0;
    // A full list is stored as -1, so 5 of 5 gives -1 and 3 of 5 gives 3. An empty list gives 0
    // and does not count as all selected.
    m_nChecked = checked == m_lstChannels->count() && checked > 0 ? -1 : checked;
    SetAllState();
}

void CEntropyDlg::OnAllClicked()
{
    const bool bAll = m_chkAll->checkState() == Qt::Checked;
    if (!bAll)
        m_chkAll->setCheckState(Qt::Unchecked);
    // Otherwise every item set in the loop would run OnChannelChanged, which recounts the list and
    // switches the box to partial on the way.
    const QSignalBlocker block(m_lstChannels);
    for (int i = 0; i < m_lstChannels->count(); ++i)
        m_lstChannels->item(i)->setCheckState(bAll ? Qt::Checked : Qt::Unchecked);
    // Holds the plain count here and not -1, which is why OnOK looks at the box first.
    m_nChecked = bAll ? m_lstChannels->count() : 0;
}

void CEntropyDlg::OnSaveClicked()
{
    const bool bSave = m_chkSave->isChecked();
    m_lblFileName->setEnabled(bSave);
    m_edFileName->setEnabled(bSave);
    m_chkSameName->setEnabled(bSave);
    m_btnBrowse->setEnabled(bSave);
}

void CEntropyDlg::OnSameNameClicked()
{
    m_bSameName = m_chkSameName->isChecked() ? 1 : 0;
    // Clearing the box brings back the name OnBrowse last stored through pOwnName, or an empty one
    // when there is no such store.
    const QString name =
        m_bSameName ? m_Env.defaultExportName : (m_Env.pOwnName ? *m_Env.pOwnName : QString());
    m_strFileName = CEntropySettings::WithTxtExtension(name);
    m_edFileName->setText(m_strFileName);
}

void CEntropyDlg::OnBrowse()
{
    QString proposed = QStringLiteral("*.txt");
    const qsizetype slash =
        std::max(m_strFileName.lastIndexOf(QLatin1Char('/')), m_strFileName.lastIndexOf(QLatin1Char('\\')));
    // Proposes only the file part: "D:/data/run.txt" gives "run.txt". A bare name has slash at -1
    // and is taken whole; an empty name or one ending in a separator leaves the pattern.
    if (!m_strFileName.isEmpty() && slash + 1 < m_strFileName.size())
        proposed = m_strFileName.mid(slash + 1);
    // The prompt works on a copy, so cancelling leaves the current name as it was.
    QString path = m_strFileName;
    if (!CWndPrompts::PromptFileName(&path, FALSE, QString::fromUtf8(kExportFilter), QStringLiteral("txt"),
                                     proposed, QString()))
        return;
    m_strFileName = path;
    m_edFileName->setText(path);
    // Names differing only in extension count as the same, so "run.dat" matches a default of
    // "run.txt". Only a really different name is remembered as the user's own.
    if (WithoutExtension(path) != WithoutExtension(m_Env.defaultExportName)) {
        if (m_Env.pOwnName)
            *m_Env.pOwnName = path;
        m_bSameName = 0;
    } else {
        m_bSameName = 1;
    }
    // This does not emit clicked, so OnSameNameClicked does not replace the path just chosen.
    m_chkSameName->setChecked(m_bSameName != 0);
}

void CEntropyDlg::OnOK()
{
    if (!CheckRange())
        return;
    if (!m_pParams) {
        accept();
        return;
    }
    // The copy is shallow: old, rec and the caller's record share one channel flag array and one
    // export name string.
    const TAGEntropyParams old = *m_pParams;
    TAGEntropyParams rec = old;
    // The box decides, because after OnAllClicked m_nChecked holds the number of channels even
    // though all are selected.
    rec.nSelChannels = m_chkAll->checkState() == Qt::Checked ? -1 : m_nChecked;
    bool bChannelsChanged = false;
    // Limited by both the list and the record's array, so neither is indexed past its end when
    // their sizes differ.
    const int entries = std::min(m_lstChannels->count(), std::max(old.nChannelCount, 0));
    for (int i = 0; i < entries && old.pChannels; ++i) {
        const int32_t flag = m_lstChannels->item(i)->checkState() == Qt::Checked ? 1 : 0;
        if (old.pChannels[i] != flag) {
            bChannelsChanged = true;
            // Writes straight into the caller's array. The comparison of old and rec below cannot
            // see this, so the change is tracked in bChannelsChanged.
            old.pChannels[i] = flag;
        }
    }
    rec.nShow = m_chkShow->isChecked() ? 1 : 0;
    rec.nPerChannel = m_chkSplit->isChecked() ? 1 : 0;
    rec.nTimeWindow = m_chkTimeWindow->isChecked() ? 1 : 0;
    std::copy_n(m_nAuto, TAGEntropyParams::kParams, rec.nAutoRange);
    rec.nReserved = 0;
    // If no radio button is checked, sampling by number of hits is stored.
    rec.nSampling = std::max(CDlgExchange::GetRadio(m_grpSampling), 0);
    rec.nSaveToFile = m_chkSave->isChecked() ? 1 : 0;
    rec.nSameName = m_chkSameName->isChecked() ? 1 : 0;
    rec.nPulses = uint32_t(m_spPulses->value());
    rec.nOverlap = uint32_t(m_spOverlap->value());
    rec.nIntervals = uint32_t(m_spIntervals->value());
    rec.dSampleDuration = zk::ParseDecimal(m_edDuration->text());
    std::copy_n(m_fRangeMin, TAGEntropyParams::kParams, rec.fRangeMin);
    std::copy_n(m_fRangeMax, TAGEntropyParams::kParams, rec.fRangeMax);
    rec.nXParam = m_cbX->GetKey(m_cbX->currentIndex());
    rec.nYParam = m_cbY->GetKey(m_cbY->currentIndex());
    rec.nYFunc = m_cbFunc->GetKey(m_cbFunc->currentIndex());
    // Reset before the comparison so that the flag itself does not count as a difference;
    // SetParams zeroed it in the caller's record.
    rec.nChanged = 0;
    const bool bChanged = bChannelsChanged || std::memcmp(&rec, &old, CEntropySettings::kComparedBytes) != 0;
    rec.nChanged = bChanged ? 1 : 0;
    *m_pParams = rec;
    // Stored after the comparison and behind a pointer, so a new file name alone does not set
    // nChanged.
    if (m_pParams->pExportName)
        *m_pParams->pExportName = m_edFileName->text();
    accept();
}
