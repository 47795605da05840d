/*
 * Builds the cluster and bearing settings dialog and ties its arrows and colour buttons to
 * m_Rules. A click goes to OnSpin or OnColor, which changes m_Rules and then calls Show to rewrite
 * the fields from it. The two check boxes work differently: OnInitDialog loads them from m_bWH and
 * m_bWC, and only OnOK copies them back. DoModal therefore has to run after the caller has filled
 * the rules and switches.
 */
#include "EFSetupDlg.h"

#include "WndStrings.h"

#include "common/ModuleStrings.h"
#include "platform/Dialogs.h"
#include "views/ColorRef.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

using namespace locwnd;

// Read-only, so the text comes from Show alone and m_Rules stays the one source of the values.
QLineEdit* Field(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFixedWidth(64);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

EFSetupDlg::EFSetupDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(zk::LoadString(IDS_EF_CAPTION));
    auto* top = new QVBoxLayout(this);
    // A field with its arrows.
    auto spinner = [this](QGridLayout* g, int row, int col, int id) {
        QLineEdit* e = Field(this);
        g->addWidget(e, row, col);
        auto* arrows = new QWidget(this);
        auto* l = new QVBoxLayout(arrows);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        // The up arrow passes +1 and the down arrow -1. The id and direction are captured by
        // value, because the handler is used long after this loop has ended.
        for (int d : {1, -1}) {
            auto* b = new QToolButton(arrows);
            b->setArrowType(d > 0 ? Qt::UpArrow : Qt::DownArrow);
            b->setFixedSize(16, 11);
            // While an arrow is held down Qt repeats the clicked signal, and each repeat is one
            // more step through OnSpin.
            b->setAutoRepeat(true);
            connect(b, &QToolButton::clicked, this, [this, id, d] { OnSpin(id, d); });
            l->addWidget(b);
        }
        g->addWidget(arrows, row, col + 1);
        m_Fields[id] = e;
        return e;
    };
    const uint32_t titles[3] = {IDS_EF_LOWER, IDS_EF_MIDDLE, IDS_EF_UPPER};
    const int eFrom[3] = {CEfSetupRules::LOW_E_FROM, CEfSetupRules::MID_E_FROM, CEfSetupRules::UP_E_FROM};
    const int fFrom[3] = {CEfSetupRules::LOW_F_FROM, CEfSetupRules::MID_F_FROM, CEfSetupRules::UP_F_FROM};
    const int fTo[3] = {CEfSetupRules::LOW_F_TO, CEfSetupRules::MID_F_TO, CEfSetupRules::UP_F_TO};
    // Each cluster has four places in m_pEdits from k * 4 on: energy from, energy to, frequency
    // from, frequency to. The middle cluster's lower frequency is at 1 * 4 + 2 = 6.
    for (int k = 0; k < 3; ++k) {
        auto* box = new QGroupBox(zk::LoadString(titles[k]), this);
        auto* g = new QGridLayout(box);
        g->addWidget(new QLabel(zk::LoadString(IDS_EF_ENERGY), box), 0, 0);
        m_pEdits[k * 4] = spinner(g, 0, 1, eFrom[k]);
        // The upper cluster has no upper energy field, so m_pEdits[9] stays null and Show has to
        // test for it.
        if (k < 2) {
            g->addWidget(new QLabel(zk::LoadString(IDS_EF_TO), box), 0, 3);
            m_pEdits[k * 4 + 1] = Field(box); // follows the next cluster's lower bound
            g->addWidget(m_pEdits[k * 4 + 1], 0, 4);
        }
        g->addWidget(new QLabel(zk::LoadString(IDS_EF_FREQUENCY), box), 1, 0);
        m_pEdits[k * 4 + 2] = spinner(g, 1, 1, fFrom[k]);
        g->addWidget(new QLabel(zk::LoadString(IDS_EF_TO), box), 1, 3);
        m_pEdits[k * 4 + 3] = spinner(g, 1, 4, fTo[k]);
        m_pSwatch[k] = new QFrame(box);
        m_pSwatch[k]->setFixedSize(13, 13);
        // Without this the frame would not paint the Window colour that Show puts into its
        // palette.
        m_pSwatch[k]->setAutoFillBackground(true);
        m_pSwatch[k]->setFrameShape(QFrame::Box);
        g->addWidget(m_pSwatch[k], 0, 6);
        auto* colour = new QPushButton(zk::LoadString(IDS_EF_COLOR), box);
        connect(colour, &QPushButton::clicked, this, [this, k] { OnColor(k); });
        g->addWidget(colour, 1, 6);
        g->setColumnStretch(5, 1);
        top->addWidget(box);
    }
    auto* box = new QGroupBox(zk::LoadString(IDS_EF_BEARING_GROUP), this);
    auto* g = new QGridLayout(box);
    m_pWH = new QCheckBox(QStringLiteral("WH"), box);
    m_pWC = new QCheckBox(QStringLiteral("WC"), box);
    g->addWidget(m_pWH, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("[WH] %"), box), 0, 1);
    // Places 12 to 16 follow the three clusters' twelve and must match the order in which Show
    // fills them.
    m_pEdits[12] = spinner(g, 0, 2, CEfSetupRules::WH);
    g->addWidget(new QLabel(QStringLiteral("(WH) max %"), box), 0, 4);
    m_pEdits[13] = spinner(g, 0, 5, CEfSetupRules::WH_MAX);
    g->addWidget(m_pWC, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("[WC] %"), box), 1, 1);
    m_pEdits[14] = spinner(g, 1, 2, CEfSetupRules::WC);
    g->addWidget(new QLabel(QStringLiteral("(WC) min %"), box), 1, 4);
    m_pEdits[15] = spinner(g, 1, 5, CEfSetupRules::WC_MIN);
    g->addWidget(new QLabel(zk::LoadString(IDS_EF_SMOOTHING), box), 2, 1);
    m_pEdits[16] = spinner(g, 2, 2, CEfSetupRules::SMOOTHING);
    top->addWidget(box);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(zk::LoadString(IDS_OK), QDialogButtonBox::AcceptRole);
    buttons->addButton(zk::LoadString(IDS_CANCEL), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &EFSetupDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);
}

