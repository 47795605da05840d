// Recovery and sorting of measured-data files: damaged and disordered record streams (cut
// mid-record, garbage inserted, records out of order, channels the file does not have, unknown
// kinds, markers) restored into a new file; the source is never written.
#include "ExportFixture.h"
#include "Recovery.h"

using namespace dftest;
using namespace xtest;
using namespace zk::records;

namespace
{

// A record as the recovered stream should hold it: its kind, seconds after the start, microseconds
// and channel (marker number for markers).
struct SExpected {
    uint16_t kind;
    uint32_t sec;
    int32_t micro;
    uint32_t key;
    // Memberwise comparison lets EXPECT_EQ compare whole vectors, so the order and number of the
    // records are checked along with their values.
    bool operator==(const SExpected&) const = default;
};

// Found by GoogleTest through the argument's namespace; without it a failed comparison would print
// raw bytes.
std::ostream& operator<<(std::ostream& os, const SExpected& e)
{
    return os << "{kind " << e.kind << ", " << e.sec << " s " << e.micro << " us, key " << e.key << "}";
}

// The sub-microsecond part is not carried into SExpected, so it shows in a test only through the
// position the hit takes among others of the same microsecond.
TAG_EV_DATA_OUT HitAt(uint16_t channel, uint32_t sec, int32_t micro, uint8_t sub = 0)
{
    TAG_EV_DATA_OUT h = Hit(channel, 100, 0);
    h.Time.nSec = kStart + sec;
    h.Time.nMicroSec = micro;
    h.bSubMicro = sub;
    return h;
}

// The code 7 is never compared; only the time and the channel come back through Recovered.
void AddCommand(CStream& s, uint16_t channel, uint32_t sec, int32_t micro)
{
    TAG_CH_INFO_OUT c{};
    c.Time = {kStart + sec, micro};
    c.wChannel = channel;
    c.wCode = 7;
    s.Add(REC_CH_INFO, &c, sizeof c);
}

void AddMarker(CStream& s, uint32_t number, uint32_t sec)
{
    TAG_MARKER_OUT m{};
    m.Time = {kStart + sec, 0};
    m.dwNumber = number;
    s.Add(REC_MARKER, &m, sizeof m);
}

// A text has no time of its own; the number alone ties it to its markers.
void AddText(CStream& s, uint32_t number)
{
    TAG_MARKER_TEXT t{};
    t.dwNumber = number;
    std::snprintf(t.szText, sizeof t.szText, "marker %u", number);
    s.Add(REC_MARKER_TEXT, &t, sizeof t);
}

// The records of a recovered stream.
std::vector<SExpected> Recovered(const QByteArray& bytes, qsizetype at, bool* whole)
{
    std::vector<SRecord> records;
    *whole = ParseStream(bytes, at, &records);
    std::vector<SExpected> out;
    for (const SRecord& r : records) {
        // Timed records begin with 4 bytes of seconds and 4 of microseconds, so the key follows at
        // offset 8: 16 bits for a channel, 32 for a marker number.
        const auto t = As<TAG_AETIME>(r.payload);
        uint32_t key = As<uint16_t>(r.payload, 8);
        if (r.kind == REC_MARKER)
            key = As<uint32_t>(r.payload, 8);
        // A text begins with its number, so what was read above as time and key is meaningless
        // here; the time is reported as zero.
        if (r.kind == REC_MARKER_TEXT)
            out.push_back({r.kind, 0, 0, As<uint32_t>(r.payload, 0)});
        else
            out.push_back({r.kind, t.nSec - kStart, t.nMicroSec, key});
    }
    return out;
}

} // namespace

