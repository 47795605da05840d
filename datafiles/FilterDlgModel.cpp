/*
 * Holds the filter dialog's values, decides which controls are enabled, and turns the entries into
 * a TAGFilterData record and back. ReadControls goes one way: it checks the texts, fills m_Rows
 * and m_Formula, and BuildRecord packs them with the flags. ShowHistoryRecord goes the other way,
 * resetting everything before it fills in a stored record. Texts and numbers are held side by
 * side, and the texts count when the entries are read, so code that sets a number must set its
 * text too. SetDataInfo comes first and OnInitDialog next, since the picker lists depend on the
 * inputs.
 */
#include "FilterDlgModel.h"

#include "FilterEnv.h"
#include "FilterHistory.h"
#include "FilterStrings.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "kernel/Kernel.h"
#include "views/ViewStrings.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

#include <charconv>
#include <cstring>
#include <numeric>

using namespace zk::hitparams;
namespace ids = zk::ids;

namespace
{

using Model = CFilterDlgModel;

// The class library's prompts for a field whose text is no number.
constexpr uint32_t kEnterUnsigned = viewstr::IDS_PARSE_UINT;
// Separate from the unsigned prompt so that the message tells the operator which kind of number
// the field expects.
constexpr uint32_t kEnterNumber = viewstr::IDS_PARSE_REAL;

// Spaces and tabs stripped from both ends (other white space stays, as the field's own text).
QString StripBlanks(const QString& text)
{
    // The second loop stops at b, so a text of blanks alone gives an empty string. ReadControls
    // relies on this to treat such a field as having no bound.
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && (text[b] == u' ' || text[b] == u'\t'))
        ++b;
    while (e > b && (text[e - 1] == u' ' || text[e - 1] == u'\t'))
        --e;
    return text.mid(b, e - b);
}

// A label into a 100-byte fixed text field, as the picker gives it (at most 99 characters).
void StoreLabel(const QString& label, char* field)
{
    // Cutting at 99 characters leaves a place for the closing zero in the 100-byte field.
    CopyWideToAnsi(label.left(99), field, 100);
}

// The lists hold what depends on a checkbox but leave out the checkbox itself. IDC_FORMULA is not
// here, because disabling it with its fields would leave no way to switch the formula on again.
// The three lists below follow the same rule.
constexpr int kFormulaControls[] = {Model::IDC_FORMULA_AND, Model::IDC_FORMULA_OR, Model::IDC_P1,
                                    Model::IDC_COMPARE,     Model::IDC_A,          Model::IDC_DA,
                                    Model::IDC_OPERATION,   Model::IDC_P2,         Model::IDC_SIGN,
                                    Model::IDC_B,           Model::IDC_DB,         Model::IDC_FORMULA_LINK_LABEL,
                                    Model::IDC_P1_LABEL,    Model::IDC_A_LABEL,    Model::IDC_DA_LABEL,
                                    Model::IDC_P2_LABEL,    Model::IDC_B_LABEL,    Model::IDC_DB_LABEL};
constexpr int kCommonControls[] = {Model::IDC_COMMON_AND, Model::IDC_COMMON_OR, Model::IDC_MAX_TIME_DIFF,
                                   Model::IDC_COMMON_LINK_LABEL, Model::IDC_MAX_TIME_DIFF_LABEL};
constexpr int kBurstControls[] = {Model::IDC_PACK_AND, Model::IDC_PACK_OR, Model::IDC_PACK_PARAMS,
                                  Model::IDC_PACK_LINK_LABEL};
constexpr int kDurationControls[] = {Model::IDC_LONG_DUR_AND, Model::IDC_LONG_DUR_OR,
                                     Model::IDC_LONG_DUR_LINK_LABEL};

} // namespace

// ---- Pickers -----------------------------------------------------------------------------------

int CFilterDlgModel::SPicker::Key() const
{
    if (nSel < 0 || nSel >= int(items.size()))
        return -1;
    const int key = items[size_t(nSel)].nCode;
    return key == HP_NONE ? -1 : key;
}

// The -1 for an unknown code can be assigned straight to nSel, where it means no selection. If a
// code occurs twice, the first item is taken.
int CFilterDlgModel::SPicker::FindKey(int key) const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].nCode == key)
            return int(i);
    return -1;
}

QString CFilterDlgModel::SPicker::Text() const
{
    if (nSel < 0 || nSel >= int(items.size()))
        return QString();
    return items[size_t(nSel)].strLabel;
}

void CFilterDlgModel::SPicker::SetItems(std::vector<SHitParam> list)
{
    // An old index means nothing in the new list, so the selection is dropped; a caller that wants
    // one sets nSel afterwards. Raising nGeneration tells the window to reload the box.
    items = std::move(list);
    nSel = -1;
    ++nGeneration;
}

// ---- Construction and inputs ---------------------------------------------------------------------

