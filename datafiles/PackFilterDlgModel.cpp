/*
 * Holds the state and checks behind a parameters dialog. SetParams copies a filter block into
 * working members, OnInitDialog turns them into texts and control states, and OnOK parses the
 * edited texts, checks the channel list and the least length, and writes the block that GetParams
 * hands out. The mode flags have to be set before OnInitDialog, since they decide units, labels
 * and enabled controls. A refused OK leaves m_PackData as it was, so GetParams still gives the
 * earlier block.
 */
#include "PackFilterDlgModel.h"

#include "views/ViewStrings.h"

#include "FilterEnv.h"
#include "FilterStrings.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "kernel/Kernel.h"
#include "platform/MsgBox.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace ids = zk::ids;

namespace
{

// The class library's prompt for a field whose text is no unsigned number.
constexpr uint32_t kEnterUnsigned = viewstr::IDS_PARSE_UINT;

// An unsigned integer field as the class library reads it: digits only, within 32 bits.
bool ParseUnsigned(const QString& text, uint32_t* value)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok);
    // 4294967295 is the largest value taken; 4294967296 would wrap to 0 in the cast below. On
    // failure *value stays untouched.
    if (!ok || v > 0xFFFFFFFFull)
        return false;
    *value = uint32_t(v);
    return true;
}

} // namespace

CPackFilterDlgModel::CPackFilterDlgModel()
{
    // Zeroed so that GetParams gives defined contents even before SetParams has run. Without an
    // environment the kernel stays null, and ChannelOfText then finds no channel.
    std::memset(&m_PackData, 0, sizeof(m_PackData));
    if (IFilterEnv* env = IFilterEnv::Get())
        m_pKernel = env->Kernel();
}

void CPackFilterDlgModel::SetParams(const TAGPackFilterData& block, const std::vector<UINT>* list1,
                                    const std::vector<UINT>* list2, const std::vector<UINT>* list3,
                                    const char* separator)
{
    m_PackData = block;
    m_nStartAmp = block.nStartAmp;
    m_nStartMode = block.nStartMode;
    m_strChanList = CopyAnsiToWide(block.szChanList, int(sizeof(block.szChanList)));
    m_nMemberMode = block.nMemberMode;
    m_nDuration = block.nDuration;
    m_nDeadTime = block.nDeadTime;
    if (list1) {
        // Missing entries of the second and third lists become 0 to keep the arrays in step:
        // {4,4}, {2} and no third list give {4,4}, {2,0} and {0,0}.
        for (size_t i = 0; i < list1->size(); ++i) {
            m_arrChan1.push_back((*list1)[i]);
            m_arrChan2.push_back(list2 && i < list2->size() ? (*list2)[i] : 0);
            m_arrChan3.push_back(list3 && i < list3->size() ? (*list3)[i] : 0);
        }
    }
    if (separator)
        m_strSep = QString::fromLatin1(separator, qsizetype(strnlen(separator, 3)));
    else
        m_strSep = m_pKernel ? QString(QChar::fromLatin1(m_pKernel->H_GetSep())) : QString();
}

void CPackFilterDlgModel::GetParams(TAGPackFilterData* block) const
{
    if (block)
        *block = m_PackData;
}

bool CPackFilterDlgModel::IsEnabled(int id) const
{
    const auto it = m_Enabled.find(id);
    return it == m_Enabled.end() || it->second;
}

void CPackFilterDlgModel::ShowNumbers()
{
    m_strStartAmp = QString::number(m_nStartAmp);
    m_strDeadTime = QString::number(m_nDeadTime);
    // In distance mode 1500 mm with a unit factor of 1000 goes to FormatValue as 1.5; OnOK
    // multiplies by the same factor to come back.
    m_strDuration = m_bTimeMode ? QString::number(m_nDuration)
                                : m_LengthUnits.FormatValue(double(m_nDuration) / m_LengthUnits.m_nFactor);
}

