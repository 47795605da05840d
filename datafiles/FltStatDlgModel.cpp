/*
 * Turns filter settings into the texts, flags and numbers that a read-only results window
 * displays. Fill copies the settings, formats bounds and formula values through the text helpers
 * and records which control ids are switched off. IsEnabled answers from that record and treats an
 * id without an entry as enabled. The kernel pointer, channel lists and radio numbers have to be
 * set before Fill, because channel bounds are turned into text there.
 */
#include "FltStatDlgModel.h"

#include "FilterDlgModel.h"
#include "FilterStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "kernel/Kernel.h"
#include "views/LengthUnits.h"

#include <cstring>

namespace ids = zk::ids;

CFltStatDlgModel::CFltStatDlgModel() = default;

bool CFltStatDlgModel::IsEnabled(int id) const
{
    const auto it = m_Enabled.find(id);
    return it == m_Enabled.end() || it->second;
}

void CFltStatDlgModel::Enable(const std::initializer_list<int>& ids, bool enable)
{
    for (int id : ids)
        m_Enabled[id] = enable;
}

void CFltStatDlgModel::EnableFormula(bool enable)
{
    Enable({IDC_FORMULA_AND, IDC_FORMULA_OR, IDC_X, IDC_COMPARE, IDC_A, IDC_DA, IDC_FUNCTION, IDC_Y, IDC_SIGN, IDC_B,
            IDC_DB, IDC_FORMULA_LINK_LABEL, IDC_P1_LABEL, IDC_A_LABEL, IDC_DA_LABEL, IDC_P2_LABEL, IDC_B_LABEL,
            IDC_DB_LABEL},
           enable);
}

void CFltStatDlgModel::EnableCommonMode(bool enable)
{
    Enable({IDC_COMMON_AND, IDC_COMMON_OR, IDC_COMMON_WINDOW, IDC_COMMON_LINK_LABEL, IDC_COMMON_WINDOW_LABEL}, enable);
}

void CFltStatDlgModel::EnableBurst(bool enable)
{
    Enable({IDC_PACK_AND, IDC_PACK_OR, IDC_PACK_LINK_LABEL}, enable);
}

void CFltStatDlgModel::EnableOverLong(bool enable)
{
    Enable({IDC_LONG_AND, IDC_LONG_OR, IDC_LONG_LINK_LABEL}, enable);
}

// Rounds to a whole number, so 12.7 gives "13". 12345678 has 8 characters and stays as it is;
// 123456789 has 9 and becomes "1.2e+08", padded to 8 characters with a leading space.
QString CFltStatDlgModel::BoundText(double value)
{
    const QString text = QString::asprintf("%0.f", value);
    return text.size() > 8 ? QString::asprintf("%8.1e", value) : text;
}

// The table follows the order of the codes: with the first code at 69, code 73 is index 4, "<=",
// and code 80 is index 11, "-".
QString CFltStatDlgModel::OperatorText(int32_t code)
{
    static const char* const kTexts[] = {"=", ">", ">=", "<", "<=", "*", "/", "lg", "ln", "exp", "+", "-"};
    return code >= FORMULA_EQ && code <= FORMULA_MINUS ? QString::fromLatin1(kTexts[code - FORMULA_EQ]) : QString();
}

QString CFltStatDlgModel::ChannelText(double bound) const
{
    // Bounds count channels from 1, the kernel from 0: a bound of 5 asks for channel 4. A fraction
    // is cut off. Without a kernel, or outside 1 to 65535, the plain number is shown.
    const int64_t v = int64_t(bound);
    if (!m_pKernel || v < 1 || v > 0xFFFF)
        return BoundText(bound);
    const UINT channel = UINT(v - 1);
    char sep[4];
    std::memcpy(sep, m_szSep, sizeof sep);
    // The first list alone decides: if it is empty, the other lists and the separator are not
    // passed either.
    const bool lists = !m_arrChan1.empty();
    auto* l1 = const_cast<std::vector<UINT>*>(&m_arrChan1);
    auto* l2 = const_cast<std::vector<UINT>*>(&m_arrChan2);
    auto* l3 = const_cast<std::vector<UINT>*>(&m_arrChan3);
    QString text = m_pKernel->H_GetFilterChanString(channel, lists ? l1 : nullptr, lists ? l2 : nullptr,
                                                    lists ? l3 : nullptr, lists ? sep : nullptr);
    if (channel < m_arRadioNum.size())
        text += m_pKernel->AddRadioNum(channel, const_cast<uint16_t*>(m_arRadioNum.data()));
    return text;
}

