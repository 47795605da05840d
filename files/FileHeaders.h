// The heads of the system's own record files:
// - TAG_FILE_HEADER, the 96-byte common header at the start of every such file (magic, format
//   version and sub-version, file kind, the controller versions at the time of writing, flags);
// - TAG_MEAS_HEADER, the 3864-byte measurement settings record at offset 96 of measured-data
//   (.zkd) and oscillogram (.osc) files, also configuration block 25;
// - TAG_SDO_HEADER, the 84-byte oscillogram summary at offset 3960 of an oscillogram file.
// A measured-data file continues at 3960 with the configuration image and the record stream; an
// oscillogram file at 4044 with the configuration image and the frames.
//
// CFileHeaders builds, checks, reads and writes these heads on files opened and positioned by the
// caller. All values are little-endian; texts are fixed 8-bit text fields (common/TextField.h);
// times are 32-bit seconds since 1 January 1970 (UTC).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

class CFileException;
class CKernel;
class QFile;
class QString;

static_assert(std::endian::native == std::endian::little, "the heads are stored in host byte order");

// ---- File kinds, versions and layout --------------------------------------------------------
constexpr uint32_t ZK_FILE_MAGIC = 0xAA551313;
constexpr uint32_t FILE_KIND_DATA = 0xAA01;     // measured data .zkd
constexpr uint32_t FILE_KIND_SDO = 0xAA02;      // oscillograms .osc
constexpr uint32_t FILE_KIND_LOCATION = 0xAA03; // location settings .lfg
constexpr uint32_t FILE_KIND_VELOCITY = 0xAA04; // velocity settings .vfg
constexpr uint32_t FILE_KIND_FILTER = 0xAA05;   // filter history .flt
constexpr uint32_t FILE_KIND_PROJECT = 0xAA06;  // project .zkp
constexpr uint32_t FILE_KIND_ZONES = 0xAA07;    // zones .crg
constexpr uint32_t FILE_KIND_CALIBR = 0xAA08;   // calibration settings .clb
constexpr uint32_t FILE_KIND_ALARMS = 0xAA09;   // alarms .alr

constexpr uint32_t DATA_FILE_VERSION = 43; // written with sub-version 0; read up to this version
constexpr uint32_t SDO_FILE_VERSION = 22;  // written and read with sub-version 0

constexpr int64_t MEAS_HEADER_OFFSET = 96;   // the record behind the common header
constexpr int64_t SDO_HEADER_OFFSET = 3960;  // the oscillogram summary
constexpr int64_t DATA_CONFIG_OFFSET = 3960; // configuration image of a measured-data file
constexpr int64_t SDO_CONFIG_OFFSET = 4044;  // configuration image of an oscillogram file
constexpr uint32_t SDO_FRAME_HEADER_SIZE = 160;

// Hit total of a record while recording (and of a data file whose measurement had no hits).
constexpr uint32_t MEAS_NO_HIT_TOTAL = 0xFFFFFFFF;
// Oscillograms to record: no limit.
constexpr int32_t MEAS_UNLIMITED_SDO = -1;

// Stop reasons of the record (any other value: stopped by the operator).
constexpr uint32_t STOP_BY_OPERATOR = 0;
constexpr uint32_t STOP_BY_HITS = 1;
constexpr uint32_t STOP_BY_COUNTS = 2;
constexpr uint32_t STOP_BY_FILE_SIZE = 3;
constexpr uint32_t STOP_BY_SDO_COUNT = 4;
constexpr uint32_t STOP_BY_TIME = 5;
constexpr uint32_t STOP_BY_LINK_LOST = 6;

// Limit switches and limit values of the record, by index.
constexpr int LIMIT_TIME = 0; // switches only
constexpr int LIMIT_HITS = 1;
constexpr int LIMIT_COUNTS = 2;
constexpr int LIMIT_FILE_SIZE = 3;
constexpr int LIMIT_SDO = 4;

