// Location settings files: files of every sub-version built byte by byte from the file's item
// table, read with their legacy corrections and written back as the sub-version 9 bytes of the
// same table; damaged and hostile files refused without touching the set-up; the questions of a
// load (replace or append, channels the system lacks).
#include "LocTestEnv.h"

#include "../kernel/BoxRecorder.h"
#include "location/ClusterLegend.h"
#include "location/LocSetupData.h"

#include "common/TextField.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{

using loctest::CTestEnv;

// ---- the item table, by hand ---------------------------------------------------------------------

class CBytes
{
public:
    // The number writers copy the value's bytes as they lie in memory, so the method chosen fixes
    // an item's width and the byte order is the host's. Each returns the object itself, which lets
    // a record be written as one chain in file order.
    CBytes& u32(uint32_t v) { return raw(&v, 4); }
    CBytes& i32(int32_t v) { return raw(&v, 4); }
    CBytes& u16(uint16_t v) { return raw(&v, 2); }
    CBytes& u8(uint8_t v) { return raw(&v, 1); }
    CBytes& f64(double v) { return raw(&v, 8); }
    CBytes& zeros(int n)
    {
        b.append(n, '\0');
        return *this;
    }
    // Structures pass through here with their memory layout, so the n given by the caller decides
    // how much of one reaches the file. A count below the structure's size drops its last members,
    // which is how the short quads are made.
    CBytes& raw(const void* p, int n)
    {
        b.append(static_cast<const char*>(p), n);
        return *this;
    }
    // A Latin text in an n-byte field, zero-filled.
    CBytes& text(const char* s, int n)
    {
        // At most n - 1 characters are copied, so the last byte of the field stays zero even for a
        // text that is too long. "Group" in a 16-byte field gives 5 letters and 11 zeros.
        QByteArray f(n, '\0');
        std::memcpy(f.data(), s, std::min<size_t>(std::strlen(s), size_t(n - 1)));
        b += f;
        return *this;
    }
    QByteArray b;
};

// What one record stores (its items, as the table names them).
struct SRec {
    // The defaults mostly differ from what a reader puts in place of an absent item, so a value
    // lost on the way shows up in the comparison of the written bytes.
    const char* name = "Group";
    int32_t velocity = 3100, cutoff = 250, sensorSize = 4, length = 2000, width = 1000, height = 30, type = 1;
    int32_t ampWindow = 1;
    uint16_t ampWindowMode = 2, accumMode = 0;
    double atten = 2.25;
    int32_t schemeWord = 0x10005, accumWindow = 1;
    uint8_t pack[220] = {};
    int32_t shift[2] = {5, -6};
    int32_t ampCrit = 1, ampDiff = 1, nAmpDiff = 12, timeDiff = 1, nTimeDiff = 4, deadTime = 1,
            nDeadTime = 900;
    int32_t locTimeRef = 1, attenMode = 2;
    uint16_t gate = 1, gateMode = 2;
    int32_t gateFrom = -10, gateTo = 20;
    uint16_t gateInput = 1, gateChannel = 3;
    int32_t ampCritTol = 6;
    int32_t antenna = 0, quadCheck = 1, quadResidual = 35, velFit = 1, velHigh = 5500, velLow = 2000;
    int32_t cell = 0, region = 0; // stored 0: read as 10 and 10000
    uint16_t minBurst = 0, maxUsed = 4, silentCheck = 1, maxSilent = 2;
    int32_t opt1 = 1, opt2 = 1;
    int32_t channels = 4;
    int32_t rowSensors = 3, h1d = 100, bh1 = 1, h2d = 120, bh2 = 0, headOpt = 1, variant = 1, sphereExtra = 0;
    // Uses3D() decides which of the two point lists is stored; the other is ignored by EmitRecord.
    std::vector<CLocalPoint> pts;
    std::vector<CLocalPoint3D> pts3;
    // Triads and quads may both be filled. The antenna picks the list that is written, so one
    // record can serve old sub-versions with triads and newer ones with quads.
    std::vector<CTriad> triads;
    std::vector<CQuad> quads;
    int32_t coordAction = 0, xOn = 1, yOn = 1, zOn = 1, xLo = 10, xHi = 900, yLo = 20, yHi = 800, zLo = 1,
            zHi = 2;
    uint8_t saveFiltered = 1, keepUnlocated = 1;
    uint16_t page = 1;
    const char* filtered = "out.zkd";
    // Blocks 0 to 4, 8 and 9 exist from sub-version 7 on, blocks 5, 6 and 7 also need the flags
    // 0x40, 0x80 and 0x08, and block 10 comes with sub-version 9.
    std::vector<uint8_t> blocks[11];
    int32_t auxOn = 1;
    const char* aux = "mesh.ase";
    int32_t locCrit = 1;
    std::vector<TAGLocCritData> zones;
    int32_t efOn = 1;
    // Each of the 15 values is one off its default in AsRead (61 against 60, 999999 against
    // 1000000), so stored values cannot be mistaken for defaults.
    int32_t ef[15] = {61, 86, 1, 251, 0x00FF01, 86, 116, 31, 201, 0xFF0001, 116, 999999, 61, 181, 0x0000FE};
    std::vector<TAGAttenPoint> attenTable;

    // The antenna counts here whatever the sub-version, although files before sub-version 2 do not
    // store it. RecordsFor therefore sets it to 1 for those files.
    bool Uses3D() const { return type == LOC_TYPE_VOLUME || type == LOC_TYPE_ZONAL || antenna == 2; }
};

// The height 170 and the mode 1 differ from the values 200 and 0 that stand for absent items, so
// the tests can tell a stored item from a default.
struct SLegend {
    int32_t count[5] = {1, 2, 3, 4, 5}, amp[5] = {6, 7, 8, 9, 10}, countBound[4] = {3, 11, 26, 101},
            ampBound[4] = {41, 51, 61, 71};
    int32_t x = 150, y = 160, z = 170, pct = 1;
};

