/*
 * Runs the settings dialog of one axis, either a 2-D strip (m_pScale) or a 3-D axis held as a copy
 * (m_p3DScale). The constructors copy the axis state into m_Rec and the exchange members and build
 * the controls; DoModal then fills them and runs the dialog. UpdateData moves values between
 * controls and members, and OnOK converts them back into m_Rec and offers that record to the axis,
 * closing only when it is accepted. The "to all" commands instead write shared kernel words,
 * notify the frame and leave the dialog open. Ranges are stored in whole raw units and shown
 * multiplied by a label or time factor.
 */
#include "ScaleSetupDlg.h"

#include "ColorRef.h"
#include "KernelViewWords.h"
#include "ScaleWnd.h"
#include "ViewFrame.h"
#include "ViewMessages.h"
#include "ViewStrings.h"
#include "WindowDialog.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "kernel/Kernel.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace
{

// Static texts and group boxes without a member.
constexpr int IDC_TYPE_GROUP = 28042;
constexpr int IDC_RANGE_GROUP = 28043;
constexpr int IDC_FROM_LABEL = 28044;
constexpr int IDC_TO_LABEL = 28045;
constexpr int IDC_DIVISIONS_LABEL = 28047;
constexpr int IDC_SHOW_GROUP = 26041;
// These two equal the Windows values IDOK and IDCANCEL.
constexpr int IDC_OK = 1;
constexpr int IDC_CANCEL = 2;

// The string of every control's text.
struct ControlText {
    int id;
    uint32_t stringId;
};
// OnInitDialog walks this table once, so a new control gets its text by a new row. The edits have
// no row because their text is data.
constexpr ControlText kTexts[] = {
    {IDC_OK, viewstr::IDS_OK},
    {IDC_CANCEL, viewstr::IDS_CANCEL},
    {IDC_TYPE_GROUP, viewstr::IDS_SCALE_DLG_TYPE},
    {CScaleSetupDlg::IDC_LINEAR, viewstr::IDS_SCALE_DLG_LINEAR},
    {CScaleSetupDlg::IDC_LOG, viewstr::IDS_SCALE_DLG_LOG},
    {IDC_RANGE_GROUP, viewstr::IDS_SCALE_DLG_RANGE},
    {IDC_FROM_LABEL, viewstr::IDS_SCALE_DLG_FROM},
    {IDC_TO_LABEL, viewstr::IDS_SCALE_DLG_TO},
    {CScaleSetupDlg::IDC_AUTO, viewstr::IDS_SCALE_DLG_AUTO},
    {CScaleSetupDlg::IDC_AUTO_FROM, viewstr::IDS_SCALE_DLG_AUTO_FROM},
    {IDC_DIVISIONS_LABEL, viewstr::IDS_SCALE_DLG_DIVISIONS},
    {CScaleSetupDlg::IDC_AUTO_DIVISIONS, viewstr::IDS_SCALE_DLG_AUTO_DIVISIONS},
    {CScaleSetupDlg::IDC_MINOR_LABEL, viewstr::IDS_SCALE_DLG_MINOR},
    {CScaleSetupDlg::IDC_AUTO_MINOR, viewstr::IDS_SCALE_DLG_AUTO_MINOR},
    {CScaleSetupDlg::IDC_SCROLLING, viewstr::IDS_SCALE_DLG_SCROLLING},
    {CScaleSetupDlg::IDC_RANGE_TO_ALL, viewstr::IDS_SCALE_DLG_RANGE_TO_ALL},
    {IDC_SHOW_GROUP, viewstr::IDS_SCALE_DLG_SHOW},
    {CScaleSetupDlg::IDC_VISIBLE, viewstr::IDS_SCALE_DLG_VISIBLE},
    {CScaleSetupDlg::IDC_SCALE_COLOUR, viewstr::IDS_SCALE_DLG_SCALE_COLOUR},
    {CScaleSetupDlg::IDC_BACK_COLOUR, viewstr::IDS_SCALE_DLG_BACK_COLOUR},
    {CScaleSetupDlg::IDC_COLOURS_TO_ALL, viewstr::IDS_SCALE_DLG_COLOURS_TO_ALL},
    {CScaleSetupDlg::IDC_AMP_GROUP, viewstr::IDS_SCALE_DLG_AMP_UNITS},
    {CScaleSetupDlg::IDC_UNITS_ADC, viewstr::IDS_SCALE_DLG_ADC},
    {CScaleSetupDlg::IDC_UNITS_MKV, viewstr::IDS_SCALE_DLG_MKV},
    {CScaleSetupDlg::IDC_UNITS_DB, viewstr::IDS_SCALE_DLG_DB},
    {CScaleSetupDlg::IDC_THRESHOLD, viewstr::IDS_SCALE_DLG_THRESHOLD},
    {CScaleSetupDlg::IDC_TIME_GROUP, viewstr::IDS_SCALE_DLG_TIME_UNITS},
    {CScaleSetupDlg::IDC_UNITS_SEC, viewstr::IDS_SCALE_DLG_SEC},
    {CScaleSetupDlg::IDC_UNITS_MIN, viewstr::IDS_SCALE_DLG_MIN},
    {CScaleSetupDlg::IDC_UNITS_HOUR, viewstr::IDS_SCALE_DLG_HOUR},
    {CScaleSetupDlg::IDC_TIME_TO_ALL, viewstr::IDS_SCALE_DLG_TIME_TO_ALL},
    {CScaleSetupDlg::IDC_MARKER, viewstr::IDS_SCALE_DLG_MARKER},
    {CScaleSetupDlg::IDC_NORMALISE, viewstr::IDS_SCALE_DLG_NORMALISE},
};

// The class library's messages of the data exchange.
QString IntRangeText(int min, int max)
{
    // Each arg call fills the lowest numbered place marker left, so the minimum goes into the
    // first and the maximum into the second.
    return zk::LoadString(viewstr::IDS_PARSE_INT_RANGE).arg(min).arg(max);
}

QString UIntText()
{
    return zk::LoadString(viewstr::IDS_PARSE_UINT);
}

// A whole number as the integer edits take it (blanks around it allowed); false when the text is
// no number or does not fit 32 bits.
bool ParseInt(const QString& text, int64_t* value)
{
    // The accepted span joins the signed and unsigned 32-bit ranges, and the callers narrow it
    // further: 4294967295 passes here and is fine as a number of seconds, but readInt refuses it.
    // On failure the target is left unchanged.
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < INT32_MIN || v > UINT32_MAX)
        return false;
    *value = v;
    return true;
}

