// How fast a measured-data file of 10^6 hits (eight channels, a gain change every 10000 hits) is
// exported to text: the fixed-width text form and the semicolon form, every hit column on; beside
// them, in the same run, a plain read() of the same file's bytes in 256 KB chunks and a plain
// write() of as many bytes as the text export writes.
#include "BenchDataFile.h"
#include "app/DataExport.h"
#include "app/ExportStrings.h"
#include "common/Log10.h"
#include "common/TextField.h"
#include "files/FileHeaders.h"
#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"
#include "kernel/RecordStream.h"
#include "kernel/KernelRecords.h"
#include "kernel/hardware/HardBlocks.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t kChannels = 8;
constexpr uint32_t kHits = 1000000;
// At 20000 hits a second the file's 1000000 hits cover 50 seconds, from kStartSec to kStartSec +
// 49.
constexpr uint32_t kStartSec = 1700000000;

// Owns the kernel and a temporary directory that holds the measured file and every output. The
// directory goes with the fixture; the hardware manager is deleted by main before that.
struct SFixture {
    CKernel kernel;
    QTemporaryDir dir;
    QString path;
    SFixture()
    {
        // Every message box is answered at once with IDOK, so a run never stops to wait for a
        // person.
        platform::SetMessageBoxHandler([](const platform::MessageBoxRequest&) { return IDOK; });
        CZelkorHard& h = benchfiles::MakeOneDeviceKernel(kernel, kChannels);
        // Every item of page 0 is switched on. The reference writes a fixed set of fields, so its
        // lines can match the export's only with this selection.
        TAGExportData& e = *h.GetExportInfo();
        e.Page[0].bOn = 1;
        for (int32_t& item : e.Page[0].bItem)
            item = 1;
        path = dir.filePath(QStringLiteral("bench.zkd"));
        benchfiles::WriteSyntheticHits(kernel, path, kHits, kChannels, kStartSec);
    }
};

std::unique_ptr<SFixture> g_fixture; // made once the application object exists
// Stays 0 when the text export has not run; BM_PlainWrite then falls back to a fixed size.
qint64 g_textBytes = 0;              // size of the text export, for the plain write

// The first caller pays for writing the file. The benchmarks call this ahead of their timed loop,
// so that cost stays out of the figures.
SFixture& Fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<SFixture>();
    return *g_fixture;
}

// Both export benchmarks run this same code and differ only in the output name, whose extension
// picks the form. Each iteration uses a new CDataExport and writes to the same path.
void Export(benchmark::State& state, const char* name)
{
    SFixture& f = Fixture();
    const QString output = f.dir.filePath(QString::fromLatin1(name));
    uint64_t hits = 0;
    for (auto _ : state) {
        CDataExport e(f.kernel);
        e.m_bShowProgress = false;
        if (!e.DoDataExport(f.path, output, QString())) {
            state.SkipWithError("the export failed");
            break;
        }
        hits += kHits;
    }
    // Taken after the loop, so it is the size of the last iteration's output and costs no measured
    // time.
    const qint64 bytes = QFileInfo(output).size();
    if (QString::fromLatin1(name).endsWith(QLatin1String(".txt")))
        g_textBytes = bytes;
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
    state.counters["MB"] = double(bytes) / 1e6;
}