CFilterDlgModel::CFilterDlgModel() : m_pEnv(IFilterEnv::Get())
{
    std::memset(m_Rows, 0, sizeof(m_Rows));
    std::memset(&m_Formula, 0, sizeof(m_Formula));
    std::memset(&m_PackData, 0, sizeof(m_PackData));
    std::memset(&m_MeasHdr, 0, sizeof(m_MeasHdr));
    // The texts start out matching the numbers, because ReadNumbers parses them even when the
    // formula is off and an empty text would be refused.
    m_strA = FloatText(m_fA);
    m_strDA = FloatText(m_fDA);
    m_strB = FloatText(m_fB);
    m_strDB = FloatText(m_fDB);
}

CFilterHistory* CFilterDlgModel::History() const
{
    // Null without an environment. Callers then work as if the history were empty, with -1 as the
    // last index.
    return m_pEnv ? &m_pEnv->FilterHistory() : nullptr;
}

CKernel* CFilterDlgModel::Kernel() const
{
    return m_pEnv ? m_pEnv->Kernel() : nullptr;
}

void CFilterDlgModel::SetDataInfo(int use, const TAG_MEAS_HEADER* measHdr, const std::vector<UINT>* list1,
                                  const std::vector<UINT>* list2, const std::vector<UINT>* list3,
                                  const char* separator, const uint16_t* radioNums)
{
    m_nUse = use;
    if (measHdr)
        m_MeasHdr = *measHdr;
    else
        std::memset(&m_MeasHdr, 0, sizeof(m_MeasHdr));
    // Clears the row presets, so a caller that wants presets has to set them after this call.
    for (int& p : m_nPresetParam)
        p = 0;
    // The first list sets the length. Missing entries of the other two become 0, which keeps the
    // three arrays equally long for the kernel calls that take them together.
    if (list1) {
        for (size_t i = 0; i < list1->size(); ++i) {
            m_arrChan1.push_back((*list1)[i]);
            m_arrChan2.push_back(list2 && i < list2->size() ? (*list2)[i] : 0);
            m_arrChan3.push_back(list3 && i < list3->size() ? (*list3)[i] : 0);
        }
    }
    std::memset(m_szChanSep, 0, sizeof(m_szChanSep));
    // Copies at most one character less than the array holds, so the zeroed last byte keeps the
    // separator terminated.
    if (separator)
        for (size_t i = 0; i + 1 < sizeof(m_szChanSep) && separator[i]; ++i)
            m_szChanSep[i] = separator[i];
    // The pointer alone is kept, so the array must outlive the calls to ChannelText.
    m_pRadioNums = radioNums;
}

void CFilterDlgModel::GetRows(void* buffer, UINT size) const
{
    // A buffer that is null or too small is left untouched, and the caller gets no sign of it.
    if (buffer && size >= FILTER_ROWS_SIZE)
        std::memcpy(buffer, m_Rows, FILTER_ROWS_SIZE);
}

void CFilterDlgModel::GetFormula(TAGFilterFormula* formula) const
{
    if (formula)
        *formula = m_Formula;
}

void CFilterDlgModel::GetPackParams(TAGPackFilterData* pack) const
{
    if (pack)
        *pack = m_PackData;
}

// ---- Opening -------------------------------------------------------------------------------------

bool CFilterDlgModel::IsEnabled(int id) const
{
    const auto it = m_Enabled.find(id);
    // An id that was not set before counts as enabled, so just the exceptions have to be recorded.
    return it == m_Enabled.end() || it->second;
}

void CFilterDlgModel::FillParamCombo(SPicker& picker) const
{
    CKernel* kernel = Kernel();
    const SHitParamContext ctx{kernel ? kernel->GetSystemType() : uint16_t(0), &m_MeasHdr};
    switch (m_nUse) {
    case USE_PREFILTER:
    case USE_PREFILTER_SHOWN:
        picker.SetItems(PreFilterList(ctx));
        break;
    case USE_FILE:
        picker.SetItems(FileList(ctx));
        break;
    default:
        picker.SetItems({});
        break;
    }
}

void CFilterDlgModel::FillFormulaParamCombo(SPicker& picker) const
{
    CKernel* kernel = Kernel();
    const SHitParamContext ctx{kernel ? kernel->GetSystemType() : uint16_t(0), &m_MeasHdr};
    std::vector<SHitParam> list = FormulaList(ctx);
    // The length labels show the current unit; the codes stay.
    for (SHitParam& item : list)
        item.strLabel = m_LengthUnits.RelabelText(item.strLabel);
    picker.SetItems(std::move(list));
}

void CFilterDlgModel::FillOperatorCombos()
{
    // Each item pairs a text with the FORMULA code saved in records. ShowFormula finds the item by
    // that code, so the order of the items can change without harming stored filters, though item
    // 0 is also the default selection.
    auto items = [](std::initializer_list<std::pair<int, const char*>> list) {
        std::vector<SHitParam> v;
        for (const auto& [code, text] : list)
            v.push_back(SHitParam{code, QString::fromLatin1(text)});
        return v;
    };
    m_Compare.SetItems(items({{FORMULA_EQ, "="}, {FORMULA_GT, ">"}, {FORMULA_GE, ">="}, {FORMULA_LT, "<"},
                              {FORMULA_LE, "<="}}));
    m_Operation.SetItems(items({{FORMULA_MUL, "*"}, {FORMULA_DIV, "/"}, {FORMULA_LG, "lg"},
                                {FORMULA_LN, "ln"}, {FORMULA_EXP, "exp"}}));
    m_Sign.SetItems(items({{FORMULA_PLUS, "+"}, {FORMULA_MINUS, "-"}}));
}

