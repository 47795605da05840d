// CVelocitySettings: the settings of one velocity (or distance) measurement as the velocity dialog,
// the .vfg file and the measurement carry them, their checks before use and the .vfg file.
//
// .vfg file, little-endian, 143 bytes: the 96-byte common header (kind 0xAA04, version 34), then
// TAGVfgBody.
#pragma once

#include <QString>

#include <cstdint>

class ICalibrEnv;
class QFileDevice;

#pragma pack(push, 1)
struct TAGVfgBody {
    int32_t nNearChan;    // 96: -1 none
    int32_t nFarChan;     // 100
    int32_t nHighLimit;   // 104
    int32_t nLowLimit;    // 108
    int32_t nDivisions;   // 112
    uint32_t nKnown;      // 116: mm (velocity measurement) or m/s (distance measurement)
    int32_t bAttenWnd;    // 120
    uint32_t dwFlags;     // 124: bit 0 amplitude criterion, bit 1 dead time, bit 2 distance measurement
    uint32_t nDeadTime;   // 128: us
    int32_t nTimeRef;     // 132: 0 onset, 1 amplitude maximum
    int16_t nAmpResidual; // 136: dB
    uint8_t bReserved[5]; // 138: zero
};
#pragma pack(pop)
static_assert(sizeof(TAGVfgBody) == 47);

class CVelocitySettings
{
public:
    static constexpr uint32_t VFG_VERSION = 34;
    static constexpr int64_t VFG_SIZE = 143;
    static constexpr uint32_t FLAG_AMP_CRIT = 0x1;
    static constexpr uint32_t FLAG_DEAD_TIME = 0x2;
    static constexpr uint32_t FLAG_DISTANCE = 0x4;

    // What Validate found: the message, the field to go back to, and for too many bins the
    // largest count the limits allow.
    enum Field { F_NONE, F_LISTS, F_LOW, F_KNOWN, F_BINS };
    struct Check {
        uint32_t stringId = 0; // 0: valid
        Field field = F_NONE;
        int32_t maxBins = 0;
    };

    // The defaults of a new measurement for a system of channels.
    void SetNew(uint32_t channels);
    bool IsVelocityMode() const { return m_nAction == 0; }
    // The first failing check before the settings may be used: both sensors chosen (and below the
    // channel count), different, upper limit above the lower one, a known value, a velocity-mode
    // lower limit, and no more bins than the limits' difference nor than a histogram holds
    // (CVelocityHist::kMaxBins; maxBins then holds the smaller).
    Check Validate() const;

    // The body as stored (the channels as given).
    TAGVfgBody Body() const;
    void SetBody(const TAGVfgBody& body);
    // Writes header and body to path (the old file is replaced only by a complete new one);
    // m_bModified is cleared. 1 on success, else the error was reported.
    int Save(const QString& path, ICalibrEnv& env);
    // Reads a .vfg file: 1 when accepted (m_bModified cleared). A wrong magic, kind or version is
    // told with strings 10000, 10017 and 10016, a short file or a read error as a file error; the
    // settings then stay as they were. A sensor beyond the channel count asks string 10011; No
    // gives 0 with the values read kept.
    int Load(const QString& path, ICalibrEnv& env);

    uint32_t m_nChannels = 0;
    int32_t m_nNearChan = -1;
    int32_t m_nFarChan = -1;
    QString m_strFileName;
    int32_t m_bModified = 1;
    int32_t m_nDivisions = 0;
    uint32_t m_nKnown = 0;
    int32_t m_nHighLimit = 0;
    int32_t m_nLowLimit = 0;
    int32_t m_bAttenWnd = 0;
    int32_t m_bAmpCrit = 0;
    int16_t m_nAmpResidual = 0;
    int32_t m_bDeadTime = 0;
    uint32_t m_nDeadTime = 0;
    int32_t m_nAction = -1;
    int32_t m_nTimeRef = 0;
};
