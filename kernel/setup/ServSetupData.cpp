/*
 * Reads and edits service-channel records by row of the current controller. Every access goes
 * through Rec, which turns a row into a place in the shared array and gives null outside it, so
 * the setters skip such rows silently. StateOf condenses several rows into one state for the
 * controls, and two static functions convert between controller identifiers and list texts.
 */
#include "ServSetupData.h"

#include "kernel/KernelIds.h"

#include "common/ModuleStrings.h"

using namespace kernelids;

TAGServChannel* CServSetupData::Rec(int row)
{
    // Controller position 2 and row 5 give record 53. A negative row wraps to a huge index here,
    // but the row test below rejects it before the index is used.
    const size_t i = size_t(m_nCurrent) * kRows + size_t(row);
    return row >= 0 && row < kRows && i < m_Records.size() ? &m_Records[i] : nullptr;
}

const TAGServChannel* CServSetupData::Rec(int row) const
{
    return const_cast<CServSetupData*>(this)->Rec(row);
}

QStringList CServSetupData::RowTexts(int row) const
{
    const TAGServChannel* r = Rec(row);
    if (!r)
        return {};
    // Row 14 is the third timer value: 14 % 12 + 1 = 3.
    return {zk::LoadString(row < 12 ? IDS_SERV_ERROR : IDS_SERV_TIMER), QString::number(row % 12 + 1),
            QString::asprintf("%.3f", double(r->fK)), QString::asprintf("%.3f", double(r->fB))};
}

// The block flag comes from row 0 whatever the selection, and the text flag from the first valid
// row. Rows shown, hidden, shown give show 2, which stays because no later row can equal it.
CServSetupData::SState CServSetupData::StateOf(const std::vector<int>& rows) const
{
    SState s;
    if (const TAGServChannel* first = Rec(0))
        s.block = first->bHidden;
    bool any = false;
    for (int row : rows) {
        const TAGServChannel* r = Rec(row);
        if (!r)
            continue;
        if (!any) {
            s.show = r->bShown ? 1 : 0;
            s.colour = r->crColor;
            s.text = r->bText ? 1 : 0;
            any = true;
        } else {
            if ((r->bShown ? 1 : 0) != s.show)
                s.show = 2;
            if (r->crColor != s.colour)
                s.colour = 0;
        }
        // Overwritten by each row, so the last valid one remains.
        s.k1 = QString::asprintf("%.3f", double(r->fK));
        s.k2 = QString::asprintf("%.3f", double(r->fB));
    }
    return s;
}

void CServSetupData::SetShown(const std::vector<int>& rows, uint8_t shown)
{
    for (int row : rows)
        if (TAGServChannel* r = Rec(row))
            r->bShown = shown;
}

void CServSetupData::SetText(const std::vector<int>& rows, int text)
{
    for (int row : rows)
        if (TAGServChannel* r = Rec(row))
            r->bText = text;
}

void CServSetupData::SetBlock(int block)
{
    for (int row = 0; row < kRows; ++row)
        if (TAGServChannel* r = Rec(row))
            r->bHidden = uint8_t(block);
}

void CServSetupData::SetK(const std::vector<int>& rows, int which, const QString& text)
{
    bool ok = false;
    // The conversion expects a decimal point whatever the system's locale: "1.5" gives 1.5, but
    // "1,5" fails and stores 0.
    float v = text.trimmed().toFloat(&ok);
    if (!ok)
        v = 0.0f;
    for (int row : rows)
        if (TAGServChannel* r = Rec(row)) {
            if (which == 0)
                r->fK = v;
            else
                r->fB = v;
        }
}

void CServSetupData::SetColour(const std::vector<int>& rows, uint32_t colour)
{
    for (int row : rows)
        if (TAGServChannel* r = Rec(row))
            r->crColor = colour;
}

uint32_t CServSetupData::ControllerIdOfText(const QString& text)
{
    // Repeated spaces are skipped, so a second word "07" gives 7 however the text is spaced.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return 0;
    bool ok = false;
    const uint32_t id = words[1].toUInt(&ok);
    return ok ? id : 0;
}

QString CServSetupData::ControllerText(uint32_t id, int systemType, bool netModules)
{
    uint32_t text = IDS_NODE_LINE;
    // System types 2 to 5 and above 6 take the board text whatever netModules says; the flag
    // counts only for the others.
    if (systemType > 1 && systemType != 6)
        text = IDS_NODE_BOARD;
    else if (netModules)
        text = zk::syssetup::IDS_INPUT_NUMBER;
    // The number is padded to two digits: 7 becomes "07", while 123 stays whole.
    return zk::LoadString(text).replace(QLatin1String("%02d"),
                                        QStringLiteral("%1").arg(id, 2, 10, QLatin1Char('0')));
}
