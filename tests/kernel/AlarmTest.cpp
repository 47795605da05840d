// The alarms: conditions and their links, hit, located-event, interval and command alarms with
// their picture and marker notices, the sound files they take, and the sound queue played one
// sound after the other through a recording sink.
#include "AcqRoadFixture.h"

#include "common/TextField.h"
#include "kernel/AlarmRecord.h"
#include "kernel/AlarmSoundSink.h"
#include "kernel/DataMessages.h"
#include "kernel/QtAlarmSound.h"
#include "kernel/WaveImage.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QMediaDevices>

#include <condition_variable>
#include <mutex>

using namespace acqtest;

namespace
{

// A RIFF/WAVE file of 16-bit mono samples at the rate.
QByteArray Wave(uint32_t rate, uint32_t samples = 100)
{
    QByteArray b;
    auto u32 = [&b](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&b](uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); };
    b.append("RIFF");
    u32(36 + samples * 2);
    b.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    b.append("data");
    u32(samples * 2);
    b.append(QByteArray(int(samples * 2), '\x01'));
    return b;
}

// Plays nothing; keeps the rate of every sound it was given. While hold is set a sound "plays"
// until the test releases it.
class CRecordingSink : public CAlarmSoundSink
{
public:
    bool Play(const CWaveImage& sound) override
    {
        std::unique_lock lock(m);
        played.push_back(sound.Format().nRate);
        playing = true;
        cv.notify_all();
        cv.wait(lock, [this] { return !hold; });
        playing = false;
        cv.notify_all();
        return true;
    }
    bool WaitPlaying()
    {
        std::unique_lock lock(m);
        return cv.wait_for(lock, std::chrono::seconds(20), [this] { return playing; });
    }
    void Release()
    {
        std::lock_guard lock(m);
        hold = false;
        cv.notify_all();
    }
    std::vector<uint32_t> Played()
    {
        std::lock_guard lock(m);
        return played;
    }

    std::mutex m;
    std::condition_variable cv;
    std::vector<uint32_t> played;
    bool hold = false;
    bool playing = false;
};

// The kernel's Qt Multimedia output, keeping what became of every sound it was given: played
// (true) or skipped (false).
class CCountingQtSound : public CQtAlarmSound
{
public:
    bool Play(const CWaveImage& sound) override
    {
        const bool played = CQtAlarmSound::Play(sound);
        std::lock_guard lock(m);
        results.push_back(played);
        return played;
    }
    std::vector<bool> Results()
    {
        std::lock_guard lock(m);
        return results;
    }

private:
    std::mutex m;
    std::vector<bool> results;
};

TAGFilterCond Cond(int32_t code, uint8_t bounds = 0, double lo = 0, double hi = 0)
{
    TAGFilterCond c{};
    c.nParam = code;
    c.bUse = 1;
    c.nBounds[0] = bounds;
    c.dMin[0] = lo;
    c.dMax[0] = hi;
    return c;
}

TAGAlarmData Alarm(std::initializer_list<TAGFilterCond> conditions, std::initializer_list<int32_t> links = {})
{
    TAGAlarmData a{};
    for (TAGFilterCond& c : a.Cond)
        c.nParam = -1;
    int k = 0;
    for (const TAGFilterCond& c : conditions)
        a.Cond[k++] = c;
    k = 0;
    for (int32_t l : links)
        a.nLink[k++] = l;
    a.bEnabled = 1;
    return a;
}

