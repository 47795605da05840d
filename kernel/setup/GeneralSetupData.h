// CGeneralSetupData: the values of the general page of the system set-up sheet and their exchange
// with the general hardware record. The page shows the parametric-coefficient word inverted and the
// separators as one-character texts; everything else is a copy of a record field. Ranges are
// checked here so that the page and the tests refuse the same texts.
#pragma once

#include "kernel/hardware/HardBlocks.h"

#include <QString>

#include <cstdint>

class CGeneralSetupData
{
public:
    // Edit controls whose texts are checked.
    enum : int { IDC_DIN = 1303, IDC_PAGE_SIZE = 1304, IDC_THICKNESS = 1020 };

    int32_t m_bAutoSaveCfg = 0;
    int32_t m_nNumbering = 0; // 0 double, 1 through
    QString m_strSep;
    uint32_t m_nDin = 1000;
    int32_t m_bServiceData = 0;
    uint32_t m_nPageSize = 1000;
    int32_t m_bOscAutoScale = 0;
    QString m_strMirrorSep;
    int32_t m_bOnLineSpect = 0;
    int32_t m_bRefinedSpect = 0;
    int32_t m_bParDefaults = 0; // shown inverted: 1 when the stored word is 0
    int32_t m_bNoOscPause = 0;
    int32_t m_bNoLegend = 0;
    int32_t m_bProtocol = 0;
    QString m_strProtocolFile;
    int32_t m_nThickness = 0;
    int32_t m_bFirmwareMsg = 0;
    int32_t m_bSyncStatic = 0;
    int32_t m_bCalibSyncOsc = 0;
    int32_t m_bFullVersion = 0;
    int32_t m_nLengthUnit = 0;
    uint32_t m_crTotal = 0;
    int32_t m_bEditable = 1;

    // The values of a record; editable is false while acquisition runs or is paused.
    void FromRecord(const TAGGeneralCfg& g, bool editable);
    // The values into a record: the separators as one character and a zero, the protocol name cut
    // to 255 characters, the coefficient word inverted back (an unchanged box keeps the word).
    void ToRecord(TAGGeneralCfg& g) const;

    // Whether the record's protocol-name field keeps the name whole.
    static bool ProtocolNameFits(const QString& name);

    // A decimal text within [lo, hi]; false for anything else.
    static bool ParseUnsigned(const QString& text, uint32_t lo, uint32_t hi, uint32_t* value);
    static bool ParseSigned(const QString& text, int32_t lo, int32_t hi, int32_t* value);

private:
    uint32_t m_nStoredParWord = 0; // the coefficient word as read, kept when the box is unchanged
};
