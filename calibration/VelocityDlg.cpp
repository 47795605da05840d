/*
 * Builds the dialog and moves data between its controls and m_Set. ShowMembers fills the controls
 * on each show and after a load; ReadControls takes them back on OK, on saving and when the action
 * changes, and refuses a number it cannot accept. Distances stay in millimetres in m_Set and are
 * converted on the way in and out, with m_nShownAction telling which fields hold distances at the
 * moment. The two sensor lists are not part of ReadControls: OnOK and OnSave read them themselves.
 */
#include "VelocityDlg.h"

#include "CalibrEnv.h"
#include "ClbStrings.h"

#include "WndPrompts.h"
#include "common/ModuleStrings.h"
#include "platform/MsgBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

QString S(uint32_t id)
{
    return zk::LoadString(id);
}

// A text that is given wins over the id, so callers with a finished text pass 0 as id. The result
// is the button pressed.
int Box(uint32_t id, UINT type, const QString& text = QString())
{
    return platform::MessageBox(text.isEmpty() ? S(id) : text, S(clbrun::IDS_INPUT_ERROR), type);
}

} // namespace

CVelocityDlg::CVelocityDlg(ICalibrEnv& env, QWidget* parent) : QDialog(parent), m_Env(env)
{
    m_Set.m_nChannels = env.MaxChannel();
    Build();
}