int CFilterDlgModel::OnInitDialog()
{
    std::memset(&m_Formula, 0, sizeof(m_Formula));
    std::memset(&m_PackData, 0, sizeof(m_PackData));
    std::memset(m_Rows, 0, sizeof(m_Rows));
    m_LengthUnits.Update();

    const int last = History() ? History()->m_nLastFilter : -1;
    // The position stands one past the newest record, meaning that no record is shown. With last =
    // 4 it is 5, and the first step back shows record 4. With an empty history it is 0 and the
    // back button stays off.
    m_nHistPos = last + 1;
    Enable(IDC_PREV, last >= 0);
    Enable(IDC_NEXT, false);

    for (SPicker& row : m_Row)
        FillParamCombo(row);
    FillFormulaParamCombo(m_P1);
    FillFormulaParamCombo(m_P2);
    FillOperatorCombos();

    // A preset holds the parameter code plus one, so that 0 can mean no preset: a value of 3
    // selects code 2. A code missing from the list leaves the row unselected.
    for (int r = 0; r < 4; ++r)
        if (m_nPresetParam[r] != 0)
            m_Row[r].nSel = m_Row[r].FindKey(m_nPresetParam[r] - 1);

    if (m_bPreFilter) {
        // The over-long-duration condition has no effect on a pre-filter either.
        for (int id : {IDC_DEL_PARAM, IDC_DEL_NOISE, IDC_FORMULA, IDC_PREV, IDC_NEXT, IDC_CLEAR, IDC_SAVE_FLT,
                       IDC_LOAD_FLT, IDC_LONG_DUR})
            Enable(id, false);
    } else {
        Enable(IDC_NO_SAVE_DELETED, false);
        Enable(IDC_NO_PROCESS_DELETED, false);
        Enable(IDC_DEL_PARAM, m_bParamInFile != 0);
        Enable(IDC_DEL_NOISE, m_bNoiseInFile != 0);
    }
    // The common-mode and burst conditions are offered just when hits are in the file and this is
    // no pre-filter. ShowHistoryRecord makes its own check of m_bHitsInFile before restoring them.
    if (m_bPreFilter || !m_bHitsInFile) {
        Enable(IDC_COMMON, false);
        Enable(IDC_PACK, false);
    }

    // An empty title, whether from the window or from the lack of an environment, turns the region
    // condition off along with its link and caption.
    const QString regionWnd = m_bPreFilter || !m_pEnv ? QString() : m_pEnv->RegionWindowTitle();
    if (regionWnd.isEmpty()) {
        for (int id : {IDC_REGION, IDC_REGION_AND, IDC_REGION_OR, IDC_REGION_WND, IDC_REGION_LINK_LABEL})
            Enable(id, false);
    } else {
        m_strRegionWnd = regionWnd;
    }

    // Runs after the general enabling above, because the lock must have the last word: it switches
    // off some of the same controls.
    EnableRows(m_bLocked != 0);
    EnableFormulaControls(m_bFormula != 0);
    m_Compare.nSel = 0;
    m_Operation.nSel = 0;
    m_Sign.nSel = 0;
    EnableCommonModeControls(m_bCommonMode != 0);
    EnableBurstControls(m_bPack != 0);
    EnableDurationLink(m_bLongDur != 0);

    if (!m_strFltFile.isEmpty()) {
        // The window answers the returned 1 by pressing OK itself, so a filter file named by the
        // caller is applied without the operator.
        LoadHistoryFile(m_strFltFile);
        return 1;
    }
    return 0;
}

// Opens rows in sequence: a picker becomes usable once its own row or the row above has a preset.
// With a preset in row 0 alone, picker 1 is enabled while pickers 2 and 3 wait. The lock branches
// just switch controls off, and a call with lock = false does not switch them on again, so the
// call from ResetControls leaves a locked first picker locked.
void CFilterDlgModel::EnableRows(bool lock)
{
    if (lock)
        Enable(kRowPicker[0], false);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 3; ++k) {
            Enable(kRangeLow[r][k], m_nPresetParam[r] != 0);
            Enable(kRangeHigh[r][k], m_nPresetParam[r] != 0);
        }
    for (int k = 0; k < 3; ++k) {
        Enable(kRowPicker[k + 1], m_nPresetParam[k] != 0 || m_nPresetParam[k + 1] != 0);
        Enable(kRowLinkAnd[k], m_nPresetParam[k] != 0);
        Enable(kRowLinkOr[k], m_nPresetParam[k] != 0);
    }
    if (lock)
        for (int id : {IDC_KEEP, IDC_DELETE, IDC_NO_PROCESS_DELETED, IDC_NO_SAVE_DELETED, IDC_DEL_PARAM,
                       IDC_DEL_NOISE, IDC_FORMULA, IDC_COMMON, IDC_PACK, IDC_CLEAR})
            Enable(id, false);
}

void CFilterDlgModel::EnableFormulaControls(bool on)
{
    for (int id : kFormulaControls)
        Enable(id, on);
}