void CPackFilterDlgModel::OnInitDialog()
{
    // The units come first, since ShowNumbers and RelabelText work with them.
    m_LengthUnits.Update();
    ShowNumbers();
    m_strDurationLabel = zk::LoadString(ids::IDS_PACK_DURATION);
    m_Enabled[IDC_DELETE] = false;
    m_Enabled[IDC_KEEP] = false;
    m_Enabled[IDC_CHAN_LIST] = m_nStartMode != 0;
    if (!m_bTimeMode) {
        m_Hidden[IDC_DEAD_TIME] = true;
        m_Hidden[IDC_DEAD_TIME_LABEL] = true;
        m_Enabled[IDC_MEMBER[3]] = false;
        m_strDurationLabel = m_LengthUnits.RelabelText(
            zk::LoadString(m_bLargestDistance ? ids::IDS_PACK_DISTANCE_LABEL : ids::IDS_PACK_SIZE_LABEL));
    }
    // Comes after the general settings to override them: a channel list enabled above for its
    // start mode is disabled again here. While the start amplitude is disabled, OnOK skips its
    // text and keeps the loaded value.
    if (m_bLargestDistance) {
        for (int id : {IDC_START_CHAN_GROUP, IDC_LIST_HINT, IDC_ANY_CHAN, IDC_LIST_CHAN, IDC_CHAN_LIST,
                       IDC_MEMBER[0], IDC_MEMBER[2]})
            m_Enabled[id] = false;
        m_Enabled[IDC_START_AMP_LABEL] = m_bStartAmpOption != 0;
        m_Enabled[IDC_START_AMP] = m_bStartAmpOption != 0;
    }
}

void CPackFilterDlgModel::OnStartChanMode()
{
    m_Enabled[IDC_CHAN_LIST] = m_nStartMode == 1;
}

QChar CPackFilterDlgModel::SepChar() const
{
    return m_strSep.isEmpty() ? QChar() : m_strSep.at(0);
}

// Judges a mark by what has been kept so far, not by what was typed. "1,,2" with the caret at 3
// gives "1,2", the caret at 2 and a result of 1, as the second comma follows no digit.
int CPackFilterDlgModel::CleanChanList(const QString& typed, QString* cleaned, int* cursor) const
{
    const QChar sep = SepChar();
    QString out;
    int dropped = 0;
    const int caret = cursor ? *cursor : 0;
    int droppedBeforeCaret = 0;
    for (int i = 0; i < typed.size(); ++i) {
        const QChar c = typed.at(i);
        // QChar::isDigit also accepts digits of other scripts; the range test leaves 0 to 9.
        bool keep = c.isDigit() && c.unicode() < 0x80;
        if (!keep && (c == u'-' || c == u':' || c == u',' || (!sep.isNull() && c == sep)))
            keep = !out.isEmpty() && out.back().isDigit();
        if (keep) {
            out += c;
        } else {
            ++dropped;
            if (i < caret)
                ++droppedBeforeCaret;
        }
    }
    if (cleaned)
        *cleaned = out;
    if (cursor)
        *cursor = std::clamp(caret - droppedBeforeCaret, 0, int(out.size()));
    return dropped;
}

uint32_t CPackFilterDlgModel::ChannelOfText(const QString& text) const
{
    if (!m_pKernel)
        return 0;
    QString t = text;
    const bool lists = !m_arrChan1.empty();
    QByteArray sep = m_strSep.toLatin1();
    // SetParams takes at most three separator characters, so four bytes hold them with a
    // terminating zero.
    sep.resize(4, '\0');
    const UINT channel = m_pKernel->H_GetChanFromString(
        &t, lists ? const_cast<std::vector<UINT>*>(&m_arrChan1) : nullptr,
        lists ? const_cast<std::vector<UINT>*>(&m_arrChan2) : nullptr,
        lists ? const_cast<std::vector<UINT>*>(&m_arrChan3) : nullptr, lists ? sep.data() : nullptr);
    // With lists, the number of channels is the sum of the first list: {4,4} allows 1 to 8. The
    // 64-bit sum keeps large entries from wrapping.
    const uint64_t count = lists ? std::accumulate(m_arrChan1.begin(), m_arrChan1.end(), uint64_t(0))
                                 : uint64_t(m_pKernel->H_GetMaxChannel());
    return channel >= 1 && channel <= count ? channel : 0;
}