void CVelocityDlg::Build()
{
    auto* top = new QVBoxLayout(this);

    auto* row = new QHBoxLayout;
    auto* action = new QGroupBox(S(clbrun::IDS_VD_ACTION));
    auto* al = new QVBoxLayout(action);
    m_grpAction = new QButtonGroup(this);
    m_grpAction->setExclusive(true);
    auto* rVel = new QRadioButton(S(clbrun::IDS_VD_VEL_MEAS));
    auto* rDist = new QRadioButton(S(clbrun::IDS_VD_DIST_MEAS));
    // The button ids are the values kept in the settings: 0 velocity and 1 distance in m_nAction,
    // 0 onset and 1 peak in m_nTimeRef. ShowMembers finds a button by the value and ReadControls
    // stores the checked id, so the numbers must stay the same on both sides.
    m_grpAction->addButton(rVel, 0);
    m_grpAction->addButton(rDist, 1);
    al->addWidget(rVel);
    al->addWidget(rDist);
    row->addWidget(action);
    auto* timeRef = new QGroupBox(S(clbrun::IDS_VD_COUNT_BY));
    auto* tl = new QVBoxLayout(timeRef);
    m_grpTimeRef = new QButtonGroup(this);
    auto* rOnset = new QRadioButton(S(clbrun::IDS_VD_BY_ONSET));
    auto* rPeak = new QRadioButton(S(clbrun::IDS_VD_BY_PEAK));
    m_grpTimeRef->addButton(rOnset, 0);
    m_grpTimeRef->addButton(rPeak, 1);
    tl->addWidget(rOnset);
    tl->addWidget(rPeak);
    row->addWidget(timeRef);
    top->addLayout(row);

    auto* sensors = new QGroupBox(S(clbrun::IDS_VD_SENSORS));
    auto* sl = new QGridLayout(sensors);
    m_pNearList = new QComboBox;
    m_pFarList = new QComboBox;
    m_edKnown = new QLineEdit;
    m_lblKnown = new QLabel;
    sl->addWidget(new QLabel(S(clbrun::IDS_VD_NEAR)), 0, 0);
    sl->addWidget(m_pNearList, 0, 1);
    sl->addWidget(new QLabel(S(clbrun::IDS_VD_FAR)), 1, 0);
    sl->addWidget(m_pFarList, 1, 1);
    sl->addWidget(m_lblKnown, 2, 0);
    sl->addWidget(m_edKnown, 2, 1);
    top->addWidget(sensors);

    auto* params = new QGroupBox(S(clbrun::IDS_VD_PARAMS));
    auto* pl = new QGridLayout(params);
    m_lblLow = new QLabel;
    m_lblHigh = new QLabel;
    m_edLow = new QLineEdit;
    m_edHigh = new QLineEdit;
    m_edBins = new QLineEdit;
    m_chkAtten = new QCheckBox(S(clbrun::IDS_VD_ATTEN));
    pl->addWidget(m_lblLow, 0, 0);
    pl->addWidget(m_edLow, 0, 1);
    pl->addWidget(m_lblHigh, 1, 0);
    pl->addWidget(m_edHigh, 1, 1);
    pl->addWidget(new QLabel(S(clbrun::IDS_VD_BINS)), 2, 0);
    pl->addWidget(m_edBins, 2, 1);
    pl->addWidget(m_chkAtten, 3, 0, 1, 2);
    top->addWidget(params);

    auto* hits = new QGroupBox(S(clbrun::IDS_VD_HITS));
    auto* hl = new QGridLayout(hits);
    m_chkAmpCrit = new QCheckBox(S(clbrun::IDS_VD_AMP_CRIT));
    m_edResidual = new QLineEdit;
    m_chkDeadTime = new QCheckBox(S(clbrun::IDS_VD_DEAD));
    m_edDeadTime = new QLineEdit;
    hl->addWidget(m_chkAmpCrit, 0, 0);
    hl->addWidget(m_edResidual, 0, 1);
    hl->addWidget(new QLabel(S(clbrun::IDS_VD_DB)), 0, 2);
    hl->addWidget(m_chkDeadTime, 1, 0);
    hl->addWidget(m_edDeadTime, 1, 1);
    hl->addWidget(new QLabel(S(clbrun::IDS_VD_US)), 1, 2);
    top->addWidget(hits);
    for (QLineEdit* e : {m_edKnown, m_edLow, m_edHigh, m_edBins, m_edResidual, m_edDeadTime})
        e->setMaximumWidth(90);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(S(clb::IDS_OK));
    auto* cancel = new QPushButton(S(clb::IDS_CANCEL));
    auto* save = new QPushButton(S(clbrun::IDS_VD_SAVE));
    auto* load = new QPushButton(S(clbrun::IDS_VD_LOAD));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(load);
    top->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &CVelocityDlg::OnSave);
    connect(load, &QPushButton::clicked, this, &CVelocityDlg::OnLoad);

    // idClicked comes from a user's click and not from setChecked, so ShowMembers can set the
    // buttons without running these handlers. The toggled signals further down do come from
    // setChecked as well, which is why their handlers look at m_bFilling.
    connect(m_grpAction, &QButtonGroup::idClicked, this, [this](int) {
        // The fields typed so far are taken in the mode they were shown in, then shown in the
        // new one (a distance field changes between the length unit and plain numbers).
        if (ReadControls())
            ShowLengths();
        UpdateActionLabels();
        Modified();
    });
    connect(m_grpTimeRef, &QButtonGroup::idClicked, this, [this](int) { Modified(); });
    connect(m_chkAmpCrit, &QCheckBox::toggled, this, [this](bool on) {
        m_edResidual->setEnabled(on);
        if (!m_bFilling)
            Modified();
    });
    connect(m_chkDeadTime, &QCheckBox::toggled, this, [this](bool on) {
        m_edDeadTime->setEnabled(on);
        if (!m_bFilling)
            Modified();
    });
    connect(m_chkAtten, &QCheckBox::toggled, this, [this](bool) {
        if (!m_bFilling)
            Modified();
    });
    for (QLineEdit* e : {m_edKnown, m_edLow, m_edHigh, m_edBins, m_edResidual, m_edDeadTime})
        connect(e, &QLineEdit::textEdited, this, [this] { Modified(); });
    ShowMembers();
}