class Alarms : public AcqRoad
{
protected:
    void SetUp() override
    {
        AcqRoad::SetUp();
        Data().SetSoundSink(&sink);
        kernel->H_SetSound(1);
    }
    void TearDown() override
    {
        sink.Release();
        AcqRoad::TearDown();
    }
    void Store(std::vector<TAGAlarmData> alarms)
    {
        ASSERT_EQ(kernel->H_UpdateAlarmStorage(UINT(alarms.size()), alarms.data()), 1);
    }
    QString SoundFile(const char* name, const QByteArray& bytes)
    {
        const QString path = Path(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    void WithSound(TAGAlarmData& a, const QString& path)
    {
        a.bSound = 1;
        CopyWideToAnsi(path, a.szSound, int(sizeof a.szSound));
    }
    // The alarm numbers (index) and lists of the notices of a kind.
    std::vector<std::vector<UINT>> Notices(WPARAM code)
    {
        std::vector<std::vector<UINT>> out;
        for (const auto& n : lists)
            if (n.first == code)
                out.push_back(n.second);
        return out;
    }
    // The frame keeps every list notice (the array is valid only during the send).
    void KeepLists(bool insertMarkers = false)
    {
        notify.onMessage = [this, insertMarkers](UINT, WPARAM w, LPARAM l) -> LRESULT {
            if (w != KN_SEND_ALARM_MARKER && w != KN_SEND_LD_PICTURE)
                return 0;
            const auto* a = reinterpret_cast<const UINT*>(l);
            lists.push_back({w, std::vector<UINT>(a, a + a[1])});
            if (insertMarkers && w == KN_SEND_ALARM_MARKER)
                kernel->H_InsertTimeMarker(100 + a[0]);
            return 0;
        };
    }
    bool SoundThreadEnds()
    {
        const DWORD start = platform::GetTickCount();
        while (Data().IsSoundThreadRunning()) {
            if (platform::GetTickCount() - start > 20000)
                return false;
            platform::MsgWaitForEvents({}, false, 1);
        }
        return true;
    }

    CRecordingSink sink;
    std::vector<std::pair<WPARAM, std::vector<UINT>>> lists;
};

} // namespace

TEST_F(Alarms, ConditionsCombineByTheirLinksAndRanges)
{
    const TAG_EV_DATA_OUT hit = [] {
        TAG_EV_DATA_OUT h{};
        h.wChannel = 2;
        h.wAmp = 300;
        h.wDuration = 100;
        h.wCounts = 7;
        h.nResult[0] = 15;
        return h;
    }();
    struct SCase {
        const char* name;
        TAGAlarmData alarm;
        int located;
        int fires;
    };
    TAGAlarmData firstOff = Alarm({Cond(3, 1, 500), Cond(2, 3, 3, 3)}, {0, 1});
    firstOff.Cond[0].bUse = 0;
    const std::vector<SCase> cases = {
        {"condition 1 off, condition 2 OR: condition 2 alone", firstOff, 0, 1},
        {"either of two OR conditions", Alarm({Cond(3, 1, 500), Cond(2, 3, 3, 3)}, {0, 1}), 0, 1},
        {"both of two AND conditions", Alarm({Cond(3, 1, 500), Cond(2, 3, 3, 3)}, {0, 0}), 0, 0},
        {"lower bound only: 300 >= 300", Alarm({Cond(3, 1, 300)}), 0, 1},
        {"both bounds: 300 in 100..300", Alarm({Cond(3, 3, 100, 300)}), 0, 1},
        {"both bounds: 300 beyond 100..299", Alarm({Cond(3, 3, 100, 299)}), 0, 0},
        {"no range in use never holds", Alarm({Cond(3, 0, 0, 1e9)}), 0, 0},
        {"a located event: amplitude alone does not fire", Alarm({Cond(3, 1, 100)}), 1, 0},
        {"a located event: code 60 fires", Alarm({Cond(60)}), 1, 1},
        {"code 60 on a hit of the acquisition", Alarm({Cond(60)}), 0, 0},
        {"a result field with a location condition", Alarm({Cond(20, 3, 10, 20), Cond(3, 1, 1)}), 1, 1},
        {"an unknown code", Alarm({Cond(9, 1, 0)}), 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        TAGAlarmData a = c.alarm;
        a.bMarker = 1;
        Store({a});
        Hard().m_bRunning = 1;
        KeepLists();
        lists.clear();
        kernel->H_AlarmProcessing(const_cast<TAG_EV_DATA_OUT*>(&hit), c.located);
        EXPECT_EQ(Notices(KN_SEND_ALARM_MARKER).size(), size_t(c.fires));
    }
    // The pairs of the conditions that held: code, then the value rounded.
    Store({Alarm({Cond(3, 1, 100), Cond(2, 1, 0), Cond(59)}, {0, 0, 0})});
    Store({[] {
        TAGAlarmData a = Alarm({Cond(3, 1, 100), Cond(2, 1, 0), Cond(59)}, {0, 0, 0});
        a.bMarker = 1;
        a.nPicture = 4;
        return a;
    }()});
    lists.clear();
    EXPECT_EQ(kernel->H_AlarmProcessing(const_cast<TAG_EV_DATA_OUT*>(&hit), 0), 1);
    ASSERT_EQ(Notices(KN_SEND_ALARM_MARKER).size(), 1u);
    EXPECT_EQ(Notices(KN_SEND_ALARM_MARKER)[0], (std::vector<UINT>{0, 8, 3, 300, 2, 3, 59, 0}));
    EXPECT_EQ(Notices(KN_SEND_LD_PICTURE)[0], (std::vector<UINT>{0, 3, 4}));
    // No marker while not running.
    Hard().m_bRunning = 0;
    lists.clear();
    kernel->H_AlarmProcessing(const_cast<TAG_EV_DATA_OUT*>(&hit), 0);
    EXPECT_EQ(Notices(KN_SEND_ALARM_MARKER).size(), 0u);
    EXPECT_EQ(Notices(KN_SEND_LD_PICTURE).size(), 1u);
}

TEST_F(Alarms, CommandKeysMatchTheFirstConditionsCode)
{
    TAGAlarmData a = Alarm({Cond(34)});
    a.Cond[0].bUse = 0; // the enable flag of the condition plays no part
    a.nPicture = 1;
    TAGAlarmData off = Alarm({Cond(35)});
    off.bEnabled = 0;
    TAGAlarmData odd = Alarm({Cond(53)});
    Store({a, off, odd});
    KeepLists();
    EXPECT_EQ(kernel->H_CommandProcessing(34), 1);
    EXPECT_EQ(kernel->H_CommandProcessing(35), 0);
    EXPECT_EQ(kernel->H_CommandProcessing(53), 0);
    EXPECT_EQ(Notices(KN_SEND_LD_PICTURE).size(), 1u);
}

TEST_F(Alarms, HitAndBlockAlarmsOfTheAcquisition)
{
    // A hit alarm on the amplitude, and two interval alarms with markers (the first on channel 1's
    // hit count, the second on any channel's count): one marker per block.
    TAGAlarmData hitAlarm = Alarm({Cond(3, 1, 400)});
    hitAlarm.bMarker = 1;
    TAGAlarmData count1 = Alarm({Cond(2, 3, 1, 1), Cond(27, 1, 2)}, {0, 0});
    count1.bMarker = 1;
    count1.nPicture = 2;
    TAGAlarmData anyCount = Alarm({Cond(27, 1, 1)});
    anyCount.bMarker = 1;
    anyCount.nPicture = 3;
    Store({hitAlarm, count1, anyCount});
    PrepareAndStart();
    AttachDataFile();
    KeepLists(true);

    CRecordStream s;
    s << Hit(1, 200, 0, 500) << Hit(1, 400, 0, 300) << Hit(2, 600, 0, 500);
    s << Averages(1, 1000) << Noise(1, 1000, 2) << Averages(2, 1000) << Noise(2, 1000, 1);
    s << Averages(1, 2000) << Noise(1, 2000, 0) << Averages(2, 2000) << Noise(2, 2000, 0);
    Feed(s);

    // Two hits of 500 fired the hit alarm; the block fired both interval alarms, one marker.
    const auto markers = Notices(KN_SEND_ALARM_MARKER);
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[0][0], 0u);
    EXPECT_EQ(markers[1][0], 0u);
    EXPECT_EQ(markers[2], (std::vector<UINT>{1, 6, 2, 1, 27, 2}));
    const auto pictures = Notices(KN_SEND_LD_PICTURE);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0], (std::vector<UINT>{1, 3, 2}));
    EXPECT_EQ(pictures[1], (std::vector<UINT>{2, 3, 3}));
    // The frame's markers are in the data file.
    size_t fileMarkers = 0;
    for (const SStreamRecord& r : Written())
        fileMarkers += r.kind == zk::records::REC_MARKER;
    EXPECT_EQ(fileMarkers, 3u);

    // A hit the pre-filter keeps from the storage is not alarmed either.
    lists.clear();
    TAGPreFilterData f{};
    f.nDisplayFlag = 1;
    f.nAction = 0; // keeps the hits that do not satisfy
    f.Cond[0] = Cond(3, 1, 400);
    kernel->D_SetPreFilter(&f);
    kernel->D_UsePrefilter(1);
    Feed(Hit(1, 2200, 0, 500));
    EXPECT_TRUE(Notices(KN_SEND_ALARM_MARKER).empty());
}