void CFilterDlgModel::EnableCommonModeControls(bool on)
{
    for (int id : kCommonControls)
        Enable(id, on);
}

void CFilterDlgModel::EnableBurstControls(bool on)
{
    for (int id : kBurstControls)
        Enable(id, on);
}

void CFilterDlgModel::EnableDurationLink(bool on)
{
    for (int id : kDurationControls)
        Enable(id, on);
}

// ---- Rows ----------------------------------------------------------------------------------------

bool CFilterDlgModel::IsChannelLabel(const QString& label) const
{
    // Channels are recognised by the label text and not by the code, so the picker list and this
    // comparison must use the same string.
    return label == zk::LoadString(dwnd::IDS_CHANNEL);
}

bool CFilterDlgModel::IsFlagLabel(const QString& label) const
{
    for (UINT id : {ids::IDS_PAR_FLAG_A, ids::IDS_PAR_FLAG_D, ids::IDS_PAR_FLAG_O, ids::IDS_PAR_NOT_LOCATED})
        if (label == zk::LoadString(id))
            return true;
    return false;
}

void CFilterDlgModel::OnSelchangeParam(int row)
{
    if (row < 0 || row > 3)
        return;
    const SPicker& p = m_Row[row];
    // Flag parameters have no value to compare, so their range fields stay off. ReadControls later
    // uses that disabled state to tell that a row has no ranges.
    const bool ranges = p.Key() != -1 && !IsFlagLabel(p.Text());
    for (int k = 0; k < 3; ++k) {
        Enable(kRangeLow[row][k], ranges);
        Enable(kRangeHigh[row][k], ranges);
    }
    // Choosing in a row opens the next row and the link between them. Row 3 is the last and has
    // nothing to open.
    if (row < 3) {
        Enable(kRowPicker[row + 1], true);
        Enable(kRowLinkAnd[row], true);
        Enable(kRowLinkOr[row], true);
    }
}

// Gives a channel number counted from 1, or 0 when the text names no valid channel or there is no
// kernel.
uint32_t CFilterDlgModel::ChannelOfText(const QString& text) const
{
    CKernel* kernel = Kernel();
    if (!kernel)
        return 0;
    QString t = text;
    char sep[4];
    std::memcpy(sep, m_szChanSep, sizeof(sep));
    auto* l1 = const_cast<std::vector<UINT>*>(&m_arrChan1);
    auto* l2 = const_cast<std::vector<UINT>*>(&m_arrChan2);
    auto* l3 = const_cast<std::vector<UINT>*>(&m_arrChan3);
    const bool lists = !m_arrChan1.empty();
    const UINT channel = kernel->H_GetChanFromString(&t, lists ? l1 : nullptr, lists ? l2 : nullptr,
                                                     lists ? l3 : nullptr, lists ? sep : nullptr);
    // With lists, the entries of the first one are added up as the highest valid number: {4, 8}
    // accepts 1 to 12. The 64-bit sum cannot wrap for lists of any realistic length.
    const uint64_t count = lists ? std::accumulate(m_arrChan1.begin(), m_arrChan1.end(), uint64_t(0))
                                 : uint64_t(kernel->H_GetMaxChannel());
    return channel >= 1 && channel <= count ? channel : 0;
}

QString CFilterDlgModel::ChannelText(uint32_t channel) const
{
    CKernel* kernel = Kernel();
    // Zero has to be caught here, because channel - 1 below would wrap to the largest 32-bit
    // value. Without lists the plain number is shown.
    if (!kernel || m_arrChan1.empty() || channel == 0)
        return BoundText(double(channel));
    char sep[4];
    std::memcpy(sep, m_szChanSep, sizeof(sep));
    auto* l1 = const_cast<std::vector<UINT>*>(&m_arrChan1);
    auto* l2 = const_cast<std::vector<UINT>*>(&m_arrChan2);
    auto* l3 = const_cast<std::vector<UINT>*>(&m_arrChan3);
    // The kernel counts from 0 here, while the record and the operator's number count from 1.
    return kernel->H_GetFilterChanString(channel - 1, l1, l2, l3, sep) +
           kernel->AddRadioNum(channel - 1, const_cast<uint16_t*>(m_pRadioNums));
}

void CFilterDlgModel::ShowRangeError(int field, int* focus) const
{
    CMsgMan::ErrMsg(ids::IDS_BAD_RANGE);
    if (focus)
        *focus = field;
}

