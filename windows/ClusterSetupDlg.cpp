/*
 * Lets the user edit the cluster map settings on a private copy: SetParams loads the members, the
 * first show puts them into the controls, and GetParams hands them out after an accepted run.
 * Bounds, colours and the count mode go into the members as soon as they are changed, while the
 * cell sizes wait in their edits until OnOK has checked them. Cancel does not undo the members, so
 * the caller must ignore them unless the dialog was accepted. A spin step goes from CBoundSpin to
 * OnCountSpin or OnAmpSpin, and ShowValues then refreshes the rows.
 */
#include "ClusterSetupDlg.h"

#include "DlgExchange.h"
#include "WndStrings.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "platform/Dialogs.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>

using namespace wnds;

namespace
{

// A bound's spin: the number cannot be typed; each step asks the dialog, which sets the value.
class CBoundSpin : public QSpinBox
{
public:
    CBoundSpin(QWidget* parent, std::function<void(int)> onStep)
        : QSpinBox(parent), m_fnStep(std::move(onStep))
    {
        lineEdit()->setReadOnly(true);
        setRange(0, CClusterParams::kMaxBound);
    }
    // The base stepBy is not called, so a refused step leaves the old number on display. Page keys
    // arrive here as ten steps at once and are passed on as one request.
    void stepBy(int steps) override
    {
        if (steps != 0 && m_fnStep)
            m_fnStep(steps);
    }

protected:
    // Both arrows stay enabled even at the ends of the range, since the limits that count are the
    // neighbouring bounds, which the spin does not know.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    std::function<void(int)> m_fnStep;
};

QLineEdit* ReadOnlyEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setMaximumWidth(80);
    // Shown like a read-only edit: the window colour, not the colour of text to type.
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    e->setPalette(pal);
    return e;
}

