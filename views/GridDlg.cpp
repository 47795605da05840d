#include "GridDlg.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace
{

// Dialog units to pixels with the dialog's font: a horizontal unit is a quarter of the average
// character width, a vertical unit an eighth of the character height.
QSize DialogUnitsToPixels(const QWidget& w, int cx, int cy)
{
    const QFontMetrics fm = w.fontMetrics();
    const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int baseX = (fm.horizontalAdvance(sample) / 26 + 1) / 2;
    const int baseY = fm.height();
    return QSize((cx * baseX + 2) / 4, (cy * baseY + 4) / 8);
}

} // namespace

CGridDlg::CGridDlg(QWidget* pParent) : QDialog(nullptr)
{
    // A child without a frame, not a window of its own.
    setParent(pParent, Qt::Widget);
    setObjectName(QString::number(IDD));
    m_Grid.setParent(this);
    m_Grid.setObjectName(QString::number(IDC_GRID));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(&m_Grid);
    resize(DialogUnitsToPixels(*this, WIDTH_DLU, HEIGHT_DLU));
    hide();
}

// The grid, a member, leaves the dialog's children and layout by itself when it is destroyed.
CGridDlg::~CGridDlg() = default;

BOOL CGridDlg::Create(QWidget* pParent)
{
    if (pParent)
        setParent(pParent, Qt::Widget);
    if (!parentWidget())
        return FALSE;
    OnInitDialog();
    show();
    return TRUE;
}

void CGridDlg::OnInitDialog()
{
    m_Grid.setShowGrid(true);
}

void CGridDlg::keyPressEvent(QKeyEvent* event)
{
    // Not QDialog's handling, which would hide the dialog on Escape or press a default button.
    QWidget::keyPressEvent(event);
}