void BM_ExportText(benchmark::State& state)
{
    Export(state, "bench.txt");
}
// Wall time is used because time spent waiting for the disk does not show up as CPU time; the
// hits/s rate is divided by it too.
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_ExportCsv(benchmark::State& state)
{
    Export(state, "bench.csv");
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_PlainRead(benchmark::State& state)
{
    SFixture& f = Fixture();
    std::vector<char> buffer(262144);
    const QByteArray name = QFile::encodeName(f.path);
    uint64_t hits = 0;
    for (auto _ : state) {
        const int fd = ::open(name.constData(), O_RDONLY);
        uint64_t bytes = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            // 0 is the end of the file and a negative value an error; both end the loop.
            if (n <= 0)
                break;
            bytes += uint64_t(n);
            benchmark::DoNotOptimize(buffer.data());
        }
        ::close(fd);
        benchmark::DoNotOptimize(bytes);
        // No record is looked at here; the file's hits are counted so that the rate compares
        // directly with the export's.
        hits += kHits;
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The reference of the semicolon form: the hit lines of the same file, the same fields computed
// with the same conversions and formatted with std::to_chars into one UTF-16 buffer, written out
// in blocks of 256 KB. Its output is checked once against the export's (the same bytes from the
// first hit line on), so that both do the same work.
class CCsvReference
{
public:
    // Reads the heads in file order, since each call continues at the position the one before
    // left, then works out once per channel what Hit needs for its lines.
    explicit CCsvReference(SFixture& f) : m_Kernel(f.kernel)
    {
        QFile in(f.path);
        TAG_FILE_HEADER header{};
        in.open(QIODevice::ReadOnly);
        CFileHeaders::ReadFileHeader(&in, &header, 1, nullptr, nullptr, &m_Kernel);
        CFileHeaders::ReadMeasHeader(&in, &m_Meas, &m_Kernel);
        UINT channels = 0, devices = 0;
        double reference = 0;
        // The channel and device counts are needed first: the arrays below are sized by them.
        m_Kernel.DoOpenGetMaxChannel(&in, &channels, &reference, nullptr, 1, &devices);
        // Where the heads end, the records begin; Run seeks here.
        m_nStream = uint64_t(in.pos());
        m_dV = reference > 0 ? reference : 1000.0;
        std::vector<double> s(channels), g(channels), k1(4 * channels, 1.0), k2(4 * channels, 0.0);
        std::vector<UINT> fr(channels);
        std::vector<uint16_t> boards(channels), radio(channels);
        std::vector<uint32_t> devChans(devices), devNums(devices), devLines(devices);
        char sep[8] = {};
        m_Kernel.DoOpenConfigDataFilter(s.data(), fr.data(), g.data(), nullptr, &devChans, &devNums, &devLines,
                                        k1.data(), k2.data(), boards.data(), radio.data(), sep, 1);
        CZelkorHard* hard = m_Kernel.GetHardPtr();
        for (UINT c = 0; c < channels; ++c) {
            SChan ch;
            ch.S = s[c];
            // G follows the gain changes during a run, while G0 keeps the starting gain for the
            // next run.
            ch.G = ch.G0 = g[c];
            ch.F = fr[c] ? double(fr[c]) : 1000.0;
            ch.U = Factor(ch.S, ch.G);
            ch.threshold = hard->GetChannelThresh(c);
            ch.correction = hard->HasEnergyCorrection(c);
            // The channel's text is the same for all its hits, so it is built here and Hit only
            // copies it.
            const QString text = m_Kernel.H_GetFilterChanString(c, &devChans, &devNums, &devLines, sep) +
                                 m_Kernel.AddRadioNum(c, radio.data());
            ch.text = text.toStdU16String();
            m_Chans.push_back(ch);
        }
        m_Type = xtexts::Text(xtexts::kTypeHit).toStdU16String();
    }

    // Writes the hit lines of source into output; false when a file fails.
    bool Run(const QString& source, const QString& output)
    {
        // The last run left its final gains behind. In this file the last change (hit 990000) sets
        // channel 3 to 39, so without the reset a second run would start that channel with the
        // wrong gain and write other numbers.
        for (SChan& c : m_Chans) {
            c.G = c.G0;
            c.U = Factor(c.S, c.G);
        }
        const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY);
        const int out = ::open(QFile::encodeName(output).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || ::lseek(in, off_t(m_nStream), SEEK_SET) < 0)
            return false;
        std::vector<uint8_t> chunk(262144);
        // Bytes at the front of chunk that belong to a record not yet complete.
        size_t have = 0;
        // The writers below do not check for room. The buffer is tested after each record, so a
        // line can start just short of kBlock and has to fit into the 4096 units beyond it.
        m_Out.resize(kBlock + 4096);
        m_nOut = 0;
        bool ok = true;
        for (;;) {
            // Appends behind the carried-over bytes. A record takes at most 4 + 65535 bytes, so an
            // incomplete one always leaves room in the chunk, and a result of 0 can only mean the
            // end of the file.
            const ssize_t n = ::read(in, chunk.data() + have, chunk.size() - have);
            if (n < 0)
                return false;
            have += size_t(n);
            size_t at = 0;
            while (have - at >= 4) {
                uint32_t head;
                std::memcpy(&head, chunk.data() + at, 4);
                const uint16_t kind = zk::records::RecordKindOf(head), length = zk::records::RecordLengthOf(head);
                // The payload is not all here yet: with 30 bytes left and a length of 40, only 26
                // are present, so the record waits for the next read.
                if (have - at - 4 < length)
                    break;
                const uint8_t* payload = chunk.data() + at + 4;
                if (kind == zk::records::REC_HIT) {
                    TAG_EV_DATA_OUT hit;
                    // Copied out, because a payload may start at any byte offset.
                    std::memcpy(&hit, payload, sizeof hit);
                    Hit(hit);
                } else if (kind == zk::records::REC_CH_INFO) {
                    TAG_CH_INFO_OUT c;
                    std::memcpy(&c, payload, sizeof c);
                    // Code 14 is the gain change. It counts from this record on, so the hit stored
                    // just before it still uses the old gain; U has to be renewed together with G.
                    if (c.wChannel < m_Chans.size() && c.wCode == 14) {
                        m_Chans[c.wChannel].G = double(c.wData[0]);
                        m_Chans[c.wChannel].U = Factor(m_Chans[c.wChannel].S, m_Chans[c.wChannel].G);
                    }
                }
                // Records of other kinds are stepped over by their length.
                at += 4 + length;
                // Flush stands first in the expression so that it still runs, and empties the
                // buffer, after an earlier write has failed.
                if (m_nOut >= kBlock)
                    ok = Flush(out) && ok;
            }
            // The unread tail moves to the front; source and target may overlap, hence memmove.
            std::memmove(chunk.data(), chunk.data() + at, have - at);
            have -= at;
            if (n == 0)
                break;
        }
        // Writes what is left below a full block.
        ok = Flush(out) && ok;
        ::close(in);
        return ::close(out) == 0 && ok;
    }

private:
    // U is kept equal to Factor(S, G), which holds for the defaults as well: 1 / 10^0 = 1.
    struct SChan {
        double S = 1, G = 0, G0 = 0, U = 1, F = 1000;
        uint32_t threshold = 0;
        bool correction = false;
        std::u16string text;
    };
    // Counted in UTF-16 units: 131072 units are 256 KB.
    static constexpr size_t kBlock = 262144 / 2;

    // Divides s by the linear gain of g decibels: s = 1000 and g = 40 give 1000 / 100 = 10. If the
    // power underflows to 0, the result is 1 instead of a division by zero.
    static double Factor(double s, double g)
    {
        const double power = std::pow(10.0, g / 20.0);
        return power == 0 ? 1.0 : s / power;
    }

    // A short write counts as a failure. The fill level goes back to 0 either way, so the buffer
    // cannot grow past its spare room.
    bool Flush(int fd)
    {
        const size_t bytes = m_nOut * 2;
        const bool ok = ::write(fd, m_Out.data(), bytes) == ssize_t(bytes);
        m_nOut = 0;
        return ok;
    }

    // Widens each character to one UTF-16 unit, which is right for the plain ASCII that to_chars
    // produces.
    void Ascii(const char* p, const char* end)
    {
        while (p < end)
            m_Out[m_nOut++] = char16_t(*p++);
    }
    void Sep() { m_Out[m_nOut++] = u';'; }
    void Int(int64_t v)
    {
        char b[32];
        Ascii(b, std::to_chars(b, b + sizeof b, v).ptr);
        Sep();
    }
    // to_chars ignores the locale, so the decimal sign is always a point. The largest double has
    // 309 digits before it in fixed form, which the 400 bytes hold along with the few decimals
    // used here.
    void Real(double v, int decimals, std::chars_format form = std::chars_format::fixed)
    {
        char b[400];
        Ascii(b, std::to_chars(b, b + sizeof b, v, form, decimals).ptr);
        Sep();
    }
    // Fills with zeros on the left up to width and never cuts: 7 at width 2 gives 07, 123 stays
    // 123.
    void Padded(int v, int width)
    {
        char b[16];
        char* e = std::to_chars(b, b + sizeof b, v).ptr;
        for (int i = int(e - b); i < width; ++i)
            m_Out[m_nOut++] = u'0';
        Ascii(b, e);
    }
    // The first number gets four digits, the others two: 14, 5, 9 with a colon give 0014:05:09 and
    // the closing semicolon.
    void Triple(int a, int b, int c, char16_t sep)
    {
        Padded(a, 4);
        m_Out[m_nOut++] = sep;
        Padded(b, 2);
        m_Out[m_nOut++] = sep;
        Padded(c, 2);
        Sep();
    }
    void Text(const std::u16string& t)
    {
        std::memcpy(&m_Out[m_nOut], t.data(), t.size() * 2);
        m_nOut += t.size();
        Sep();
    }

    // Appends one line. The order, rounding and decimals of the fields must stay those of the
    // export, or the comparison in BM_CsvReference fails.
    void Hit(const TAG_EV_DATA_OUT& hit)
    {
        SChan& c = m_Chans[hit.wChannel];
        // 20000 consecutive hits share a second, so the local time is converted about 50 times a
        // run instead of a million.
        if (hit.Time.nSec != m_nSec) {
            m_nSec = hit.Time.nSec;
            CExportFormat::GetLocalTm(int64_t(hit.Time.nSec), &m_Tm);
        }
        Triple(m_Tm.tm_mday, m_Tm.tm_mon + 1, m_Tm.tm_year, u'.');
        Triple(m_Tm.tm_hour, m_Tm.tm_min, m_Tm.tm_sec, u':');
        // With flags set, the tenths digit of the sub-microsecond part follows the microseconds:
        // 1250 and 37 give 1250.3.
        if (hit.wFlags != 0) {
            char b[32];
            Ascii(b, std::to_chars(b, b + sizeof b, int64_t(hit.Time.nMicroSec)).ptr);
            m_Out[m_nOut++] = u'.';
            Int(hit.bSubMicro / 10);
        } else {
            Int(hit.Time.nMicroSec);
        }
        // The signed cast lets a hit one second before the start read -1 rather than a huge
        // number.
        Int(int32_t(hit.Time.nSec - m_Meas.dwStartTime));
        Text(c.text);
        Text(m_Type);
        // Amplitude and counts are rounded first, and the columns derived from them use the
        // rounded values.
        const double a = double(RoundToInt(zk::records::ExtractData(hit, 5)));
        const double counts = double(RoundToInt(zk::records::ExtractData(hit, 17)));
        const double au = a * c.U;
        Int(int64_t(a));
        // With a = 1000, S = 1, m_dV = 1000 and G = 20 this is 20 * log10(1000) - 20 = 40.0. Zero
        // amplitude is written as 0.0, as its logarithm does not exist.
        Real(a != 0 ? 20.0 * zk::Log10(a * 1000.0 * c.S / m_dV) - c.G : 0.0, 1);
        Real(a != 0 ? au : 0.0, 1);
        Real(a != 0 && counts != 0 ? au / counts : 0.0, 1);
        zk::records::SHitChannelFacts facts;
        facts.nThreshold = c.threshold;
        Real(a != 0 && counts != 0 ? zk::records::ExtractData(hit, 25, facts) : 0.0, 5);
        // The correction is requested only if both the hit calls for it and its channel has one.
        const double raw =
            zk::records::ConvertEnergy(hit, zk::records::HitEnergyNeedsChannel(hit) && c.correction);
        // Energy goes with the square of the amplitude factor: U = 10, raw = 2 and F = 1000 give
        // 200, written as 2.00e+02 and 23.0 dB. Without a positive energy all three columns are
        // still written, as zeros, so later fields keep their place.
        const double e = c.U * c.U * raw * 1000.0 / c.F;
        if (raw > 0 && e > 0) {
            Real(e, 2, std::chars_format::scientific);
            Real(10.0 * zk::Log10(e), 1);
            Real(au * 0.14, 1);
        } else {
            Real(0, 2, std::chars_format::scientific);
            Real(0, 1);
            Real(0, 1);
        }
        // The flags say how many decimals both times carry, 1 or 2; any other value means a whole
        // number.
        const int digit = zk::records::ExtractTimeDigit(hit.wFlags);
        for (uint16_t code : {uint16_t(15), uint16_t(16)}) {
            const double t = zk::records::ExtractData(hit, code);
            if (digit == 1 || digit == 2)
                Real(t, digit);
            else
                Int(RoundToInt(t));
        }
        Int(int64_t(counts));
        Int(RoundToInt(zk::records::ExtractData(hit, 18)));
        // One field holds all the marks. With wFlags set, wFlagsA = 0 and wFlagsB = 9 it reads
        // <-+>A--.
        if (hit.wFlags != 0) {
            m_Out[m_nOut++] = u'<';
            m_Out[m_nOut++] = (hit.wFlagsB & 8) ? u'-' : u'+';
            m_Out[m_nOut++] = (hit.wFlagsA & 1) ? u'-' : u'+';
            m_Out[m_nOut++] = u'>';
        }
        m_Out[m_nOut++] = (hit.wFlagsB & 1) ? u'A' : u'-';
        m_Out[m_nOut++] = (hit.wFlagsB & 4) ? u'D' : u'-';
        m_Out[m_nOut++] = (hit.wFlagsB & 2) ? u'O' : u'-';
        Sep();
        // Five columns without a value, each a single space, keep the column count equal to the
        // export's.
        for (int i = 0; i < 5; ++i) {
            m_Out[m_nOut++] = u' ';
            Sep();
        }
        // Written out as two units, since write() converts no line ends.
        m_Out[m_nOut++] = u'\r';
        m_Out[m_nOut++] = u'\n';
    }

    CKernel& m_Kernel;
    TAG_MEAS_HEADER m_Meas{};
    uint64_t m_nStream = 0;
    double m_dV = 1000;
    std::vector<SChan> m_Chans;
    std::u16string m_Type;
    std::vector<char16_t> m_Out;
    size_t m_nOut = 0;
    uint32_t m_nSec = 0xFFFFFFFF;
    std::tm m_Tm{};
};

// Whether the reference writes what the export writes (from the first hit line on).
bool SameHitLines(const QString& exported, const QString& reference)
{
    QFile a(exported), b(reference);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    const QByteArray x = a.readAll(), y = b.readAll();
    return !y.isEmpty() && x.size() > y.size() && x.endsWith(y);
}

void BM_CsvReference(benchmark::State& state)
{
    SFixture& f = Fixture();
    CCsvReference r(f);
    const QString output = f.dir.filePath(QStringLiteral("reference.csv"));
    {
        // Once, outside the measurement: the same bytes as the export's.
        const QString exported = f.dir.filePath(QStringLiteral("check.csv"));
        CDataExport e(f.kernel);
        e.m_bShowProgress = false;
        // The order matters: both files have to be written before they are compared.
        if (!e.DoDataExport(f.path, exported, QString()) || !r.Run(f.path, output) || !SameHitLines(exported, output)) {
            state.SkipWithError("the reference does not write what the export writes");
            return;
        }
        QFile::remove(exported);
    }
    uint64_t hits = 0;
    for (auto _ : state) {
        if (!r.Run(f.path, output)) {
            state.SkipWithError("the reference failed");
            break;
        }
        hits += kHits;
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
    state.counters["MB"] = double(QFileInfo(output).size()) / 1e6;
}
BENCHMARK(BM_CsvReference)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The bytes the text export writes, written plainly (a floor for the export's output side).
void BM_PlainWrite(benchmark::State& state)
{
    SFixture& f = Fixture();
    // Without a text export in this run, 1008 bytes a hit are assumed, 1008000000 in all.
    const qint64 total = g_textBytes > 0 ? g_textBytes : qint64(kHits) * 2 * 24 * 21;
    std::vector<char> buffer(262144, ' ');
    const QByteArray name = QFile::encodeName(f.dir.filePath(QStringLiteral("plain.bin")));
    uint64_t hits = 0;
    for (auto _ : state) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (qint64 left = total; left > 0;) {
            // The last piece may be shorter than the buffer, and a write may take less than it was
            // given, so the rest is counted by what was really written.
            const ssize_t n = ::write(fd, buffer.data(), size_t(std::min<qint64>(left, qint64(buffer.size()))));
            if (n <= 0)
                break;
            left -= n;
        }
        ::close(fd);
        hits += kHits;
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // A platform chosen by the caller is kept; otherwise Qt runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Deleted while the kernel still exists, and the pointer cleared so that nothing reaches the
    // freed object afterwards. If no benchmark was run, there is no fixture to take down.
    if (g_fixture) {
        delete g_fixture->kernel.m_pHard;
        g_fixture->kernel.m_pHard = nullptr;
    }
    // The fixture is a global and would otherwise outlive the application object, which ends with
    // main.
    g_fixture.reset();
    return 0;
}
