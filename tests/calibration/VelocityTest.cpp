// The velocity measurement headless: the settings' checks, the .vfg file, and the pairing of near
// and far hits into velocity, distance and attenuation values.
#include "BoxRecorder.h"
#include "CalibrFixture.h"

#include "ClbStrings.h"
#include "VelocityMeas.h"
#include "VelocitySettings.h"

#include "common/ModuleStrings.h"
#include "files/FileHeaders.h"
#include "kernel/KernelTypes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Drives the velocity settings and the measurement through fakes, with exact numbers for each
// rule. The file tests save one settings object, patch or cut the bytes, and load them into
// another. The pairing tests go through Make(), which configures and starts a measurement, then
// Block(), which puts hits into FakeVelEnv and has the measurement fetch them; the results land in
// the FakeHist objects. Valid() is the base that both sides change. Fixture state such as dead,
// ampCrit and the stored positions has to be set before the Make() or Block() call that uses it.
CVelocitySettings Valid()
{
    CVelocitySettings s;
    s.SetNew(16);
    s.m_nAction = 0;
    s.m_nNearChan = 0;
    s.m_nFarChan = 1;
    s.m_nKnown = 1000;
    return s;
}

} // namespace

TEST(VelocitySettings, ChecksBeforeUse)
{
    struct Case {
        const char* what;
        std::function<void(CVelocitySettings&)> change;
        uint32_t stringId;
        // Nonzero only for the refusal that can name a usable bin count.
        int32_t maxBins;
    } cases[] = {
        {"valid", [](CVelocitySettings&) {}, 0, 0},
        {"no near sensor", [](CVelocitySettings& s) { s.m_nNearChan = -1; }, 152, 0},
        {"far sensor beyond the system", [](CVelocitySettings& s) { s.m_nFarChan = 16; }, 152, 0},
        {"one channel twice", [](CVelocitySettings& s) { s.m_nFarChan = 0; }, 153, 0},
        {"equal velocity limits", [](CVelocitySettings& s) { s.m_nLowLimit = s.m_nHighLimit; }, 154, 0},
        {"equal distance limits",
         [](CVelocitySettings& s) {
             // The limits are equal as in the row before; only the action differs, and it alone
             // turns message 154 into 163.
             s.m_nAction = 1;
             s.m_nLowLimit = s.m_nHighLimit;
         },
         163, 0},
        {"no known value", [](CVelocitySettings& s) { s.m_nKnown = 0; }, 164, 0},
        {"velocity lower limit 0", [](CVelocitySettings& s) { s.m_nLowLimit = 0; }, 164, 0},
        {"distance lower limit 0",
         [](CVelocitySettings& s) {
             // A lower limit of 0 is refused for a velocity (action 0) but accepted here: the
             // action -1 is not treated as a velocity measurement.
             s.m_nAction = -1;
             s.m_nLowLimit = 0;
         },
         0, 0},
        {"more bins than the limits allow",
         [](CVelocitySettings& s) {
             // The limits span 1050 - 1000 = 50 values, fewer than the divisions SetNew gives, so
             // the check answers with 50 as the largest count.
             s.m_nLowLimit = 1000;
             s.m_nHighLimit = 1050;
         },
         109, 50},
        {"no bins", [](CVelocitySettings& s) { s.m_nDivisions = 0; }, 164, 0},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, so one row's change cannot cause the next row's refusal.
        CVelocitySettings s = Valid();
        c.change(s);
        const auto check = s.Validate();
        EXPECT_EQ(check.stringId, c.stringId) << c.what;
        EXPECT_EQ(check.maxBins, c.maxBins) << c.what;
    }
}

