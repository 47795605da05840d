/*
 * Turns a set of location groups into the byte layout of a location settings file and back. Saving
 * goes from SaveFile through MakeHeader and StoreData to WriteRecord, which appends a group's
 * items to a growing buffer. Loading goes from LoadFile through the header check and RestoreData
 * to ReadRecord, which takes the same items in the same order and fills in defaults for what older
 * sub-versions lack. No field carries a tag, so writer and reader must change together: one item
 * added on one side shifts everything after it. The loaded groups collect in an SRestored and
 * reach the members after the last check and question.
 */
#include "LocSetupData.h"

#include "LocEnv.h"
#include "LocStrings.h"
#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "files/FileHeaders.h"
#include "files/FilePrompt.h"
#include "files/HeadReader.h"
#include "kernel/FileException.h"

#include <QFile>
#include "common/SaveFile.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace
{

// The largest location settings file read (far above any real set-up).
constexpr qint64 kMaxFileSize = qint64(256) << 20;

// A location settings file: this version, a sub-version up to this system's, at most kMaxFileSize
// bytes; another kind or a larger file is no location file.
constexpr SHeadRule kLfgHead{.kind = FILE_KIND_LOCATION,
                             .version = {SVersionRule::equal, CLocSetupData::kVersion},
                             .subVersion = {SVersionRule::atMost, CLocSetupData::kSubVersion},
                             .maxFileSize = kMaxFileSize,
                             .kindText = zk::locstr::WRONG_LOCATION_FILE,
                             .sizeText = zk::locstr::WRONG_LOCATION_FILE};

// These bits sit in bits 16 to 23 of the format word, and RestoreData shifts them down before they
// are tested. Together they make kAllFlags: 0x08 + 0x10 + 0x20 + 0x40 + 0x80 = 0xF8, which is why
// WriteRecord can write the flagged items without a test.
constexpr uint32_t FLAG_BLOCK8 = 0x08;
constexpr uint32_t FLAG_SCHEME_WORD = 0x10;
constexpr uint32_t FLAG_HEIGHT = 0x20;
constexpr uint32_t FLAG_EF = 0x40;
constexpr uint32_t FLAG_BLOCK7 = 0x80;

// Byte widths of the two fixed text fields in a record. They are part of the file layout, so
// another value would make existing files unreadable.
constexpr int NAME_FIELD = 16;
constexpr int PATH_FIELD = 260;

// Sequential little-endian reading of a body; every read checks what remains.
class CReader
{
public:
    // Keeps a pointer into the array and no copy, so the array must stay alive and unchanged while
    // the reader is in use.
    explicit CReader(const QByteArray& b)
        : m_p(reinterpret_cast<const uint8_t*>(b.constData())), m_n(b.size())
    {
    }
    uint64_t Remaining() const { return uint64_t(m_n - m_pos); }
    // Copies n bytes and moves on, or fails without touching out or the position. A failure
    // sticks: later reads fail too, which lets callers read a long run of items and test Ok() once
    // at the end.
    bool Bytes(void* out, uint64_t n)
    {
        // n is compared with what remains instead of being added to the position, so a huge n
        // cannot wrap round and pass.
        if (!m_ok || n > Remaining())
            return m_ok = false;
        // An empty vector may hand over a null pointer, which memcpy must not get even for zero
        // bytes.
        if (n)
            std::memcpy(out, m_p + m_pos, size_t(n));
        m_pos += qsizetype(n);
        return true;
    }
    // Copies the file's bytes straight over v, so T must be trivially copyable and its memory
    // layout, padding included, is the file layout. Reordering or resizing a member of such a
    // struct changes the format.
    template <class T> bool Get(T& v) { return Bytes(&v, sizeof v); }
    uint32_t U32()
    {
        // Starts at 0 so that a failed read gives 0 and not an indeterminate value.
        uint32_t v = 0;
        Get(v);
        return v;
    }
    int32_t I32() { return int32_t(U32()); }
    uint16_t U16()
    {
        uint16_t v = 0;
        Get(v);
        return v;
    }
    // Room for count items of size bytes each in what remains.
    bool Fits(uint64_t count, uint64_t size)
    {
        // Dividing avoids the overflow that count * size could have. With 100 bytes left and items
        // of 24, 100 / 24 = 4, so a count of 4 passes and 5 fails the reader. Calling this before
        // a resize keeps a damaged count from asking for a huge allocation.
        if (!m_ok || (size && count > Remaining() / size))
            return m_ok = false;
        return true;
    }
    bool Ok() const { return m_ok; }
    void Fail() { m_ok = false; }

private:
    const uint8_t* m_p;
    qsizetype m_n;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

// The counterpart of CReader: appends values in their memory form to one byte array. It has no
// failure state, and Put asks the same of its type as CReader::Get.
class CWriter
{
public:
    void Bytes(const void* p, size_t n) { m_b.append(static_cast<const char*>(p), qsizetype(n)); }
    template <class T> void Put(const T& v) { Bytes(&v, sizeof v); }
    void U32(uint32_t v) { Put(v); }
    void I32(int32_t v) { Put(v); }
    void U16(uint16_t v) { Put(v); }
    void Zeros(size_t n) { m_b.append(qsizetype(n), '\0'); }
    QByteArray& Data() { return m_b; }

private:
    QByteArray m_b;
};

// Writes exactly NAME_FIELD bytes whatever the length of the name. The array is zeroed first, so
// bytes the copy leaves alone go out as 0.
void WriteName(CWriter& w, const QString& name)
{
    char field[NAME_FIELD] = {};
    CopyWideToAnsi(name, field, NAME_FIELD);
    // A name holds at most 15 characters: the ANSI form is terminated in its last byte; the raw
    // UTF-16 form keeps its 0x01 0x01 mark there.
    TerminateFixedText(field, NAME_FIELD);
    w.Bytes(field, NAME_FIELD);
}

void WritePath(CWriter& w, const QString& text)
{
    char field[PATH_FIELD] = {};
    CopyWideToAnsi(text, field, PATH_FIELD);
    w.Bytes(field, PATH_FIELD);
}

// A 32-bit length followed by the bytes. An empty block still takes its four length bytes, which
// ReadBlock counts on.
void WriteBlock(CWriter& w, const std::vector<uint8_t>& block)
{
    w.U32(uint32_t(block.size()));
    if (!block.empty())
        w.Bytes(block.data(), block.size());
}

bool ReadBlock(CReader& r, std::vector<uint8_t>& block)
{
    const uint32_t n = r.U32();
    // The length is checked before the resize, so a damaged one is refused without allocating for
    // it.
    if (!r.Fits(n, 1))
        return false;
    block.resize(n);
    return r.Bytes(block.data(), n);
}

// Writes the layout of the newest sub-version. ReadLegend must take the items in this order.
void WriteLegend(CWriter& w, const TAGClusterLegend& l)
{
    for (int32_t c : l.nCountColors)
        w.I32(c);
    for (int32_t c : l.nAmpColors)
        w.I32(c);
    for (int32_t b : l.nCountBounds)
        w.I32(b);
    for (int32_t b : l.nAmpBounds)
        w.I32(b);
    w.I32(l.nLengthX);
    w.I32(l.nWidthY);
    w.I32(l.nHeightZ);
    w.I32(l.nCountMode);
}

// false when a cell size is negative or larger than the cluster set-up takes: the maps lay their
// grids out in ints from them (0 stays: the maps take a cell of at least 1 mm).
bool ReadLegend(CReader& r, uint32_t sub, TAGClusterLegend& l)
{
    for (int32_t& c : l.nCountColors)
        c = r.I32();
    for (int32_t& c : l.nAmpColors)
        c = r.I32();
    for (int32_t& b : l.nCountBounds)
        b = r.I32();
    for (int32_t& b : l.nAmpBounds)
        b = r.I32();
    l.nLengthX = r.I32();
    l.nWidthY = r.I32();
    // The height came with sub-version 1 and the count mode with 5; older files get 200 and 0
    // here. Reading them regardless would swallow the group count that follows.
    l.nHeightZ = sub >= 1 ? r.I32() : 200;
    l.nCountMode = sub >= 5 ? r.I32() : 0;
    // Both ends of the range are allowed. A read that ran out of bytes gives 0 and passes this
    // test, so the caller has to check Ok() as well.
    const auto size = [](int32_t v) { return v >= 0 && v <= CClusterParams::kMaxBound; };
    return size(l.nLengthX) && size(l.nWidthY) && size(l.nHeightZ);
}

// The record as written: the sphere's extra image count is derived from its points first.
int64_t PointsToWrite(const CGroup& g, int32_t* sphereExtra)
{
    *sphereExtra = g.m_nSphereExtra;
    // A sphere with a non-zero variant stores how many points it has beyond its channels: 8 points
    // and 6 channels give 8 - 6 = 2. Variant 2 stores 0. The count goes out through sphereExtra,
    // since the record holds it next to the variant.
    if (g.m_nType == LOC_TYPE_SPHERE && g.m_nSchemeVariant != 0) {
        *sphereExtra = g.m_nSchemeVariant == 2 ? 0 : int32_t(g.m_aPoints.size()) - g.m_nChannels;
        // A scratch group with just these fields lets FilePointCount work from the derived count
        // while g, which is const, keeps its own. The reader calls the same function on the stored
        // values, so both sides arrive at the same number of points.
        CGroup copy;
        copy.m_nType = LOC_TYPE_SPHERE;
        copy.m_nSchemeVariant = g.m_nSchemeVariant;
        copy.m_nChannels = g.m_nChannels;
        copy.m_nSphereExtra = *sphereExtra;
        return copy.FilePointCount();
    }
    return g.FilePointCount();
}

// Appends one group in the layout of kSubVersion with the flagged items included. The order of the
// calls is the file format and mirrors ReadRecord.
void WriteRecord(CWriter& w, const CGroup& g)
{
    w.I32(g.m_bInUse);
    WriteName(w, g.m_strName);
    w.I32(g.m_nVelocity);
    w.I32(g.m_nCutoffZone);
    w.I32(g.m_nSensorSize);
    w.I32(g.m_nLength);
    w.I32(g.m_nWidth);
    w.I32(g.m_nHeight);
    w.I32(g.m_nType);
    w.I32(g.m_bAmpWindow);
    w.U16(uint16_t(g.m_nAmpWindowMode));
    w.U16(uint16_t(g.m_nAccumMode));
    w.Put(g.m_dAttenuation);
    w.I32(g.m_nSchemeWord);
    w.I32(g.m_bAccumWindow);
    w.Put(g.m_PackFilter);
    w.I32(g.m_aSchemeOffset[0]);
    w.I32(g.m_aSchemeOffset[1]);
    w.I32(g.m_bAmpCriterion);
    w.I32(g.m_bAmpDifference);
    w.I32(g.m_nAmpDifference);
    w.I32(g.m_bTimeDifference);
    w.I32(g.m_nTimeDifference);
    w.I32(g.m_bDeadTime);
    w.I32(g.m_nDeadTime);
    w.I32(g.m_nLocTimeRef);
    w.I32(g.m_nAttenMode);
    w.U16(g.m_bParamGate);
    w.U16(uint16_t(g.m_nGateMode));
    w.I32(g.m_nGateFrom);
    w.I32(g.m_nGateTo);
    w.U16(g.m_nGateInput);
    w.U16(g.m_nGateChannel);
    w.I32(g.m_nAmpCriterionTol);
    // Eight reserved bytes go out as zeros; ReadRecord takes them into m_abReserved2, so contents
    // read from a file are not carried into the next save. The width here must equal the size of
    // that array.
    w.Zeros(8);
    w.I32(g.m_nAntenna);
    w.I32(g.m_bQuadCheck);
    w.I32(g.m_nQuadResidual);
    w.I32(g.m_bVelocityFit);
    w.I32(g.m_nVelocityFitHigh);
    w.I32(g.m_nVelocityFitLow);
    w.I32(g.m_nCellSize);
    w.I32(g.m_nMaxRegion);
    w.U16(g.m_nMinBurstHits);
    w.U16(g.m_nMaxUsedHits);
    w.U16(g.m_bSilentCheck);
    w.U16(g.m_nMaxSilent);
    w.I32(g.m_nSchemeOpt1);
    w.I32(g.m_nSchemeOpt2);
    w.Zeros(8);
    // Stands before the type block because the reader needs the channel count to work out how many
    // points follow.
    w.I32(g.m_nChannels);

    // Type block.
    int32_t sphereExtra = 0;
    const int64_t points = PointsToWrite(g, &sphereExtra);
    switch (g.m_nType) {
    case LOC_TYPE_CYLINDER:
    case LOC_TYPE_CONE:
        // Cylinder and cone share these seven words. The cone adds its point count, which the
        // reader takes from the file; for the other types the reader derives the number from
        // fields it has already read.
        w.I32(g.m_nRowSensors);
        w.I32(g.m_nHead1Depth);
        w.I32(g.m_bHead1);
        w.I32(g.m_nHead2Depth);
        w.I32(g.m_bHead2);
        w.I32(g.m_nHeadOption);
        w.I32(g.m_nSchemeVariant);
        if (g.m_nType == LOC_TYPE_CONE)
            w.U32(uint32_t(points));
        break;
    case LOC_TYPE_SPHERE:
        w.I32(g.m_nSchemeVariant);
        // One word with two meanings, told apart by the variant written just before it: the row
        // sensors for variant 0, otherwise the extra image count.
        w.I32(g.m_nSchemeVariant == 0 ? g.m_nRowSensors : sphereExtra);
        break;
    default:
        break;
    }

    // Points (exactly as many as the type demands; missing ones are written empty) and zones.
    if (g.Uses3DPoints()) {
        for (int64_t i = 0; i < points; ++i)
            w.Put(size_t(i) < g.m_aPoints3D.size() ? g.m_aPoints3D[size_t(i)] : CLocalPoint3D{});
    } else {
        for (int64_t i = 0; i < points; ++i)
            w.Put(size_t(i) < g.m_aPoints.size() ? g.m_aPoints[size_t(i)] : CLocalPoint{});
        // The count comes from m_nZones and not from the vectors, with a negative one written as
        // 0. If m_nZones is 5 and three triads are held, three are written and two empty ones
        // follow, so count and contents agree. A group with 3D points has no zone count in its
        // record.
        const uint32_t zones = uint32_t(std::max(g.m_nZones, 0));
        w.U32(zones);
        for (uint32_t i = 0; i < zones; ++i) {
            // The antenna value, written earlier in the record, tells the reader which of the two
            // zone sizes to use. A filler quad has -1 as its last member, the value ReadRecord
            // gives to quads that lack one.
            if (g.m_nAntenna != ANTENNA_QUADS)
                w.Put(i < g.m_aTriads.size() ? g.m_aTriads[i] : CTriad{});
            else
                w.Put(i < g.m_aQuads.size() ? g.m_aQuads[i] : CQuad{{}, {}, -1});
        }
    }

    w.I32(g.m_nCoordAction);
    w.I32(g.m_aCoordFilter[0]);
    w.I32(g.m_aCoordFilter[1]);
    w.I32(g.m_aCoordFilter[2]);
    for (int i = 3; i < 9; ++i)
        w.I32(g.m_aCoordFilter[size_t(i)]);
    w.Put(g.m_bSaveFiltered);
    w.Put(g.m_bKeepUnlocated);
    w.U16(g.m_nPage);
    WritePath(w, g.m_strFilteredFile);
    for (int i = 0; i < 10; ++i) // blocks 1 to 10 (6, 7 and 8 under their flags, all written)
        WriteBlock(w, g.m_Blocks[size_t(i)]);
    // The auxiliary block has no length word: the flag says whether it follows, and its size is
    // that of the fixed m_AuxBlock array.
    w.I32(g.m_bAuxBlock);
    if (g.m_bAuxBlock)
        w.Bytes(g.m_AuxBlock.data(), g.m_AuxBlock.size());
    w.I32(g.m_bLocCriterion);
    w.U32(uint32_t(g.m_pZoneRecs.size()));
    for (const TAGLocCritData& z : g.m_pZoneRecs)
        w.Put(z);
    w.I32(g.m_bEfClusters);
    for (int32_t v : g.m_EfClusters)
        w.I32(v);
    w.U32(uint32_t(g.m_pAttenTable.size()));
    for (const TAGAttenPoint& p : g.m_pAttenTable)
        w.Put(p);
    // Block 11 stands apart from the other ten because it came with sub-version 9 and follows the
    // attenuation table of sub-version 8.
    WriteBlock(w, g.m_Blocks[10]);
}

// A width older files keep as a radius: doubled; a value whose double has no 32-bit form becomes
// one beyond every scheme's extent, which refuses the record.
int32_t DoubledWidth(int32_t radius)
{
    // Doubling in 64 bits cannot overflow. 1500 gives 3000, while 1200000000 gives 2400000000,
    // above 2147483647, and so becomes INT32_MAX, which IsWithinExtent is left to refuse at the
    // end of the record.
    const int64_t w = int64_t(radius) * 2;
    return w > INT32_MAX || w < INT32_MIN ? INT32_MAX : int32_t(w);
}

// Reads one record; false when the body is damaged.
bool ReadRecord(CReader& r, uint32_t sub, uint32_t flags, int32_t residualDefault, const CLocSetupData& setup,
                CGroup& g, bool* foreignChannels)
{
    // Most reads below go unchecked because a failure in the reader sticks. Checks stand where a
    // value steers the walk or sizes a vector, and once more at the end.
    g.m_bInUse = r.I32();
    char name[NAME_FIELD];
    if (!r.Bytes(name, NAME_FIELD))
        return false;
    g.m_strName = CopyAnsiToWide(name, NAME_FIELD);
    g.m_nVelocity = r.I32();
    g.m_nCutoffZone = r.I32();
    g.m_nSensorSize = r.I32();
    g.m_nLength = r.I32();
    g.m_nWidth = r.I32();
    g.m_nHeight = (flags & FLAG_HEIGHT) ? r.I32() : 0;
    g.m_nType = r.I32();
    if (r.Ok() && (g.m_nType < LOC_TYPE_LINEAR || g.m_nType > LOC_TYPE_CALIBR))
        return false; // no such location type: the record cannot be walked
    g.m_bAmpWindow = r.I32();
    g.m_nAmpWindowMode = r.U16();
    g.m_nAccumMode = r.U16();
    r.Get(g.m_dAttenuation);
    g.m_nSchemeWord = (flags & FLAG_SCHEME_WORD) ? r.I32() : 0;
    g.m_bAccumWindow = sub >= 4 ? r.I32() : 0;
    g.m_PackFilter = {};
    if (sub >= 4)
        r.Get(g.m_PackFilter);
    g.m_aSchemeOffset[0] = r.I32();
    g.m_aSchemeOffset[1] = r.I32();
    g.m_bAmpCriterion = r.I32();
    g.m_bAmpDifference = r.I32();
    g.m_nAmpDifference = r.I32();
    g.m_bTimeDifference = r.I32();
    g.m_nTimeDifference = r.I32();
    g.m_bDeadTime = r.I32();
    g.m_nDeadTime = r.I32();
    g.m_nLocTimeRef = r.I32();
    g.m_nAttenMode = r.I32();
    g.m_bParamGate = r.U16();
    // The cast brings back the sign of a mode stored in 16 bits: 0xFFFF becomes -1, not 65535.
    g.m_nGateMode = int16_t(r.U16());
    g.m_nGateFrom = r.I32();
    g.m_nGateTo = r.I32();
    g.m_nGateInput = r.U16();
    g.m_nGateChannel = r.U16();
    g.m_nAmpCriterionTol = r.I32();
    r.Bytes(g.m_abReserved2, sizeof g.m_abReserved2);
    // These items came with sub-version 2. For older files they keep what the CGroup constructor
    // gave them, apart from the quad residual, which the caller supplies.
    if (sub >= 2) {
        g.m_nAntenna = r.I32();
        g.m_bQuadCheck = r.I32();
        g.m_nQuadResidual = r.I32();
        g.m_bVelocityFit = r.I32();
        g.m_nVelocityFitHigh = r.I32();
        g.m_nVelocityFitLow = r.I32();
        g.m_nCellSize = r.I32();
        g.m_nMaxRegion = r.I32();
        g.m_nMinBurstHits = r.U16();
        g.m_nMaxUsedHits = r.U16();
        g.m_bSilentCheck = r.U16();
        g.m_nMaxSilent = r.U16();
        g.m_nSchemeOpt1 = r.I32();
        g.m_nSchemeOpt2 = r.I32();
        r.Bytes(g.m_abReserved1, sizeof g.m_abReserved1);
        // A stored 0 in these four items means unset and is replaced by a default, so a 0 that is
        // saved comes back as 10, 10000, 3 or 3.
        if (g.m_nCellSize == 0)
            g.m_nCellSize = 10;
        if (g.m_nMaxRegion == 0)
            g.m_nMaxRegion = 10000;
        if (g.m_nMinBurstHits == 0)
            g.m_nMinBurstHits = 3;
        if (g.m_nMaxUsedHits == 0)
            g.m_nMaxUsedHits = 3;
    } else {
        g.m_nQuadResidual = residualDefault;
    }
    g.m_nChannels = r.I32();
    // The type and channel count decide how the rest is walked, so a short body stops here before
    // they are used.
    if (!r.Ok())
        return false;

    // Type block and the number of points.
    int64_t points = 0;
    // Before sub-version 5, cylinder, sphere and bottom records kept a radius where the width is
    // now; their cases double it. The cone's width is taken as it stands.
    const bool oldWidth = sub < 5;
    switch (g.m_nType) {
    case LOC_TYPE_CYLINDER:
        g.m_nRowSensors = r.I32();
        g.m_nHead1Depth = r.I32();
        g.m_bHead1 = r.I32();
        g.m_nHead2Depth = r.I32();
        g.m_bHead2 = r.I32();
        g.m_nHeadOption = r.I32();
        // Just the value 1 is kept as a variant; other values become 0. The word has to be read
        // even so, or the points would start four bytes early.
        if (flags & FLAG_SCHEME_WORD)
            g.m_nSchemeVariant = r.I32() == 1 ? 1 : 0;
        if (oldWidth)
            g.m_nWidth = DoubledWidth(g.m_nWidth);
        // FilePointCount works from the group's own fields, so it has to come after the reads
        // above.
        points = g.FilePointCount();
        break;
    case LOC_TYPE_SPHERE:
        g.m_nSchemeVariant = sub >= 3 ? r.I32() : 0;
        // Mirrors the writer's choice: variant 0 is followed by the row sensors, others by the
        // extra image count, with the row sensors then fixed at 3.
        if (g.m_nSchemeVariant == 0) {
            g.m_nRowSensors = r.I32();
        } else {
            g.m_nSphereExtra = r.I32();
            g.m_nRowSensors = 3;
        }
        if (oldWidth)
            g.m_nWidth = DoubledWidth(g.m_nWidth);
        points = g.FilePointCount();
        break;
    case LOC_TYPE_CONE:
        g.m_nRowSensors = r.I32();
        g.m_nHead1Depth = r.I32();
        g.m_bHead1 = r.I32();
        g.m_nHead2Depth = r.I32();
        g.m_bHead2 = r.I32();
        g.m_nHeadOption = r.I32();
        g.m_nSchemeVariant = r.I32();
        points = r.U32();
        break;
    case LOC_TYPE_BOTTOM:
        // Without the height flag, a bottom record carries its height in the length field. It is
        // moved over and the length cleared; the height read earlier was set to 0 in that case.
        if (!(flags & FLAG_HEIGHT)) {
            g.m_nHeight = g.m_nLength;
            g.m_nLength = 0;
        }
        if (oldWidth)
            g.m_nWidth = DoubledWidth(g.m_nWidth);
        [[fallthrough]];
    default:
        // The channel count is the point count for these types. A negative one turns into a number
        // above two thousand million, -1 into 4294967295, which the Fits check below refuses in a
        // file of accepted size.
        points = uint32_t(g.m_nChannels);
        g.m_nHead1Depth = 0;
        g.m_nHead2Depth = 0;
        g.m_nRowSensors = 2;
        break;
    }
    if (!r.Ok())
        return false;

    // Points and zones.
    g.m_aPoints.clear();
    g.m_aPoints3D.clear();
    g.m_aTriads.clear();
    g.m_aQuads.clear();
    if (g.Uses3DPoints()) {
        // The same check catches a negative result of FilePointCount, which becomes a huge
        // unsigned count here.
        if (!r.Fits(uint64_t(points), sizeof(CLocalPoint3D)))
            return false;
        g.m_aPoints3D.resize(size_t(points));
        for (CLocalPoint3D& p : g.m_aPoints3D) {
            r.Get(p);
            *foreignChannels |= p.nChannel < 0 || uint32_t(p.nChannel) >= setup.m_nSystemChannels;
        }
    } else {
        if (!r.Fits(uint64_t(points), sizeof(CLocalPoint)))
            return false;
        g.m_aPoints.resize(size_t(points));
        for (CLocalPoint& p : g.m_aPoints) {
            // A channel the system lacks does not refuse the record; it sets a flag that LoadFile
            // turns into a question. With 8 system channels, 7 passes and 8 or -1 sets it. The
            // flag gathers over the groups and is not reset here.
            r.Get(p);
            *foreignChannels |= p.nChannel < 0 || uint32_t(p.nChannel) >= setup.m_nSystemChannels;
        }
        const uint32_t zones = r.U32();
        const bool triads = g.m_nAntenna != ANTENNA_QUADS;
        // Quads before sub-version 3 lack their last four bytes, the nInner member. The shorter
        // size serves both the check and the read, so nInner has to remain the last member of
        // CQuad.
        const uint64_t zoneSize = triads ? sizeof(CTriad) : (sub < 3 ? sizeof(CQuad) - 4 : sizeof(CQuad));
        // The second test keeps the count within the signed 32-bit m_nZones.
        if (!r.Fits(zones, zoneSize) || zones > uint32_t(INT32_MAX))
            return false;
        g.m_nZones = int32_t(zones);
        if (triads) {
            g.m_aTriads.resize(zones);
            for (CTriad& t : g.m_aTriads)
                r.Get(t);
        } else {
            g.m_aQuads.resize(zones);
            for (CQuad& q : g.m_aQuads) {
                r.Bytes(&q, zoneSize);
                // The short read left nInner untouched, so it is set here. These older quads are
                // also put into channel order, which newer files are taken to have already.
                if (sub < 3) {
                    q.nInner = -1;
                    CQuad::SortByChannel(q);
                }
            }
        }
    }

    g.m_nCoordAction = r.I32();
    g.m_aCoordFilter[0] = r.I32();
    g.m_aCoordFilter[1] = r.I32();
    // Filters 2, 7 and 8 came with sub-version 1, while 3 to 6 are in every sub-version. The split
    // loop keeps the file order.
    g.m_aCoordFilter[2] = sub >= 1 ? r.I32() : 0;
    for (int i = 3; i < 7; ++i)
        g.m_aCoordFilter[size_t(i)] = r.I32();
    g.m_aCoordFilter[7] = sub >= 1 ? r.I32() : 0;
    g.m_aCoordFilter[8] = sub >= 1 ? r.I32() : 0;
    r.Get(g.m_bSaveFiltered);
    r.Get(g.m_bKeepUnlocated);
    g.m_nPage = r.U16();
    // A page this set-up does not have falls back to the current one: with 4 pages, 0 to 3 are
    // kept and 4 becomes m_nCurPage.
    if (int(g.m_nPage) >= setup.m_nPageCount)
        g.m_nPage = uint16_t(setup.m_nCurPage);
    char path[PATH_FIELD];
    if (!r.Bytes(path, PATH_FIELD))
        return false;
    g.m_strFilteredFile = CopyAnsiToWide(path, PATH_FIELD);

    if (sub >= 7) {
        for (int i = 0; i < 10; ++i) {
            // Indexes 5, 6 and 7 are blocks 6, 7 and 8, present under their own flags. An absent
            // block lacks even its length word, so trying to read it would take the next item for
            // a length.
            const bool present = (i == 5 && !(flags & FLAG_EF)) || (i == 6 && !(flags & FLAG_BLOCK7)) ||
                                         (i == 7 && !(flags & FLAG_BLOCK8))
                                     ? false
                                     : true;
            if (present && !ReadBlock(r, g.m_Blocks[size_t(i)]))
                return false;
        }
        g.m_bAuxBlock = r.I32();
        if (g.m_bAuxBlock && !r.Bytes(g.m_AuxBlock.data(), g.m_AuxBlock.size()))
            return false;
        g.m_bLocCriterion = r.I32();
        const uint32_t k = r.U32();
        if (!r.Fits(k, sizeof(TAGLocCritData)))
            return false;
        g.m_pZoneRecs.resize(k);
        for (TAGLocCritData& z : g.m_pZoneRecs)
            r.Get(z);
        // Zones written before their option bytes existed.
        if (!g.m_pZoneRecs.empty() && g.m_pZoneRecs[0].byNamePos == 0)
            for (TAGLocCritData& z : g.m_pZoneRecs) {
                // The first record decides for the whole list: if its byNamePos is 0, these bytes
                // are set in every zone record of the group.
                z.byShow = 0;
                z.byShow2 = 1;
                z.byNamePos = ZONE_NAME_ABOVE;
            }
        if (flags & FLAG_EF) {
            g.m_bEfClusters = r.I32();
            for (int32_t& v : g.m_EfClusters)
                v = r.I32();
        }
    }
    if (sub >= 8) {
        const uint32_t a = r.U32();
        if (!r.Fits(a, sizeof(TAGAttenPoint)))
            return false;
        g.m_pAttenTable.resize(a);
        for (TAGAttenPoint& p : g.m_pAttenTable)
            r.Get(p);
    }
    if (sub >= 9 && !ReadBlock(r, g.m_Blocks[10]))
        return false;
    // Sizes and coordinates beyond any scheme, or an antenna of no kind: a damaged record.
    return r.Ok() && g.IsWithinExtent();
}

} // namespace

// Starts with a copy of the program's cluster legend. env is kept as a plain pointer and must
// outlive this object. It may be null: file and allocation errors then go unreported, and the
// header words stay 0.
CLocSetupData::CLocSetupData(int pageCount, int curPage, const QStringList& pageNames, CLocEnv* env)
    : m_nPageCount(pageCount), m_nCurPage(curPage), m_aPageNames(pageNames), m_Legend(ProgramClusterLegend()),
      m_pEnv(env)
{
    if (env) {
        m_nContrVersion = env->ContrVersion();
        m_nContrCPIIDVersion = env->ContrCPIIDVersion();
        m_nProgramVersion = env->ProgramVersion();
    }
}

void CLocSetupData::MemFailed(const QString& place, uint64_t bytes) const
{
    if (m_pEnv)
        m_pEnv->MemFailed(place, bytes);
}

int CLocSetupData::CreateStorage(uint32_t count)
{
    try {
        // Replaces what was held before. The four vectors get one length because entry i of each
        // flag vector belongs to group i.
        m_pGroups.assign(count, CGroup());
        m_aGroupChanged.assign(count, 0);
        m_aGeometryChanged.assign(count, 0);
        m_aParamsCurrent.assign(count, 1);
    } catch (const std::bad_alloc&) {
        MemFailed(QStringLiteral("CLinearLocSetupDlg::CreateStorage"), uint64_t(count) * sizeof(CGroup));
        m_pGroups.clear();
        return 0;
    }
    return 1;
}

void CLocSetupData::AddGroups(uint32_t n)
{
    // Taken before the loop because GroupCount grows inside it. Numbering goes on from the present
    // groups: with 3 held and n = 2, the new ones are numbered 4 and 5.
    const uint32_t first = GroupCount();
    for (uint32_t i = first; i < first + n; ++i) {
        CGroup g;
        g.m_strName =
            zk::FormatString<zk::locstr::GROUP_NAME>(int(i + 1));
        g.m_strFilteredFile = g.m_strName + QLatin1Char('.') + zk::LoadString(zk::ids::IDS_DATA_EXT);
        g.m_nPage = uint16_t(m_nCurPage);
        m_pGroups.push_back(std::move(g));
        m_aGroupChanged.push_back(0);
        m_aGeometryChanged.push_back(0);
        m_aParamsCurrent.push_back(1);
    }
    m_bChanged = 1;
}

// An index past the last group gives 0 instead of reading outside the vector.
int CLocSetupData::CheckDimensions(uint32_t index) const
{
    return index < GroupCount() ? m_pGroups[index].CheckDimensions() : 0;
}

QByteArray CLocSetupData::MakeHeader() const
{
    // Zeroed first, so header fields not set below go out as 0. dwFlags carries the program
    // version word, which LoadFile puts into m_nFileVersion.
    TAG_FILE_HEADER h{};
    h.dwMagic = ZK_FILE_MAGIC;
    h.dwVersion = kVersion;
    h.dwSubVersion = kSubVersion;
    h.dwKind = FILE_KIND_LOCATION;
    h.dwContrVersion = m_nContrVersion;
    h.dwFlags = m_nProgramVersion;
    h.dwContrCPIIDVersion = m_nContrCPIIDVersion;
    return QByteArray(reinterpret_cast<const char*>(&h), sizeof h);
}

QByteArray CLocSetupData::StoreData() const
{
    CWriter w;
    // The low half holds the channel count and the flags start at bit 16: 16 channels give
    // 0x00F80010. The reader uses just the flags and compares channels with its own
    // m_nSystemChannels.
    w.U32((m_nSystemChannels & 0xFFFF) | (kAllFlags << 16));
    WriteLegend(w, m_Legend);
    w.U32(GroupCount());
    for (const CGroup& g : m_pGroups)
        WriteRecord(w, g);
    return w.Data();
}

int CLocSetupData::SaveFile(const QString& path)
{
    zk::CSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (m_pEnv)
            m_pEnv->ShowFileError(path, CFileException::FromFile(file, errno));
        return 0;
    }
    const QByteArray bytes = MakeHeader() + StoreData();
    // A short write and a failed commit count alike as failure, and m_bChanged then stays as it
    // was.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        // Taken at once, before another call can change errno.
        const int err = errno;
        if (m_pEnv)
            m_pEnv->ShowFileError(path, CFileException::FromFile(file, err));
        return 0;
    }
    m_bChanged = 0;
    return 1;
}