// Writes one record strictly in file order, since the items carry no tags and a reader finds them
// by position alone. The sub-version and the flags decide which items exist; a change to a
// condition here needs the same change in AsRead, which predicts what a load makes of the bytes.
void EmitRecord(CBytes& b, uint32_t sub, uint32_t flags, const SRec& r)
{
    b.i32(1).text(r.name, 16).i32(r.velocity).i32(r.cutoff).i32(r.sensorSize).i32(r.length).i32(r.width);
    if (flags & 0x20)
        b.i32(r.height);
    b.i32(r.type).i32(r.ampWindow).u16(r.ampWindowMode).u16(r.accumMode).f64(r.atten);
    if (flags & 0x10)
        b.i32(r.schemeWord);
    if (sub >= 4)
        b.i32(r.accumWindow).raw(r.pack, 220);
    b.i32(r.shift[0]).i32(r.shift[1]).i32(r.ampCrit).i32(r.ampDiff).i32(r.nAmpDiff).i32(r.timeDiff);
    b.i32(r.nTimeDiff).i32(r.deadTime).i32(r.nDeadTime).i32(r.locTimeRef).i32(r.attenMode);
    b.u16(r.gate).u16(r.gateMode).i32(r.gateFrom).i32(r.gateTo).u16(r.gateInput).u16(r.gateChannel);
    b.i32(r.ampCritTol).zeros(8);
    if (sub >= 2) {
        b.i32(r.antenna).i32(r.quadCheck).i32(r.quadResidual).i32(r.velFit).i32(r.velHigh).i32(r.velLow);
        b.i32(r.cell).i32(r.region).u16(r.minBurst).u16(r.maxUsed).u16(r.silentCheck).u16(r.maxSilent);
        b.i32(r.opt1).i32(r.opt2).zeros(8);
    }
    b.i32(r.channels);
    switch (r.type) {
    case LOC_TYPE_CYLINDER:
        // The cylinder's variant hangs on flag 0x10 and not on the sub-version, the same flag that
        // brings the scheme word above.
        b.i32(r.rowSensors).i32(r.h1d).i32(r.bh1).i32(r.h2d).i32(r.bh2).i32(r.headOpt);
        if (flags & 0x10)
            b.i32(r.variant);
        break;
    case LOC_TYPE_SPHERE:
        // Before sub-version 3 a sphere has no variant and stores its sensors per ring. From 3 on
        // the next word has two meanings: the sensors per ring for variant 0, the extra value for
        // another variant.
        if (sub >= 3)
            b.i32(r.variant);
        b.i32(sub >= 3 && r.variant ? r.sphereExtra : r.rowSensors);
        break;
    case LOC_TYPE_CONE:
        b.i32(r.rowSensors).i32(r.h1d).i32(r.bh1).i32(r.h2d).i32(r.bh2).i32(r.headOpt).i32(r.variant);
        // Among the types only the cone stores its number of points. For the others a reader has
        // to work it out from the channels and the scheme, so the point lists in Records must have
        // exactly the derived length.
        b.u32(uint32_t(r.pts.size()));
        break;
    default:
        break;
    }
    // A file without the antenna item is laid out as triads, which agrees with the antenna 1 that
    // AsRead gives such records.
    const int32_t antenna = sub >= 2 ? r.antenna : 1;
    if (r.Uses3D()) {
        for (const CLocalPoint3D& p : r.pts3)
            b.raw(&p, 24);
    } else {
        for (const CLocalPoint& p : r.pts)
            b.raw(&p, 20);
        if (antenna != 0) {
            b.u32(uint32_t(r.triads.size()));
            for (const CTriad& t : r.triads)
                b.raw(&t, 24);
        } else {
            b.u32(uint32_t(r.quads.size()));
            // The first 32 bytes are the four points and four channels; the inner corner in the
            // last four bytes is stored from sub-version 3 on.
            for (const CQuad& q : r.quads)
                b.raw(&q, sub < 3 ? 32 : 36);
        }
    }
    b.i32(r.coordAction).i32(r.xOn).i32(r.yOn);
    if (sub >= 1)
        b.i32(r.zOn);
    b.i32(r.xLo).i32(r.xHi).i32(r.yLo).i32(r.yHi);
    if (sub >= 1)
        b.i32(r.zLo).i32(r.zHi);
    b.u8(r.saveFiltered).u8(r.keepUnlocated).u16(r.page).text(r.filtered, 260);
    if (sub >= 7) {
        // A present but empty block still writes its length word 0, while a block ruled out by a
        // flag writes nothing at all. Mixing up the two would shift all later items by four bytes.
        auto block = [&](int i) {
            b.u32(uint32_t(r.blocks[i].size()));
            if (!r.blocks[i].empty())
                b.raw(r.blocks[i].data(), int(r.blocks[i].size()));
        };
        for (int i = 0; i < 5; ++i)
            block(i);
        if (flags & 0x40)
            block(5);
        if (flags & 0x80)
            block(6);
        if (flags & 0x08)
            block(7);
        block(8);
        block(9);
        // The path follows only a switch that is not zero, so a record with the switch off is 260
        // bytes shorter.
        b.i32(r.auxOn);
        if (r.auxOn)
            b.text(r.aux, 260);
        b.i32(r.locCrit).u32(uint32_t(r.zones.size()));
        for (const TAGLocCritData& z : r.zones)
            b.raw(&z, 560);
        // Flag 0x40 governs two places, block 5 above and these 16 words. They have to appear or
        // vanish together.
        if (flags & 0x40) {
            b.i32(r.efOn);
            for (int32_t v : r.ef)
                b.i32(v);
        }
    }
    if (sub >= 8) {
        b.u32(uint32_t(r.attenTable.size()));
        for (const TAGAttenPoint& p : r.attenTable)
            b.raw(&p, 8);
    }
    if (sub >= 9) {
        b.u32(uint32_t(r.blocks[10].size()));
        if (!r.blocks[10].empty())
            b.raw(r.blocks[10].data(), int(r.blocks[10].size()));
    }
}

