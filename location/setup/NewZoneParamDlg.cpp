/*
 * Offers three ways of making zones as radio buttons, the third with a count that can be typed or
 * stepped by arrows. Show writes the members to the controls and Save reads them back; an arrow
 * press runs Save, changes the count and runs Show, while OK closes the dialog only if Save
 * succeeds.
 */
#include "NewZoneParamDlg.h"

#include "SetupStrings.h"

#include "common/ModuleStrings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>

#include <algorithm>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace locsetup;

namespace
{
constexpr uint32_t IDS_KIND[3] = {IDS_NEWZ_ALL, IDS_NEWZ_NEIGHBOURS, IDS_NEWZ_OPTIMAL};
constexpr int IDC_KIND[3] = {1448, 1449, 1450};
constexpr int IDC_COUNT = 1142, IDC_ARROWS = 1143, IDC_GROUP = 1144;
} // namespace

CNewZoneParamDlg::CNewZoneParamDlg(QWidget* parent) : CIdDialog(parent)
{
    auto* top = new QHBoxLayout(this);
    auto* box = Add(IDC_GROUP, new QGroupBox(this));
    auto* bl = new QVBoxLayout(box);
    for (int i = 0; i < 3; ++i) {
        auto* radio = Add(IDC_KIND[i], new QRadioButton(box));
        if (i < 2) {
            bl->addWidget(radio);
            continue;
        }
        auto* row = new QHBoxLayout;
        row->addWidget(radio);
        auto* edit = Add(IDC_COUNT, new QLineEdit(box));
        // The validator keeps letters out but lets unfinished input such as an empty field or a
        // lone minus stand, so Save still checks the text.
        edit->setValidator(new QIntValidator(edit));
        edit->setFixedWidth(60);
        row->addWidget(edit);
        auto* arrows = Add(IDC_ARROWS, new QWidget(box));
        auto* al = new QVBoxLayout(arrows);
        al->setContentsMargins(0, 0, 0, 0);
        al->setSpacing(0);
        auto* up = new QToolButton(arrows);
        up->setArrowType(Qt::UpArrow);
        auto* down = new QToolButton(arrows);
        down->setArrowType(Qt::DownArrow);
        up->setFixedSize(16, 11);
        down->setFixedSize(16, 11);
        al->addWidget(up);
        al->addWidget(down);
        connect(up, &QToolButton::clicked, this, [this] { OnDeltaPos(-1); });
        connect(down, &QToolButton::clicked, this, [this] { OnDeltaPos(1); });
        row->addWidget(arrows);
        row->addStretch(1);
        bl->addLayout(row);
    }
    top->addWidget(box);
    top->addWidget(MakeOkCancel(true));
}

void CNewZoneParamDlg::OnInitDialog()
{
    Show();
    setWindowTitle(zk::LoadString(IDS_NEWZ_CAPTION));
    SetText(IDC_GROUP, zk::LoadString(IDS_NEWZ_CAPTION));
    for (int i = 0; i < 3; ++i)
        SetText(IDC_KIND[i], zk::LoadString(IDS_KIND[i]));
}

void CNewZoneParamDlg::Show()
{
    for (int i = 0; i < 3; ++i) {
        auto* r = Ctl<QRadioButton>(IDC_KIND[i]);
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
        // lifted for the change; otherwise a kind of -1 could not clear an earlier choice.
        r->setAutoExclusive(false);
        r->setChecked(m_nZoneKind == i);
        r->setAutoExclusive(true);
    }
    SetText(IDC_COUNT, QString::number(m_nZoneCount));
}

bool CNewZoneParamDlg::Save()
{
    // The kind is stored before the count is checked, so a refused count does not lose the chosen
    // button when OnDeltaPos calls Show.
    m_nZoneKind = -1;
    for (int i = 0; i < 3; ++i)
        if (Ctl<QRadioButton>(IDC_KIND[i])->isChecked())
            m_nZoneKind = i;
    bool ok = false;
    const int v = Text(IDC_COUNT).trimmed().toInt(&ok);
    if (!ok) {
        platform::MessageBox(zk::LoadString(IDS_PARSE_INT), zk::ModuleAppName(), MB_OK | MB_ICONWARNING);
        Control(IDC_COUNT)->setFocus();
        return false;
    }
    m_nZoneCount = v;
    return true;
}

void CNewZoneParamDlg::OnDeltaPos(int delta)
{
    Save(); // a refused count keeps its previous value
    // With a range of 1 to 20, the upper arrow takes 19 to 20 and then stays there, and the lower
    // one stops at 1.
    if (delta < 1)
        m_nZoneCount = std::min(m_nZoneCount + 1, m_nMaxCount);
    else
        m_nZoneCount = std::max(m_nZoneCount - 1, m_nMinCount);
    Show();
}

void CNewZoneParamDlg::OnOK()
{
    if (Save())
        accept();
}