// Changes no member, but may leave *out half filled when it returns false, so its contents count
// only on true.
bool CLocSetupData::RestoreData(const QByteArray& body, uint32_t sub, bool callerPath, SRestored* out) const
{
    CReader r(body);
    const uint32_t format = r.U32();
    out->formatFlags = (format >> 16) & 0xFF;
    out->legend = m_Legend;
    const bool cellsFit = ReadLegend(r, sub, out->legend);
    const uint32_t n = r.U32();
    // Every record takes far more than 64 bytes.
    if (!r.Ok() || !cellsFit || !r.Fits(n, 64))
        return false;
    // The quad residual for records older than sub-version 2: the cell length from the file's own
    // legend when the caller named the file, otherwise the one from the program's legend.
    const int32_t residual = callerPath ? out->legend.nLengthX : ProgramClusterLegend().nLengthX;
    out->groups.clear();
    // The check above bounds n, so the reserve stays in proportion to the body: 6400 bytes left
    // allow at most 100 groups.
    out->groups.reserve(n);
    out->foreignChannels = false;
    for (uint32_t i = 0; i < n; ++i) {
        CGroup g;
        if (!ReadRecord(r, sub, out->formatFlags, residual, *this, g, &out->foreignChannels))
            return false;
        out->groups.push_back(std::move(g));
    }
    // Bytes left over after the last record do not refuse the file.
    return r.Ok();
}