// Checks these fields even when their condition is switched off, so a bad text in a greyed field
// still stops the reading. Fields that pass before the failing one are already stored. Returns 0,
// or -1 after a message with the field's id in focus.
int CFilterDlgModel::ReadNumbers(int* focus)
{
    const auto fail = [focus](int id, uint32_t prompt) {
        CMsgMan::ErrMsg(zk::LoadString(prompt));
        if (focus)
            *focus = id;
        return -1;
    };
    // Unsigned: digits only, within 32 bits.
    const QString diff = m_strMaxTimeDiff.trimmed();
    bool ok = !diff.isEmpty() && std::all_of(diff.begin(), diff.end(), [](QChar c) { return c.isDigit(); });
    const qulonglong v = ok ? diff.toULongLong(&ok) : 0;
    // toULongLong refuses what exceeds 64 bits, and this test refuses what exceeds 32: 4294967295
    // passes and 4294967296 does not.
    if (!ok || v > 0xFFFFFFFFull)
        return fail(IDC_MAX_TIME_DIFF, kEnterUnsigned);
    m_nMaxTimeDiff = uint32_t(v);

    const std::pair<int, std::pair<const QString*, float*>> floats[] = {
        {IDC_A, {&m_strA, &m_fA}}, {IDC_DA, {&m_strDA, &m_fDA}}, {IDC_B, {&m_strB, &m_fB}},
        {IDC_DB, {&m_strDB, &m_fDB}}};
    for (const auto& [id, field] : floats) {
        bool good = false;
        const double d = QLocale::c().toDouble(field.first->trimmed(), &good);
        // The test is made after narrowing to float, since a text such as 1e39 is a fine double
        // but becomes infinite as a float.
        if (!good || !std::isfinite(float(d)))
            return fail(id, kEnterNumber);
        *field.second = float(d);
    }
    return 0;
}

// Returns 0 for a complete filter, 1 when nothing is chosen or the formula is incomplete, and -1
// for a refused field. The messages flag silences just the messages for result 1; refused fields
// are reported either way. On -1 the rows before the bad one have already been updated.
int CFilterDlgModel::ReadControls(bool messages, int* focus)
{
    if (focus)
        *focus = 0;
    if (ReadNumbers(focus) < 0)
        return -1;

    for (int r = 0; r < 4; ++r) {
        TAGFilterCond& row = m_Rows[r];
        const SPicker& p = m_Row[r];
        const int code = p.Key();
        row.nParam = code;
        row.bUse = code != -1 ? 1 : 0;
        // An unused row keeps its old name and limits. It counts as unused through bUse = 0 and
        // nParam = -1.
        if (code == -1)
            continue;
        StoreLabel(p.Text(), row.szName);
        if (!IsEnabled(kRangeLow[r][0])) {
            // A flag parameter: the row carries no ranges.
            std::memset(row.dMin, 0, sizeof(row.dMin));
            std::memset(row.dMax, 0, sizeof(row.dMax));
            std::memset(row.nBounds, 0, sizeof(row.nBounds));
            continue;
        }
        QString low[3], high[3];
        for (int k = 0; k < 3; ++k) {
            low[k] = StripBlanks(m_strMin[r][k]);
            high[k] = StripBlanks(m_strMax[r][k]);
            // Bit 1 marks a lower bound and bit 2 an upper one. "5" with an empty upper field
            // gives 1, and both filled give 3. The bits are needed because a limit of 0 looks the
            // same as a missing one.
            row.nBounds[k] = uint8_t((low[k].isEmpty() ? 0 : 1) | (high[k].isEmpty() ? 0 : 2));
        }
        if (!IsChannelLabel(p.Text())) {
            for (int k = 0; k < 3; ++k) {
                row.dMin[k] = zk::ParseDecimal(low[k]);
                row.dMax[k] = zk::ParseDecimal(high[k]);
            }
        } else {
            for (int k = 0; k < 3; ++k) {
                row.dMin[k] = 0;
                row.dMax[k] = 0;
                if (!low[k].isEmpty()) {
                    // Zero is free to signal an error because valid channels start at 1.
                    const uint32_t c = ChannelOfText(low[k]);
                    if (c == 0)
                        return ShowRangeError(kRangeLow[r][k], focus), -1;
                    row.dMin[k] = c;
                }
                if (!high[k].isEmpty()) {
                    const uint32_t c = ChannelOfText(high[k]);
                    if (c == 0)
                        return ShowRangeError(kRangeHigh[r][k], focus), -1;
                    row.dMax[k] = c;
                }
            }
        }
        // The order is tested just when both bounds are present; equal bounds are accepted as a
        // range of one value.
        for (int k = 0; k < 3; ++k)
            if (row.nBounds[k] == 3 && row.dMin[k] > row.dMax[k])
                return ShowRangeError(kRangeHigh[r][k], focus), -1;
        // A parameter that takes ranges needs at least one bound in one of its three ranges, or
        // the row would set no condition.
        if (row.nBounds[0] == 0 && row.nBounds[1] == 0 && row.nBounds[2] == 0)
            return ShowRangeError(kRangeLow[r][0], focus), -1;
    }

    // The record counts the other way round from the radio value: keeping gives 0 and deleting
    // gives 1.
    m_nAction = m_nKeepMatching ? 0 : 1;

    const bool anyRow = m_Rows[0].bUse || m_Rows[1].bUse || m_Rows[2].bUse || m_Rows[3].bUse;
    if (!m_bDelNoise && !m_bDelParam && !m_bFormula && !m_bRegion && !m_bCommonMode && !m_bPack &&
        !m_bLongDur && !anyRow) {
        if (messages)
            CMsgMan::ErrMsg(ids::IDS_CHOOSE_FILTER);
        return 1;
    }
    if (!m_bFormula)
        return 0;
    return ReadFormula(messages, focus);
}