void CVelocityDlg::ShowMembers()
{
    // While this is set, the check box handlers still enable and disable their edits but do not
    // mark the settings as modified.
    m_bFilling = true;
    setWindowTitle(S(clbrun::IDS_VD_CAPTION) + m_Set.m_strFileName);
    m_Set.m_nChannels = m_Env.MaxChannel();
    for (QComboBox* list : {m_pNearList, m_pFarList}) {
        list->clear();
        for (uint32_t c = 0; c < m_Set.m_nChannels; ++c)
            list->addItem(m_Env.ChanString(c));
    }
    // A channel that does not exist now leaves the list without a selection: with 8 channels 0 to
    // 7 are selected, while 8 or -1 gives index -1.
    m_pNearList->setCurrentIndex(
        m_Set.m_nNearChan >= 0 && uint32_t(m_Set.m_nNearChan) < m_Set.m_nChannels ? m_Set.m_nNearChan : -1);
    m_pFarList->setCurrentIndex(
        m_Set.m_nFarChan >= 0 && uint32_t(m_Set.m_nFarChan) < m_Set.m_nChannels ? m_Set.m_nFarChan : -1);
    if (QAbstractButton* b = m_grpAction->button(m_Set.m_nAction))
        b->setChecked(true);
    else {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted while both are cleared. checkedId is then -1, which the rest of the dialog
        // handles like a distance measurement, since it only compares with 0.
        m_grpAction->setExclusive(false);
        for (QAbstractButton* b2 : m_grpAction->buttons())
            b2->setChecked(false);
        m_grpAction->setExclusive(true);
    }
    if (QAbstractButton* b = m_grpTimeRef->button(m_Set.m_nTimeRef))
        b->setChecked(true);
    ShowLengths();
    m_edBins->setText(QString::number(m_Set.m_nDivisions));
    m_chkAtten->setChecked(m_Set.m_bAttenWnd != 0);
    m_chkAmpCrit->setChecked(m_Set.m_bAmpCrit != 0);
    m_edResidual->setText(QString::number(m_Set.m_nAmpResidual));
    // The toggled signal comes only when the state changes. A box that is already clear and stays
    // clear would leave its edit enabled, so the edit is set here as well.
    m_edResidual->setEnabled(m_Set.m_bAmpCrit != 0);
    m_chkDeadTime->setChecked(m_Set.m_bDeadTime != 0);
    m_edDeadTime->setText(QString::number(m_Set.m_nDeadTime));
    m_edDeadTime->setEnabled(m_Set.m_bDeadTime != 0);
    m_bFilling = false;
    // Comes last because the labels depend on the checked action button and on the unit that
    // ShowLengths has just refreshed.
    UpdateActionLabels();
}

void CVelocityDlg::showEvent(QShowEvent* event)
{
    // m_Set is filled by the owner after the constructor has already run ShowMembers once, so the
    // controls must be filled again when the dialog appears.
    ShowMembers();
    QDialog::showEvent(event);
}

QString CVelocityDlg::LengthText(double mm) const
{
    // m_nFactor is the number of millimetres in one display unit: at a factor of 25.4, 254 mm is
    // formatted from 10. ReadControls multiplies by the same factor.
    return m_Units.FormatValue(mm / m_Units.m_nFactor);
}

void CVelocityDlg::ShowLengths()
{
    // The unit is refreshed here and not in ReadControls, so typed text is converted back with the
    // factor it was shown with.
    m_Units.Update();
    // Records the mode the texts are written in. After a click on the other action the button is
    // already the new one while the texts are still the old ones, so ReadControls has to go by
    // this member and not by the button.
    m_nShownAction = m_Set.m_nAction;
    const bool velocity = m_nShownAction == 0;
    m_edKnown->setText(velocity ? LengthText(m_Set.m_nKnown) : QString::number(m_Set.m_nKnown));
    m_edLow->setText(velocity ? QString::number(m_Set.m_nLowLimit) : LengthText(m_Set.m_nLowLimit));
    m_edHigh->setText(velocity ? QString::number(m_Set.m_nHighLimit) : LengthText(m_Set.m_nHighLimit));
}

void CVelocityDlg::UpdateActionLabels()
{
    const bool velocity = m_grpAction->checkedId() == 0;
    // The labels name the display length unit in place of millimetres.
    const auto label = [this](uint32_t id) {
        QString text = S(id);
        CLengthUnits::ReplaceUnitLabel(text, m_Units.GetUnitLabel());
        return text;
    };
    m_lblKnown->setText(label(velocity ? viewstr::IDS_LOC_DISTANCE : viewstr::IDS_LOC_SPEED));
    m_lblLow->setText(label(velocity ? clbrun::IDS_VD_LOW_VEL : clbrun::IDS_VD_LOW_DIST));
    m_lblHigh->setText(label(velocity ? clbrun::IDS_VD_HIGH_VEL : clbrun::IDS_VD_HIGH_DIST));
    // The attenuation window belongs to velocity measurements, so the box is cleared and disabled
    // for the other action; m_bAttenWnd follows at the next ReadControls. Clearing it here is not
    // an edit, hence m_bFilling, whose former value is put back so that a fill in progress would
    // not be ended.
    if (!velocity) {
        const bool was = m_bFilling;
        m_bFilling = true;
        m_chkAtten->setChecked(false);
        m_bFilling = was;
    }
    m_chkAtten->setEnabled(velocity);
}