TEST_F(Alarms, SoundFilesAreCheckedWhenTheAlarmsAreHandedOver)
{
    TAGAlarmData good = Alarm({Cond(59)});
    WithSound(good, SoundFile("good.wav", Wave(8000)));
    TAGAlarmData missing = Alarm({Cond(59)});
    WithSound(missing, Path("missing.wav"));
    TAGAlarmData text = Alarm({Cond(59)});
    WithSound(text, SoundFile("text.wav", QByteArray("RIFF....WAVEnot really a sound file")));
    TAGAlarmData huge = Alarm({Cond(59)});
    QByteArray big = Wave(11025);
    big.append(QByteArray(int(CWaveImage::kMaxBytes), '\0'));
    WithSound(huge, SoundFile("huge.wav", big));
    TAGAlarmData quiet = Alarm({Cond(59)}); // no sound wanted
    Store({good, missing, text, huge, quiet});
    // The console and the protocol name every bad file.
    QStringList lines;
    {
        std::lock_guard lock(Hard().m_ListLock);
        lines = Hard().m_ErrorList;
    }
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("missing.wav")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("text.wav")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("huge.wav")));

    // Every alarm fires; only the good sound plays.
    TAG_EV_DATA_OUT hit{};
    kernel->H_AlarmProcessing(&hit, 0);
    ASSERT_TRUE(SoundThreadEnds());
    EXPECT_EQ(sink.Played(), std::vector<uint32_t>{8000});
}

