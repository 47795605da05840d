/*
 * Converts between the general hardware record and the values the page edits, and checks typed
 * numbers. FromRecord must come before ToRecord on the same object, because it also keeps the
 * original coefficient word that ToRecord may write back. ToRecord changes only the fields it
 * names and leaves the rest of the record as it was.
 */
#include "GeneralSetupData.h"

#include "common/FixedTextFit.h"
#include "common/TextField.h"

#include <algorithm>
#include <cstring>

namespace
{
// A zero byte becomes an empty text, which SeparatorChar turns back into zero.
QString SeparatorText(char c)
{
    return c ? QString(QChar(uchar(c))) : QString();
}

char SeparatorChar(const QString& text)
{
    if (text.isEmpty())
        return 0;
    char out[2] = {0, 0};
    CopyWideToAnsi(text.left(1), out, 2);
    return out[0];
}
} // namespace

void CGeneralSetupData::FromRecord(const TAGGeneralCfg& g, bool editable)
{
    m_bAutoSaveCfg = int32_t(g.bAutoSaveCfg);
    m_nNumbering = int32_t(g.nSingleNumber);
    m_strSep = SeparatorText(g.chSep);
    m_nDin = g.nDin;
    m_bServiceData = int32_t(g.bServiceData);
    m_nPageSize = g.nPageSize;
    m_bOscAutoScale = int32_t(g.bOscAutoScale);
    m_strMirrorSep = SeparatorText(g.chMirrorSep);
    m_bOnLineSpect = int32_t(g.bOnLineSpect);
    m_bRefinedSpect = int32_t(g.bRefinedSpect);
    m_nStoredParWord = g.bParCoefChanged;
    m_bParDefaults = g.bParCoefChanged == 0 ? 1 : 0;
    m_bNoOscPause = int32_t(g.bNoOscPause);
    m_bNoLegend = int32_t(g.bNoLegend);
    m_bProtocol = int32_t(g.bProtocol);
    m_strProtocolFile = CopyAnsiToWide(g.szProtocolFile, int(sizeof g.szProtocolFile));
    m_nThickness = int32_t(g.nLineThickness);
    // The names cross here: bCalibSyncOsc feeds m_bFirmwareMsg and bCalibSyncOsc2 feeds
    // m_bCalibSyncOsc. ToRecord uses the same pairing, so both sides must change together.
    m_bFirmwareMsg = int32_t(g.bCalibSyncOsc);
    m_bSyncStatic = int32_t(g.bSyncStatic);
    m_bCalibSyncOsc = int32_t(g.bCalibSyncOsc2);
    m_bFullVersion = int32_t(g.bFullVersion);
    m_nLengthUnit = int32_t(g.nLengthUnit);
    m_crTotal = g.crTotal;
    m_bEditable = editable ? 1 : 0;
}

void CGeneralSetupData::ToRecord(TAGGeneralCfg& g) const
{
    g.nLengthUnit = uint32_t(m_nLengthUnit);
    g.bAutoSaveCfg = uint32_t(m_bAutoSaveCfg);
    g.nSingleNumber = uint32_t(m_nNumbering);
    g.chSep = SeparatorChar(m_strSep);
    g.chSepEnd = 0;
    g.chMirrorSep = SeparatorChar(m_strMirrorSep);
    g.chMirrorSepEnd = 0;
    g.nDin = m_nDin;
    g.bServiceData = uint32_t(m_bServiceData);
    g.nPageSize = m_nPageSize;
    g.bOscAutoScale = uint32_t(m_bOscAutoScale);
    g.bOnLineSpect = uint32_t(m_bOnLineSpect);
    g.bRefinedSpect = uint32_t(m_bRefinedSpect);
    // A stored word of 5 shows a clear box; left clear, it is written back as 5, and ticked it
    // becomes 0. A stored 0 becomes 1 when the box is cleared.
    const bool unchanged = (m_bParDefaults != 0) == (m_nStoredParWord == 0);
    g.bParCoefChanged = unchanged ? m_nStoredParWord : (m_bParDefaults ? 0u : 1u);
    g.bNoOscPause = uint32_t(m_bNoOscPause);
    g.bNoLegend = uint32_t(m_bNoLegend);
    g.crTotal = m_crTotal;
    g.bProtocol = uint32_t(m_bProtocol);
    g.nLineThickness = uint32_t(std::clamp(m_nThickness, 0, 10));
    g.bCalibSyncOsc = uint32_t(m_bFirmwareMsg);
    g.bSyncStatic = uint32_t(m_bSyncStatic);
    g.bCalibSyncOsc2 = uint32_t(m_bCalibSyncOsc);
    g.bFullVersion = uint32_t(m_bFullVersion);
    // Zeroing the whole field first keeps the tail of a longer earlier name from staying behind
    // the new one.
    std::memset(g.szProtocolFile, 0, sizeof g.szProtocolFile);
    CopyWideToAnsi(m_strProtocolFile.left(255), g.szProtocolFile, int(sizeof g.szProtocolFile));
    TerminateFixedText(g.szProtocolFile, int(sizeof g.szProtocolFile));
}

bool CGeneralSetupData::ProtocolNameFits(const QString& name)
{
    return FitsFixedText(name, int(sizeof TAGGeneralCfg::szProtocolFile));
}

bool CGeneralSetupData::ParseUnsigned(const QString& text, uint32_t lo, uint32_t hi, uint32_t* value)
{
    bool ok = false;
    // Parsing in 64 bits lets the range check see large input: 4294967297 is refused instead of
    // wrapping to 1. On failure *value is left untouched.
    const qulonglong v = text.trimmed().toULongLong(&ok, 10);
    if (!ok || v < lo || v > hi)
        return false;
    *value = uint32_t(v);
    return true;
}

bool CGeneralSetupData::ParseSigned(const QString& text, int32_t lo, int32_t hi, int32_t* value)
{
    bool ok = false;
    // The wide type serves the same purpose here: 3000000000 is refused rather than turning
    // negative.
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    if (!ok || v < lo || v > hi)
        return false;
    *value = int32_t(v);
    return true;
}