// Formula, common-mode and region ids are only switched off here, never back on, so Fill expects a
// model whose ids are still enabled.
void CFltStatDlgModel::Fill(const SFilterSettings& f, const QString& source, const QString& result,
                            const CLengthUnits& units)
{
    // Any nonzero link becomes 1, since the dialog checks a button only for exactly 0 or 1.
    const auto radio = [](int link) { return link != 0 ? 1 : 0; };
    m_strSource = source;
    m_strResult = result;
    m_bDelNoise = f.bDelNoise ? 1 : 0;
    m_bDelParam = f.bDelParam ? 1 : 0;
    m_nAction = f.nDelete ? 0 : 1;
    // Entry 0 of the filter's links belongs to the first row, which shows none, so m_nLink[0] is
    // the link of the second row.
    for (int k = 0; k < 3; ++k)
        m_nLink[k] = radio(f.nLink[k + 1]);
    m_nFormulaLink = radio(f.nFormulaLink);
    m_nRegionLink = radio(f.nRegionLink);
    m_nCommonModeLink = radio(f.nCommonModeLink);
    m_nPackLink = radio(f.nPackLink);
    m_nLongDurLink = radio(f.nLongDurLink);
    m_bFormula = f.bFormula ? 1 : 0;

    m_bCommonMode = f.bCommonMode ? 1 : 0;
    if (m_bCommonMode)
        m_nCommonModeWindow = f.nCommonModeWindow;
    else
        EnableCommonMode(false);
    m_bPack = f.bPack ? 1 : 0;
    EnableBurst(m_bPack != 0);
    m_bLongDur = f.bLongDur ? 1 : 0;
    EnableOverLong(m_bLongDur != 0);
    m_bRegion = f.bRegion ? 1 : 0;
    if (m_bRegion)
        m_strRegion = f.strRegion;
    else
        Enable({IDC_REGION_LINK_LABEL}, false);

    if (m_bFormula) {
        const TAGFilterFormula& fm = f.Formula;
        m_strX = CopyAnsiToWide(fm.szParam1, int(sizeof fm.szParam1));
        m_strY = CopyAnsiToWide(fm.szParam2, int(sizeof fm.szParam2));
        const QString label = units.GetUnitLabel();
        const double factor = units.m_nFactor ? double(units.m_nFactor) : 1.0;
        // Only a parameter whose name contains the unit label is converted; the empty-label test
        // is needed because every string contains an empty one. With a factor of 10, a stored 250
        // is formatted as 25. Parsing that text back gives the number the same rounding as the
        // unit's display.
        const auto shown = [&](float v, const QString& name) {
            if (label.isEmpty() || !name.contains(label))
                return v;
            return float(zk::ParseDecimal(units.FormatValue(double(v) / factor)));
        };
        m_fA = shown(fm.fA, m_strX);
        m_fDA = shown(fm.fDA, m_strX);
        m_fB = shown(fm.fB, m_strY);
        m_fDB = shown(fm.fDB, m_strY);
        // Each field accepts only its own group of codes, so a plus code in the comparison field
        // gives an empty text.
        m_strCompare = fm.nCompare >= FORMULA_EQ && fm.nCompare <= FORMULA_LE ? OperatorText(fm.nCompare) : QString();
        m_strFunction =
            fm.nOperation >= FORMULA_MUL && fm.nOperation <= FORMULA_EXP ? OperatorText(fm.nOperation) : QString();
        m_strSign = fm.nSign == FORMULA_PLUS || fm.nSign == FORMULA_MINUS ? OperatorText(fm.nSign) : QString();
    } else {
        EnableFormula(false);
    }

    const QString channelName = zk::LoadString(dwnd::IDS_CHANNEL);
    for (uint32_t r = 0; r < 4; ++r) {
        // Cleared before the row is tested, so unused rows come out blank.
        for (int k = 0; k < 3; ++k)
            m_strLower[r][k].clear(), m_strUpper[r][k].clear();
        m_strName[r].clear();
        if (r >= f.nRows || !f.Rows[r].bUse)
            continue;
        const TAGFilterCond& row = f.Rows[r];
        m_strName[r] = CopyAnsiToWide(row.szName, int(sizeof row.szName));
        const bool channel = m_strName[r] == channelName;
        for (int k = 0; k < 3; ++k) {
            // Bit 1 marks a lower bound and bit 2 an upper one: 3 shows both, 0 leaves both fields
            // empty.
            if (row.nBounds[k] & 1)
                m_strLower[r][k] = channel ? ChannelText(row.dMin[k]) : BoundText(row.dMin[k]);
            if (row.nBounds[k] & 2)
                m_strUpper[r][k] = channel ? ChannelText(row.dMax[k]) : BoundText(row.dMax[k]);
        }
    }
}