// Question 176: fewer divisions, as many as the range is wide? True for Yes.
bool AskFewerDivisions(int64_t width)
{
    // The text carries a printf mark, which QString::arg would not fill, so the mark is replaced
    // as plain text.
    const QString text =
        zk::LoadString(viewstr::IDS_TOO_MANY_DIVISIONS).replace(QLatin1String("%lu"), QString::number(width));
    return platform::MessageBox(text, zk::ModuleAppName(), MB_YESNO | MB_ICONWARNING) == IDYES;
}

} // namespace

CScaleSetupDlg::CScaleSetupDlg(CScaleWnd* axis, QWidget* parent) : QDialog(parent), m_pScale(axis)
{
    std::memset(&m_Rec, 0, sizeof(m_Rec));
    // Without an axis the record stays zeroed and both factors are taken as 1.
    if (axis)
        axis->GetScaleData(&m_Rec);
    // m_pScale is already set by the initialiser list here, which matters because InitFromRecord
    // asks RangeFormat for the axis's decimals.
    InitFromRecord(axis ? axis->m_dLabelFactor : 1.0, axis ? axis->m_dTimeFactor : 1.0);
    EndDialogWithWindow(*this, axis);
}

CScaleSetupDlg::CScaleSetupDlg(const S3DAxis& axis, QWidget* parent)
    : QDialog(parent), m_p3DScale(std::make_unique<S3DAxis>(axis))
{
    // The dialog works on its own copy of the 3-D axis, so changes reach the real one only through
    // fnApply in OnOK.
    m_Rec = axis.rec;
    InitFromRecord(axis.dLabelFactor, axis.dTimeFactor);
}

void CScaleSetupDlg::InitFromRecord(double lf, double tf)
{
    // Range texts are raw values times the label factor: 200 with a factor of 0.25 and one decimal
    // reads "50.0". OnOK divides by the factor to get back.
    const QByteArray format = RangeFormat().toLatin1();
    m_strFrom = QString::asprintf(format.constData(), m_Rec.nFrom * lf);
    m_strTo = QString::asprintf(format.constData(), m_Rec.nTo * lf);
    // The record holds the scroll width in raw units and the edit shows seconds, so 60 at a time
    // factor of 0.5 gives 30. A negative result is held at 0 before the unsigned cast.
    m_nScrollSeconds = uint32_t(std::max(RoundToInt(m_Rec.nScrollWidth * tf), 0));
    m_bAuto = m_Rec.bAuto;
    m_bAutoFrom = m_Rec.bAutoFrom;
    m_bVisible = m_Rec.bVisible;
    // The member is the opposite of the record's flag; OnOK turns it round again in the same way.
    m_bFarSide = 1 - m_Rec.bNearSide;
    m_nDivisions = m_Rec.nDivisions;
    m_nMinor = m_Rec.nMinor;
    m_bAutoMinor = m_Rec.bAutoMinor;
    m_nReserved = m_Rec.nReserved2;
    m_strTitle = CopyAnsiToWide(m_Rec.szTitle, int(sizeof(m_Rec.szTitle)));
    m_nUnits = m_Rec.nUnits;
    m_bThreshold = m_Rec.bShowThreshold;
    m_nLog = m_Rec.bLog;
    m_bNormalise = m_Rec.wNormalise;
    m_bMarker = m_Rec.wMarker;
    m_bScrolling = m_Rec.bScrolling;
    m_bAutoDivisions = 0;
    m_bTimeAxis = 0;
    // Only the widgets are made here. Their texts, values and enabled states wait for
    // OnInitDialog.
    BuildControls();
}

CScaleSetupDlg::~CScaleSetupDlg() = default;

QString CScaleSetupDlg::RangeFormat() const
{
    // The 3-D copy comes first, then the strip, then 0 decimals. A count of 2 gives "%.2f", and a
    // negative count is taken as 0 so that the format stays valid.
    const int decimals = m_p3DScale ? m_p3DScale->nDecimals : m_pScale ? m_pScale->m_nDecimals : 0;
    return QStringLiteral("%.") + QString::number(unsigned(std::max(decimals, 0))) + QStringLiteral("f");
}

bool CScaleSetupDlg::IsLengthAxis() const
{
    if (m_p3DScale)
        return m_p3DScale->bLengths != 0;
    // A strip has one length flag for each direction, and its own direction picks the one that
    // counts.
    return m_pScale && (m_pScale->m_bXAxis ? m_pScale->m_bXLengths : m_pScale->m_bYLengths);
}

double CScaleSetupDlg::LabelFactor() const
{
    // A zero factor becomes 1 because callers divide range values by the result.
    const double lf = m_p3DScale ? m_p3DScale->dLabelFactor : m_pScale ? m_pScale->m_dLabelFactor : 1.0;
    return lf != 0 ? lf : 1.0;
}

double CScaleSetupDlg::TimeFactor() const
{
    // Callers divide by this too, so zero, negative and NaN factors become 1.
    const double tf = m_p3DScale ? m_p3DScale->dTimeFactor : m_pScale ? m_pScale->m_dTimeFactor : 1.0;
    return tf > 0 ? tf : 1.0;
}

// ---- controls ----------------------------------------------------------------------------------------