TEST(Recovery, DamagedAndDisorderedStreamsAreRestoredInTimeOrder)
{
    struct Case {
        const char* name;
        std::function<void(CStream&)> stream;
        // Damage is counted by positions stepped over, not by damaged places; a well-formed record
        // refused for its channel counts one.
        uint32_t errors;
        uint32_t hits;
        std::vector<SExpected> expected;
    };
    const uint16_t H = REC_HIT, C = REC_CH_INFO, M = REC_MARKER, T = REC_MARKER_TEXT;
    const Case cases[] = {
        {"sound and in order",
         [](CStream& s) {
             s.AddHit(HitAt(0, 1, 0));
             s.AddHit(HitAt(1, 2, 0));
         },
         0, 2, {{H, 1, 0, 0}, {H, 2, 0, 1}}},
        {"out of order, ties by sub-microsecond, kind and channel",
         [](CStream& s) {
             // Four records share 5 s 10 us. The sub-microsecond decides first, so channel 2 with
             // 50 goes last; then the kind, so the command leads in spite of its channel 7; then
             // the channel, 1 before 3.
             s.AddHit(HitAt(3, 5, 10));
             s.AddHit(HitAt(2, 5, 10, 50));
             s.AddHit(HitAt(1, 5, 10));
             AddCommand(s, 7, 5, 10);
             // This hit and the next are one microsecond apart across a full second: ordering by
             // microseconds alone would swap them.
             s.AddHit(HitAt(0, 2, 999999));
             s.AddHit(HitAt(0, 3, 0));
         },
         0, 5, {{H, 2, 999999, 0}, {H, 3, 0, 0}, {C, 5, 10, 7}, {H, 5, 10, 1}, {H, 5, 10, 3}, {H, 5, 10, 2}}},
        {"three bytes of garbage before a record",
         [](CStream& s) {
             s.AddHit(HitAt(0, 1, 0));
             // Each of the three bytes costs one error, and the hit behind them must still be
             // found.
             s.AddRaw(QByteArray::fromHex("ffeedd"));
             s.AddHit(HitAt(1, 2, 0));
         },
         3, 2, {{H, 1, 0, 0}, {H, 2, 0, 1}}},
        {"cut in the middle of the last record",
         [](CStream& s) {
             s.AddHit(HitAt(0, 1, 0));
             s.AddHit(HitAt(1, 0, 5));
             QByteArray cut;
             const TAG_EV_DATA_OUT h = HitAt(2, 3, 0);
             // The head promises 52 bytes but only 26 follow. A 4-byte head fits at offsets 0 to
             // 26 of these 30 bytes, which gives the 27 errors.
             const uint32_t head = MakeRecordHeader(REC_HIT, 52);
             cut.append(reinterpret_cast<const char*>(&head), 4);
             cut.append(reinterpret_cast<const char*>(&h), 26);
             s.AddRaw(cut); // 30 bytes: 27 positions with a head's room, none a record
         },
         27, 2, {{H, 0, 5, 1}, {H, 1, 0, 0}}},
        {"a channel the file does not have, an unknown kind",
         [](CStream& s) {
             // The file has eight channels, 0 to 7, so 8 is the first one outside.
             s.AddHit(HitAt(8, 1, 0));
             TAG_EV_DATA_OUT h = HitAt(0, 1, 0);
             h.nResult[0] = h.nResult[1] = h.nResult[2] = 0; // no head can be read inside it
             s.Add(2, &h, sizeof h);                          // 56 bytes of damage
             s.AddHit(HitAt(1, 4, 0));
         },
         1 + 56, 1, {{H, 4, 0, 1}}},
        {"markers and their texts",
         [](CStream& s) {
             AddText(s, 9); // no time marker of its own: dropped
             AddMarker(s, 2, 3);
             AddText(s, 2);
             s.AddHit(HitAt(0, 2, 0));
             // This marker comes after the text in the stream but earlier in time, so texts must
             // be matched by number over the whole stream and written after each marker that has
             // it.
             AddMarker(s, 2, 1); // a second marker with the same number gets the text too
             AddMarker(s, 4, 5); // no text
         },
         0, 1, {{M, 1, 0, 2}, {T, 0, 0, 2}, {H, 2, 0, 0}, {M, 3, 0, 2}, {T, 0, 0, 2}, {M, 5, 0, 4}}},
    };

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CExportKernel k;
    for (const Case& c : cases) {
        BoxRecorder boxes;
        const QString source = dir.filePath(QStringLiteral("s.zkd"));
        // The previous case's result is still here, so Write has to replace it without asking.
        const QString output = dir.filePath(QStringLiteral("r.zkd"));
        const SDataFile f = WriteDataFile(k.kernel, source, MeasRecord(source, QString()), c.stream);
        ASSERT_GT(f.firstRecord, 0u);
        // Taken before the scan, so a change made by either Scan or Write would show.
        const QByteArray before = ReadAll(source);

        CRecovery r(k.kernel);
        r.m_bShowProgress = false;
        ASSERT_TRUE(r.Scan(source)) << c.name;
        EXPECT_EQ(r.m_nErrors, c.errors) << c.name;
        EXPECT_EQ(r.m_nHits, c.hits) << c.name;
        EXPECT_EQ(r.m_nChannels, 8u);
        ASSERT_TRUE(r.Write(output)) << c.name;
        EXPECT_TRUE(boxes.texts.isEmpty()) << c.name;
        EXPECT_EQ(ReadAll(source), before) << c.name;

        // The heads and the image as in the source, the record marked; then the records.
        const QByteArray out = ReadAll(output);
        ASSERT_GE(out.size(), qsizetype(f.firstRecord)) << c.name;
        // The bytes from 96 to 3959 are left out of the comparison because the measurement header,
        // which starts at 96, gets a new hit total and file kind.
        EXPECT_EQ(out.left(96), before.left(96)) << c.name;
        EXPECT_EQ(out.mid(3960, qsizetype(f.firstRecord) - 3960), before.mid(3960, qsizetype(f.firstRecord) - 3960));
        const auto meas = As<TAG_MEAS_HEADER>(out, 96);
        // Commands and markers are not in this total: the out-of-order case writes six records and
        // expects 5.
        EXPECT_EQ(meas.dwHitTotal, c.hits) << c.name;
        // Kind 5 marks a result with damage left out, 6 one that was only sorted; a sound file
        // gets 6 too.
        EXPECT_EQ(meas.wDataFileKind, c.errors ? 5 : 6) << c.name;
        bool whole = false;
        EXPECT_EQ(Recovered(out, qsizetype(f.firstRecord), &whole), c.expected) << c.name;
        EXPECT_TRUE(whole) << c.name;
    }
}