// Packs the results of the last ReadControls, so that must have returned 0 first. The region
// condition is not among the copied fields, and a filter brought back from the history therefore
// comes with the region off.
TAGFilterData CFilterDlgModel::BuildRecord() const
{
    TAGFilterData rec;
    std::memset(&rec, 0, sizeof(rec));
    rec.nDelete = m_nAction;
    std::memcpy(rec.Cond, m_Rows, sizeof(rec.Cond));
    rec.nLink[0] = 0;
    // Links shift by one place: m_nRowLink[0], between rows 0 and 1, goes to nLink[1]. Entry 0
    // stays 0 because no row stands before the first.
    for (int k = 0; k < 3; ++k)
        rec.nLink[k + 1] = m_nRowLink[k];
    rec.bDelNoise = m_bDelNoise;
    rec.bDelParam = m_bDelParam;
    rec.bFormula = m_bFormula;
    rec.nFormulaLink = m_nFormulaLink;
    if (m_bFormula)
        rec.Formula = m_Formula;
    rec.bCommonMode = m_bCommonMode;
    rec.nCommonModeLink = m_nCommonModeLink;
    rec.nMaxTimeDiff = m_nMaxTimeDiff;
    rec.bPack = m_bPack;
    rec.nPackLink = m_nPackLink;
    rec.PackData = m_PackData;
    rec.bLongDur = m_bLongDur;
    rec.nLongDurLink = m_nLongDurLink;
    return rec;
}

int CFilterDlgModel::OnOK(int* focus)
{
    return ReadControls(true, focus) == 0 ? 1 : 0;
}

void CFilterDlgModel::OnSaveFlt(int* focus)
{
    const int r = ReadControls(false, focus);
    if (r < 0)
        return;
    CFilterHistory* history = History();
    if (!history)
        return;
    // With result 1 there is no complete filter to add, but a history that already has records is
    // still written to the file.
    if (r == 0)
        history->Add(BuildRecord());
    if (history->Count() > 0 && m_pEnv)
        history->SaveFilterHistory(*m_pEnv);
}

// ---- Clearing and the history ----------------------------------------------------------------------

void CFilterDlgModel::ResetFormula()
{
    m_bFormula = 0;
    m_nFormulaLink = 0;
    std::memset(&m_Formula, 0, sizeof(m_Formula));
    m_P1.nSel = -1;
    m_P2.nSel = -1;
    m_Compare.nSel = 0;
    m_Operation.nSel = 0;
    m_Sign.nSel = 0;
    // The numbers and their texts are reset together. Setting the numbers alone would have no
    // lasting effect, since ReadNumbers overwrites them from the texts.
    m_fA = 1.0f;
    m_fDA = 0.0f;
    m_fB = 0.0f;
    m_fDB = 0.0f;
    m_strA = FloatText(m_fA);
    m_strDA = FloatText(m_fDA);
    m_strB = FloatText(m_fB);
    m_strDB = FloatText(m_fDB);
    EnableFormulaControls(false);
}

// Brings the filter's values back to their defaults but leaves the history position alone, so both
// OnClear and ShowHistoryRecord can use it.
void CFilterDlgModel::ResetControls()
{
    m_nKeepMatching = 1;
    for (int& link : m_nRowLink)
        link = 0;
    m_nRegionLink = 0;
    std::memset(&m_PackData, 0, sizeof(m_PackData));
    std::memset(m_Rows, 0, sizeof(m_Rows));
    for (SPicker& row : m_Row)
        row.nSel = -1;
    m_bRegion = 0;
    m_bCommonMode = 0;
    m_nCommonModeLink = 0;
    m_nMaxTimeDiff = 3;
    m_strMaxTimeDiff = QStringLiteral("3");
    m_bPack = 0;
    m_nPackLink = 0;
    m_bLongDur = 0;
    m_nLongDurLink = 0;
    EnableCommonModeControls(false);
    EnableBurstControls(false);
    EnableDurationLink(false);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 3; ++k) {
            m_strMin[r][k].clear();
            m_strMax[r][k].clear();
        }
    m_bDelNoise = 0;
    m_bDelParam = 0;
    ResetFormula();
    EnableRows(false);
}

void CFilterDlgModel::UpdateHistoryButtons()
{
    const int last = History() ? History()->m_nLastFilter : -1;
    // With three records, last is 2: position 2 allows going back but not forward, position 0
    // allows forward but not back, and position 3 (after clearing) again allows going back only.
    Enable(IDC_PREV, m_nHistPos > 0);
    Enable(IDC_NEXT, m_nHistPos < last);
}

void CFilterDlgModel::OnClear()
{
    const int last = History() ? History()->m_nLastFilter : -1;
    m_nHistPos = last + 1;
    Enable(IDC_PREV, m_nHistPos > 0);
    Enable(IDC_NEXT, false);
    ResetControls();
}

void CFilterDlgModel::OnPrevFilter()
{
    // From the cleared state this lands on the newest record: with last = 2 the position goes from
    // 3 to 2. Forward opens once the position is below last, so it stays as it was on the newest
    // record.
    const int last = History() ? History()->m_nLastFilter : -1;
    --m_nHistPos;
    if (m_nHistPos >= 0 && m_nHistPos < CFilterHistory::kSize && m_nHistPos <= last)
        ShowHistoryRecord(m_nHistPos);
    Enable(IDC_PREV, m_nHistPos >= 1);
    if (m_nHistPos < last)
        Enable(IDC_NEXT, true);
}