void CScaleSetupDlg::BuildControls()
{
    // Registers a widget under its id, as object name and in m_Controls, and hands it back so that
    // creation and layout fit in one expression. The other helpers cast the result to the type
    // they have just created.
    auto add = [this](int id, QWidget* w) {
        w->setObjectName(QString::number(id));
        m_Controls.insert(id, w);
        return w;
    };
    auto check = [&](int id, QWidget* parent) {
        return static_cast<QCheckBox*>(add(id, new QCheckBox(parent)));
    };
    auto radio = [&](int id, QWidget* parent) {
        return static_cast<QRadioButton*>(add(id, new QRadioButton(parent)));
    };
    auto button = [&](int id, QWidget* parent) {
        return static_cast<QPushButton*>(add(id, new QPushButton(parent)));
    };
    auto edit = [&](int id, QWidget* parent) {
        auto* e = static_cast<QLineEdit*>(add(id, new QLineEdit(parent)));
        e->setMaximumWidth(110);
        return e;
    };

    auto* top = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    top->addLayout(columns);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    // Type.
    auto* type = static_cast<QGroupBox*>(add(IDC_TYPE_GROUP, new QGroupBox(this)));
    auto* typeLayout = new QHBoxLayout(type);
    // The button group makes the two radio buttons exclude each other and does not affect their
    // layout.
    auto* typeGroup = new QButtonGroup(this);
    for (int id : {IDC_LINEAR, IDC_LOG}) {
        QRadioButton* r = radio(id, type);
        typeGroup->addButton(r, id);
        typeLayout->addWidget(r);
        // Qt emits clicked for user action and not for setChecked, so filling the dialog does not
        // run this handler.
        connect(r, &QRadioButton::clicked, this, [this] { OnTypeChanged(); });
    }
    left->addWidget(type);

    // Range.
    auto* range = static_cast<QGroupBox*>(add(IDC_RANGE_GROUP, new QGroupBox(this)));
    auto* grid = new QGridLayout(range);
    grid->addWidget(add(IDC_FROM_LABEL, new QLabel(range)), 0, 0);
    grid->addWidget(edit(IDC_FROM, range), 0, 1);
    grid->addWidget(check(IDC_AUTO_FROM, range), 0, 2);
    grid->addWidget(add(IDC_TO_LABEL, new QLabel(range)), 1, 0);
    grid->addWidget(edit(IDC_TO, range), 1, 1);
    grid->addWidget(check(IDC_AUTO, range), 1, 2);
    grid->addWidget(add(IDC_DIVISIONS_LABEL, new QLabel(range)), 2, 0);
    grid->addWidget(edit(IDC_DIVISIONS, range), 2, 1);
    grid->addWidget(check(IDC_AUTO_DIVISIONS, range), 2, 2);
    grid->addWidget(add(IDC_MINOR_LABEL, new QLabel(range)), 3, 0);
    grid->addWidget(edit(IDC_MINOR, range), 3, 1);
    grid->addWidget(check(IDC_AUTO_MINOR, range), 3, 2);
    grid->addWidget(check(IDC_SCROLLING, range), 4, 0, 1, 2);
    grid->addWidget(edit(IDC_SCROLL_SECONDS, range), 4, 2);
    grid->addWidget(button(IDC_RANGE_TO_ALL, range), 5, 0, 1, 3);
    left->addWidget(range);
    left->addStretch(1);

    // Display.
    auto* show = static_cast<QGroupBox*>(add(IDC_SHOW_GROUP, new QGroupBox(this)));
    auto* showLayout = new QGridLayout(show);
    showLayout->addWidget(check(IDC_VISIBLE, show), 0, 0, 1, 2);
    showLayout->addWidget(button(IDC_SCALE_COLOUR, show), 1, 0);
    showLayout->addWidget(button(IDC_BACK_COLOUR, show), 1, 1);
    showLayout->addWidget(button(IDC_COLOURS_TO_ALL, show), 2, 0, 1, 2);
    right->addWidget(show);

    // Amplitude units.
    auto* amp = static_cast<QGroupBox*>(add(IDC_AMP_GROUP, new QGroupBox(this)));
    auto* ampLayout = new QGridLayout(amp);
    auto* ampGroup = new QButtonGroup(this);
    int column = 0;
    // Each radio button is paired with the unit code that goes into m_nUnits: 1 to 3 for amplitude
    // here, 4 to 6 for time below. OnOK tells the two families apart by these codes.
    for (auto [id, units] :
         {std::pair{IDC_UNITS_ADC, 1}, std::pair{IDC_UNITS_MKV, 2}, std::pair{IDC_UNITS_DB, 3}}) {
        QRadioButton* r = radio(id, amp);
        ampGroup->addButton(r, id);
        ampLayout->addWidget(r, 0, column++);
        connect(r, &QRadioButton::clicked, this, [this, units] { OnAmpUnits(units); });
    }
    ampLayout->addWidget(check(IDC_THRESHOLD, amp), 1, 0, 1, 3);
    right->addWidget(amp);

    // Time units.
    auto* time = static_cast<QGroupBox*>(add(IDC_TIME_GROUP, new QGroupBox(this)));
    auto* timeLayout = new QGridLayout(time);
    auto* timeGroup = new QButtonGroup(this);
    column = 0;
    for (auto [id, units] :
         {std::pair{IDC_UNITS_SEC, 4}, std::pair{IDC_UNITS_MIN, 5}, std::pair{IDC_UNITS_HOUR, 6}}) {
        QRadioButton* r = radio(id, time);
        timeGroup->addButton(r, id);
        timeLayout->addWidget(r, 0, column++);
        connect(r, &QRadioButton::clicked, this, [this, units] { OnTimeUnits(units); });
    }
    timeLayout->addWidget(button(IDC_TIME_TO_ALL, time), 1, 0, 1, 3);
    right->addWidget(time);
    right->addWidget(check(IDC_MARKER, this));
    right->addWidget(check(IDC_NORMALISE, this));
    m_UnitLabel = nullptr;
    right->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = button(IDC_OK, this);
    // Enter in an edit presses the default button and so runs OnOK.
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(button(IDC_CANCEL, this));
    top->addLayout(buttons);

    // The connections come after the controls have been created, since most of them look their
    // widget up by id.
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(static_cast<QPushButton*>(Control(IDC_CANCEL)), &QPushButton::clicked, this,
            [this] { OnCancel(); });
    connect(static_cast<QCheckBox*>(Control(IDC_AUTO)), &QCheckBox::clicked, this,
            [this] { OnAutoClicked(); });
    connect(static_cast<QCheckBox*>(Control(IDC_AUTO_FROM)), &QCheckBox::clicked, this,
            [this] { OnAutoFromClicked(); });
    connect(static_cast<QCheckBox*>(Control(IDC_AUTO_DIVISIONS)), &QCheckBox::clicked, this,
            [this] { OnAutoDivisionsClicked(); });
    connect(static_cast<QCheckBox*>(Control(IDC_AUTO_MINOR)), &QCheckBox::clicked, this,
            [this] { OnAutoMinorClicked(); });
    connect(static_cast<QCheckBox*>(Control(IDC_SCROLLING)), &QCheckBox::clicked, this,
            [this] { OnScrollingClicked(); });
    connect(static_cast<QPushButton*>(Control(IDC_BACK_COLOUR)), &QPushButton::clicked, this,
            [this] { OnBackColour(); });
    connect(static_cast<QPushButton*>(Control(IDC_SCALE_COLOUR)), &QPushButton::clicked, this,
            [this] { OnScaleColour(); });
    connect(static_cast<QPushButton*>(Control(IDC_COLOURS_TO_ALL)), &QPushButton::clicked, this,
            [this] { OnColoursToAll(); });
    connect(static_cast<QPushButton*>(Control(IDC_TIME_TO_ALL)), &QPushButton::clicked, this,
            [this] { OnTimeToAll(); });
    connect(static_cast<QPushButton*>(Control(IDC_RANGE_TO_ALL)), &QPushButton::clicked, this,
            [this] { OnRangeToAll(); });
    // textEdited reports typing but not setText, so texts written by UpdateData do not come back
    // as edits.
    for (int id : {IDC_FROM, IDC_TO})
        connect(static_cast<QLineEdit*>(Control(id)), &QLineEdit::textEdited, this,
                [this, id] { OnRangeTextChanged(id); });
}

