// The hardware manager's configuration blocks: the general hardware record (21), the
// auto-threshold record (22), the network device list (37), the export parameter record (38), and
// the rules that need no kernel: defaults, the repairs applied on reading, the upgrade of older
// export records and the device lists derived from the channel records. Blocks 1 (channel records)
// and 251 (profiles) are laid out in ChanRecord.h and ProfileRecord.h; block 253 (controllers) is
// carried as opaque 40-byte records of the data manager.
#pragma once

#include "ChanRecord.h"

#include <QString>

#include <cstdint>
#include <vector>

// Configuration block numbers of the hardware manager.
inline constexpr uint32_t HW_BLOCK_CHANNELS = 1;
inline constexpr uint32_t HW_BLOCK_GENERAL = 21;
inline constexpr uint32_t HW_BLOCK_AUTOTHRESH = 22;
inline constexpr uint32_t HW_BLOCK_NETDEVICES = 37;
inline constexpr uint32_t HW_BLOCK_EXPORT = 38;
inline constexpr uint32_t HW_BLOCK_PROFILES = 251;
inline constexpr uint32_t HW_BLOCK_CONTROLLERS = 253;

inline constexpr uint32_t NET_DEVICE_SIZE = 88;
inline constexpr uint32_t CONTROLLER_RECORD_SIZE = 40;
inline constexpr uint32_t CONTROLLER_CHANNELS = 24; // controller (service) channels per controller
inline constexpr uint32_t EXPORT_PAGES = 7;
inline constexpr uint32_t EXPORT_ITEMS = 63;

#pragma pack(push, 1)

// Block 21: the general hardware record.
struct TAGGeneralCfg {
    char szParName[4][256];     // 0: names of parametric inputs 1-4 (fixed text fields)
    uint32_t nPageSize;         // 1024: page size of the text view, lines
    uint32_t nDin;              // 1028: reference voltage for dB values, nV
    uint32_t nSingleNumber;     // 1032: channel numbering: 0 device and channel, 1 through
    char chSep;                 // 1036: separator of double numbering
    char chSepEnd;              // 1037: its terminating zero
    char chMirrorSep;           // 1038: separator of mirrored channels in location
    char chMirrorSepEnd;        // 1039: its terminating zero
    uint32_t bAutoSaveCfg;      // 1040: ask to save the configuration at exit
    uint32_t bOscAutoScale;     // 1044: scale oscillograms to their maximum
    uint32_t bServiceData;      // 1048: save service diagnostic data
    uint32_t bOnLineSpect;      // 1052: spectral analysis during acquisition
    uint32_t bRefinedSpect;     // 1056: refined spectrum in post-processing
    uint32_t crTotal;           // 1060: colour of the lines of total parameters (COLORREF)
    uint32_t bParCoefChanged;   // 1064: parametric coefficients are not the defaults
    uint32_t bNoOscPause;       // 1068: do not stop the oscillograph while paused
    uint32_t bNoLegend;         // 1072: do not show the legend in the oscillogram window
    uint32_t bProtocol;         // 1076: keep the protocol file
    uint32_t nLineThickness;    // 1080: thickness of information lines, 0-10
    uint32_t bCalibSyncOsc;     // 1084: synchronous oscillograph during calibration (first copy)
    uint8_t bReserved1088[4];   // 1088
    uint16_t nInfoTimeout;      // 1092: information packet time-out, ms
    uint16_t nStartTimeout;     // 1094: start confirmation time-out, ms
    uint32_t bTempMonitor;      // 1096: monitor the temperature of the hardware
    uint32_t bAlarmCts;         // 1100: accompany alarms by resetting the serial port's CTS line
    uint32_t nCtsPort;          // 1104: serial port choice for the CTS line
    uint32_t bSyncStatic;       // 1108: static mode of the synchronous text view
    uint8_t bReserved1112[4];   // 1112
    uint32_t bCalibSyncOsc2;    // 1116: synchronous oscillograph during calibration (second copy)
    uint32_t bFullVersion;      // 1120: ask the hardware for its full version
    uint16_t nNetTimeout;       // 1124: network connection time-out, ms
    uint16_t nNetAttempts;      // 1126: allowed failed network connection attempts
    uint16_t nCmdTimeout;       // 1128: command confirmation time-out, ms
    uint16_t nCmdAttempts;      // 1130: allowed failed command attempts
    uint8_t bReserved1132[952]; // 1132
    uint32_t nLengthUnit;       // 2084: length unit code (0 mm, 1 cm, 2 dm, 3 m)
    char szProtocolFile[256];   // 2088: protocol file name (fixed text field; last byte 0)
    uint8_t bReserved2344[768]; // 2344
};
static_assert(sizeof(TAGGeneralCfg) == 3112);
static_assert(offsetof(TAGGeneralCfg, nPageSize) == 1024);
static_assert(offsetof(TAGGeneralCfg, nInfoTimeout) == 1092);
static_assert(offsetof(TAGGeneralCfg, nNetTimeout) == 1124);
static_assert(offsetof(TAGGeneralCfg, nLengthUnit) == 2084);
static_assert(offsetof(TAGGeneralCfg, szProtocolFile) == 2088);