int CPackFilterDlgModel::OnOK(int* focus)
{
    if (focus)
        *focus = 0;
    const auto fail = [focus](int id) {
        if (focus)
            *focus = id;
        return 0;
    };
    // The number fields (the class library's exchange refuses what is no number).
    uint32_t startAmp = m_nStartAmp, deadTime = m_nDeadTime, duration = m_nDuration;
    // The comma expression shows the message first and then returns the 0 from fail, with the
    // focus set to the refused field.
    if (IsEnabled(IDC_START_AMP) && !ParseUnsigned(m_strStartAmp, &startAmp))
        return CMsgMan::ErrMsg(zk::LoadString(kEnterUnsigned)), fail(IDC_START_AMP);
    if (m_bTimeMode) {
        if (!ParseUnsigned(m_strDuration, &duration))
            return CMsgMan::ErrMsg(zk::LoadString(kEnterUnsigned)), fail(IDC_DURATION);
        if (!ParseUnsigned(m_strDeadTime, &deadTime))
            return CMsgMan::ErrMsg(zk::LoadString(kEnterUnsigned)), fail(IDC_DEAD_TIME);
    } else {
        // A length in the current unit, kept in whole millimetres (truncated).
        const double mm = zk::ParseDecimal(m_strDuration) * m_LengthUnits.m_nFactor;
        // Clamped before the cast, because converting a double outside the 32-bit range is
        // undefined. With a factor of 1000, 1.2345 gives 1234.5 mm and is kept as 1234.
        duration = mm <= 0 ? 0 : (mm >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(mm));
    }
    // Stored once the fields have parsed, so a refused number leaves all three members unchanged.
    m_nStartAmp = startAmp;
    m_nDeadTime = deadTime;
    m_nDuration = duration;

    // CleanChanList lets a mark follow a digit, so typed text may end in one; "1,2," would
    // otherwise split into an empty last piece.
    if (m_strChanList.endsWith(u':') || m_strChanList.endsWith(u','))
        m_strChanList.chop(1);

    if (m_nStartMode != 0) {
        if (m_strChanList.isEmpty())
            return CMsgMan::ErrMsg(ids::IDS_ENTER_CHAN_LIST), fail(IDC_CHAN_LIST);
        // "1-3:5" splits into "1-3" and "5", as the hyphen belongs to a piece. One piece that
        // ChannelOfText turns into 0 refuses the whole list.
        const QStringList pieces = m_strChanList.split(QRegularExpression(QStringLiteral("[:,]")));
        for (const QString& piece : pieces)
            if (ChannelOfText(piece) == 0)
                return CMsgMan::ErrMsg(ids::IDS_BAD_CHAN_LIST), fail(IDC_CHAN_LIST);
    }

    // Yes raises the length to the least one and refreshes the texts, No keeps the short length,
    // and Cancel goes back to the field. A least length of 0 asks nothing.
    if (!m_bTimeMode && m_nDuration < m_nLeastLength) {
        const QString unit = m_LengthUnits.GetUnitLabel();
        const QString text = zk::FormatString<ids::IDS_SIZE_TOO_SMALL>(
            m_LengthUnits.FormatLength(m_nDuration, 0), unit, m_LengthUnits.FormatLength(m_nLeastLength, 0), unit);
        const int answer = platform::MessageBox(text, zk::LoadString(ids::IDS_INPUT_ERROR),
                                                MB_YESNOCANCEL | MB_ICONWARNING);
        if (answer == IDCANCEL)
            return fail(IDC_DURATION);
        if (answer == IDYES) {
            m_nDuration = m_nLeastLength;
            ShowNumbers();
        }
    }

    m_PackData.nStartAmp = m_nStartAmp;
    m_PackData.nStartMode = m_nStartMode;
    CopyWideToAnsi(m_strChanList, m_PackData.szChanList, int(sizeof(m_PackData.szChanList)));
    m_PackData.nMemberMode = m_nMemberMode;
    m_PackData.nDuration = m_nDuration;
    m_PackData.nDeadTime = m_nDeadTime;
    return 1;
}