// Seven words and 68 zero bytes make the 96 bytes of a header, the offset other tests use to cut
// or patch a file. Kind, version and magic can be replaced one at a time to make a header that is
// wrong in a single item; 0x640A is the value expected back as the file version.
QByteArray Header(uint32_t sub, uint32_t kind = 0xAA03, uint32_t version = 33, uint32_t magic = 0xAA551313)
{
    CBytes b;
    b.u32(magic).u32(version).u32(sub).u32(kind).u32(0x01020304).u32(0x640A).u32(0x0A0B0C0D).zeros(68);
    return b.b;
}

// Puts a whole file together: header, set block, records. The tests use it both for the files to
// be loaded and, with sub-version 9 and flags 0xF8, for the exact bytes expected from a save.
QByteArray File(uint32_t sub, uint32_t flags, const SLegend& l, const std::vector<SRec>& recs,
                uint32_t channels = 16)
{
    CBytes b;
    // The channel count takes the low half of the word and the flags the high half: 16 channels
    // with flags 0xF8 give 0x00F80010.
    b.u32(channels | (flags << 16));
    for (int32_t v : l.count)
        b.i32(v);
    for (int32_t v : l.amp)
        b.i32(v);
    for (int32_t v : l.countBound)
        b.i32(v);
    for (int32_t v : l.ampBound)
        b.i32(v);
    b.i32(l.x).i32(l.y);
    // The legend has 20 words in sub-version 0, 21 from sub-version 1 and 22 from sub-version 5;
    // the offsets in the damage test rest on the 22.
    if (sub >= 1)
        b.i32(l.z);
    if (sub >= 5)
        b.i32(l.pct);
    b.u32(uint32_t(recs.size()));
    for (const SRec& r : recs)
        EmitRecord(b, sub, flags, r);
    return Header(sub) + b.b;
}

// The record as it reads from a file of sub-version sub with flags: absent items take their
// defaults and the legacy corrections apply.
SRec AsRead(SRec r, uint32_t sub, uint32_t flags, int32_t clusterX, int pageCount, int curPage)
{
    // Without a stored height a vessel head has its height in the length item: a length of 2000
    // reads as height 2000 and length 0. The height must be taken before the length is cleared.
    if (!(flags & 0x20)) {
        r.height = 0;
        if (r.type == LOC_TYPE_BOTTOM) {
            r.height = r.length;
            r.length = 0;
        }
    }
    if (!(flags & 0x10))
        r.schemeWord = 0;
    if (sub < 4) {
        r.accumWindow = 0;
        std::memset(r.pack, 0, sizeof r.pack);
    }
    if (sub < 2) {
        r.antenna = 1;
        r.quadCheck = 0;
        // The residual of a file without this item comes from the legend's X cell size of the same
        // file, 150 with the default legend here, and not from a constant.
        r.quadResidual = clusterX;
        r.velFit = 0;
        r.velHigh = 6000;
        r.velLow = 1000;
        r.cell = 10;
        r.region = 10000;
        r.minBurst = 3;
        r.maxUsed = 3;
        r.silentCheck = 0;
        r.maxSilent = 0;
        r.opt1 = r.opt2 = 0;
    } else {
        // From sub-version 2 on the items exist, but a stored 0 stands for the default. The planar
        // record stores cell 0 and region 0 and reads as 10 and 10000, while its maximum of 4 used
        // hits is kept.
        r.cell = r.cell ? r.cell : 10;
        r.region = r.region ? r.region : 10000;
        r.minBurst = r.minBurst ? r.minBurst : 3;
        r.maxUsed = r.maxUsed ? r.maxUsed : 3;
    }
    // A cylinder keeps variant 1 only when the flag says it was stored; any other value reads as
    // 0.
    if (r.type == LOC_TYPE_CYLINDER)
        r.variant = (flags & 0x10) && r.variant == 1 ? 1 : 0;
    if (r.type == LOC_TYPE_SPHERE && sub < 3)
        r.variant = 0;
    // Older files hold half the width for these three types, so 1000 reads as 2000. The planar,
    // cone and volume records keep theirs.
    if (sub < 5 && (r.type == LOC_TYPE_CYLINDER || r.type == LOC_TYPE_SPHERE || r.type == LOC_TYPE_BOTTOM))
        r.width *= 2;
    // The 32-byte quads have no inner corner, so the 5 in the record is lost and reads as -1.
    // Their corners come back sorted: channels 3, 1, 0, 2 read as 0, 1, 2, 3.
    if (sub < 3)
        for (CQuad& q : r.quads) {
            q.nInner = -1;
            CQuad::SortByChannel(q);
        }
    if (sub < 1)
        r.zOn = r.zLo = r.zHi = 0;
    // Pages count from 0, so with 3 pages the first invalid number is 3. The planar group's page 7
    // becomes the current page.
    if (r.page >= pageCount)
        r.page = uint16_t(curPage);
    for (int i = 0; i < 11; ++i) {
        // The same presence rules as in EmitRecord, turned into one condition: an absent block
        // reads as empty.
        const bool present = sub >= 7 && !(i == 5 && !(flags & 0x40)) && !(i == 6 && !(flags & 0x80)) &&
                             !(i == 7 && !(flags & 0x08)) && !(i == 10 && sub < 9);
        if (!present)
            r.blocks[i].clear();
    }
    if (sub < 7) {
        r.auxOn = 0;
        r.locCrit = 0;
        r.zones.clear();
    }
    // The first zone alone decides for the whole group. In the planar group "Seam" has position 0,
    // so "Nozzle" loses its own 0x81 as well; the head's first zone has 9 and its options stay.
    // After the correction the position is 9, so a file written back is not corrected a second
    // time.
    if (!r.zones.empty() && r.zones[0].byNamePos == 0)
        for (TAGLocCritData& z : r.zones) {
            z.byShow = 0;
            z.byShow2 = 1;
            z.byNamePos = 9;
        }
    // The switch reads as off and all 15 values as defaults when either the sub-version or the
    // flag leaves these words out.
    if (sub < 7 || !(flags & 0x40)) {
        r.efOn = 0;
        const int32_t defaults[15] = {60,  85,       0,   250,     0x00FF00, 85,  115,     30,
                                      200, 0xFF0000, 115, 1000000, 60,       180, 0x0000FF};
        std::memcpy(r.ef, defaults, sizeof r.ef);
    }
    if (sub < 8)
        r.attenTable.clear();
    return r;
}