#pragma pack(push, 1)
struct TAG_FILE_HEADER {
    uint32_t dwMagic;             // 0: ZK_FILE_MAGIC
    uint32_t dwVersion;           // 4
    uint32_t dwSubVersion;        // 8
    uint32_t dwKind;              // 12: FILE_KIND_*
    uint32_t dwContrVersion;      // 16: controller version at the time of writing
    uint32_t dwFlags;             // 20: data file: bit 0 = the hits carry their own gain
    uint32_t dwContrCPIIDVersion; // 24: controller CPIID version at the time of writing
    uint8_t bReserved[68];        // 28: zero
};

struct TAG_MEAS_HEADER {
    uint32_t dwReserved0;       // 0
    uint32_t dwIntervalUnit;    // 4: 1 when the averaging interval is in microseconds (0: seconds)
    char szObject[255];         // 8: object name
    char szOperator[255];       // 263: operator
    char szReference[255];      // 518: reference
    uint8_t bPad773[3];         // 773
    uint32_t dwCommentFlag;     // 776: the comment's length (non-zero when there is a comment)
    char szComment[1000];       // 780
    uint16_t wChanged;          // 1780: header or settings changed later
    uint16_t wDataFileKind;     // 1782: 0 recorded, 1 filtered, 2 by location, 3 merged,
                                //       4 by calibration, 5 restored, 6 sorted
    uint32_t dwMeasHours;       // 1784: maximum measurement time (0:00 means 30 minutes)
    uint32_t dwMeasMinutes;     // 1788
    uint32_t dwScaleHours;      // 1792: initial span of the time axis (0:00 means 60 s)
    uint32_t dwScaleMinutes;    // 1796
    uint32_t dwStartTime;       // 1800
    uint32_t dwStopTime;        // 1804: 0 until the stop
    uint32_t dwInterval;        // 1808: averaging interval (microseconds)
    char szDataFile[255];       // 1812: full path of the measured-data file
    char szConfigFile[255];     // 2067: configuration file in use
    char szSdoFile[255];        // 2322: full path of the oscillogram file
    uint8_t bReserved2577[255]; // 2577
    char szLocGroup[255];       // 2832: location group of a location-filtered file
    uint8_t bPad3087;           // 3087
    int32_t nNumSdo;            // 3088: oscillograms to record; MEAS_UNLIMITED_SDO unlimited
    uint32_t dwNoData;          // 3092: hit data are not written
    uint32_t dwNoParam;         // 3096: parametric records are not written
    uint32_t dwNoNoise;         // 3100: noise records are not written
    uint32_t dwNoSdo;           // 3104: oscillograms are not written
    uint32_t dwUsePreFilter;    // 3108
    uint8_t PreFilter[672];     // 3112: the measurement pre-filter (the kernel's TAGPreFilterData)
    uint32_t dwLocMask;         // 3784
    uint32_t dwLocType;         // 3788
    uint32_t dwLocScheme[7];    // 3792
    uint32_t dwHitTotal;        // 3820: MEAS_NO_HIT_TOTAL while recording
    uint32_t dwLimits[4];       // 3824: hits, counts, file size (KB), oscillograms (by LIMIT_* - 1)
    uint16_t wLimitOn[5];       // 3840: time, hits, counts, file size, oscillograms (by LIMIT_*)
    int16_t nRepeat;            // 3850: restart automatically at a limit
    uint32_t dwStopReason;      // 3852: STOP_BY_*
    uint8_t bReserved3856[8];   // 3856
};

struct TAG_SDO_HEADER {
    uint32_t dwFrames;          // 0: frames in the file (0 at start, the count at stop)
    uint32_t dwFileLength;      // 4: length of the file at stop, before the rewrite (0 at start)
    uint32_t dwBufSize;         // 8: oscillogram buffer size in samples
    uint32_t dwFrameHeaderSize; // 12: SDO_FRAME_HEADER_SIZE
    uint32_t dwDin;             // 16: state word of the digital inputs
    uint8_t bReserved[64];      // 20: zero
};
#pragma pack(pop)

static_assert(sizeof(TAG_FILE_HEADER) == 96);
static_assert(offsetof(TAG_FILE_HEADER, dwKind) == 12);
static_assert(offsetof(TAG_FILE_HEADER, dwFlags) == 20);
static_assert(offsetof(TAG_FILE_HEADER, dwContrCPIIDVersion) == 24);
static_assert(offsetof(TAG_FILE_HEADER, bReserved) == 28);