// Works in two passes: every number is first parsed into a local, and m_Set is written only when
// all of them are good. A refused number therefore leaves m_Set as it was.
bool CVelocityDlg::ReadControls()
{
    struct Field {
        QLineEdit* edit;
        int64_t lo, hi;
        int64_t* out;
    };
    int64_t known = 0, low = 0, high = 0, bins = 0, residual = 0, dead = 0;
    // The fields are checked in this order, and the first bad one gets the message and the focus.
    // The limits of a distance field are in millimetres, not in the unit shown.
    const Field fields[] = {
        {m_edBins, INT32_MIN, INT32_MAX, &bins},  {m_edHigh, INT32_MIN, INT32_MAX, &high},
        {m_edLow, INT32_MIN, INT32_MAX, &low},    {m_edDeadTime, 0, 1000000000, &dead},
        {m_edResidual, -32000, 32000, &residual}, {m_edKnown, 0, UINT32_MAX, &known},
    };
    // The distance fields of the mode shown are in the length unit: read as decimals and kept in
    // millimetres (truncated towards zero); the others are whole numbers.
    const bool velocity = m_nShownAction == 0;
    const auto isLength = [&](const QLineEdit* e) {
        return velocity ? e == m_edKnown : (e == m_edLow || e == m_edHigh);
    };
    for (const Field& f : fields) {
        bool ok = false;
        const QString text = f.edit->text().trimmed();
        qlonglong v = 0;
        QString lo = QString::number(f.lo), hi = QString::number(f.hi);
        if (isLength(f.edit)) {
            // At a factor of 25.4 a typed 2 becomes 50.8 mm and is kept as 50.
            const double d = text.toDouble(&ok) * m_Units.m_nFactor;
            ok = ok && std::isfinite(d) && d >= double(f.lo) && d <= double(f.hi);
            v = ok ? qlonglong(std::trunc(d)) : 0;
            lo = LengthText(double(f.lo));
            hi = LengthText(double(f.hi));
        } else {
            v = text.toLongLong(&ok);
        }
        // An empty field fails here too, as neither conversion accepts it. The message names the
        // limits in the unit of the field; if string 61714 is empty they stand alone, for example
        // 0 .. 1000000000 for the dead time.
        if (!ok || v < f.lo || v > f.hi) {
            Box(0, MB_OK | MB_ICONWARNING,
                zk::LoadString(61714).isEmpty() ? QStringLiteral("%1 .. %2").arg(lo, hi)
                                                : zk::LoadString(61714).arg(lo, hi));
            f.edit->setFocus();
            return false;
        }
        *f.out = v;
    }
    // The casts lose nothing because the limits in the table lie within the target types, such as
    // 32000 either way for the int16_t residual. Widening a limit means checking the member's type
    // as well.
    m_Set.m_nDivisions = int32_t(bins);
    m_Set.m_nHighLimit = int32_t(high);
    m_Set.m_nLowLimit = int32_t(low);
    m_Set.m_nDeadTime = uint32_t(dead);
    m_Set.m_nAmpResidual = int16_t(residual);
    m_Set.m_nKnown = uint32_t(known);
    m_Set.m_bAttenWnd = m_chkAtten->isChecked() ? 1 : 0;
    m_Set.m_bAmpCrit = m_chkAmpCrit->isChecked() ? 1 : 0;
    m_Set.m_bDeadTime = m_chkDeadTime->isChecked() ? 1 : 0;
    m_Set.m_nAction = m_grpAction->checkedId();
    // With no button checked the id is -1, which is stored as 0, by onset. The action above keeps
    // its -1.
    m_Set.m_nTimeRef = std::max(0, m_grpTimeRef->checkedId());
    return true;
}

