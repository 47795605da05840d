// CGroup: the set-up record of one location group: name, location type, object dimensions,
// sensors and their coordinates, antennas (location zones), location filter, display and location
// options, attenuation, the zones of the location criterion, the E-f clusters and the byte blocks
// that keep the layout of the group's windows. The set-up keeps an array of them, location
// settings files store them, and the location manager builds its groups from them and fills them
// back from its groups when it edits or saves a location.
//
// Copies are deep: a copied record owns its own points, antennas, blocks, attenuation table and
// zone records.
#pragma once

#include "LocCritData.h"
#include "LocRecords.h"
#include "common/AttenTable.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class CGroup
{
public:
    // Number of the record's byte blocks (window states of the group's windows, see CLocalMan).
    static constexpr int kBlocks = 11;

    CGroup();
    virtual ~CGroup() = default;
    CGroup(const CGroup&) = default;
    CGroup& operator=(const CGroup&) = default;

    int32_t m_nType = LOC_TYPE_LINEAR; // location type code
    int32_t m_bInUse = 1;
    QString m_strName;                  // at most 15 characters
    std::vector<CLocalPoint> m_aPoints; // 2-D sensor points
    std::vector<CLocalPoint3D> m_aPoints3D;
    int32_t m_nChannels = 0;   // sensors of the group
    int32_t m_nRowSensors = 3; // sensors in one ring of a cylinder, sphere or cone
    int32_t m_nAntenna = ANTENNA_TRIADS;
    int32_t m_bQuadCheck = 0;    // quad antenna: verification on
    int32_t m_nQuadResidual = 0; // quad antenna: allowed residual, mm (program-wide cluster size X)
    int32_t m_bVelocityFit = 0;  // quad antenna: velocity search on
    int32_t m_nVelocityFitHigh = 6000;
    int32_t m_nVelocityFitLow = 1000;
    int32_t m_nCellSize = 10;     // arbitrary antenna: grid cell, mm
    int32_t m_nMaxRegion = 10000; // arbitrary antenna: largest region, m^2
    uint16_t m_nMinBurstHits = 3;
    uint16_t m_nMaxUsedHits = 3;
    uint16_t m_bSilentCheck = 0;
    uint16_t m_nMaxSilent = 0;
    uint8_t m_abReserved1[8] = {};
    std::vector<CTriad> m_aTriads;
    std::vector<CQuad> m_aQuads;
    int32_t m_nZones = 0; // antennas in m_aTriads (antenna kind non-zero) or m_aQuads (kind 0)
    int32_t m_nLength = 0;
    int32_t m_nWidth = 10;
    int32_t m_nHeight = 10;
    int32_t m_nVelocity = 3000; // m/s
    int32_t m_nHead1Depth = 0;
    int32_t m_bHead1 = 0;
    int32_t m_nHead2Depth = 0;
    int32_t m_bHead2 = 0;
    int32_t m_nHeadOption = 1;
    int32_t m_nCutoffZone = 200; // mm; linear: bars of the location map; picture: a colour
    int32_t m_nSensorSize = 3;
    int32_t m_nSphereExtra = 0;
    int32_t m_nCoordAction = 1; // location filter: 0 delete, 1 keep the events inside
    // Location filter: X on, Y on, Z on, X lower, X upper, Y lower, Y upper, Z lower, Z upper.
    std::array<int32_t, 9> m_aCoordFilter = {};
    uint8_t m_bSaveFiltered = 0;
    uint8_t m_bKeepUnlocated = 0;
    uint16_t m_nPage = 0;
    QString m_strFilteredFile;
    int32_t m_bAmpWindow = 0;
    int32_t m_nAccumMode = 1;     // 0 every located hit, 1 the first hit of each event
    int32_t m_nAmpWindowMode = 1; // 1 mean, 0 largest amplitude of a cluster, 2 individual
    double m_dAttenuation = 1.5;  // dB/m
    std::vector<TAGAttenPoint> m_pAttenTable;
    int32_t m_nAttenMode = 0; // 0 fixed, 1 fitted, 2 table
    int32_t m_nSchemeVariant = 0;
    int32_t m_nSchemeWord = 0;
    int32_t m_nSchemeOpt1 = 0; // keep the shape of objects in 2-D windows
    int32_t m_nSchemeOpt2 = 0; // keep results outside the location zones
    int32_t m_bAccumWindow = 0;
    std::array<int32_t, 2> m_aSchemeOffset = {};
    int32_t m_bAmpCriterion = 0;
    int32_t m_nAmpCriterionTol = 0;
    int32_t m_bAmpDifference = 0;
    int32_t m_nAmpDifference = 10;
    int32_t m_bTimeDifference = 0;
    int32_t m_nTimeDifference = 3;
    int32_t m_bDeadTime = 0;
    int32_t m_nDeadTime = 0;
    int32_t m_nLocTimeRef = 0; // 0 start of the hit, 1 time of its largest amplitude
    uint16_t m_bParamGate = 0;
    int16_t m_nGateMode = 0;
    int32_t m_nGateFrom = 0;
    int32_t m_nGateTo = 0;
    uint16_t m_nGateInput = 0;
    uint16_t m_nGateChannel = 0;
    uint8_t m_abReserved2[8] = {};
    TAGPackFilterData m_PackFilter = {};
    std::array<std::vector<uint8_t>, kBlocks> m_Blocks; // byte blocks 1 to 11 (length = size)
    int32_t m_bAuxBlock = 0;
    std::array<char, 260> m_AuxBlock = {}; // fixed 8-bit text field (mesh file name)
    int32_t m_bLocCriterion = 0;
    std::vector<TAGLocCritData> m_pZoneRecs;
    int32_t m_bEfClusters = 0;
    std::array<int32_t, 15> m_EfClusters;

    // The record uses 3-D points: types 5 and 6, antenna kind 2, and type 7 with antenna kind 0.
    bool Uses3DPoints() const;
    // Dimension check of the set-up: 1 valid, 0 invalid.
    int CheckDimensions() const;
    // The largest size or coordinate of a location scheme, mm (67 km): sums and differences of a few
    // of them stay within 32 bits.
    static constexpr int32_t kMaxExtent = int32_t(1) << 26;
    // The record's sizes, depths, sensor image size and cut-off zone lie within 0 to kMaxExtent, its
    // shifts and sensor coordinates within -kMaxExtent to kMaxExtent, and its antenna kind is one of
    // the three; a file's record outside them is refused as damaged.
    bool IsWithinExtent() const;
    // A new location type (different from the old one): the settings that depend on it return to
    // their defaults and the sensors and antennas are emptied.
    void ResetForTypeChange();
    // The value the type choice sets each time (cut-off zone, sensor image size).
    void ApplyTypeValue();
    // Number of points a location settings file holds for the record (the cone: as held); none
    // for a sphere of variant 0 with fewer than two channels or no sensors per ring.
    int64_t FilePointCount() const;
};