TAGLocCritData Zone(const char* name, uint8_t namePos)
{
    // Everything not set below is zero, unused name bytes included, since all 560 bytes of a zone
    // take part in the byte comparison. The options 7 and 0x11 differ from the corrected 0 and 1,
    // which shows whether a correction was applied.
    TAGLocCritData z{};
    std::strcpy(z.szName, name);
    z.nXMin = 1;
    z.nXMax = 2;
    z.abAccumOn[0] = 1;
    z.anAccumLevel[0] = 4;
    z.byShow = 7;
    z.byShow2 = 0x11;
    z.byNamePos = namePos;
    return z;
}

// A planar group of quads with zones, a vessel head, a cylinder, a sphere, a cone and a volume.
std::vector<SRec> Records()
{
    // The tests pick records by index, so the order matters: 0 plate, 1 vessel head, 2 cylinder, 3
    // sphere, 4 cone, 5 volume.
    std::vector<SRec> v;
    SRec planar;
    planar.name = "Plate";
    // The antenna stays at its default 0, so the quads are stored from sub-version 2 on; the
    // triads below are used when RecordsFor turns the antenna to 1.
    planar.pts = {{0, 0, 0, 0, 0xFF}, {1, 0, 1000, 0, 0xFF}, {2, 0, 1000, 1000, 0xFF}, {3, 0, 0, 1000, 0xFF}};
    planar.quads = {{{3, 1, 0, 2}, {3, 1, 0, 2}, 5}}; // unsorted: sorted when read from sub < 3
    planar.triads = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 3}, {0, 2, 3}}};
    planar.blocks[0] = {1, 2, 3};
    planar.blocks[5] = {6};
    planar.blocks[6] = {7, 7};
    planar.blocks[7] = {8};
    planar.blocks[9] = {10, 10, 10};
    planar.blocks[10] = {11};
    planar.zones = {Zone("Seam", 0), Zone("Nozzle", 0x81)}; // old zones: options restored
    planar.attenTable = {{0.0f, 90.0f}, {1.5f, 80.0f}};
    planar.page = 7; // beyond the pages: the current page
    for (int i = 0; i < 220; ++i)
        planar.pack[i] = uint8_t(i);
    v.push_back(planar);

    SRec head;
    head.name = "Head";
    head.type = LOC_TYPE_BOTTOM;
    head.antenna = 1;
    head.channels = 3;
    head.pts = {{4, 0, 1, 2, 0}, {5, 0, 3, 4, 0}, {6, 0, 5, 6, 0}};
    head.triads = {{{0, 1, 2}, {4, 5, 6}}};
    head.zones = {Zone("Top", 9)};
    v.push_back(head);

    SRec cyl;
    cyl.name = "Shell";
    cyl.type = LOC_TYPE_CYLINDER;
    cyl.antenna = 1;
    cyl.channels = 3;
    cyl.rowSensors = 2;
    // No count is stored for these points: the five must be what a reader derives from 3 channels
    // and 2 sensors per row.
    cyl.pts = {{0, 0, 1, 1, 0}, {1, 0, 2, 2, 0}, {2, 0, 3, 3, 0}, {0, 1, 4, 4, 0}, {1, 1, 5, 5, 0}};
    cyl.triads = {{{0, 1, 2}, {0, 1, 2}}};
    v.push_back(cyl);

    SRec sphere; // variant 0: 8 channels, 3 per ring: 8 + 2 x 5 - 2 = 16 points
    sphere.name = "Ball";
    sphere.type = LOC_TYPE_SPHERE;
    sphere.antenna = 1;
    sphere.variant = 0;
    sphere.channels = 8;
    sphere.rowSensors = 3;
    // The 16 points run over the 8 channels twice: point 7 is channel 7 with second item 0, point
    // 8 is channel 0 with second item 1. Channel 7 is the one a 7-channel system lacks in a later
    // test.
    for (int i = 0; i < 16; ++i)
        sphere.pts.push_back({i % 8, i / 8, i * 10, i * 20, 0});
    v.push_back(sphere);

    SRec cone; // its point count is stored
    cone.name = "Cone";
    cone.type = LOC_TYPE_CONE;
    cone.antenna = 1;
    cone.channels = 2;
    // Five points on two channels, the third pass being incomplete, so a reader that ignored the
    // stored count would go wrong here.
    cone.pts = {{0, 0, 1, 1, 0}, {1, 0, 2, 2, 0}, {0, 1, 3, 3, 0}, {1, 1, 4, 4, 0}, {0, 2, 5, 5, 0}};
    v.push_back(cone);

    SRec volume;
    volume.name = "Tank";
    volume.type = LOC_TYPE_VOLUME;
    volume.antenna = 1;
    volume.channels = 2;
    volume.pts3 = {{0, 0, 1, 2, 3, 0}, {1, 0, 4, 5, 6, 0}};
    v.push_back(volume);
    return v;
}

// For files older than sub-version 2 the antenna is a triad: the records then carry triads only.
std::vector<SRec> RecordsFor(uint32_t sub)
{
    std::vector<SRec> v = Records();
    // All records change, not just the planar one, because EmitRecord writes no antenna item below
    // sub-version 2 and AsRead expects 1 for it.
    if (sub < 2)
        for (SRec& r : v)
            r.antenna = 1;
    if (sub < 3)
        for (SRec& r : v)
            if (r.type == LOC_TYPE_SPHERE)
                r.variant = 0;
    return v;
}

