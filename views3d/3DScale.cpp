/*
 * Keeps the settings of one plot axis, with the factors for its labels and its logarithmic form,
 * and tells the owning plot when they change. Settings from the dialog go through SetScaleData,
 * which checks them, works out the logarithmic factors, stores the record and hands the range to
 * the owner. SetMin and SetMax change only the record and the factors, without a call to the
 * owner.
 */
#include "3DScale.h"

#include "3DGraphModel.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "kernel/Kernel.h"
#include "views/ScaleData.h"
#include "views/ScaleSetupDlg.h"
#include "views/ViewStrings.h"
#include "views/WindowDialog.h"

#include <QApplication>
#include <QPointer>

#include <cmath>
#include <cstring>

C3DScale::C3DScale(int axisIndex, CKernel* kernel) : m_pKernel(kernel), m_nAxis(axisIndex)
{
    // Zeroes the whole record, padding included, because SetScaleData compares records byte by
    // byte.
    std::memset(&m_Data, 0, sizeof(m_Data));
    m_Data.nFrom = 0;
    m_Data.nTo = 20;
    m_Data.bAutoFrom = 1;
    m_Data.bAuto = 1;
    m_Data.bVisible = 1;
    m_Data.bNearSide = 1;
    m_Data.crBack = kernel ? uint32_t(kernel->m_ScaleSettings[4]) : 0x707000;
    m_Data.crScale = 0x808080;
    m_Data.nDivisions = 6;
    m_Data.nMinor = 10;
    CopyWideToAnsi(zk::LoadString(viewstr::IDS_NO_TITLE), m_Data.szTitle, int(sizeof(m_Data.szTitle)));
    m_Data.bShowThreshold = 1; // word 23: an option of the dialog
    m_Data.nScrollWidth = 60;
    m_Data.nReserved2 = 1;
}

void C3DScale::GetScaleData(TAGScaleData* out) const
{
    if (out)
        *out = m_Data;
}

bool C3DScale::ValidateScaleData(TAGScaleData& data)
{
    // An id of 0 means the record passed; any other is the message to show.
    const uint32_t id = CScaleData::Check(data);
    if (id) {
        CMsgMan::ErrMsg(id);
        return false;
    }
    return true;
}

void C3DScale::ComputeLogFactors(TAGScaleData& rec)
{
    if (!rec.bLog)
        return;
    // A logarithm needs a positive start, so the lower end is raised to 1 in the caller's own
    // record.
    if (rec.nFrom < 1)
        rec.nFrom = 1;
    const double mn = rec.nFrom, mx = rec.nTo;
    const double c = std::log10(mx / mn);
    // Equal ends, or an upper end of 0 or less, give no usable ratio; the former factors then
    // stay.
    if (c == 0 || !std::isfinite(c))
        return;
    // Chosen so that A * log10(v) + B leaves both ends of the range in place. For 1 to 1000, c is
    // 3, A is 333 and B is 1: 1 stays 1, 10 goes to 334 and 1000 stays 1000.
    m_dLogA = (mx - mn) / c;
    m_dLogB = (std::log10(mx) * mn - std::log10(mn) * mx) / c;
}

bool C3DScale::SetScaleData(TAGScaleData& data, int /*fromDialog*/)
{
    if (std::memcmp(&data, &m_Data, sizeof(data)) == 0)
        return true;
    if (!ValidateScaleData(data))
        return false;
    // Done before the copy, so that a raised lower end reaches both m_Data and the owner.
    ComputeLogFactors(data);
    if (m_Data.bNearSide) {
        m_Data = data;
        if (m_pOwner)
            m_pOwner->SetAxisRange(m_nAxis, m_Data.bAuto, m_Data.nFrom, m_Data.nTo);
    }
    if (m_pOwner)
        m_pOwner->Invalidate();
    return true;
}

void C3DScale::SetMin(int32_t value)
{
    m_Data.nFrom = value;
    ComputeLogFactors(m_Data);
}

void C3DScale::SetMax(int32_t value)
{
    m_Data.nTo = value;
    ComputeLogFactors(m_Data);
}

void C3DScale::ResetColors()
{
    if (m_pKernel) {
        m_Data.crBack = uint32_t(m_pKernel->m_ScaleSettings[4]);
        m_Data.crScale = uint32_t(m_pKernel->m_ScaleSettings[5]);
    }
    if (m_pOwner)
        m_pOwner->Invalidate();
}

void C3DScale::SetupForParameter(int parameter, int isX)
{
    // Read before the switch, as m_dTimeScale is overwritten after it. The scroll width for time
    // on X depends on the former factor: 0.001 gives 60 / 0.001 = 60000.
    const double previousTime = m_dTimeScale;
    switch (parameter) {
    case 1:
        m_nDecimals = 3;
        m_dValueScale = 0.001;
        if (isX && previousTime != 0)
            m_Data.nScrollWidth = RoundToInt(60 / previousTime);
        break;
    case 5:
    case 8:
    case 11:
    case 29:
        m_nDecimals = 1;
        m_dValueScale = 0.1;
        break;
    case 81:
        m_nDecimals = 3;
        m_dValueScale = 0.001;
        break;
    case 10:
        m_dValueScale = 1000000;
        break;
    case 1001:
    case 1002:
    case 1003:
    case 1004:
        m_nDecimals = (m_pKernel && m_pKernel->zknxm_get_hard_version() == 41473) ? 3 : 0;
        m_dValueScale = std::pow(10.0, -m_nDecimals);
        break;
    default:
        // Uses the decimals the axis already has: 2 decimals give a factor of 0.01.
        m_dValueScale = std::pow(10.0, -m_nDecimals);
        break;
    }
    m_dTimeScale = m_dValueScale;
    switch (parameter) {
    case 4:
    case 6:
    case 8:
    case 10:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 62:
    case 81:
        m_bLogAllowed = 1;
        break;
    default:
        m_bLogAllowed = 0;
        break;
    }
    if (parameter == 20 || parameter == 21 || parameter == 22)
        m_bLengthAxis = 1;
}

void C3DScale::ShowSetupDialog(QWidget* plot)
{
    // The axis belongs to the plot's window: once a given plot has gone, the axis has too.
    const QPointer<QWidget> alive(plot);
    // Without a plot to watch, bound is false and the axis never counts as gone.
    const auto gone = [alive, bound = plot != nullptr] { return bound && !alive; };
    CScaleSetupDlg::S3DAxis axis;
    GetScaleData(&axis.rec);
    axis.dLabelFactor = m_dValueScale;
    axis.dTimeFactor = m_dTimeScale;
    axis.nDecimals = m_nDecimals;
    axis.bLengths = m_bLengthAxis;
    // The test for a vanished plot comes first, since SetScaleData would otherwise run on a
    // destroyed axis.
    axis.fnApply = [this, gone](TAGScaleData& rec) { return !gone() && SetScaleData(rec, 1); };
    CScaleSetupDlg dlg(axis, QApplication::activeWindow());
    EndDialogWithWindow(dlg, plot);
    dlg.m_nValueKind = m_nAxisKind;
    dlg.m_bLogAllowed = m_bLogAllowed;
    dlg.DoModal();
    // The plot can go while the dialog runs, so gone() must be asked before the member m_pOwner is
    // read.
    if (!gone() && m_pOwner)
        m_pOwner->Invalidate();
}