bool CLocSetupData::PromptFile(CLocEnv& env, QString* path, bool open)
{
    const QString type = QStringLiteral("LFG");
    const QString folder = env.GetFolder(type, open ? 0 : 1, *path);
    if (!CFilePrompt::Ask(path, open, zk::LoadString(zk::locstr::LFG_FILTER),
                          zk::LoadString(zk::locstr::LFG_EXT), *path, folder))
        return false;
    // Reached only after an accepted choice, so a cancelled prompt stores no folder.
    env.StoreFolder(*path, type, open ? 1 : 0);
    return true;
}

int CLocSetupData::LoadFile(const QString& givenPath, int /*flag*/)
{
    using namespace zk::locstr;
    QString path = givenPath;
    // Kept because path is filled in by the prompt. It later decides the residual default,
    // m_bPrompted and whether the program's legend is replaced.
    const bool prompted = path.isEmpty();
    if (prompted && !(m_pEnv && PromptFile(*m_pEnv, &path, true)))
        return 0;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const int err = errno;
        if (m_pEnv)
            m_pEnv->ShowFileError(path, CFileException::FromFile(file, err));
        return 0;
    }
    const qint64 size = file.size();
    TAG_FILE_HEADER h{};
    const CHeadReader::Verdict head = CHeadReader::Read(file, kLfgHead, &h);
    if (head == CHeadReader::kReadFailed || head == CHeadReader::kShort) {
        if (m_pEnv)
            m_pEnv->ShowFileError(path, CFileException(CFileException::endOfFile, 0, path));
        return 0;
    }
    if (head != CHeadReader::kOk)
        return CHeadReader::Refuse(head, kLfgHead);
    // Reading goes on from where CHeadReader::Read left the file, which has to be right behind the
    // header.
    const QByteArray body = file.read(size - qint64(sizeof h));
    if (body.size() != size - qint64(sizeof h)) {
        if (m_pEnv)
            m_pEnv->ShowFileError(path, CFileException::FromFile(file, errno));
        return 0;
    }
    file.close();

    SRestored restored;
    if (!RestoreData(body, h.dwSubVersion, !prompted, &restored))
        return CMsgMan::ErrMsg(WRONG_LOCATION_FILE);
    // With no groups held there is nothing to ask. Answering no appends: 2 present groups and 3
    // from the file make 5. The answer is acted on further down, because the channel question can
    // still cancel the load.
    const bool replace = m_pGroups.empty() || CMsgMan::YesNoMsg(DELETE_GROUPS);
    if (restored.foreignChannels && !CMsgMan::YesNoMsg(MISSING_CHANNELS))
        return 0;

    // Everything read and accepted: the file's groups replace or follow the present ones.
    if (replace) {
        m_pGroups.clear();
        m_aGroupChanged.clear();
        m_aGeometryChanged.clear();
        m_aParamsCurrent.clear();
    }
    for (CGroup& g : restored.groups) {
        m_pGroups.push_back(std::move(g));
        m_aGeometryChanged.push_back(0);
        m_aGroupChanged.push_back(0);
        m_aParamsCurrent.push_back(1);
    }
    // The file's legend takes over even when its groups were appended to present ones.
    m_Legend = restored.legend;
    // A file named by the caller also sets the program-wide legend, which later CLocSetupData
    // objects start from; one chosen in the prompt changes this object's legend alone.
    if (!prompted)
        ProgramClusterLegend() = restored.legend;
    m_bPrompted = prompted ? 1 : 0;
    m_strFileName = path;
    m_nFileVersion = h.dwFlags;
    m_bChanged = 0;
    return 1;
}