// Gives each test an own folder, an environment that collects file errors and a recorder that
// answers the message boxes. A test queues its answers in boxes.answers before the load and reads
// the questions from boxes.texts.
class LfgFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A successful load writes the file's legend into this program-wide record, so it is reset
        // here to keep one test's values out of the next.
        ProgramClusterLegend() = CClusterParams::Defaults();
    }
    // Opening for writing empties the file, so calls with the default name reuse one path. The
    // file object is destroyed on return, which flushes the bytes before the caller loads them.
    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("set.lfg"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Three pages with page 1 current and 16 channels: the same numbers are passed to AsRead and
    // File for the expected result and must change together with them. The cast is needed because
    // this method is const while the set-up takes a pointer it may change.
    CLocSetupData Setup() const
    {
        CLocSetupData s(3, 1, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                        const_cast<CTestEnv*>(&env));
        s.m_nSystemChannels = 16;
        return s;
    }

    QTemporaryDir dir;
    CTestEnv env;
    BoxRecorder boxes;
};

// Runs 20 files, ten sub-versions with all the optional items of the flags and with none.
// Comparing the saved bytes with File() built from the corrected records checks each item at once,
// including those no test names.
TEST_F(LfgFile, EverySubVersionReadsWithItsCorrectionsAndWritesBackAsSubVersionNine)
{
    const SLegend legend;
    // 0xF8 sets all five flags that EmitRecord looks at: 0x08, 0x10, 0x20, 0x40 and 0x80.
    for (uint32_t flags : {0xF8u, 0x00u}) {
        for (uint32_t sub = 0; sub <= 9; ++sub) {
            SCOPED_TRACE(testing::Message() << "sub-version " << sub << " flags " << flags);
            const std::vector<SRec> stored = RecordsFor(sub);
            // A new set-up for each file has no groups yet, so the groups loaded are the file's
            // alone.
            CLocSetupData setup = Setup();
            ASSERT_EQ(setup.LoadFile(Write(File(sub, flags, legend, stored))), 1)
                << boxes.texts.join("|").toStdString();
            ASSERT_EQ(setup.GroupCount(), stored.size());
            EXPECT_EQ(setup.m_bChanged, 0);
            EXPECT_EQ(setup.m_nFileVersion, 0x640Au);

            // The legend: absent items 200 and 0; a caller's path puts it into the program's record.
            SLegend expectedLegend = legend;
            if (sub < 1)
                expectedLegend.z = 200;
            if (sub < 5)
                expectedLegend.pct = 0;
            EXPECT_EQ(setup.m_Legend.nHeightZ, expectedLegend.z);
            EXPECT_EQ(setup.m_Legend.nCountMode, expectedLegend.pct);
            EXPECT_EQ(ProgramClusterLegend().nHeightZ, expectedLegend.z);

            // Written back: exactly the sub-version 9 items of the corrected records.
            std::vector<SRec> expected;
            for (const SRec& r : stored)
                expected.push_back(AsRead(r, sub, flags, legend.x, 3, 1));
            const QString out = dir.filePath(QStringLiteral("out.lfg"));
            ASSERT_EQ(setup.SaveFile(out), 1);
            // The output has sub-version 9 and flags 0xF8 whatever was read, so items the source
            // lacked appear with their defaults.
            EXPECT_EQ(Read(out), File(9, 0xF8, expectedLegend, expected, 16));
        }
    }
}

// Names the corrected members one by one, where the byte comparison of the previous test would
// only say that something differs. It also does not depend on AsRead, so an error made alike in
// the prediction and the reader can still show.
TEST_F(LfgFile, LegacyCorrectionsInTheRecords)
{
    const SLegend legend;
    // Sub-version 0: Z interval off, the sub-version 2 defaults, no blocks, zones or attenuation.
    CLocSetupData old = Setup();
    ASSERT_EQ(old.LoadFile(Write(File(0, 0x00, legend, RecordsFor(0)))), 1);
    const CGroup& p0 = old.m_pGroups[0];
    EXPECT_EQ(p0.m_aCoordFilter[2], 0);
    EXPECT_EQ(p0.m_aCoordFilter[7], 0);
    EXPECT_EQ(p0.m_nAntenna, 1);
    // 150, taken from the legend of the file, while the record itself holds 35.
    EXPECT_EQ(p0.m_nQuadResidual, legend.x);
    EXPECT_EQ(p0.m_nCellSize, 10);
    EXPECT_EQ(p0.m_nMaxRegion, 10000);
    EXPECT_EQ(p0.m_bAccumWindow, 0);
    EXPECT_EQ(p0.m_PackFilter.nDeadTime, 0);
    EXPECT_TRUE(p0.m_Blocks[0].empty());
    EXPECT_TRUE(p0.m_pZoneRecs.empty());
    EXPECT_TRUE(p0.m_pAttenTable.empty());
    EXPECT_EQ(p0.m_nHeight, 0);
    EXPECT_EQ(p0.m_nPage, 1); // page 7 of 3 pages: the current page
    // The vessel head without the height flag: its length is its height.
    EXPECT_EQ(old.m_pGroups[1].m_nHeight, 2000);
    EXPECT_EQ(old.m_pGroups[1].m_nLength, 0);
    EXPECT_EQ(old.m_pGroups[1].m_nWidth, 2000); // doubled before sub-version 5

    // Sub-version 2: quads of 32 bytes, sorted by channel with no inner corner.
    CLocSetupData q = Setup();
    ASSERT_EQ(q.LoadFile(Write(File(2, 0xF8, legend, RecordsFor(2)))), 1);
    ASSERT_EQ(q.m_pGroups[0].m_aQuads.size(), 1u);
    const CQuad& quad = q.m_pGroups[0].m_aQuads[0];
    // The file has the corners as 3, 1, 0, 2; points and channels are expected to move together.
    EXPECT_EQ(quad.nChannel[0], 0);
    EXPECT_EQ(quad.nChannel[3], 3);
    EXPECT_EQ(quad.nPoint[0], 0);
    EXPECT_EQ(quad.nInner, -1);

    // Sub-version 9: the sphere's 16 points, the cone's stored count, the zone options restored
    // for the old zones of a group and kept for the others, widths as stored.
    CLocSetupData cur = Setup();
    ASSERT_EQ(cur.LoadFile(Write(File(9, 0xF8, legend, RecordsFor(9)))), 1);
    EXPECT_EQ(cur.m_pGroups[3].m_aPoints.size(), 16u);
    EXPECT_EQ(cur.m_pGroups[4].m_aPoints.size(), 5u);
    EXPECT_EQ(cur.m_pGroups[5].m_aPoints3D.size(), 2u);
    // The stored position was 0x81; it is replaced because the first zone of the group has 0.
    EXPECT_EQ(cur.m_pGroups[0].m_pZoneRecs[1].byNamePos, 9);
    EXPECT_EQ(cur.m_pGroups[0].m_pZoneRecs[1].byShow2, 1);
    EXPECT_EQ(cur.m_pGroups[1].m_pZoneRecs[0].byShow, 7);
    EXPECT_EQ(cur.m_pGroups[1].m_nWidth, 1000);
    EXPECT_EQ(cur.m_pGroups[0].m_nCellSize, 10);
    EXPECT_EQ(cur.m_pGroups[0].m_nMaxUsedHits, 4);
    EXPECT_EQ(cur.m_pGroups[2].m_nSchemeVariant, 1);
}

