/*
 * Builds a small dialog from string-table texts and reacts to a click on its link label. The
 * constructor creates the labels and watches the link through an event filter; eventFilter hands a
 * left-button release to OnLinkClicked, which opens the address and recolours the link.
 * m_bLinkVisited decides the colour, so it has to be set before UpdateLinkColour runs.
 */
#include "AboutDlg.h"

#include "common/ModuleStrings.h"
#include "ProgramIds.h"
#include "views/ViewStrings.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace
{

// Control number and the string shown in it.
struct TextOfControl {
    int control;
    uint32_t stringId;
};
// The order here is the order on screen, as the constructor adds one label per entry to a vertical
// layout.
constexpr TextOfControl kTexts[] = {
    {CAboutDlg::IDC_VERSION, ids::IDS_VERSION},   {CAboutDlg::IDC_TEXT1, ids::IDS_ABOUT_TEXT1},
    {CAboutDlg::IDC_TEXT2, ids::IDS_ABOUT_TEXT2}, {CAboutDlg::IDC_TEXT3, ids::IDS_ABOUT_TEXT3},
    {CAboutDlg::IDC_TEXT4, ids::IDS_ABOUT_TEXT4},
};

// Link colours (COLORREF 0xFF0000 before the first click, 0xE100C8 after it).
const QColor kLinkColour(0x00, 0x00, 0xFF);
// A COLORREF keeps red in its lowest byte, so 0xE100C8 splits into red C8, green 00 and blue E1,
// the reverse of QColor's argument order.
const QColor kVisitedColour(0xC8, 0x00, 0xE1);

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(zk::LoadString(ids::IDS_ABOUT_CAPTION));
    auto* layout = new QVBoxLayout(this);
    for (const TextOfControl& t : kTexts) {
        auto* label = new QLabel(zk::LoadString(t.stringId), this);
        // ControlText finds the label again by this name, "28000" for IDC_VERSION.
        label->setObjectName(QString::number(t.control));
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    }
    m_pLink = new QLabel(zk::LoadString(ids::IDS_ABOUT_LINK), this);
    m_pLink->setObjectName(QString::number(IDC_LINK));
    m_pLink->setAlignment(Qt::AlignHCenter);
    m_pLink->setCursor(Qt::PointingHandCursor);
    QFont font = m_pLink->font();
    font.setUnderline(true);
    m_pLink->setFont(font);
    m_pLink->setAttribute(Qt::WA_TranslucentBackground);
    // A plain QLabel has no clicked signal, so the dialog watches the label's mouse events itself.
    m_pLink->installEventFilter(this);
    UpdateLinkColour();
    layout->addWidget(m_pLink);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(zk::LoadString(viewstr::IDS_OK));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

bool CAboutDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on the link is consumed; presses, other buttons and other objects
    // go on to the base class.
    if (watched == m_pLink && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OnLinkClicked();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString CAboutDlg::ControlText(int id) const
{
    if (id == IDC_LINK)
        return m_pLink->text();
    // A number that names no label gives a null pointer here and so an empty string.
    const auto* label = findChild<QLabel*>(QString::number(id));
    return label ? label->text() : QString();
}

void CAboutDlg::OnLinkClicked()
{
    QDesktopServices::openUrl(QUrl(m_pLink->text()));
    m_bLinkVisited = true;
    UpdateLinkColour();
}

void CAboutDlg::UpdateLinkColour()
{
    // Works on a copy of the label's palette, so that its other colours stay as they were.
    QPalette palette = m_pLink->palette();
    palette.setColor(QPalette::WindowText, m_bLinkVisited ? kVisitedColour : kLinkColour);
    m_pLink->setPalette(palette);
}