TEST_F(Alarms, SoundsArePlayedOneAfterTheOtherEachOnce)
{
    std::vector<TAGAlarmData> alarms;
    for (uint32_t k = 1; k <= 3; ++k) {
        TAGAlarmData a = Alarm({Cond(2, 3, k, k)}); // fires on the hits of channel k
        WithSound(a, SoundFile(qPrintable(QStringLiteral("a%1.wav").arg(k)), Wave(1000 * k)));
        alarms.push_back(a);
    }
    Store(alarms);
    auto fire = [&](uint16_t channel) {
        TAG_EV_DATA_OUT h{};
        h.wChannel = uint16_t(channel - 1);
        kernel->H_AlarmProcessing(&h, 0);
    };
    // Alarm 1 plays (held); alarms 1, 2 and 3 fire meanwhile: 1 is not queued again.
    sink.hold = true;
    fire(1);
    ASSERT_TRUE(sink.WaitPlaying());
    fire(1);
    fire(2);
    fire(3);
    sink.Release();
    ASSERT_TRUE(SoundThreadEnds());
    EXPECT_EQ(sink.Played(), (std::vector<uint32_t>{1000, 2000, 3000}));

    // Switched off while alarm 1 plays: it finishes, nothing else plays.
    sink.played.clear();
    sink.hold = true;
    fire(1);
    ASSERT_TRUE(sink.WaitPlaying());
    fire(2);
    kernel->H_SetSound(0);
    fire(3);
    sink.Release();
    ASSERT_TRUE(SoundThreadEnds());
    EXPECT_EQ(sink.Played(), std::vector<uint32_t>{1000});
}

TEST_F(Alarms, TheQtOutputPlaysOrSkipsAndTheQueueDrains)
{
    // Through Qt Multimedia: played on the default audio output when there is one that takes the
    // sound's format, skipped at once without one. Either way the sound leaves the queue and the
    // sound thread ends: the alarm's next sound is queued and goes to the output again.
    CCountingQtSound qt;
    Data().SetSoundSink(&qt);
    TAGAlarmData a = Alarm({Cond(59)});
    WithSound(a, SoundFile("short.wav", Wave(8000, 40)));
    Store({a});
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    const bool playable = !device.isNull() && device.isFormatSupported(format);
    TAG_EV_DATA_OUT hit{};
    for (size_t round = 1; round <= 2; ++round) {
        kernel->H_AlarmProcessing(&hit, 0);
        ASSERT_TRUE(SoundThreadEnds());
        EXPECT_EQ(qt.Results(), std::vector<bool>(round, playable)) << "round " << round;
    }
    // Without a sink set the kernel makes its own Qt output: its sound leaves the queue too, so the
    // next one reaches the counting output again.
    Data().SetSoundSink(nullptr);
    kernel->H_AlarmProcessing(&hit, 0);
    ASSERT_TRUE(SoundThreadEnds());
    Data().SetSoundSink(&qt);
    kernel->H_AlarmProcessing(&hit, 0);
    ASSERT_TRUE(SoundThreadEnds());
    EXPECT_EQ(qt.Results(), std::vector<bool>(3, playable));
    Data().SetSoundSink(&sink);
}

TEST(WaveImage, OnlySoundRiffWaveFilesAreTaken)
{
    struct SCase {
        const char* name;
        QByteArray bytes;
        bool taken;
    };
    QByteArray shortData = Wave(8000);
    shortData.chop(10); // the data chunk claims more than the file holds
    QByteArray notPcm = Wave(8000);
    notPcm[20] = 3; // a format other than PCM
    QByteArray noData = Wave(8000);
    noData.replace(36, 4, "junk");
    QByteArray riffTooLong = Wave(8000);
    riffTooLong[4] = char(0xFF); // the RIFF size claims more than the file: the file's end counts
    const std::vector<SCase> cases = {
        {"a sound file", Wave(8000), true},
        {"empty", QByteArray(), false},
        {"RIFF without WAVE", QByteArray("RIFF\x04\0\0\0AVI "), false},
        {"cut data chunk", shortData, false},
        {"not PCM", notPcm, false},
        {"no data chunk", noData, false},
        {"a RIFF size beyond the file", riffTooLong, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CWaveImage w;
        EXPECT_EQ(w.Assign(c.bytes), c.taken);
        EXPECT_EQ(w.IsValid(), c.taken);
    }
}