class VfgFile : public ::testing::Test
{
protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // An unreadable file gives an empty array, which the size checks in the tests then catch.
    QByteArray Bytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Write(const QString& path, const QByteArray& bytes) const
    {
        // WriteOnly truncates, so bad.vfg can be rewritten for each case; the file is closed when
        // f goes out of scope, before any Load reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
    FakeCalibrEnv env;
    BoxRecorder boxes;
};

TEST_F(VfgFile, RoundTripIs143BytesWithTheFlags)
{
    CVelocitySettings s = Valid();
    s.m_bAmpCrit = 1;
    s.m_nAmpResidual = -7;
    s.m_bDeadTime = 1;
    s.m_nDeadTime = 2500;
    s.m_nTimeRef = 1;
    s.m_bAttenWnd = 1;
    ASSERT_EQ(s.Save(Path("a.vfg"), env), 1);
    EXPECT_EQ(s.m_bModified, 0);
    const QByteArray b = Bytes(Path("a.vfg"));
    ASSERT_EQ(b.size(), 143);
    TAG_FILE_HEADER head{};
    std::memcpy(&head, b.constData(), sizeof(head));
    EXPECT_EQ(head.dwMagic, 0xAA551313u);
    EXPECT_EQ(head.dwKind, 0xAA04u);
    EXPECT_EQ(head.dwVersion, 34u);
    EXPECT_EQ(head.dwContrVersion, env.contrVersion);
    uint32_t flags = 0;
    // The flags word lies in the body, after the file header. Bit 0x4 marks a distance measurement
    // and is clear here because the action is 0.
    std::memcpy(&flags, b.constData() + 124, 4);
    EXPECT_EQ(flags, 0x3u);
    // The body ends at byte 138; the 5 zero bytes after it bring the file to 143.
    EXPECT_EQ(b.mid(138), QByteArray(5, '\0'));

    CVelocitySettings r;
    r.SetNew(16);
    ASSERT_EQ(r.Load(Path("a.vfg"), env), 1);
    // Comparing the packed bodies covers every stored field at once, including the negative
    // residual and the dead time set above.
    const TAGVfgBody read = r.Body(), wrote = s.Body();
    EXPECT_EQ(std::memcmp(&read, &wrote, sizeof(TAGVfgBody)), 0);
    EXPECT_EQ(r.m_nAction, 0);

    // A new measurement confirmed with neither action chosen is stored as a distance measurement.
    CVelocitySettings n;
    // Save does not apply Validate's rules: the near sensor is still -1 here, which the checks
    // refuse, yet the file is written.
    n.SetNew(16);
    ASSERT_EQ(n.Save(Path("n.vfg"), env), 1);
    std::memcpy(&flags, Bytes(Path("n.vfg")).constData() + 124, 4);
    EXPECT_EQ(flags, 0x4u);
}

TEST_F(VfgFile, RefusedFiles)
{
    CVelocitySettings s = Valid();
    ASSERT_EQ(s.Save(Path("good.vfg"), env), 1);
    const QByteArray good = Bytes(Path("good.vfg"));
    // Each case overwrites one 32-bit header word of a good file, so that word alone can be the
    // reason for the refusal. Version 34 is bracketed from both sides: neither older nor newer
    // files load.
    struct Case {
        const char* what;
        int offset;
        uint32_t value;
        const char* message;
    } cases[] = {
        {"magic", 0, 0x12345678, "Неверный тип файла!\nЧтение невозможно."},
        {"kind", 12, 0xAA03, "Неверный файл локации!"},
        {"version 33", 4, 33, "Неверная версия файла.\nЗагрузка не осуществлена."},
        {"version 35", 4, 35, "Неверная версия файла.\nЗагрузка не осуществлена."},
    };
    for (const Case& c : cases) {
        QByteArray b = good;
        // The non-const data() detaches b from good, which shares its bytes until then; good stays
        // intact for the next case.
        std::memcpy(b.data() + c.offset, &c.value, 4);
        Write(Path("bad.vfg"), b);
        CVelocitySettings r;
        r.SetNew(16);
        boxes.Clear();
        EXPECT_EQ(r.Load(Path("bad.vfg"), env), 0) << c.what;
        ASSERT_EQ(boxes.texts.size(), 1) << c.what;
        EXPECT_EQ(boxes.texts[0], QString::fromUtf8(c.message)) << c.what;
        // The good file holds 1000, so 0 shows that nothing of the body reached the settings.
        EXPECT_EQ(r.m_nKnown, 0u) << c.what;
    }
    // A file that ends inside the body is refused whole, the settings untouched.
    Write(Path("short.vfg"), good.left(130));
    CVelocitySettings r;
    r.SetNew(16);
    EXPECT_EQ(r.Load(Path("short.vfg"), env), 0);
    EXPECT_EQ(env.fileErrors.size(), 1u);
    EXPECT_EQ(r.m_nNearChan, -1);
    // The 5 reserved bytes are not needed.
    Write(Path("138.vfg"), good.left(138));
    EXPECT_EQ(r.Load(Path("138.vfg"), env), 1);
}

TEST_F(VfgFile, ASensorBeyondTheSystemAsks)
{
    CVelocitySettings s = Valid();
    // Channels count from 0, so 16 is the first one outside a system of 16. Save writes it without
    // complaint; the question comes at Load.
    s.m_nFarChan = 16;
    ASSERT_EQ(s.Save(Path("c.vfg"), env), 1);
    CVelocitySettings r;
    r.SetNew(16);
    boxes.answers = {IDNO};
    EXPECT_EQ(r.Load(Path("c.vfg"), env), 0);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("В составленной схеме измерения скорости")));
    EXPECT_EQ(r.m_nFarChan, 16); // the values read stay
    boxes.answers = {IDYES};
    EXPECT_EQ(r.Load(Path("c.vfg"), env), 1);
}