static_assert(sizeof(TAG_MEAS_HEADER) == 3864);
static_assert(offsetof(TAG_MEAS_HEADER, dwIntervalUnit) == 4);
static_assert(offsetof(TAG_MEAS_HEADER, szObject) == 8);
static_assert(offsetof(TAG_MEAS_HEADER, szOperator) == 263);
static_assert(offsetof(TAG_MEAS_HEADER, szReference) == 518);
static_assert(offsetof(TAG_MEAS_HEADER, dwCommentFlag) == 776);
static_assert(offsetof(TAG_MEAS_HEADER, szComment) == 780);
static_assert(offsetof(TAG_MEAS_HEADER, wChanged) == 1780);
static_assert(offsetof(TAG_MEAS_HEADER, wDataFileKind) == 1782);
static_assert(offsetof(TAG_MEAS_HEADER, dwMeasHours) == 1784);
static_assert(offsetof(TAG_MEAS_HEADER, dwScaleHours) == 1792);
static_assert(offsetof(TAG_MEAS_HEADER, dwStartTime) == 1800);
static_assert(offsetof(TAG_MEAS_HEADER, dwStopTime) == 1804);
static_assert(offsetof(TAG_MEAS_HEADER, dwInterval) == 1808);
static_assert(offsetof(TAG_MEAS_HEADER, szDataFile) == 1812);
static_assert(offsetof(TAG_MEAS_HEADER, szConfigFile) == 2067);
static_assert(offsetof(TAG_MEAS_HEADER, szSdoFile) == 2322);
static_assert(offsetof(TAG_MEAS_HEADER, bReserved2577) == 2577);
static_assert(offsetof(TAG_MEAS_HEADER, szLocGroup) == 2832);
static_assert(offsetof(TAG_MEAS_HEADER, nNumSdo) == 3088);
static_assert(offsetof(TAG_MEAS_HEADER, dwNoData) == 3092);
static_assert(offsetof(TAG_MEAS_HEADER, dwNoSdo) == 3104);
static_assert(offsetof(TAG_MEAS_HEADER, dwUsePreFilter) == 3108);
static_assert(offsetof(TAG_MEAS_HEADER, PreFilter) == 3112);
static_assert(offsetof(TAG_MEAS_HEADER, dwLocMask) == 3784);
static_assert(offsetof(TAG_MEAS_HEADER, dwLocType) == 3788);
static_assert(offsetof(TAG_MEAS_HEADER, dwLocScheme) == 3792);
static_assert(offsetof(TAG_MEAS_HEADER, dwHitTotal) == 3820);
static_assert(offsetof(TAG_MEAS_HEADER, dwLimits) == 3824);
static_assert(offsetof(TAG_MEAS_HEADER, wLimitOn) == 3840);
static_assert(offsetof(TAG_MEAS_HEADER, nRepeat) == 3850);
static_assert(offsetof(TAG_MEAS_HEADER, dwStopReason) == 3852);
static_assert(offsetof(TAG_MEAS_HEADER, bReserved3856) == 3856);

static_assert(sizeof(TAG_SDO_HEADER) == 84);
static_assert(offsetof(TAG_SDO_HEADER, dwBufSize) == 8);
static_assert(offsetof(TAG_SDO_HEADER, dwFrameHeaderSize) == 12);
static_assert(offsetof(TAG_SDO_HEADER, dwDin) == 16);

static_assert(MEAS_HEADER_OFFSET == int64_t(sizeof(TAG_FILE_HEADER)));
static_assert(DATA_CONFIG_OFFSET == MEAS_HEADER_OFFSET + int64_t(sizeof(TAG_MEAS_HEADER)));
static_assert(SDO_CONFIG_OFFSET == SDO_HEADER_OFFSET + int64_t(sizeof(TAG_SDO_HEADER)));