void CFilterDlgModel::OnNextFilter()
{
    const int last = History() ? History()->m_nLastFilter : -1;
    ++m_nHistPos;
    if (m_nHistPos >= 0 && m_nHistPos < CFilterHistory::kSize && m_nHistPos <= last)
        ShowHistoryRecord(m_nHistPos);
    if (m_nHistPos > 0)
        Enable(IDC_PREV, true);
    Enable(IDC_NEXT, m_nHistPos < last);
}

int CFilterDlgModel::LoadHistoryFile(const QString& path)
{
    CFilterHistory* history = History();
    if (!history || !m_pEnv || !history->LoadFilterHistory(*m_pEnv, path))
        return 0;
    // Clearing comes after a successful load because it takes the position from the history's new
    // last index. A failed load returns before the dialog's values are touched.
    OnClear();
    if (history->Count() > 0) {
        m_nHistPos = history->m_nLastFilter;
        ShowHistoryRecord(m_nHistPos);
        UpdateHistoryButtons();
    }
    return 1;
}

void CFilterDlgModel::ShowHistoryRecord(int i)
{
    CFilterHistory* history = History();
    if (!history || i < 0 || i >= CFilterHistory::kSize)
        return;
    // The record fills in just what it holds, so the reset must come first or settings of the
    // previous record would remain, for instance in rows this one does not use.
    ResetControls();
    const TAGFilterData rec = history->m_FilterHist[i];

    m_nKeepMatching = rec.nDelete ? 0 : 1;
    for (int k = 0; k < 3; ++k)
        m_nRowLink[k] = rec.nLink[k + 1] != 0 ? 1 : 0;
    m_bDelNoise = rec.bDelNoise ? 1 : 0;
    m_bDelParam = rec.bDelParam ? 1 : 0;

    // Without hits in the file these conditions stay at the off state set by the reset, whatever
    // the record contains.
    if (m_bHitsInFile) {
        m_bCommonMode = rec.bCommonMode ? 1 : 0;
        if (m_bCommonMode) {
            m_nCommonModeLink = rec.nCommonModeLink ? 1 : 0;
            m_nMaxTimeDiff = rec.nMaxTimeDiff;
            m_strMaxTimeDiff = QString::number(m_nMaxTimeDiff);
        }
        m_bPack = rec.bPack ? 1 : 0;
        m_PackData = rec.PackData;
        if (m_bPack)
            m_nPackLink = rec.nPackLink ? 1 : 0;
        m_bLongDur = rec.bLongDur ? 1 : 0;
        if (m_bLongDur)
            m_nLongDurLink = rec.nLongDurLink ? 1 : 0;
        EnableCommonModeControls(m_bCommonMode != 0);
        EnableBurstControls(m_bPack != 0);
        EnableDurationLink(m_bLongDur != 0);
    }

    ShowFormula(rec);

    for (int r = 0; r < 4; ++r) {
        const TAGFilterCond& c = rec.Cond[r];
        if (!c.bUse)
            continue;
        SPicker& p = m_Row[r];
        const int count = int(p.items.size());
        // The label is tried before the code, as the position of a parameter depends on the list
        // in use. The copy is limited to the size of the fixed field.
        const QString name = CopyAnsiToWide(c.szName, int(sizeof(c.szName)));
        int sel = -1;
        for (int j = 0; j < count; ++j)
            if (p.items[size_t(j)].strLabel.compare(name, Qt::CaseInsensitive) == 0) {
                sel = j;
                break;
            }
        bool ranges = true;
        if (sel < 0) {
            // Not found by its label: by its code, counting the item that stands before code 9.
            const int index = c.nParam + (c.nParam >= 9 ? 1 : 0);
            // In a list of 12 items, code 8 selects item 8 and code 9 selects item 10. Code 11
            // would need item 12, which does not exist, so the last item is selected and the
            // stored limits are not shown.
            if (c.nParam >= 0 && c.nParam < count && index < count) {
                sel = index;
            } else {
                sel = count - 1;
                ranges = false;
            }
        }
        p.nSel = sel;
        if (ranges) {
            // Channel limits are stored as doubles but shown as channel names. A negative one is
            // raised to 0 before the unsigned cast, which would otherwise turn it into a huge
            // number.
            const bool channel = IsChannelLabel(p.Text());
            for (int k = 0; k < 3; ++k) {
                if (c.nBounds[k] & 1)
                    m_strMin[r][k] = channel ? ChannelText(uint32_t(std::max(0, RoundToInt(c.dMin[k]))))
                                             : BoundText(c.dMin[k]);
                if (c.nBounds[k] & 2)
                    m_strMax[r][k] = channel ? ChannelText(uint32_t(std::max(0, RoundToInt(c.dMax[k]))))
                                             : BoundText(c.dMax[k]);
            }
        }
        // Needs the selection set above, because it decides from the selected item whether the
        // ranges are enabled, and it opens the next row.
        OnSelchangeParam(r);
    }
}

// ---- The formula ---------------------------------------------------------------------------------