void EFSetupDlg::OnInitDialog()
{
    m_pWH->setChecked(m_bWH != 0);
    m_pWC->setChecked(m_bWC != 0);
    Show();
}

// Rewrites every field, not just the one stepped, since moving a cluster's lower energy also moves
// the upper energy of the cluster below it.
void EFSetupDlg::Show()
{
    const auto& c = m_Rules.m_Clusters;
    for (int k = 0; k < 3; ++k) {
        m_pEdits[k * 4]->setText(QString::number(c[k][0]));
        if (m_pEdits[k * 4 + 1])
            m_pEdits[k * 4 + 1]->setText(QString::number(c[k][1]));
        m_pEdits[k * 4 + 2]->setText(QString::number(c[k][2]));
        m_pEdits[k * 4 + 3]->setText(QString::number(c[k][3]));
        QPalette pal = m_pSwatch[k]->palette();
        pal.setColor(QPalette::Window, ColorFromRef(uint32_t(c[k][4])));
        m_pSwatch[k]->setPalette(pal);
    }
    m_pEdits[12]->setText(QString::number(m_Rules.m_nWH));
    m_pEdits[13]->setText(QString::number(m_Rules.m_nWHMax));
    m_pEdits[14]->setText(QString::number(m_Rules.m_nWC));
    m_pEdits[15]->setText(QString::number(m_Rules.m_nWCMin));
    m_pEdits[16]->setText(QString::number(m_Rules.m_nSmoothing));
}

// m_Rules changes at once, not on OK. After a cancelled dialog it still holds the stepped values,
// so the caller may take them over only when the dialog was accepted.
void EFSetupDlg::OnSpin(int spinner, int step)
{
    if (m_Rules.Step(spinner, step))
        Show();
}

void EFSetupDlg::OnColor(int cluster)
{
    uint32_t colour = uint32_t(m_Rules.m_Clusters[cluster][4]);
    const bool chosen = platform::ChooseColour(&colour, this);
    // Choosing the colour already in use counts as no change.
    if (chosen && colour != uint32_t(m_Rules.m_Clusters[cluster][4])) {
        m_Rules.m_Clusters[cluster][4] = int32_t(colour);
        Show();
    }
}

void EFSetupDlg::OnOK()
{
    m_bWH = m_pWH->isChecked() ? 1 : 0;
    m_bWC = m_pWC->isChecked() ? 1 : 0;
    accept();
}

int EFSetupDlg::DoModal()
{
    OnInitDialog();
    return platform::RunModal(*this);
}