// Red is in the lowest byte, then green, then blue; the top byte is dropped. For example
// 0x00FF8040 gives red 64, green 128, blue 255.
QColor FromRef(int32_t cr)
{
    const uint32_t c = uint32_t(cr);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

CClusterSetupDlg::CClusterSetupDlg(QWidget* parent) : QDialog(parent)
{
    const TAGClusterParams def = CClusterParams::Defaults();
    // Gives a dialog shown without a call of SetParams something to display. Only members are
    // filled, so this can run before the controls exist.
    SetParams(def);

    auto* top = new QVBoxLayout(this);
    auto* mode = new QGroupBox(zk::LoadString(IDS_CLU_MODE_GROUP), this);
    auto* ml = new QVBoxLayout(mode);
    m_grpMode = new QButtonGroup(this);
    const uint32_t modeTexts[3] = {IDS_CLU_MODE_ABS, IDS_CLU_MODE_TOTAL, IDS_CLU_MODE_MAX};
    for (int i = 0; i < 3; ++i) {
        m_radMode[i] = new QRadioButton(zk::LoadString(modeTexts[i]), mode);
        // The button ids 0 to 2 are the values of m_nCountMode, so the order of the texts must not
        // change.
        m_grpMode->addButton(m_radMode[i], i);
        ml->addWidget(m_radMode[i]);
        connect(m_radMode[i], &QRadioButton::clicked, this, &CClusterSetupDlg::OnModeClicked);
    }
    top->addWidget(mode);

    // Builds the swatch and button of one interval. The index runs through both groups, and
    // OnColorButton and PaintSwatches split it again at 5. The click handler copies the index,
    // because the parameter is gone by the time the button is pressed.
    auto addColour = [&](QGridLayout* l, int row, int col, int index) {
        m_swatch[index] = new QFrame(this);
        m_swatch[index]->setFixedSize(36, 18);
        m_swatch[index]->setFrameShape(QFrame::Box);
        // Without the fill the frame would not show the Window colour that PaintSwatches sets.
        m_swatch[index]->setAutoFillBackground(true);
        m_btnColor[index] = new QPushButton(zk::LoadString(IDS_CLU_CHOOSE), this);
        // Keeps Enter for the OK button; a push button in a dialog is auto-default unless told
        // otherwise.
        m_btnColor[index]->setAutoDefault(false);
        l->addWidget(m_swatch[index], row, col);
        l->addWidget(m_btnColor[index], row, col + 1);
        connect(m_btnColor[index], &QPushButton::clicked, this, [this, index] { OnColorButton(index); });
    };

    // Count intervals: from, to (a spin), colour, caption.
    auto* counts = new QGroupBox(zk::LoadString(IDS_CLU_COUNT_GROUP), this);
    auto* cl = new QGridLayout(counts);
    // Five intervals need four bounds, so the last row has no spin and its edit shows the value
    // above which it applies.
    for (int k = 0; k < 5; ++k) {
        cl->addWidget(new QLabel(zk::LoadString(k < 4 ? IDS_CLU_FROM : IDS_CLU_ABOVE), counts), k, 0);
        m_edCountFrom[k] = ReadOnlyEdit(counts);
        cl->addWidget(m_edCountFrom[k], k, 1);
        if (k < 4) {
            cl->addWidget(new QLabel(zk::LoadString(IDS_CLU_TO), counts), k, 2);
            m_spCount[k] = new CBoundSpin(counts, [this, k](int steps) { OnCountSpin(k, steps); });
            cl->addWidget(m_spCount[k], k, 3);
        }
        addColour(cl, k, 4, k);
        m_lblCountCaption[k] = new QLabel(counts);
        cl->addWidget(m_lblCountCaption[k], k, 6);
    }
    cl->setColumnStretch(6, 1);
    top->addWidget(counts);

    // Amplitude intervals: up to a1, from a(k-1)+1 to ak, above a4.
    auto* amps = new QGroupBox(zk::LoadString(IDS_CLU_AMP_GROUP), this);
    auto* al = new QGridLayout(amps);
    for (int k = 0; k < 5; ++k) {
        // The first amplitude interval has no lower end, so m_edAmpFrom is shifted by one: row 1
        // uses element 0 and row 4 uses element 3.
        if (k > 0) {
            al->addWidget(new QLabel(zk::LoadString(k < 4 ? IDS_CLU_FROM : IDS_CLU_ABOVE), amps), k, 0);
            m_edAmpFrom[k - 1] = ReadOnlyEdit(amps);
            al->addWidget(m_edAmpFrom[k - 1], k, 1);
        }
        if (k < 4) {
            al->addWidget(new QLabel(zk::LoadString(IDS_CLU_TO), amps), k, 2);
            m_spAmp[k] = new CBoundSpin(amps, [this, k](int steps) { OnAmpSpin(k, steps); });
            al->addWidget(m_spAmp[k], k, 3);
        }
        addColour(al, k, 4, 5 + k);
        al->addWidget(new QLabel(zk::LoadString(IDS_CLU_AMP_UNIT), amps), k, 6);
    }
    al->setColumnStretch(6, 1);
    top->addWidget(amps);

    // Cell size.
    m_grpSize = new QGroupBox(zk::LoadString(IDS_CLU_SIZE_GROUP), this);
    auto* sl = new QHBoxLayout(m_grpSize);
    m_edLengthX = new QLineEdit(m_grpSize);
    m_edWidthY = new QLineEdit(m_grpSize);
    m_edHeightZ = new QLineEdit(m_grpSize);
    const uint32_t sizeTexts[3] = {IDS_CLU_SIZE_X, IDS_CLU_SIZE_Y, IDS_CLU_SIZE_Z};
    QLineEdit* sizes[3] = {m_edLengthX, m_edWidthY, m_edHeightZ};
    for (int i = 0; i < 3; ++i) {
        sl->addWidget(new QLabel(zk::LoadString(sizeTexts[i]), m_grpSize));
        sizes[i]->setMaximumWidth(90);
        sl->addWidget(sizes[i]);
    }
    sl->addStretch(1);
    top->addWidget(m_grpSize);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(zk::LoadString(IDS_OK), QDialogButtonBox::AcceptRole);
    buttons->addButton(zk::LoadString(IDS_CANCEL), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    top->addWidget(buttons);
    // Connected to OnOK rather than to accept, so that a bad size can keep the dialog open.
    connect(ok, &QPushButton::clicked, this, &CClusterSetupDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CClusterSetupDlg::SetParams(const TAGClusterParams& p)
{
    std::copy_n(p.nCountBounds, 4, m_nCountBounds);
    std::copy_n(p.nAmpBounds, 4, m_nAmpBounds);
    std::copy_n(p.nCountColors, 5, m_crCount);
    std::copy_n(p.nAmpColors, 5, m_crAmp);
    m_nLengthX = p.nLengthX;
    m_nWidthY = p.nWidthY;
    m_nHeightZ = p.nHeightZ;
    m_nCountMode = p.nCountMode;
}

void CClusterSetupDlg::GetParams(TAGClusterParams& p) const
{
    std::copy_n(m_nCountBounds, 4, p.nCountBounds);
    std::copy_n(m_nAmpBounds, 4, p.nAmpBounds);
    std::copy_n(m_crCount, 5, p.nCountColors);
    std::copy_n(m_crAmp, 5, p.nAmpColors);
    p.nLengthX = m_nLengthX;
    p.nWidthY = m_nWidthY;
    p.nHeightZ = m_nHeightZ;
    p.nCountMode = m_nCountMode;
}

// Derives both display arrays from the bounds and writes them out, so one changed bound also moves
// the lower end shown in the next row. The controls must exist by then.
void CClusterSetupDlg::ShowValues()
{
    CClusterParams::CountDisplay(m_nCountBounds, m_nCountShown);
    CClusterParams::AmpDisplay(m_nAmpBounds, m_nAmpShown);
    // Counts: from 1311, 1313, 1315, 1317 (values 0, 2, 4, 6), to 1312... (the bounds), above 1319.
    for (int k = 0; k < 4; ++k) {
        m_edCountFrom[k]->setText(QString::number(m_nCountShown[2 * k]));
        const QSignalBlocker block(m_spCount[k]);
        m_spCount[k]->setValue(m_nCountBounds[k]);
    }
    m_edCountFrom[4]->setText(QString::number(m_nCountShown[8]));
    // Amplitudes: to a1; from a1 + 1, a2 + 1, a3 + 1; above a4.
    for (int k = 0; k < 4; ++k) {
        const QSignalBlocker block(m_spAmp[k]);
        m_spAmp[k]->setValue(m_nAmpBounds[k]);
    }
    // The lower ends sit at the odd places: elements 1, 3 and 5 here, and 7 for the last row.
    for (int k = 0; k < 3; ++k)
        m_edAmpFrom[k]->setText(QString::number(m_nAmpShown[2 * k + 1]));
    m_edAmpFrom[3]->setText(QString::number(m_nAmpShown[7]));
}

// An unknown mode leaves the id at 0 and the captions empty.
void CClusterSetupDlg::SetCountCaptions()
{
    uint32_t id = 0;
    switch (m_nCountMode) {
    case 0:
        id = IDS_CLU_COUNT_ABS;
        break;
    case 1:
        id = IDS_CLU_COUNT_TOTAL;
        break;
    case 2:
        id = IDS_CLU_COUNT_MAX;
        break;
    default:
        break;
    }
    const QString caption = id ? zk::LoadString(id) : QString();
    for (QLabel* l : m_lblCountCaption)
        l->setText(caption);
}

void CClusterSetupDlg::PaintSwatches()
{
    for (int i = 0; i < 10; ++i) {
        QPalette pal = m_swatch[i]->palette();
        pal.setColor(QPalette::Window, FromRef(i < 5 ? m_crCount[i] : m_crAmp[i - 5]));
        m_swatch[i]->setPalette(pal);
        m_swatch[i]->update();
    }
}

void CClusterSetupDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_CLU_CAPTION));
    ShowValues();
    // The sizes are shown in the current length unit, the group box carries its label.
    m_Units.Update();
    // Values and edits are paired by position, so both lists must keep the same order. The unit is
    // updated first because the label and the written numbers depend on it.
    m_Units.m_arrValues = {&m_nLengthX, &m_nWidthY, &m_nHeightZ};
    m_Units.m_arrEdits = {m_edLengthX, m_edWidthY, m_edHeightZ};
    m_grpSize->setTitle(m_Units.RelabelText(m_grpSize->title()));
    m_Units.ExchangeSignedFields(0);
    SetCountCaptions();
    CDlgExchange::SetRadio(m_grpMode, m_nCountMode);
    PaintSwatches();
}

void CClusterSetupDlg::showEvent(QShowEvent* event)
{
    // Filling waits for the first show, so that values given to SetParams after construction reach
    // the controls. After that, SetParams alone would change the members but not the display.
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CClusterSetupDlg::OnModeClicked()
{
    m_nCountMode = CDlgExchange::GetRadio(m_grpMode);
    SetCountCaptions();
}

// Moves a bound by the whole request or not at all. With bounds 2, 5, 10, 20 and k = 1, one step
// up gives 6; ten steps would give 15, past the next bound, so 5 stays.
void CClusterSetupDlg::OnCountSpin(int k, int steps)
{
    // Summed in 64 bits so that a large step cannot overflow before the check; the value is
    // narrowed only once accepted.
    const int64_t value = int64_t(m_nCountBounds[k]) + steps;
    if (!CClusterParams::CanSetBound(m_nCountBounds, k, value))
        return;
    m_nCountBounds[k] = int32_t(value);
    ShowValues();
}

// Works like OnCountSpin, but on the amplitude bounds alone; the two sets do not limit each other.
void CClusterSetupDlg::OnAmpSpin(int k, int steps)
{
    const int64_t value = int64_t(m_nAmpBounds[k]) + steps;
    if (!CClusterParams::CanSetBound(m_nAmpBounds, k, value))
        return;
    m_nAmpBounds[k] = int32_t(value);
    ShowValues();
}

void CClusterSetupDlg::OnColorButton(int index)
{
    // A reference into the member array, so the assignment below stores the colour directly. A
    // cancelled choice or the same colour again changes nothing.
    int32_t& colour = index < 5 ? m_crCount[index] : m_crAmp[index - 5];
    uint32_t c = uint32_t(colour);
    if (platform::ChooseColour(&c, this) && c != uint32_t(colour)) {
        colour = int32_t(c);
        PaintSwatches();
    }
}

void CClusterSetupDlg::OnOK()
{
    // The edits are read into local copies, so a refused size leaves the members as they were.
    int32_t sizes[3] = {m_nLengthX, m_nWidthY, m_nHeightZ};
    m_Units.m_arrValues = {&sizes[0], &sizes[1], &sizes[2]};
    m_Units.ExchangeSignedFields(1);
    // Points back to the members before any return, since the local array ends with this function.
    m_Units.m_arrValues = {&m_nLengthX, &m_nWidthY, &m_nHeightZ};
    // A cell must have a size: the maps divide by it.
    QLineEdit* edits[3] = {m_edLengthX, m_edWidthY, m_edHeightZ};
    for (int i = 0; i < 3; ++i) {
        // The check is made in mm, but the message gives the limits in the typed unit. With a
        // factor of 25.4, the range 1 to 1000000 reads about 0.03937 to 39370.08.
        if (sizes[i] < 1 || sizes[i] > CClusterParams::kMaxBound) {
            const double f = m_Units.m_nFactor;
            CMsgMan::ErrMsg(CDlgExchange::RealRangeText(1.0 / f, CClusterParams::kMaxBound / f, 6));
            edits[i]->setFocus(Qt::OtherFocusReason);
            edits[i]->selectAll();
            return;
        }
    }
    m_nLengthX = sizes[0];
    m_nWidthY = sizes[1];
    m_nHeightZ = sizes[2];
    // A negative answer from GetRadio is stored as mode 0.
    m_nCountMode = std::max(CDlgExchange::GetRadio(m_grpMode), 0);
    accept();
}