TEST_F(LfgFile, HeaderChecks)
{
    // Cut behind the 96 header bytes, so each case joins a good body to a header with one wrong
    // item and the refusal can come from the header alone.
    const QByteArray body = File(9, 0xF8, SLegend(), Records()).mid(96);
    const struct {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"magic", Header(9, 0xAA03, 33, 0x12345678) + body,
         QStringLiteral("Неверный тип файла!\nЧтение невозможно.")},
        {"kind", Header(9, 0xAA07) + body, QStringLiteral("Неверный файл локации!")},
        {"version", Header(9, 0xAA03, 32) + body,
         QStringLiteral("Неверная версия файла.\nЗагрузка не осуществлена.")},
        {"sub-version", Header(10) + body,
         QStringLiteral("Неверная версия файла.\nЗагрузка не осуществлена.")},
    };
    for (const auto& c : cases) {
        boxes.Clear();
        CLocSetupData setup = Setup();
        EXPECT_EQ(setup.LoadFile(Write(c.bytes)), 0) << c.name;
        EXPECT_EQ(boxes.texts, QStringList{c.message}) << c.name;
        EXPECT_EQ(setup.GroupCount(), 0u);
    }
    // A file shorter than its header and a missing file are failures of reading, so they are
    // reported through the environment and not with one of the messages above.
    CLocSetupData setup = Setup();
    EXPECT_EQ(setup.LoadFile(Write(Header(9).left(50))), 0);
    EXPECT_EQ(setup.LoadFile(dir.filePath(QStringLiteral("missing.lfg"))), 0);
    EXPECT_EQ(env.memFailed.size(), 2); // both reported as file errors
}