void CScaleSetupDlg::Enable(int id, bool on)
{
    // An id without a widget is passed over, so callers need not test for it first.
    if (QWidget* w = Control(id))
        w->setEnabled(on);
}

void CScaleSetupDlg::Hide(int id)
{
    if (QWidget* w = Control(id))
        w->setVisible(false);
}

bool CScaleSetupDlg::IsChecked(int id) const
{
    // An id without a widget, or with one that is no button, reads as unchecked.
    const auto* b = qobject_cast<const QAbstractButton*>(Control(id));
    return b && b->isChecked();
}

void CScaleSetupDlg::SetChecked(int id, bool on)
{
    // Checking a radio button of a group also clears the one checked before. Handlers connected to
    // clicked do not run, so a caller must update dependent controls itself.
    if (auto* b = qobject_cast<QAbstractButton*>(Control(id)))
        b->setChecked(on);
}

// ---- opening ----------------------------------------------------------------------------------------

void CScaleSetupDlg::OnInitDialog()
{
    // Prepares the controls for display, in an order that matters: texts, length units, values,
    // then hiding and enabling. It reads m_nValueKind and m_bLogAllowed, so those must be set
    // before DoModal.
    setWindowTitle(zk::LoadString(viewstr::IDS_SCALE_DLG_CAPTION));
    for (const ControlText& t : kTexts)
        if (QWidget* w = Control(t.id)) {
            // Buttons, group boxes and labels each take their text through a different method, so
            // the widget's real type is tried in turn.
            const QString text = zk::LoadString(t.stringId);
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                b->setText(text);
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                g->setTitle(text);
            else if (auto* l = qobject_cast<QLabel*>(w))
                l->setText(text);
        }
    m_LengthUnits.Update();
    // Edits and values are matched by position: "to" first, "from" second in both lists. They must
    // be in place before UpdateData(false), which fills a length axis through them.
    m_LengthUnits.m_arrEdits = {static_cast<QLineEdit*>(Control(IDC_TO)),
                                static_cast<QLineEdit*>(Control(IDC_FROM))};
    m_LengthUnits.m_arrValues = {&m_dTo, &m_dFrom};
    // The unit label is appended to the text set by the loop above; done earlier, it would be
    // overwritten.
    if (IsLengthAxis())
        if (auto* b = qobject_cast<QAbstractButton*>(Control(IDC_NORMALISE)))
            b->setText(b->text() + QLatin1Char(' ') + m_LengthUnits.GetUnitLabel());

    // Only a strip along X in a time view counts as a time axis. A 3-D axis gets 0 here, so its
    // time unit controls are hidden further down.
    m_bTimeAxis = m_pScale && m_pScale->m_bXAxis && m_pScale->IsTimeView() ? 1 : 0;
    // While this is set, OnRangeTextChanged leaves the record's range alone, so rounded display
    // texts cannot replace the exact stored values.
    m_bFilling = true;
    UpdateData(false);
    m_bFilling = false;

    // A far-side Y axis in a time view may also send its range to others, although it is not a
    // time axis in the sense of m_bTimeAxis.
    const bool farTimeY = m_pScale && !m_pScale->m_bXAxis && m_bFarSide && m_pScale->IsTimeView();
    Enable(IDC_RANGE_TO_ALL,
           m_bTimeAxis || farTimeY || m_nValueKind == 1 || m_nValueKind == 4 || m_nValueKind == 5);
    Enable(IDC_SCROLLING, m_bTimeAxis);

    // Amplitude units.
    if (m_nUnits >= 1 && m_nUnits <= 3) {
        SetChecked(m_nUnits == 1 ? IDC_UNITS_ADC : m_nUnits == 2 ? IDC_UNITS_MKV : IDC_UNITS_DB, true);
    } else {
        // Without an amplitude unit in the record there is none to switch from, so the three
        // choices are disabled.
        for (int id : {IDC_UNITS_ADC, IDC_UNITS_MKV, IDC_UNITS_DB})
            Enable(id, false);
    }
    // Hiding does not clear a control: UpdateData still reads hidden check boxes, so their values
    // go back into the record unchanged.
    if (m_nValueKind != CScaleWnd::kKindOscAmp)
        for (int id : {int(IDC_UNITS_ADC), int(IDC_UNITS_MKV), int(IDC_UNITS_DB), int(IDC_AMP_GROUP),
                       int(IDC_THRESHOLD), int(IDC_MARKER)})
            Hide(id);
    if (m_nValueKind != CScaleWnd::kKindNormalisable)
        Hide(IDC_NORMALISE);

    // Time units.
    if (m_bTimeAxis) {
        if (m_nUnits == SCALE_UNITS_MIN)
            SetChecked(IDC_UNITS_MIN, true);
        else if (m_nUnits == SCALE_UNITS_HOUR)
            SetChecked(IDC_UNITS_HOUR, true);
        else {
            // A time axis whose record holds neither minutes nor hours is treated as seconds, and
            // OnOK then stores that unit.
            m_nUnits = SCALE_UNITS_SEC;
            SetChecked(IDC_UNITS_SEC, true);
        }
    } else {
        for (int id : {int(IDC_TIME_GROUP), int(IDC_UNITS_SEC), int(IDC_UNITS_MIN), int(IDC_UNITS_HOUR),
                       int(IDC_TIME_TO_ALL)})
            Hide(id);
    }
    // The hidden controls the record keeps.
    for (int id : {int(IDC_AUTO_FROM), int(IDC_AUTO_DIVISIONS), int(IDC_MINOR_LABEL), int(IDC_MINOR),
                   int(IDC_AUTO_MINOR)})
        Hide(id);

    // An automatic range locks both edits. OnAutoClicked keeps the same rule while the dialog is
    // open.
    Enable(IDC_TO, !IsChecked(IDC_AUTO));
    Enable(IDC_FROM, !IsChecked(IDC_AUTO));
    Enable(IDC_DIVISIONS, !IsChecked(IDC_AUTO_DIVISIONS));
    Enable(IDC_MINOR, !IsChecked(IDC_AUTO_MINOR));
    Enable(IDC_SCROLL_SECONDS, IsChecked(IDC_SCROLLING));
    // Narrows the earlier state: even on a time axis, scrolling can be chosen only together with
    // the automatic range.
    if (m_bTimeAxis)
        Enable(IDC_SCROLLING, IsChecked(IDC_AUTO));

    if (!m_bLogAllowed) {
        // A logarithmic setting is dropped where it is not allowed, so OnOK stores a linear axis.
        m_nLog = 0;
        SetChecked(IDC_LINEAR, true);
        Enable(IDC_LINEAR, false);
        Enable(IDC_LOG, false);
    }
    // Replaces the state set above: the number of divisions can be edited only on a linear axis.
    Enable(IDC_DIVISIONS, m_nLog == 0 && !IsChecked(IDC_AUTO_DIVISIONS));
    // Must follow the enabling above, which would otherwise unlock the range edits of a fixed axis
    // when its automatic flag is off.
    if (m_nValueKind == CScaleWnd::kKindFixed)
        for (int id : {int(IDC_TO), int(IDC_FROM), int(IDC_AUTO)})
            Enable(id, false);
    adjustSize();
}