// Block 22: the auto-threshold record.
struct TAGAutoThreshCfg {
    int32_t nWord0;     // 0
    int32_t nParams[5]; // 4: the five auto-threshold parameters
    int32_t nWords[16]; // 24
};
static_assert(sizeof(TAGAutoThreshCfg) == 88);

// Block 37: one network device.
struct TAGNetDevice {
    uint8_t bAddr[4];       // 0: IPv4 address, most significant byte first
    int32_t nRunState;      // 4: connection identifier the driver gives when connecting (0 after reading)
    int32_t nState;         // 8: connection state: negative no answer yet, 0 connected, 1 not connected
    uint16_t nMinAddress;   // 12: smallest module address seen on the input
    uint16_t nAttempts;     // 14: connection attempts made
    uint16_t nInputNum[8];  // 16: display numbers of the modules (slot i: module slot i)
    uint16_t nModuleKey[8]; // 32: module addresses in the order of the last connection packet
    uint16_t nRunWord;      // 48: attempts after a connection packet that listed no module
    uint8_t bRest[38];      // 50: carried as read
};
static_assert(sizeof(TAGNetDevice) == NET_DEVICE_SIZE);

// Block 38: the export parameter record; a page is a page switch and 63 item switches.
struct TAGExportPage {
    int32_t bOn;
    int32_t bItem[EXPORT_ITEMS];
};
static_assert(sizeof(TAGExportPage) == 256);

struct TAGExportData {
    uint32_t nLength; // 0: always 1800
    uint32_t nPages;  // 4: 7
    TAGExportPage Page[EXPORT_PAGES];
};
static_assert(sizeof(TAGExportData) == 1800);

#pragma pack(pop)

namespace zk::hard
{

// The general record's defaults; the four input names are given. Fields without a default keep
// their value.
void SetGeneralDefaults(TAGGeneralCfg& g, const QString (&parNames)[4]);

// Repairs of a general record that has been read: each of the six network and confirmation
// values that is 0 gets its default (10000, 3, 5000, 3, 1000, 1000); a reference voltage of 0
// becomes 1000 nV (every dB conversion divides by it); the text fields are terminated.
void RepairGeneralCfg(TAGGeneralCfg& g);

// The auto-threshold record's defaults: word 0 and words 6-21 zero, parameters 12, 12, 16, 1, 6.
void SetAutoThreshDefaults(TAGAutoThreshCfg& a);

// The export record from block 38 as stored (null or length 0: absent), upgraded to 7 pages.
// Older records of 1032 and 1544 bytes get the pages added since; longer ones are taken up to
// 1800 bytes.
void LoadExportData(TAGExportData& e, const void* block, uint32_t length);

// The network device list from block 37: length / 88 records with their run-time fields zeroed.
std::vector<TAGNetDevice> LoadNetDevices(const void* block, uint32_t length);

// Number of channels in block 1 of the given length: length / (profiles x 1168); 0 for no profiles.
uint32_t ChannelCountOfBlock(uint64_t length, uint32_t profiles);

// The line-size (modules per line) contribution of a channel on a line: one module in the line's
// byte, 0 for no line and for lines beyond the four bytes of the word.
uint32_t LineMaskBit(uint32_t line);

// Module number of a channel on its line: (channel number - 1) minus the module counts of the lines
// before its line (bytes 0 to line - 2 of the device's modules-per-line word).
int32_t ModuleOnLine(uint32_t chanOnDevice, uint32_t line, uint32_t modulesPerLine);

// The three device lists the channel names and the controller set-up read, rebuilt from the
// channels' current records in channel order: a channel whose display number is new opens a device
// (1 channel, its line's mask bit); otherwise the device's channel count becomes the channel's
// number on the device, lowered by 1 and with the line's module counted when the channel is on a
// line.
struct SDeviceLists {
    std::vector<uint32_t> chanPerDevice;
    std::vector<uint32_t> modulesPerLine;
    std::vector<uint32_t> displayNums;
    void Clear();
    void AddChannel(const TAGChanRecord& current);
};

// Text of an IPv4 address kept most significant byte first.
QString NetAddressText(const uint8_t (&addr)[4]);

} // namespace zk::hard