// ---- pairing ------------------------------------------------------------------------------------

namespace
{

struct FakeHist : IVelocityHist {
    bool SetupHistogram(int32_t h, int32_t l, int32_t b, bool a) override
    {
        high = h, low = l, bins = b, atten = a;
        // Setting up again drops the earlier results. The tests that call Make() more than once on
        // the same histograms rely on this.
        values.clear();
        refs.clear();
        return true;
    }
    void AddValue(int32_t v, const uint64_t* r) override
    {
        values.push_back(v);
        // The two positions are copied, near first and far second; an empty entry stands for a
        // value that came without file references.
        refs.push_back(r ? std::vector<uint64_t>{r[0], r[1]} : std::vector<uint64_t>{});
    }
    void MarkNewEvents() override { ++marks; }
    int32_t high = 0, low = 0, bins = 0;
    bool atten = false;
    std::vector<int32_t> values;
    std::vector<std::vector<uint64_t>> refs;
    int marks = 0;
};

struct FakeVelEnv : IVelocityEnv {
    uint32_t SystemState() override { return state; }
    // The pointers lead into the vectors held here and stay good until the next Block() replaces
    // them. A channel without hits gives null and a count of 0; missing positions give null even
    // when there are hits.
    uint32_t BlockHits(uint32_t ch, const TAG_EV_DATA_OUT** hits, const uint64_t** pos) override
    {
        *hits = block[ch].empty() ? nullptr : block[ch].data();
        *pos = positions[ch].empty() ? nullptr : positions[ch].data();
        return uint32_t(block[ch].size());
    }
    void SetVelChannels(uint16_t n, uint16_t f) override { nearChan = n, farChan = f; }
    void VelTimes(TAG_AETIME* n, TAG_AETIME* f) override { *n = nearT, *f = farT; }
    void SetOscVelocityMark(uint32_t v) override { marks.push_back(v); }
    uint32_t state = SYS_RUNNING;
    std::map<uint32_t, std::vector<TAG_EV_DATA_OUT>> block;
    std::map<uint32_t, std::vector<uint64_t>> positions;
    uint16_t nearChan = 0, farChan = 0;
    TAG_AETIME nearT{}, farT{};
    std::vector<uint32_t> marks;
};

} // namespace

class VelocityPairs : public ::testing::Test
{
protected:
    // Reads dead and ampCrit, so a test sets them first. A dead time of 0 also switches the
    // criterion off.
    void Make(int32_t mode = 0, bool atten = false)
    {
        env.maxChannel = 4;
        meas = std::make_unique<CVelocityMeas>(env, venv, &main, atten ? &att : nullptr, mode);
        CVelocitySettings s = Valid();
        s.m_nAction = mode;
        // In velocity mode the lower limit sets the pairing window, 1000 mm / 1000 m/s = 1000 us,
        // so it cannot be 0; a distance may start at 0.
        s.m_nLowLimit = mode == 0 ? 1000 : 0;
        s.m_nHighLimit = 6000;
        s.m_nKnown = mode == 0 ? 1000 : 5000; // 1 m, or 5000 m/s
        s.m_bDeadTime = dead ? 1 : 0;
        s.m_nDeadTime = dead;
        s.m_bAmpCrit = ampCrit;
        meas->Configure(s);
        ASSERT_TRUE(meas->Start(true));
    }
    void Block(std::vector<TAG_EV_DATA_OUT> nearHits, std::vector<TAG_EV_DATA_OUT> farHits)
    {
        // The hits must be in place before OnNewData, which takes them from venv rather than as
        // arguments.
        venv.block[0] = std::move(nearHits);
        venv.block[1] = std::move(farHits);
        meas->OnNewData();
    }
    FakeCalibrEnv env;
    FakeVelEnv venv;
    FakeHist main, att;
    uint32_t dead = 0;
    int32_t ampCrit = 0;
    // Declared last and so destroyed first, while the environments and histograms it was given
    // still exist.
    std::unique_ptr<CVelocityMeas> meas;
};