int CScaleSetupDlg::DoModal()
{
    // Filling waits until now so that members set after construction still count.
    OnInitDialog();
    return platform::RunModal(*this);
}

// ---- data exchange ------------------------------------------------------------------------------------

bool CScaleSetupDlg::UpdateData(bool save)
{
    // With save false the members go into the controls; with save true the controls go into the
    // members. The integer edits are read into locals and checked first, so a refused value leaves
    // the exchange members as they were and returns false.
    auto* from = static_cast<QLineEdit*>(Control(IDC_FROM));
    auto* to = static_cast<QLineEdit*>(Control(IDC_TO));
    auto* divisions = static_cast<QLineEdit*>(Control(IDC_DIVISIONS));
    auto* minor = static_cast<QLineEdit*>(Control(IDC_MINOR));
    auto* seconds = static_cast<QLineEdit*>(Control(IDC_SCROLL_SECONDS));
    struct CheckItem {
        int id;
        int* member;
    };
    // Both directions walk this table, so a check box added here is filled and read alike.
    const CheckItem checks[] = {
        {IDC_AUTO, &m_bAuto},
        {IDC_AUTO_FROM, &m_bAutoFrom},
        {IDC_AUTO_DIVISIONS, &m_bAutoDivisions},
        {IDC_AUTO_MINOR, &m_bAutoMinor},
        {IDC_SCROLLING, &m_bScrolling},
        {IDC_VISIBLE, &m_bVisible},
        {IDC_THRESHOLD, &m_bThreshold},
        {IDC_NORMALISE, &m_bNormalise},
        {IDC_MARKER, &m_bMarker},
    };
    if (!save) {
        for (const CheckItem& c : checks)
            SetChecked(c.id, *c.member != 0);
        // The two radio buttons stand for one member, and checking one clears the other.
        SetChecked(m_nLog ? IDC_LOG : IDC_LINEAR, true);
        divisions->setText(QString::number(m_nDivisions));
        minor->setText(QString::number(m_nMinor));
        seconds->setText(QString::number(m_nScrollSeconds));
        if (IsLengthAxis()) {
            // A length axis goes through numbers: the texts are parsed into m_dTo and m_dFrom, and
            // m_LengthUnits writes the edits from them. The argument is 0 for filling and 1 for
            // reading.
            m_dTo = zk::ParseDecimal(m_strTo);
            m_dFrom = zk::ParseDecimal(m_strFrom);
            m_LengthUnits.ExchangeDoubleFields(0);
        } else {
            from->setText(m_strFrom);
            to->setText(m_strTo);
        }
        return true;
    }
    // Integer edits first: a value out of range keeps the dialog where it is.
    auto readInt = [this](QLineEdit* e, int min, int max, int* member) {
        int64_t v = 0;
        // The range is tested on the 64-bit value, before the cast to int could change it.
        if (!ParseInt(e->text(), &v) || v < min || v > max) {
            platform::MessageBox(IntRangeText(min, max), zk::ModuleAppName(), MB_OK | MB_ICONWARNING);
            e->setFocus();
            // With the text selected, the next key typed replaces the refused number.
            e->selectAll();
            return false;
        }
        *member = int(v);
        return true;
    };
    int div = 0, min = 0;
    // The first refused edit ends the reading, so the user gets one message at a time.
    if (!readInt(divisions, 1, 1000, &div) || !readInt(minor, 1, 1000, &min))
        return false;
    int64_t secs = 0;
    // ParseInt lets negative numbers through, so they are refused here before the unsigned cast.
    if (!ParseInt(seconds->text(), &secs) || secs < 0 || secs > UINT32_MAX) {
        platform::MessageBox(UIntText(), zk::ModuleAppName(), MB_OK | MB_ICONWARNING);
        seconds->setFocus();
        return false;
    }
    m_nDivisions = div;
    m_nMinor = min;
    m_nScrollSeconds = uint32_t(secs);
    for (const CheckItem& c : checks)
        *c.member = IsChecked(c.id) ? 1 : 0;
    m_nLog = IsChecked(IDC_LOG) ? 1 : 0;
    if (IsLengthAxis()) {
        m_LengthUnits.ExchangeDoubleFields(1);
        // The numbers become text again because OnOK and OnRangeToAll parse the range from the two
        // strings, whichever kind of axis it is: 2.5 becomes "2.500000".
        m_strTo = QString::asprintf("%f", m_dTo);
        m_strFrom = QString::asprintf("%f", m_dFrom);
    } else {
        // The texts are taken as typed. They become numbers only when a command needs them.
        m_strFrom = from->text();
        m_strTo = to->text();
    }
    return true;
}

