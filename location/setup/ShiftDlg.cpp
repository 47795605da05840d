/*
 * Shows three signed lengths in the current unit and hands them back on OK. The constructor only
 * builds the controls; OnInitDialog loads the wording and ties edits, values and labels together
 * in m_Units, and OnOK reads through those same lists. The mode, the values and the enable flags
 * are read in OnInitDialog, so they must be set before it runs.
 */
#include "ShiftDlg.h"

#include "SetupStrings.h"

#include "common/ModuleStrings.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace locsetup;

namespace
{
constexpr uint32_t IDS_SCALE[3] = {IDS_SHIFT_SCALE_X, IDS_SHIFT_SCALE_Y, IDS_SHIFT_SCALE_Z};
constexpr uint32_t IDS_ZONE[3] = {IDS_SHIFT_ZONE_X, IDS_SHIFT_ZONE_Y, IDS_SHIFT_ZONE_Z};
constexpr int IDC_LABEL[3] = {1029, 1030, 1031};
constexpr int IDC_EDIT[3] = {1311, 1312, 1313};
} // namespace

CShiftDlg::CShiftDlg(QWidget* parent) : CIdDialog(parent)
{
    auto* top = new QHBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(Add(IDC_LABEL[i], new QLabel(this)), i, 0);
        auto* edit = Add(IDC_EDIT[i], new QLineEdit(this));
        edit->setFixedWidth(90);
        grid->addWidget(edit, i, 1);
    }
    top->addLayout(grid);
    top->addWidget(MakeOkCancel(true));
}

void CShiftDlg::SetMode(int mode)
{
    if (mode == 1 || mode == 2)
        m_nMode = mode;
}

void CShiftDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_SHIFT_CAPTION));
    int32_t* values[3] = {&m_nShiftX, &m_nShiftY, &m_nShiftZ};
    m_Units.Update();
    // The lists are emptied first, since a second opening would otherwise append three more
    // entries to each. Index i stands for the same axis in all three.
    m_Units.m_arrEdits.clear();
    m_Units.m_arrValues.clear();
    m_Units.m_arrStatics.clear();
    for (int i = 0; i < 3; ++i) {
        SetText(IDC_LABEL[i], zk::LoadString(IDS_SCALE[i]));
        m_Units.m_arrEdits.push_back(Ctl<QLineEdit>(IDC_EDIT[i]));
        m_Units.m_arrValues.push_back(values[i]);
    }
    for (int i = 0; i < 3; ++i)
        m_Units.m_arrStatics.push_back(Ctl<QLabel>(IDC_LABEL[i]));
    if (m_nMode == 1 || m_nMode == 2) {
        for (int i = 0; i < 3; ++i)
            SetText(IDC_LABEL[i], zk::LoadString(IDS_ZONE[i]));
        setWindowTitle(zk::LoadString(m_nMode == 1 ? IDS_SHIFT_BORDERS_CAPTION : IDS_SHIFT_DISPLAY_CAPTION));
    }
    m_Units.RelabelStatics();
    m_Units.ExchangeSignedFields(0);
    // Taken right after the edits are filled; OnOK restores from it after reading them back, so
    // the two calls belong together.
    m_Shown.Remember(m_Units);
    Enable(IDC_EDIT[1], m_bEnableY != 0);
    Enable(IDC_EDIT[2], m_bEnableZ != 0);
}

void CShiftDlg::OnOK()
{
    m_Units.ExchangeSignedFields(1); // disabled edits too: they return what they showed
    m_Shown.Restore(m_Units);
    accept();
}