class CFileHeaders
{
public:
    // ---- Building ---------------------------------------------------------------------------
    // A common header: magic, the given values, 68 zero bytes.
    static TAG_FILE_HEADER MakeFileHeader(uint32_t kind, uint32_t version, uint32_t subVersion,
                                          uint32_t contrVersion = 0, uint32_t flags = 0,
                                          uint32_t contrCPIIDVersion = 0);
    // The header of a measured-data file as this system writes it (version 43, sub-version 0);
    // flags bit 0 = recordGain != 0.
    static TAG_FILE_HEADER MakeDataFileHeader(uint32_t contrVersion, int recordGain,
                                              uint32_t contrCPIIDVersion);
    // The header of an oscillogram file (version 22, sub-version 0, flags 0).
    static TAG_FILE_HEADER MakeSdoFileHeader(uint32_t contrVersion, uint32_t contrCPIIDVersion);
    // What a measured-data file written at start holds, whatever the record held before: not
    // changed, kind "as recorded", no location mask, no location group.
    static void PrepareDataRecord(TAG_MEAS_HEADER* rec);
    // The summary of a new oscillogram file: zeros, the buffer size, frame header size 160 and
    // the digital-input word.
    static void ResetSdoHeader(TAG_SDO_HEADER* sdo, uint32_t oscSize, uint32_t din);

    // ---- Checking and reading (the file positioned by the caller) ---------------------------
    // Checks a header in memory. dataFile non-zero: a measured-data file is expected (version up
    // to 43, any sub-version); *gain (when given) receives bit 0 of the flags. dataFile zero: an
    // oscillogram file (version up to 22, sub-version 0); *sdoVersion (when given) receives the
    // version. Errors (strings 10000, 146, 159) are shown and give 0; nothing is changed then.
    static int CheckFileHeader(const TAG_FILE_HEADER* header, int dataFile, int* gain = nullptr,
                               int32_t* sdoVersion = nullptr);
    // Reads 96 bytes at the file's position and checks them. 0 for no file or buffer, for a
    // short read (no message) and for a read error (shown through the kernel, when one is given,
    // for the file's path).
    static int ReadFileHeader(QFile* file, TAG_FILE_HEADER* header, int dataFile, int* gain = nullptr,
                              int32_t* sdoVersion = nullptr, CKernel* kernel = nullptr);
    // Reads the 3864-byte record; 1 exactly when all of it was read. Read errors as above.
    static int ReadMeasHeader(QFile* file, TAG_MEAS_HEADER* rec, CKernel* kernel = nullptr);
    // Reads the 84-byte summary; 1 exactly when all of it was read, with *frames (when given) =
    // its frame count. Read errors as above.
    static int ReadSdoHeader(QFile* file, TAG_SDO_HEADER* sdo, int* frames = nullptr,
                             CKernel* kernel = nullptr);

    // ---- Writing -----------------------------------------------------------------------------
    // Writes header, record and (when given) summary at the file's position and flushes. 1 on
    // success; 0 with *error (when given) describing the failure: the operating system's error,
    // or disk full (cause 13, system code -1) when fewer bytes than asked were written.
    static int WriteHeads(QFile* file, const TAG_FILE_HEADER& header, const TAG_MEAS_HEADER& rec,
                          const TAG_SDO_HEADER* sdo = nullptr, CFileException* error = nullptr);
    // The rewrite at stop: the record at offset 96 and (when given) the summary right behind it at
    // 3960, flushed; the file's position is restored afterwards. Result and errors as WriteHeads.
    static int RewriteMeasHeader(QFile* file, const TAG_MEAS_HEADER& rec, const TAG_SDO_HEADER* sdo = nullptr,
                                 CFileException* error = nullptr);
    // The text of a time marker appended to the record stream of a measured-data file that is
    // closed, behind what was recorded: only while the file at path is still the one of the
    // measurement that started at startTime (its heads say so). 1 on success; 0 with *error (when
    // given): the operating system's error, disk full as above, or an invalid file (cause 6) for
    // one that is no longer that measurement's file.
    static int AppendMarkerText(const QString& path, uint32_t startTime, uint32_t number, const QString& text,
                                CFileException* error = nullptr);
};