TEST_F(VelocityPairs, PairingRules)
{
    // The velocity is 1000 mm over the time difference, cut to a whole number: 1999 - 1000 = 999
    // us gives 1001 m/s. A difference of exactly 1000 us is already outside the window, and 100 us
    // would be 10000 m/s, above the limit of 6000. In the last row the far hit takes the earliest
    // near hit, 500 us before it, not the one at 1100, which would give 2500.
    struct Case {
        const char* what;
        std::vector<TAG_EV_DATA_OUT> nearHits, farHits;
        std::vector<int32_t> values;
    } cases[] = {
        {"far 200 us after near: 5000 m/s", {Hit(0, 1, 1000)}, {Hit(1, 1, 1200)}, {5000}},
        {"same arrival is used up", {Hit(0, 1, 1000)}, {Hit(1, 1, 1000), Hit(1, 1, 1200)}, {}},
        {"far before near is stepped over", {Hit(0, 1, 1000)}, {Hit(1, 1, 900), Hit(1, 1, 1250)}, {4000}},
        {"just within the window", {Hit(0, 1, 1000)}, {Hit(1, 1, 1999)}, {1001}},
        {"the window is strict", {Hit(0, 1, 1000)}, {Hit(1, 1, 2000)}, {}},
        {"faster than the upper limit", {Hit(0, 1, 1000)}, {Hit(1, 1, 1100)}, {}},
        {"each near hit pairs once",
         {Hit(0, 1, 1000), Hit(0, 1, 5000)},
         {Hit(1, 1, 1250), Hit(1, 1, 5500)},
         {4000, 2000}},
        {"more near hits: the far ones lead",
         {Hit(0, 1, 1000), Hit(0, 1, 1100), Hit(0, 1, 9000)},
         {Hit(1, 1, 1500)},
         {2000}},
    };
    for (const Case& c : cases) {
        Make();
        EXPECT_EQ(meas->m_nWindow, 1000) << c.what; // 1 m at 1000 m/s
        Block(c.nearHits, c.farHits);
        EXPECT_EQ(main.values, c.values) << c.what;
    }
}

TEST_F(VelocityPairs, DistanceModeAttenuationAndFileReferences)
{
    Make(1, true);
    // Here the upper distance limit sets the window, where in velocity mode the lower velocity
    // limit does: both stand for the longest travel time.
    EXPECT_EQ(meas->m_nWindow, 1200); // 6000 mm at 5000 m/s
    EXPECT_TRUE(att.atten);
    Block({Hit(0, 1, 1000, 70.0)}, {Hit(1, 1, 1400, 64.0)});
    EXPECT_EQ(main.values, std::vector<int32_t>({2000})); // 5000 m/s x 400 us
    EXPECT_EQ(att.values, std::vector<int32_t>({1200}));  // 6 dB over 5 m: 1.2 dB/m in thousandths
    EXPECT_TRUE(main.refs[0].empty());

    Make(1, true);
    // With the system stopped and positions supplied, the values carry file references; the
    // running case above passed none.
    venv.state = SYS_STOPPED;
    venv.positions[0] = {111};
    venv.positions[1] = {222};
    Block({Hit(0, 1, 1000, 60.0)}, {Hit(1, 1, 1400, 64.0)});
    EXPECT_EQ(att.values, std::vector<int32_t>({0})); // the far hit louder: no attenuation
    EXPECT_EQ(main.refs[0], std::vector<uint64_t>({111, 222}));
}

TEST_F(VelocityPairs, AmplitudeCriterionAndDeadTime)
{
    ampCrit = 1;
    Make();
    // The 200 us alone would give 5000 m/s; the pair is dropped because the far hit is louder than
    // the near one.
    Block({Hit(0, 1, 1000, 60.0)}, {Hit(1, 1, 1200, 61.0)});
    EXPECT_TRUE(main.values.empty());

    ampCrit = 0;
    dead = 3000;
    Make();
    Block({Hit(0, 1, 1000), Hit(0, 1, 2000), Hit(0, 1, 4000), Hit(0, 1, 4001)},
          {Hit(1, 1, 1200), Hit(1, 1, 2250), Hit(1, 1, 4250), Hit(1, 1, 4301)});
    // The first pair starts the dead time of both channels: near until 4000, far until 4200; a hit
    // exactly at its end is still dead.
    EXPECT_EQ(main.values, std::vector<int32_t>({5000, 4016}));
}

TEST_F(VelocityPairs, OscillogramVelocity)
{
    Make();
    // Drops whatever marks the set-up sent, so the list below holds only those of ShowOscVelocity.
    venv.marks.clear();
    // The times straddle a full second: 100 us up to it and 150 us after make the 250 us.
    venv.nearT = {5, 999900};
    venv.farT = {6, 150};
    meas->ShowOscVelocity();
    EXPECT_EQ(venv.marks, std::vector<uint32_t>({4000})); // 250 us over 1 m
    venv.farT = {0, 0};
    meas->ShowOscVelocity();
    EXPECT_EQ(venv.marks.size(), 1u); // no oscillogram of one channel: unchanged
    // Equal times leave no difference to divide by; the mark is set to 0, unlike the missing
    // oscillogram, which sends none.
    venv.farT = venv.nearT;
    meas->ShowOscVelocity();
    EXPECT_EQ(venv.marks.back(), 0u);
    meas->CloseWindows();
    EXPECT_EQ(venv.marks.back(), 0u);
    EXPECT_EQ(venv.nearChan, 0);
    EXPECT_EQ(venv.farChan, 1);
}