// ---- commands -----------------------------------------------------------------------------------------

void CScaleSetupDlg::OnTypeChanged()
{
    // Reading the controls brings m_nLog up to date, and the divisions edit then follows it.
    UpdateData(true);
    Enable(IDC_DIVISIONS, m_nLog == 0);
}

void CScaleSetupDlg::OnAutoClicked()
{
    // Qt has already toggled the box when clicked arrives, so this is the new state.
    const bool autoRange = IsChecked(IDC_AUTO);
    Enable(IDC_TO, !autoRange);
    Enable(IDC_FROM, !autoRange);
    if (m_bTimeAxis) {
        // A scrolled window needs the automatic range.
        SetChecked(IDC_SCROLLING, false);
        // Clearing the box from code does not run OnScrollingClicked, so the seconds edit is
        // locked here.
        Enable(IDC_SCROLL_SECONDS, false);
        Enable(IDC_SCROLLING, autoRange);
    }
}

void CScaleSetupDlg::OnAutoFromClicked()
{
    Enable(IDC_FROM, !IsChecked(IDC_AUTO_FROM));
}

void CScaleSetupDlg::OnAutoDivisionsClicked()
{
    Enable(IDC_DIVISIONS, !IsChecked(IDC_AUTO_DIVISIONS));
}

void CScaleSetupDlg::OnAutoMinorClicked()
{
    Enable(IDC_MINOR, !IsChecked(IDC_AUTO_MINOR));
}

void CScaleSetupDlg::OnScrollingClicked()
{
    Enable(IDC_SCROLL_SECONDS, IsChecked(IDC_SCROLLING));
}

void CScaleSetupDlg::OnAmpUnits(int units)
{
    // Just the code is noted and the range texts stay as they are. OnOK later reads them with the
    // factor of the unit chosen here.
    m_nUnits = units;
}

void CScaleSetupDlg::RangeTextsForUnits(int units)
{
    // Texts are rebuilt from the raw range: 7200 at a time factor of 0.5 is 3600 seconds, shown as
    // 60 in minutes or 1 in hours. The strip's label factor is not used because it still belongs
    // to the old unit until OnOK.
    const double tf = TimeFactor();
    const double divisor = units == SCALE_UNITS_MIN ? 60.0 : units == SCALE_UNITS_HOUR ? 3600.0 : 1.0;
    const QByteArray format = RangeFormat().toLatin1();
    m_strFrom = QString::asprintf(format.constData(), m_Rec.nFrom * tf / divisor);
    m_strTo = QString::asprintf(format.constData(), m_Rec.nTo * tf / divisor);
}

void CScaleSetupDlg::OnTimeUnits(int units)
{
    // The controls are read first, since UpdateData(false) below rewrites them all and would drop
    // what was typed in the other edits. The range itself comes from m_Rec, which
    // OnRangeTextChanged keeps in step with typing.
    UpdateData(true);
    m_nUnits = units;
    RangeTextsForUnits(units);
    UpdateData(false);
}

void CScaleSetupDlg::OnRangeTextChanged(int id)
{
    // On a time axis the raw range must follow each edit at once: a change of unit rebuilds the
    // texts from m_Rec, and OnOK does not parse them again for time units.
    if (!m_bTimeAxis || m_bFilling)
        return;
    // Only the edited text is read: the other edits may be half typed.
    const auto* e = static_cast<QLineEdit*>(Control(id));
    const double tf = TimeFactor();
    const double m = m_nUnits == SCALE_UNITS_MIN ? 60.0 : m_nUnits == SCALE_UNITS_HOUR ? 3600.0 : 1.0;
    // The inverse of RangeTextsForUnits: 2 minutes at a time factor of 0.5 gives 2 * 60 / 0.5 =
    // 240 raw units.
    const int value = RoundToInt(zk::ParseDecimal(e->text()) * m / tf);
    if (id == IDC_TO) {
        m_strTo = e->text();
        m_Rec.nTo = value;
    } else {
        m_strFrom = e->text();
        m_Rec.nFrom = value;
    }
}

bool CScaleSetupDlg::ChooseColour(uint32_t initial, uint32_t* chosen)
{
    *chosen = initial;
    // The same variable carries the present colour in and the choice out; callers use it only when
    // this returns true.
    return platform::ChooseColour(chosen, this);
}