bool CVelocityDlg::OnOK()
{
    if (!ReadControls())
        return false;
    const int32_t nearChan = m_pNearList->currentIndex();
    const int32_t farChan = m_pFarList->currentIndex();
    // The sensor lists have no change handler, so a different choice is noticed and marked as
    // modified here. No selection is stored as -1 and goes through Validate with the rest.
    if (nearChan != m_Set.m_nNearChan || farChan != m_Set.m_nFarChan)
        Modified();
    m_Set.m_nNearChan = nearChan;
    m_Set.m_nFarChan = farChan;
    // Goes round again only after the user has accepted a smaller number of bins, because the
    // changed settings may still fail another check. If 500 bins are typed and the limit is 200,
    // OK puts 200 into both m_Set and the edit; Cancel returns to the bins field with the dialog
    // open.
    for (;;) {
        const CVelocitySettings::Check c = m_Set.Validate();
        if (c.stringId == 0)
            break;
        if (c.stringId == clbrun::IDS_TOO_MANY_BINS) {
            QString text = S(c.stringId);
            // arg() fills only places of the form %1, so a %ld is replaced as plain text.
            text.replace(QLatin1String("%ld"), QString::number(c.maxBins));
            if (Box(0, MB_OKCANCEL | MB_ICONWARNING, text) == IDOK) {
                m_Set.m_nDivisions = c.maxBins;
                m_edBins->setText(QString::number(c.maxBins));
                continue;
            }
            m_edBins->setFocus();
            return false;
        }
        Box(c.stringId, MB_OK | MB_ICONWARNING);
        if (c.field == CVelocitySettings::F_LOW)
            m_edLow->setFocus();
        else if (c.field == CVelocitySettings::F_KNOWN)
            m_edKnown->setFocus();
        else if (c.field == CVelocitySettings::F_BINS)
            m_edBins->setFocus();
        return false;
    }
    return true;
}

// QDialog's accept and reject both end here. Returning without the base call keeps the dialog open
// after a failed check; a rejected dialog closes without its controls being read.
void CVelocityDlg::done(int result)
{
    if (result == QDialog::Accepted && !OnOK())
        return;
    QDialog::done(result);
}

// Saves m_Set as it stands; text typed since the last ReadControls is not included.
int CVelocityDlg::SaveVfgFile(const QString& path)
{
    return m_Set.Save(path, m_Env);
}

// Changes only m_Set, not the controls: OnLoad calls ShowMembers afterwards, and for a dialog not
// yet open showEvent does it. The result is also false when the user cancels the file prompt, and
// m_Set is then untouched.
bool CVelocityDlg::LoadVfgFile(const QString& path, bool keepName)
{
    QString p = path;
    if (p.isEmpty() && !CWndPrompts::PromptFileName(&p, TRUE, S(clbrun::IDS_VFG_FILTER),
                                                    S(clbrun::IDS_VFG_EXT), QString(), QString()))
        return false;
    m_Set.m_nChannels = m_Env.MaxChannel();
    if (!m_Set.Load(p, m_Env))
        return false;
    if (keepName)
        m_Set.m_strFileName = p;
    return true;
}

void CVelocityDlg::OnSave()
{
    if (!ReadControls())
        return;
    const int32_t nearChan = m_pNearList->currentIndex();
    const int32_t farChan = m_pFarList->currentIndex();
    // The chosen sensors go into a copy for the file. m_Set keeps its own until OnOK, which
    // compares the lists with them.
    CVelocitySettings out = m_Set;
    out.m_nNearChan = nearChan;
    out.m_nFarChan = farChan;
    QString path = m_Set.m_strFileName;
    if (!CWndPrompts::PromptFileName(&path, FALSE, S(clbrun::IDS_VFG_FILTER), S(clbrun::IDS_VFG_EXT),
                                     m_Set.m_strFileName, QString()))
        return;
    if (!out.Save(path, m_Env))
        return;
    // Reached only after a successful save, so a cancelled prompt or a failed save leaves the
    // name, the caption and the modified flag alone.
    m_Set.m_bModified = 0;
    m_Set.m_strFileName = path;
    setWindowTitle(S(clbrun::IDS_VD_CAPTION) + path);
}

void CVelocityDlg::OnLoad()
{
    const QString name = m_Set.m_strFileName;
    if (!LoadVfgFile(QString(), false))
        return;
    // Loading brings in the settings but not a new name: the caption and the next save prompt go
    // on with the name from before.
    m_Set.m_strFileName = name;
    ShowMembers();
}
