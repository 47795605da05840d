// The calibration settings set: the channel count the settings were made for, the TAGCalibrParams
// record, the channel, emitter and fixed lists (0-based channel numbers), the statistics source
// file name, the hardware profile name and three opaque window-state blobs (1: the calibration
// window's page state, 2: the accumulation window's, 3: carried along). It is what a .clb file
// holds and what the settings dialog carries between the location manager and the engine.
//
// .clb file, little-endian: the 96-byte common header (kind 0xAA08, version 2, sub-version 1),
// u32 channel count, the 776-byte record, the three lists each as u32 length and u32 entries,
// the statistics file name (260-byte fixed text field), the profile name (256-byte fixed text
// field), then the three blobs each as u32 length and that many bytes. A file of lists of lengths
// A, B, C and blobs of m1, m2, m3 bytes is 1416 + 4(A+B+C) + m1 + m2 + m3 bytes long.
#pragma once

#include "CalibrParams.h"

#include <QString>

#include <cstdint>
#include <vector>

class ICalibrEnv;
class QFileDevice;

class CCalibrSettings
{
public:
    static constexpr uint32_t CLB_VERSION = 2;
    static constexpr uint32_t CLB_SUBVERSION = 1;
    static constexpr int STAT_FILE_FIELD = 260; // bytes of the statistics file name field
    static constexpr int PROFILE_FIELD = 256;   // bytes of the profile name field
    static constexpr int BLOB_COUNT = 3;
    // Size of a file with empty lists and blobs.
    static constexpr int64_t MIN_FILE_SIZE = 1416;

    CCalibrSettings();

    // A new calibration for channels: empty lists, the record's defaults (names and blobs kept).
    void SetNew(uint32_t channels);

    // Replaces the three blobs by copies of the given ones; nothing at all when lengths or blob 1
    // is null. For each blob the held length becomes 0, then the given length once its copy was
    // allocated (a blob that cannot be allocated stays empty).
    void SetCfgBlocks(const void* blob1, const void* blob2, const void* blob3, const uint32_t* lengths);
    // The held length of a blob, and its bytes (null when empty).
    uint32_t CfgLength(int i) const { return m_nCfgLen[i]; }
    const uint8_t* CfgBlock(int i) const { return m_Cfg[i].empty() ? nullptr : m_Cfg[i].data(); }

    // Reads a .clb file opened for reading (positioned at its start) into the set. 1 when the file
    // was accepted; otherwise 0 with the set unchanged: a wrong magic, kind or version is told with
    // strings 10000, 150 and 10016, a read error or a file that ends before what it declares with
    // the kernel's file-error message.
    int Read(QFileDevice& file, ICalibrEnv& env);
    // Opens path for reading and reads it; an open failure is reported as a file error.
    int Load(const QString& path, ICalibrEnv& env);
    // Writes the header and the body to a file opened for writing; 1 when everything was written,
    // else the error is reported (a short write as a full disk) and 0 returned.
    int Write(QFileDevice& file, ICalibrEnv& env);
    // Writes the set to path: a new file replaces the old one only when complete. 1 on success.
    int Save(const QString& path, ICalibrEnv& env);

    uint32_t m_nChannels = 0;
    TAGCalibrParams m_Params;
    std::vector<uint32_t> m_ChanList;
    std::vector<uint32_t> m_EmitList;
    std::vector<uint32_t> m_FixedList;
    QString m_strStatFile; // at most 259 characters
    QString m_strProfile;  // at most 255 characters
    // Held blob lengths: a length that does not match the held bytes (as 0xFFFFFFFF) is written
    // as 0 and set to 0.
    uint32_t m_nCfgLen[BLOB_COUNT] = {};

private:
    std::vector<uint8_t> m_Cfg[BLOB_COUNT];
};