void CScaleSetupDlg::OnBackColour()
{
    uint32_t c = 0;
    if (!ChooseColour(m_Rec.crBack, &c))
        return;
    // The colour goes into m_Rec and reaches the axis with OnOK. Equal colours bring a warning,
    // but the choice is kept.
    m_Rec.crBack = c;
    if (c == m_Rec.crScale)
        platform::MessageBox(zk::LoadString(viewstr::IDS_SAME_COLOURS), zk::ModuleAppName(),
                             MB_OK | MB_ICONWARNING);
}

void CScaleSetupDlg::OnScaleColour()
{
    uint32_t c = 0;
    if (!ChooseColour(m_Rec.crScale, &c))
        return;
    m_Rec.crScale = c;
    // The same test as for the background, made against the other colour, so the warning comes
    // whichever of the two is changed last.
    if (c == m_Rec.crBack)
        platform::MessageBox(zk::LoadString(viewstr::IDS_SAME_COLOURS), zk::ModuleAppName(),
                             MB_OK | MB_ICONWARNING);
}

void CScaleSetupDlg::OnColoursToAll()
{
    // A refused integer edit stops the command before any shared word is written.
    if (!UpdateData(true))
        return;
    CKernel* kernel = GetViewKernel();
    if (!kernel)
        return;
    // Both colour words are written before the kernel call that follows them.
    kwords::ClrBack(*kernel) = m_Rec.crBack;
    kwords::ClrScale(*kernel) = m_Rec.crScale;
    kernel->D_SetColorToAll();
    if (CViewFrame* frame = GetViewFrame())
        frame->PostNotify(FRAME_NOTIFY_DISPLAY, 2);
}

void CScaleSetupDlg::OnTimeToAll()
{
    if (!UpdateData(true))
        return;
    CKernel* kernel = GetViewKernel();
    if (!kernel)
        return;
    // OnRangeToAll puts the value kind into this same word, so what it means depends on the
    // notification posted after it.
    kwords::ComKind(*kernel) = m_nUnits;
    if (CViewFrame* frame = GetViewFrame())
        frame->PostNotify(FRAME_NOTIFY_TIME_UNIT, 0);
}

void CScaleSetupDlg::OnRangeToAll()
{
    CKernel* kernel = GetViewKernel();
    // A 3-D axis has no strip to take the direction, factors and scroll state from, so the command
    // does nothing for it.
    if (!kernel || !m_pScale)
        return;
    kwords::ComForX(*kernel) = m_pScale->m_bXAxis ? 1 : 0;
    if (!UpdateData(true))
        return;
    // The same fallbacks as in LabelFactor and TimeFactor, since both values are used as divisors.
    const double lf = m_pScale->m_dLabelFactor != 0 ? m_pScale->m_dLabelFactor : 1.0;
    const double tf = m_pScale->m_dTimeFactor > 0 ? m_pScale->m_dTimeFactor : 1.0;
    // For time units m_Rec already holds the raw range. Otherwise the texts are divided by the
    // label factor: "50.0" at 0.25 gives 200.
    if (m_nUnits < SCALE_UNITS_SEC || m_nUnits > SCALE_UNITS_HOUR) {
        m_Rec.nFrom = RoundToInt(zk::ParseDecimal(m_strFrom) / lf);
        m_Rec.nTo = RoundToInt(zk::ParseDecimal(m_strTo) / lf);
    }
    m_Rec.bAuto = m_bAuto;
    m_Rec.nDivisions = m_nDivisions;
    // Must come before the width is used: past this point the width is at least 1, so the
    // divisions below stay positive.
    if (m_Rec.nFrom >= m_Rec.nTo) {
        CMsgMan::ErrMsg(viewstr::IDS_RANGE_ORDER);
        return;
    }
    m_Rec.bScrolling = m_bScrolling;
    // Seconds become raw units again: 30 at a time factor of 0.5 gives 60.
    m_Rec.nScrollWidth = RoundToInt(m_nScrollSeconds / tf);
    // The same lower limit of 2 that CScaleData::Check applies to a scrolled axis.
    if (m_Rec.bScrolling && m_Rec.nScrollWidth < 2) {
        CMsgMan::ErrMsg(viewstr::IDS_BAD_SCROLL_WIDTH);
        return;
    }
    // Taken in 64 bits because the difference of two 32-bit ends may not fit 32 bits.
    const int64_t width = int64_t(m_Rec.nTo) - m_Rec.nFrom;
    if (m_Rec.nDivisions > width) {
        if (!AskFewerDivisions(width))
            return;
        // The cast cannot overflow: the width is below a number of divisions that UpdateData
        // limits to 1000.
        m_Rec.nDivisions = m_nDivisions = int(width);
        UpdateData(false);
    }
    if (m_Rec.nDivisions != 0) {
        // Ticks fall on whole raw units, so the step is rounded down and may fit more often than
        // asked. A width of 100 with 30 divisions gives step 3 and 33 divisions; with 5 it gives
        // step 20 and stays at 5.
        int64_t step = width / m_Rec.nDivisions;
        if (step == 0)
            step = 1;
        // A whole-number step may need more divisions than asked for.
        const int64_t count = width / step;
        if (count > m_Rec.nDivisions) {
            m_Rec.nDivisions = m_nDivisions = int(std::min<int64_t>(count, INT32_MAX));
            UpdateData(false);
        }
    }
    // The range goes out multiplied by the time factor, as do the scroll position and its maximum
    // below, and not in this axis's raw units.
    kwords::ComFrom(*kernel) = RoundToInt(m_Rec.nFrom * tf);
    kwords::ComTo(*kernel) = RoundToInt(m_Rec.nTo * tf);
    kwords::ComAuto(*kernel) = m_Rec.bAuto;
    kwords::ComDivisions(*kernel) = m_Rec.nDivisions;
    kwords::ComScrolling(*kernel) = m_Rec.bScrolling;
    kwords::ComKind(*kernel) = m_nValueKind;
    // This one is sent in seconds as typed, held to the largest signed value because the word is
    // signed.
    kwords::ComScrollWidth(*kernel) = int32_t(std::min<uint32_t>(m_nScrollSeconds, INT32_MAX));
    int max = 0;
    // The position is the return value and its maximum comes back through the pointer.
    const int pos = m_pScale->GetScrollState(&max);
    kwords::ComScrollPos(*kernel) = RoundToInt(pos * tf);
    kwords::ComScrollMax(*kernel) = RoundToInt(max * tf);
    // Posted after the last word is written, so whoever handles it finds a complete set.
    if (CViewFrame* frame = GetViewFrame())
        frame->PostNotify(FRAME_NOTIFY_COMMON_AXIS, 0);
}