// A refused load must change nothing: the groups, their change marks and the changed flag are
// compared after each damaged file.
TEST_F(LfgFile, DamagedFilesAreRefusedAndLeaveTheSetUpAsItWas)
{
    const QByteArray good = File(9, 0xF8, SLegend(), Records());
    auto patchU32 = [&](qsizetype at, uint32_t v) {
        QByteArray b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    // The set block is the format word, 22 legend words and the group count; the first record's
    // type follows its in-use word, name and six words.
    const qsizetype groupCount = 96 + 4 + 22 * 4;
    // Behind the count come the in-use word, the 16-byte name and six words, the sixth being the
    // height that flag 0x20 brings: 188 + 4 + 4 + 16 + 24 = 236.
    const qsizetype typeAt = groupCount + 4 + 4 + 16 + 6 * 4;
    std::vector<std::pair<const char*, QByteArray>> cases = {
        {"group count beyond the file", patchU32(groupCount, 1000000)},
        {"group count of 2^32 - 1", patchU32(groupCount, 0xFFFFFFFF)},
        {"unknown location type", patchU32(typeAt, 77)},
        {"negative location type", patchU32(typeAt, 0xFFFFFFFF)},
    };
    // Every truncation of a good file past the header.
    for (qsizetype n = 96; n < good.size(); n += n < 400 ? 1 : 13)
        cases.emplace_back("truncated", good.left(n));
    // One set-up serves all cases, so damage left behind by an earlier refusal would show in the
    // later ones.
    CLocSetupData setup = Setup();
    setup.AddGroups(2); // groups already present must survive a refused load
    // Adding groups marks the set-up as changed; it is cleared so that the check at the end proves
    // no refused load sets it.
    setup.m_bChanged = 0;
    for (const auto& [name, bytes] : cases) {
        boxes.Clear();
        // The operator agrees to replace the groups, yet they must survive, so they may not be
        // removed before the whole file has been read.
        boxes.answers = {IDYES, IDYES};
        EXPECT_EQ(setup.LoadFile(Write(bytes)), 0) << name << " " << bytes.size();
        ASSERT_EQ(setup.GroupCount(), 2u) << name;
        EXPECT_EQ(setup.m_aGroupChanged.size(), 2u) << name;
        EXPECT_EQ(setup.m_pGroups[0].m_strName, QStringLiteral("Группа №1")) << name;
        // Looks for the message among the others, since with groups present the question about
        // removing them may be recorded too.
        EXPECT_TRUE(boxes.texts.contains(QStringLiteral("Неверный файл локации!")))
            << name << " " << bytes.size();
    }
    EXPECT_EQ(setup.m_bChanged, 0);
}

TEST_F(LfgFile, HugeCountsInsideARecordAreRefused)
{
    // One record whose counted items are each made huge in turn.
    for (int item = 0; item < 5; ++item) {
        SRec r = Records()[0];
        QByteArray file = File(9, 0xF8, SLegend(), {r});
        // The stored counts follow known markers: find them by their unique values.
        auto patchAfter = [&](const QByteArray& marker, qsizetype skip) {
            const qsizetype at = file.indexOf(marker);
            EXPECT_GE(at, 0);
            // 2^30 is far beyond the file and also wraps in 32 bits: times 8, 36 or 560 bytes the
            // product is 0 modulo 2^32. A size check done in 32 bits would let it pass.
            const uint32_t huge = 0x40000000;
            std::memcpy(file.data() + at + skip, &huge, 4);
        };
        switch (item) {
        // This record's antenna is 0, so the word right behind the 20 bytes of the last point
        // counts the quads.
        case 0: { // the zone count after the four points (the last point's colour 0xFF)
            CLocalPoint last{3, 0, 0, 1000, 0xFF};
            patchAfter(QByteArray(reinterpret_cast<const char*>(&last), 20), 20);
            break;
        }
        // The marker starts with the length word itself, hence the skip of 0. Its size 7 is given
        // because the text contains zero bytes.
        case 1: // block 1 length (3) before its bytes 1 2 3
            patchAfter(QByteArray("\x03\x00\x00\x00\x01\x02\x03", 7), 0);
            break;
        // The count is the word right before the first zone, whose structure begins with its name.
        case 2: { // the zone-record count before "Seam"
            const qsizetype at = file.indexOf("Seam");
            const uint32_t huge = 0x40000000;
            std::memcpy(file.data() + at - 4, &huge, 4);
            break;
        }
        case 3: { // the attenuation count before the first point (0 m, 90 dB)
            TAGAttenPoint p{0.0f, 90.0f};
            const qsizetype at = file.indexOf(QByteArray(reinterpret_cast<const char*>(&p), 8));
            const uint32_t huge = 0x40000000;
            std::memcpy(file.data() + at - 4, &huge, 4);
            break;
        }
        // A cylinder stores no point count, so there is no word to patch: the file is built anew
        // with a channel count that asks for far more points than the five it holds.
        case 4: { // the channel count of a cylinder makes its point count huge
            SRec cyl = Records()[2];
            cyl.channels = 0x3FFFFFFF;
            file = File(9, 0xF8, SLegend(), {cyl});
            break;
        }
        }
        boxes.Clear();
        CLocSetupData setup = Setup();
        EXPECT_EQ(setup.LoadFile(Write(file)), 0) << item;
        EXPECT_EQ(setup.GroupCount(), 0u) << item;
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Неверный файл локации!")}) << item;
    }
}

// Sizes, depths, shifts and sensor coordinates enter the engine's and the windows' integer
// arithmetic: a record with one beyond any scheme (67 km), a negative size, or an antenna of no
// kind, is damaged.
TEST_F(LfgFile, SizesAndCoordinatesBeyondAnySchemeAreRefused)
{
    constexpr int32_t far = CGroup::kMaxExtent + 1;
    const struct {
        const char* name;
        std::function<void(SRec&)> change;
        uint32_t sub = 9;
    } cases[] = {
        {"length", [](SRec& r) { r.length = far; }},
        {"negative width", [](SRec& r) { r.width = -far; }},
        {"height", [](SRec& r) { r.height = INT32_MIN; }},
        {"cut-off zone", [](SRec& r) { r.cutoff = INT32_MAX; }},
        {"sensor image", [](SRec& r) { r.sensorSize = far; }},
        {"shift", [](SRec& r) { r.shift[1] = far; }},
        {"sensor x", [](SRec& r) { r.pts[1].nX = 1426063444; }},
        {"sensor y", [](SRec& r) { r.pts[2].nY = -far; }},
        {"antenna kind", [](SRec& r) { r.antenna = 7; }},
        {"head depth",
         [](SRec& r) {
             // Head depths are stored for cylinders and cones only, so the type has to change
             // along with the depth.
             r.type = LOC_TYPE_CYLINDER;
             r.h1d = far;
         }},
        // Sizes are unsigned to the location groups: a negative one would be a huge one.
        {"negative head depth",
         [](SRec& r) {
             r.type = LOC_TYPE_CYLINDER;
             r.h2d = -246;
         }},
        {"negative depth of a head scheme",
         [](SRec& r) {
             // The depth of a vessel head is its height item, which is present because the file is
             // written with flag 0x20.
             r.type = LOC_TYPE_BOTTOM;
             r.height = -246;
         }},
        // Older files keep half the width: doubled it leaves 32 bits.
        {"doubled width", [](SRec& r) { r.width = 0x40000001; }, 4},
    };
    for (const auto& c : cases) {
        SRec r = Records()[0];
        c.change(r);
        boxes.Clear();
        CLocSetupData setup = Setup();
        EXPECT_EQ(setup.LoadFile(Write(File(c.sub, 0xF8, SLegend(), {r}))), 0) << c.name;
        EXPECT_EQ(setup.GroupCount(), 0u) << c.name;
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Неверный файл локации!")}) << c.name;
    }
    // At the extent itself the record is read.
    SRec edge = Records()[0];
    // The limit belongs to the allowed range, for a coordinate on the negative side as well.
    // Together with the cases one above it, this fixes the exact boundary.
    edge.length = CGroup::kMaxExtent;
    edge.pts[0].nX = -CGroup::kMaxExtent;
    CLocSetupData setup = Setup();
    EXPECT_EQ(setup.LoadFile(Write(File(9, 0xF8, SLegend(), {edge}))), 1);
    EXPECT_EQ(setup.GroupCount(), 1u);
}

// The cluster cell sizes lay out the maps' grids: a negative size or one larger than the cluster
// set-up takes (1 km) is damage, and the program's legend keeps its values; 0 is read (the maps
// take cells of at least 1 mm).
TEST_F(LfgFile, ClusterCellSizesBeyondTheSetUpsRangeAreRefused)
{
    // A copy of the defaults set by SetUp, not a reference, since the accepted loads below
    // overwrite the program's record.
    const TAGClusterLegend before = ProgramClusterLegend();
    constexpr int32_t over = CClusterParams::kMaxBound + 1;
    const struct {
        const char* name;
        std::function<void(SLegend&)> change;
        bool read;
    } cases[] = {
        {"height of a vessel head's map", [](SLegend& l) { l.y = 1130316620; }, false},
        {"length just over", [](SLegend& l) { l.x = over; }, false},
        {"negative length", [](SLegend& l) { l.x = -1; }, false},
        {"depth", [](SLegend& l) { l.z = INT32_MAX; }, false},
        {"largest", [](SLegend& l) { l.x = l.y = l.z = CClusterParams::kMaxBound; }, true},
        {"none", [](SLegend& l) { l.x = l.y = l.z = 0; }, true},
    };
    for (const auto& c : cases) {
        SLegend legend;
        c.change(legend);
        boxes.Clear();
        CLocSetupData setup = Setup();
        EXPECT_EQ(setup.LoadFile(Write(File(9, 0xF8, legend, Records()))), c.read ? 1 : 0) << c.name;
        EXPECT_EQ(setup.GroupCount(), c.read ? Records().size() : 0u) << c.name;
        EXPECT_EQ(boxes.texts, c.read ? QStringList{} : QStringList{QStringLiteral("Неверный файл локации!")})
            << c.name;
        // The comparison holds because all refused cases stand before the accepted ones. A refused
        // case added after "largest" would find that case's legend in the program's record and
        // fail.
        if (!c.read) {
            EXPECT_EQ(std::memcmp(&ProgramClusterLegend(), &before, sizeof before), 0) << c.name;
        }
    }
    ProgramClusterLegend() = before;
}

TEST_F(LfgFile, ReplaceOrAppendAndChannelsTheSystemLacks)
{
    const QString path = Write(File(9, 0xF8, SLegend(), Records()));
    CLocSetupData setup = Setup();
    setup.AddGroups(1);
    // With one group present and No as the answer, the six of the file are appended: 1 + 6 = 7,
    // the old group staying at index 0.
    boxes.answers = {IDNO}; // keep the groups: the file's follow them
    ASSERT_EQ(setup.LoadFile(path), 1);
    EXPECT_EQ(setup.GroupCount(), 7u);
    EXPECT_EQ(setup.m_pGroups[0].m_strName, QStringLiteral("Группа №1"));
    EXPECT_EQ(setup.m_pGroups[1].m_strName, QStringLiteral("Plate"));
    EXPECT_EQ(setup.m_aParamsCurrent.size(), 7u);
    // Yes drops all seven, and the six of the file remain.
    boxes.answers = {IDYES};
    ASSERT_EQ(setup.LoadFile(path), 1);
    EXPECT_EQ(setup.GroupCount(), 6u);
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Удалить имеющиеся сформированные группы?"));

    // The sphere's points name channel 7 of a 7-channel system: the question, and No loads nothing.
    CLocSetupData small = Setup();
    // Seven channels are numbered 0 to 6, so channel 7 is the first one missing.
    small.m_nSystemChannels = 7;
    small.AddGroups(1);
    boxes.Clear();
    // Answers in the order of the questions: Yes to removing the groups, No to loading schemes
    // with missing channels. The old group must still be there, so the first Yes may take effect
    // only after the second question.
    boxes.answers = {IDYES, IDNO};
    EXPECT_EQ(small.LoadFile(path), 0);
    EXPECT_EQ(small.GroupCount(), 1u);
    EXPECT_EQ(small.m_pGroups[0].m_strName, QStringLiteral("Группа №1"));
    EXPECT_TRUE(boxes.texts.last().startsWith(QStringLiteral("В составленных схемах")));
    boxes.answers = {IDYES, IDYES};
    EXPECT_EQ(small.LoadFile(path), 1);
    EXPECT_EQ(small.GroupCount(), 6u);
}

TEST_F(LfgFile, NamesAndPathsKeepTheirForm)
{
    CLocSetupData setup = Setup();
    setup.AddGroups(2);
    // The 16-byte field keeps its last byte for the end mark. At one byte a character the first 15
    // remain, so the name read back ends with the blank before the last word.
    setup.m_pGroups[0].m_strName = QStringLiteral("Шов №1 длинное имя"); // cut to 15 bytes
    setup.m_pGroups[1].m_strName = QStringLiteral("日本");               // raw UTF-16 form
    setup.m_pGroups[1].m_strFilteredFile = QStringLiteral("/data/日本.zkd");
    const QString path = dir.filePath(QStringLiteral("names.lfg"));
    ASSERT_EQ(setup.SaveFile(path), 1);
    EXPECT_EQ(setup.m_bChanged, 0);
    CLocSetupData back = Setup();
    ASSERT_EQ(back.LoadFile(path), 1);
    EXPECT_EQ(back.m_pGroups[0].m_strName, QStringLiteral("Шов №1 длинное "));
    EXPECT_EQ(back.m_pGroups[1].m_strName, QStringLiteral("日本"));
    EXPECT_EQ(back.m_pGroups[1].m_strFilteredFile, QStringLiteral("/data/日本.zkd"));
    // The file name was given when the group was added and does not follow the later change of the
    // group's name.
    EXPECT_EQ(back.m_pGroups[0].m_strFilteredFile, QStringLiteral("Группа №1.zkd"));
}

// The flag tells whether there is something left to save, so it may be cleared only by a save that
// succeeded, as the previous test shows for one that did.
TEST_F(LfgFile, AFailedSaveKeepsTheChangedFlag)
{
    CLocSetupData setup = Setup();
    setup.AddGroups(1);
    EXPECT_EQ(setup.SaveFile(dir.filePath(QStringLiteral("missing/dir/set.lfg"))), 0);
    EXPECT_EQ(setup.m_bChanged, 1);
    // A path that names a folder: refused, the folder untouched.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.lfg")));
    EXPECT_EQ(setup.SaveFile(dir.filePath(QStringLiteral("folder.lfg"))), 0);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder.lfg"))).isDir());
    EXPECT_EQ(setup.m_bChanged, 1);
    EXPECT_EQ(env.memFailed.size(), 2); // both reported as file errors
}

} // namespace