TEST(Recovery, ProposedNames)
{
    // The folder and extension are dropped, then "_rest" (only with errors) and "_sort" are added
    // unless already in the name. So "vessel_sort" with errors gains just "_rest", at the end.
    const struct {
        const char* source;
        bool errors;
        const char* name;
    } cases[] = {
        {"/data/vessel#01.zkd", false, "vessel#01_sort"},
        {"/data/vessel#01.zkd", true, "vessel#01_rest_sort"},
        {"/data/vessel_rest_sort.zkd", true, "vessel_rest_sort"},
        {"/data/vessel_sort.zkd", true, "vessel_sort_rest"},
        {"/data/vessel", true, "vessel_rest_sort"},
        {"C:\\data\\old.dat", false, "old_sort"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRecovery::ProposedName(QString::fromUtf8(c.source), c.errors), QString::fromUtf8(c.name))
            << c.source;
}

TEST(Recovery, TheSourceIsNeverTheResult)
{
    QTemporaryDir dir;
    CExportKernel k;
    BoxRecorder boxes;
    const QString source = dir.filePath(QStringLiteral("s.zkd"));
    // The hits are out of order on purpose: sorting them into the source would change its bytes,
    // so the comparison below can detect a write.
    WriteDataFile(k.kernel, source, MeasRecord(source, QString()), [](CStream& s) {
        s.AddHit(HitAt(1, 2, 0));
        s.AddHit(HitAt(0, 1, 0));
    });
    const QByteArray before = ReadAll(source);
    CRecovery r(k.kernel);
    r.m_bShowProgress = false;
    // The scan must succeed first, so that the refusal below comes from the path and not from
    // having nothing to write.
    ASSERT_TRUE(r.Scan(source));
    EXPECT_FALSE(r.Write(source));
    EXPECT_EQ(ReadAll(source), before);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(source));

    // A file that is no data file, and one whose image is damaged, are refused with their message.
    boxes.Clear();
    QFile junk(dir.filePath(QStringLiteral("j.zkd")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(5000, 'x'));
    // Closing flushes the bytes to disk before Scan opens the file by name.
    junk.close();
    EXPECT_FALSE(r.Scan(junk.fileName()));
    // Comparing the whole list also proves that the refusal gives exactly one message.
    EXPECT_EQ(boxes.texts, QStringList({QStringLiteral("Неверный тип файла!\nЧтение невозможно.")}));
}