double CFilterDlgModel::ConvertFormulaValue(double value, const SPicker& picker, int toStore) const
{
    const QString label = m_LengthUnits.GetUnitLabel();
    // The test for an empty unit label is needed because contains() is true for an empty string,
    // which would convert parameters that are no lengths.
    if (label.isEmpty() || !picker.Text().contains(label))
        return value;
    const double factor = double(m_LengthUnits.m_nFactor);
    // With a factor of 10, a typed 2.5 is stored as 25 and shown again as 2.5. The result then
    // passes through FormatValue, so it has the same precision as the displayed text.
    const double converted = toStore ? value * factor : value / factor;
    return zk::ParseDecimal(m_LengthUnits.FormatValue(converted));
}

void CFilterDlgModel::ShowFormula(const TAGFilterData& rec)
{
    m_bFormula = rec.bFormula ? 1 : 0;
    EnableFormulaControls(m_bFormula != 0);
    if (!m_bFormula) {
        m_nFormulaLink = 0;
        m_P1.nSel = -1;
        m_P2.nSel = -1;
        m_Compare.nSel = 0;
        m_Operation.nSel = 0;
        m_Sign.nSel = 0;
        m_fA = 1.0f;
        m_fDA = 0.0f;
        m_fB = 0.0f;
        m_fDB = 0.0f;
    } else {
        const TAGFilterFormula& f = rec.Formula;
        m_nFormulaLink = rec.nFormulaLink ? 1 : 0;
        // The parameter pickers are set before the conversions below, which read the unit from the
        // selected label. A parameter that is not in the list leaves the picker empty and its
        // values unconverted.
        m_P1.nSel = m_P1.FindKey(f.nParam1);
        m_P2.nSel = m_P2.FindKey(f.nParam2);
        m_Compare.nSel = m_Compare.FindKey(f.nCompare);
        m_Operation.nSel = m_Operation.FindKey(f.nOperation);
        m_Sign.nSel = m_Sign.FindKey(f.nSign);
        m_fA = float(ConvertFormulaValue(f.fA, m_P1, 0));
        m_fDA = float(ConvertFormulaValue(f.fDA, m_P1, 0));
        m_fB = float(ConvertFormulaValue(f.fB, m_P2, 0));
        m_fDB = float(ConvertFormulaValue(f.fDB, m_P2, 0));
    }
    m_strA = FloatText(m_fA);
    m_strDA = FloatText(m_fDA);
    m_strB = FloatText(m_fB);
    m_strDB = FloatText(m_fDB);
}

// Uses the floats that ReadNumbers has already parsed, so it must run after that. On result 1
// m_Formula may be partly filled; the callers then build no record from it.
int CFilterDlgModel::ReadFormula(bool messages, int* /*focus*/)
{
    auto incomplete = [messages] {
        if (messages)
            CMsgMan::ErrMsg(ids::IDS_CHOOSE_FILTER);
        return 1;
    };
    m_Formula.nParam1 = m_P1.Key();
    if (m_Formula.nParam1 != -1)
        StoreLabel(m_P1.Text(), m_Formula.szParam1);
    m_Formula.nParam2 = m_P2.Key();
    if (m_Formula.nParam2 != -1)
        StoreLabel(m_P2.Text(), m_Formula.szParam2);
    if (m_Formula.nParam1 == -1 || m_Formula.nParam2 == -1)
        return incomplete();
    m_Formula.nCompare = m_Compare.Key();
    m_Formula.nOperation = m_Operation.Key();
    m_Formula.nSign = m_Sign.Key();
    // The values a and delta a follow the unit of the first parameter, b and delta b that of the
    // second, just as in ShowFormula.
    m_Formula.fA = float(ConvertFormulaValue(m_fA, m_P1, 1));
    m_Formula.fDA = float(ConvertFormulaValue(m_fDA, m_P1, 1));
    m_Formula.fB = float(ConvertFormulaValue(m_fB, m_P2, 1));
    m_Formula.fDB = float(ConvertFormulaValue(m_fDB, m_P2, 1));
    if (m_Formula.nCompare == -1 || m_Formula.nOperation == -1 || m_Formula.nSign == -1)
        return incomplete();
    return 0;
}

// ---- Texts -----------------------------------------------------------------------------------------

QString CFilterDlgModel::BoundText(double value)
{
    // Plain decimals for the values a person types; exponents only for the very large or small.
    char buffer[64];
    const double magnitude = std::fabs(value);
    // 100000 is written in full, where the general format could shorten it to 1e+05, while 1e20
    // gets an exponent. The upper limit also keeps the plain form well within the 64-byte buffer.
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e15);
    const auto r = std::to_chars(buffer, buffer + sizeof(buffer), value,
                                 plain ? std::chars_format::fixed : std::chars_format::general);
    // to_chars writes no closing zero, so the length is taken from the returned end pointer.
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

QString CFilterDlgModel::FloatText(float value)
{
    // Six digits hide the noise of the float type: 0.1f gives "0.1" and not 0.100000001. Longer
    // values are rounded, so 1234567 becomes 1.23457e+06 and is read back as that.
    return QString::asprintf("%.6g", double(value));
}