void CScaleSetupDlg::OnOK()
{
    // Any return before done leaves the dialog open with its texts, so the user can correct them.
    if (!UpdateData(true) || (!m_pScale && !m_p3DScale))
        return;
    const double tf = TimeFactor();
    // A 2-D strip takes the chosen units into its label factor; a 3-D axis keeps its factors.
    if (m_pScale) {
        // The typed range is in the chosen unit, so the strip's label factor must be switched
        // before the texts are divided by it. For time, the factor turns raw units into the shown
        // unit: 240 raw units at a time factor of 0.5 are 120 seconds, and tf / 60 labels them 2
        // minutes. A code outside the six leaves the factor alone.
        switch (m_nUnits) {
        case SCALE_UNITS_ADC:
            m_pScale->m_dLabelFactor = 1.0;
            break;
        case SCALE_UNITS_MKV:
            m_pScale->ApplyAmpUnits(1);
            break;
        case SCALE_UNITS_DB:
            m_pScale->ApplyAmpUnits(0);
            break;
        case SCALE_UNITS_SEC:
            m_pScale->m_dLabelFactor = tf;
            break;
        case SCALE_UNITS_MIN:
            m_pScale->m_dLabelFactor = tf / 60;
            break;
        case SCALE_UNITS_HOUR:
            m_pScale->m_dLabelFactor = tf / 3600;
            break;
        default:
            break;
        }
    }
    // Fetched after the switch on purpose; an earlier value would still belong to the previous
    // unit.
    const double lf = LabelFactor();
    // Time ranges are already raw in m_Rec, so a range nobody edited keeps its exact ends and is
    // not rounded through its display text.
    if (m_nUnits < SCALE_UNITS_SEC || m_nUnits > SCALE_UNITS_HOUR) {
        m_Rec.nFrom = RoundToInt(zk::ParseDecimal(m_strFrom) / lf);
        m_Rec.nTo = RoundToInt(zk::ParseDecimal(m_strTo) / lf);
    }
    // Uses the time factor whatever unit is chosen, because the scroll edit is in seconds.
    m_Rec.nScrollWidth = RoundToInt(m_nScrollSeconds / tf);
    m_Rec.bAutoFrom = m_bAutoFrom;
    m_Rec.bAuto = m_bAuto;
    m_Rec.bVisible = m_bVisible;
    m_Rec.bNearSide = 1 - m_bFarSide;
    m_Rec.nDivisions = m_nDivisions;
    m_Rec.nMinor = m_nMinor;
    m_Rec.bAutoMinor = m_bAutoMinor;
    m_Rec.bAutoDivisions = m_bAutoDivisions;
    // The size passed is that of the record's fixed title field, which bounds the copy.
    CopyWideToAnsi(m_strTitle, m_Rec.szTitle, int(sizeof(m_Rec.szTitle)));
    m_Rec.nReserved2 = m_nReserved;
    m_Rec.bShowThreshold = m_bThreshold;
    // The record keeps these two flags in 16-bit words, while the exchange members are ints for
    // the check box table.
    m_Rec.wNormalise = uint16_t(m_bNormalise);
    m_Rec.wMarker = uint16_t(m_bMarker);
    m_Rec.bScrolling = m_bScrolling;
    m_Rec.bLog = m_nLog;
    m_Rec.nUnits = m_nUnits;
    // nFrom and nTo are rounded to raw units, so the typed ends are kept beside them: "10.1" at a
    // factor of 0.25 is stored as 40, which alone would read back as 10.
    if (m_nUnits == SCALE_UNITS_MKV && !m_bAuto) {
        m_Rec.fDisplayFrom = float(zk::ParseDecimal(m_strFrom));
        m_Rec.fDisplayTo = float(zk::ParseDecimal(m_strTo));
    }
    // A range that does not increase is refused before the divisions are looked at: there is no
    // number of divisions to offer for it.
    if (m_Rec.nFrom >= m_Rec.nTo) {
        CMsgMan::ErrMsg(viewstr::IDS_RANGE_ORDER);
        return;
    }
    const int64_t width = int64_t(m_Rec.nTo) - m_Rec.nFrom;
    // Here the user may only accept the smaller number or go back to the dialog; the whole-step
    // adjustment of OnRangeToAll is not made.
    if (m_Rec.nDivisions > width) {
        if (!AskFewerDivisions(width))
            return;
        m_Rec.nDivisions = m_nDivisions = int(width);
    }
    // The axis gets a copy, and m_Rec takes it back only after acceptance, together with any
    // change made to it on the way.
    TAGScaleData rec = m_Rec;
    if (m_p3DScale) {
        // A missing apply function counts as a refusal, and the dialog stays open.
        if (!m_p3DScale->fnApply || !m_p3DScale->fnApply(rec))
            return;
        m_Rec = rec;
        done(IDOK);
        return;
    }
    // The strip may still refuse the state; the dialog then stays open for another try.
    if (!m_pScale->SetScaleData(&rec, 1))
        return;
    m_Rec = rec;
    m_pScale->EndPolygon(1);
    done(IDOK);
}

void CScaleSetupDlg::OnCancel()
{
    // Edits and colour choices held in m_Rec are not passed to the axis. What the "to all"
    // commands have already sent is not taken back.
    done(IDCANCEL);
}
