/*
 * Turns the numbers of the store into the strings of whichever table is selected. Kind() works the
 * table out afresh from mode, view and tab, and sizes, labels and cells all branch on it, so a
 * caller has to ask for the sizes again after the display state changes. Cell checks the position
 * and hands over to NoiseCell, MatrixCell or SummaryCell, and a matrix pair goes on to
 * FormatMatrixCell. Noise results and pair statistics are read by calibration index, participation
 * and qualities by channel number, hence the ChannelOf conversions. The store is only read, and no
 * text is cached.
 */
#include "CalibrTableText.h"

#include "CalibrEnv.h"
#include "CalibrStore.h"
#include "ClbStrings.h"

#include "common/ModuleStrings.h"

#include <cmath>

namespace
{

const QString kNone = QStringLiteral("...");
const QString kFailed = QStringLiteral("><");
const QString kOut = QStringLiteral("-");

QString F42(double v)
{
    // Two decimals already fill the width of 4, so nothing is padded: 0.5 gives "0.50" and 12.345
    // a longer text.
    return QString::asprintf("%4.2f", v);
}

QString Wrap(const char* open, const QString& text, const char* close)
{
    return QLatin1String(open) + text + QLatin1String(close);
}

} // namespace

CCalibrTableText::EKind CCalibrTableText::Kind() const
{
    // Mode() has the running flag masked off, so the same table is selected while a stage runs.
    // Modes 1 and 3 share their tables; mode 2 has none.
    switch (m_Store.Mode()) {
    case 0:
        return m_Store.View() == 0 ? KIND_NOISE : KIND_TEST_MATRIX;
    case 1:
    case 3:
        if (m_Store.CurTab() == 0)
            return KIND_SUMMARY;
        return m_Store.CurTab() >= 1 && m_Store.CurTab() <= 7 ? KIND_PARAM_MATRIX : KIND_NONE;
    default:
        return KIND_NONE;
    }
}

int CCalibrTableText::Rows() const
{
    const int m = int(m_Store.CalibrCount());
    switch (Kind()) {
    case KIND_NOISE:
        // Level, its quality, deviation, its quality, and the verdict.
        return 5;
    case KIND_TEST_MATRIX:
    case KIND_PARAM_MATRIX:
        // One row per emitter, then the quality row of the receivers.
        return m + 1;
    case KIND_SUMMARY:
        return 8;
    default:
        return 0;
    }
}

int CCalibrTableText::Cols() const
{
    const int m = int(m_Store.CalibrCount());
    switch (Kind()) {
    case KIND_NOISE:
        // The label column, m channels, then the mean and N-sigma columns. The summary has no
        // N-sigma column, so it takes one less.
        return m + 3;
    case KIND_TEST_MATRIX:
    case KIND_PARAM_MATRIX:
        return m + 1;
    case KIND_SUMMARY:
        return m + 2;
    default:
        return 0;
    }
}

QString CCalibrTableText::Header(int col) const
{
    const int m = int(m_Store.CalibrCount());
    if (col == 0)
        return zk::LoadString(clb::IDS_CW_CHANNEL);
    if (col >= 1 && col <= m) {
        const QString name = m_Env.ChanString(m_Store.ChannelOf(uint32_t(col - 1)));
        const EKind kind = Kind();
        // Matrix columns are receivers, so the arrow points at the name; the row labels carry the
        // emitter's mark.
        return kind == KIND_TEST_MATRIX || kind == KIND_PARAM_MATRIX ? QStringLiteral("-> ") + name : name;
    }
    if (col == m + 1 && (Kind() == KIND_NOISE || Kind() == KIND_SUMMARY))
        return zk::LoadString(clb::IDS_CW_MEAN);
    if (col == m + 2 && Kind() == KIND_NOISE)
        return zk::LoadString(clb::IDS_CW_NSIGMA);
    return QString();
}

QString CCalibrTableText::RowLabel(int row) const
{
    const int m = int(m_Store.CalibrCount());
    switch (Kind()) {
    case KIND_NOISE: {
        switch (row) {
        case 1:
            return QStringLiteral("ASL, dB");
        case 2:
        case 4:
            return zk::LoadString(clb::IDS_CW_QUALITY);
        case 3:
            return QStringLiteral("STD, dB");
        case 5:
            return zk::LoadString(clb::IDS_CW_TOTAL);
        default:
            return QString();
        }
    }
    case KIND_TEST_MATRIX:
    case KIND_PARAM_MATRIX:
        if (row >= 1 && row <= m)
            return m_Env.ChanString(m_Store.ChannelOf(uint32_t(row - 1))) + QStringLiteral(" (!)->");
        return row == m + 1 ? zk::LoadString(clb::IDS_CW_QUALITY) : QString();
    case KIND_SUMMARY:
        // Rows 1-7 name parameters 0-6 and row 8 takes entry 7, the summary's name.
        return row >= 1 && row <= 8 ? NameEntry(row - 1) : QString();
    default:
        return QString();
    }
}

QString CCalibrTableText::Cell(int row, int col, bool forPrint) const
{
    // The two limits differ because Cols() counts the label column while Rows() leaves the header
    // out. A matrix of 4 channels has cells in rows 1-5 and columns 1-4. The cell methods rely on
    // this check, since they turn row and column into store indices without testing them again.
    if (row < 1 || row > Rows() || col < 1 || col >= Cols())
        return QString();
    switch (Kind()) {
    case KIND_NOISE:
        return NoiseCell(row, col);
    case KIND_TEST_MATRIX:
    case KIND_PARAM_MATRIX:
        return MatrixCell(row, col, forPrint);
    case KIND_SUMMARY:
        return SummaryCell(row, col);
    default:
        return QString();
    }
}

QString CCalibrTableText::VerdictText(int32_t v)
{
    if (v == 0)
        return kNone;
    if (v == 1)
        return QStringLiteral("+");
    // The reason is held in bits 8-13. All six set means the channel is out; exactly one set adds
    // its mark, so 0x100 gives "><_". Several bits together, or none with a value other than 0 and
    // 1, fall through to the bare "><".
    const uint32_t reason = uint32_t(v) & 0x3F00;
    if (reason == 0x3F00)
        return kOut;
    switch (reason) {
    case 0x100:
        return kFailed + QStringLiteral("_");
    case 0x200:
        return kFailed + QStringLiteral("^");
    case 0x400:
        return kFailed + QStringLiteral("=");
    case 0x800:
        return kFailed + QStringLiteral("Q");
    case 0x1000:
        return kFailed + QStringLiteral("3S");
    case 0x2000:
        return kFailed + QStringLiteral("SH");
    default:
        return kFailed;
    }
}

QString CCalibrTableText::NoiseCell(int row, int col) const
{
    const int m = int(m_Store.CalibrCount());
    const double mult = m_Store.Params().QualMultiplier;
    if (col <= m) {
        const uint32_t i = uint32_t(col - 1);
        switch (row) {
        case 1:
            return F42(m_Store.NoiseAsl(i));
        case 2:
            return F42(mult * m_Store.NoiseAslQuality(i));
        case 3:
            return F42(m_Store.NoiseStd(i));
        case 4:
            return F42(mult * m_Store.NoiseStdQuality(i));
        default:
            return VerdictText(m_Store.NoiseVerdict(i));
        }
    }
    // The mean and N-sigma columns have values only for the level and deviation rows; their
    // quality and verdict rows stay empty.
    if (row != 1 && row != 3)
        return QString();
    float v = 0;
    if (col == m + 1)
        v = row == 1 ? m_Store.MeanAsl() : m_Store.MeanStd();
    else
        v = row == 1 ? m_Store.NsigmaAsl() : m_Store.NsigmaStd();
    return v > 0 ? F42(v) : kNone;
}

QString CCalibrTableText::MatrixCell(int row, int col, bool forPrint) const
{
    const int stage = m_Store.ShownStage();
    const int k = m_Store.ViewParam();
    // The amplitude block is required whatever the parameter, because FormatMatrixCell judges mean
    // and median cells by the mean amplitude.
    if (!m_Store.Counts(stage) || (k > 0 && !m_Store.Block(stage, k)) || !m_Store.Block(stage, 2))
        return QString();
    const int m = int(m_Store.CalibrCount());
    const uint32_t c = uint32_t(col - 1);
    if (row <= m) {
        QString text;
        FormatMatrixCell(uint32_t(row - 1), c, &text);
        return text.isEmpty() && forPrint ? QStringLiteral("--") : text;
    }
    // Only the test matrix replaces a receiver's quality with its failed or out mark; the
    // parameter matrices go straight to the score.
    if (Kind() == KIND_TEST_MATRIX) {
        const int32_t part = m_Store.Participation(m_Store.ChannelOf(c));
        if (part == CCalibrStore::PART_FAILED)
            return kFailed;
        if (part == CCalibrStore::PART_OUT)
            return kOut;
    }
    QString text;
    // GetChannelQuality leaves the text alone when there is nothing to score, so an empty string
    // here means no value yet.
    m_Store.GetChannelQuality(c, stage, &text, nullptr, m_Store.Statistic(), k);
    return text.isEmpty() ? kNone : text;
}

QString CCalibrTableText::Quality(float q) const
{
    // The test is written as "above 0" so that a NaN also ends up as "...".
    const double v = double(m_Store.Params().QualMultiplier) * q;
    return v > 0 ? F42(v) : kNone;
}

QString CCalibrTableText::SummaryCell(int row, int col) const
{
    if (!m_Store.Counts(1))
        return QString();
    const int m = int(m_Store.CalibrCount());
    const double mult = m_Store.Params().QualMultiplier;
    if (row <= 7) {
        const int k = row - 1;
        if (col <= m)
            return Quality(m_Store.Quality(k, m_Store.ChannelOf(uint32_t(col - 1))));
        return Quality(m_Store.ParamMean(k));
    }
    if (col <= m) {
        const uint32_t ch = m_Store.ChannelOf(uint32_t(col - 1));
        const int32_t part = m_Store.Participation(ch);
        if (part == CCalibrStore::PART_FAILED)
            return kFailed;
        if (part == CCalibrStore::PART_OUT)
            return kOut;
        return Quality(m_Store.Total(ch));
    }
    // The average of the overall qualities shown as values.
    double sum = 0;
    // Channels that are failed, out or not above 0 are left out of both sum and count, so they
    // don't pull the average down: shown values 80 and 90 beside a failed channel give 85.00. With
    // none left, the count of 0 avoids the division.
    int n = 0;
    for (int i = 0; i < m; ++i) {
        const uint32_t ch = m_Store.ChannelOf(uint32_t(i));
        const double v = mult * m_Store.Total(ch);
        if (m_Store.Participation(ch) == CCalibrStore::PART_IN && v > 0) {
            sum += v;
            ++n;
        }
    }
    return n > 0 ? F42(sum / n) : kNone;
}

QString CCalibrTableText::FormatValue(float x, int statistic)
{
    if (std::fabs(x) < CCalibrStore::ZERO_LEVEL)
        return QStringLiteral("0");
    // D is the number of digits before the decimal point for values from 1 up: 45.67 gives
    // trunc(2.66) = 2. A negative value has no logarithm, so the finite check sends it to -1000
    // and thus to the whole-number format.
    const double l = std::log10(double(x)) + 1.0;
    const int D = std::isfinite(l) && std::fabs(l) < 1e6 ? int(std::trunc(l)) : -1000;
    if (statistic == CCalibrStore::STAT_VARIATION) {
        if (D >= 0 && D <= 2)
            return QString::asprintf("%.1f", double(x));
    } else if (D >= 0 && D <= 3) {
        // Keeps about three significant digits: 4.567 becomes "4.57", 45.67 "45.7" and 456.7
        // "457". Larger values are printed whole below. Variations get one decimal up to two
        // digits instead.
        return QString::asprintf("%.*f", 3 - D, double(x));
    }
    return QString::asprintf("%.0f", double(x));
}

void CCalibrTableText::FormatMatrixCell(uint32_t e, uint32_t r, QString* text) const
{
    const uint32_t m = m_Store.CalibrCount();
    if (!text || e >= m || r >= m)
        return;
    const int stage = m_Store.ShownStage();
    const int k = m_Store.ViewParam();
    if (stage < 0 || k < 0 || !m_Store.Counts(stage) || (k > 0 && !m_Store.Block(stage, k)))
        return;
    const uint32_t cnt = m_Store.Count(stage, e, r);
    if (cnt == 0)
        return;
    // The emitter's own cell counts its packs, which makes it the reference for every receiver in
    // the row.
    const uint32_t packs = m_Store.Count(stage, e, e);
    // Poor means fewer than two thirds of the packs were received: of 10 packs, 6 receptions are
    // poor (10 > 9) and 7 are not (10 < 10.5).
    const bool poor = double(packs) > 1.5 * double(cnt);
    const bool paramMatrix = Kind() == KIND_PARAM_MATRIX;

    // For receptions the count itself is the value. The test matrix shows it bare, while the
    // parameter matrix judges it, which takes at least 4 packs because MIN_PACKS itself still
    // gives ".".
    if (k == 0) {
        const QString t = QString::number(cnt);
        if (e == r)
            *text = Wrap("(", t, ")");
        else if (!paramMatrix)
            *text = t;
        else if (packs <= CCalibrStore::MIN_PACKS)
            *text = QStringLiteral(".");
        else
            *text = poor ? Wrap(">", t, "<") : QStringLiteral("+");
        return;
    }

    const int s = m_Store.Statistic();
    float x = 0;
    if (s == CCalibrStore::STAT_VARIATION) {
        const float mean = m_Store.Stat(stage, k, CCalibrStore::PLANE_MEAN, e, r);
        // Standard deviation in percent of the mean: 0.5 over 10 gives 5. A zero mean yields 0
        // instead of a division by zero.
        x = mean != 0.0f ? 100.0f * m_Store.Stat(stage, k, CCalibrStore::PLANE_STD, e, r) / mean : 0.0f;
    } else {
        x = m_Store.Stat(stage, k,
                         s == CCalibrStore::STAT_MEAN ? CCalibrStore::PLANE_MEAN : CCalibrStore::PLANE_MEDIAN,
                         e, r);
    }
    const QString t = FormatValue(x, s);
    // The emitter's own cell is shown in brackets and leaves before any judgement is made.
    if (e == r) {
        *text = Wrap("(", t, ")");
        return;
    }
    if (packs <= CCalibrStore::MIN_PACKS) {
        *text = QStringLiteral(".");
        return;
    }
    // Looked at only for poor pairs: 3 receptions out of 4 packs are not poor, so their value is
    // still shown.
    const bool few = cnt <= CCalibrStore::MIN_PACKS;
    if (s == CCalibrStore::STAT_VARIATION) {
        if (poor) {
            *text = few ? QStringLiteral(".") : Wrap(">", t, "<");
            return;
        }
        // Parameters 1-3 are held to tighter limits than 4-6. A variation of 5 is shown plain for
        // parameter 2 (between 2 and 6) but becomes "+" for parameter 5 (below 7).
        const double upper = k <= 3 ? 6 : 20;
        const double lower = k <= 3 ? 2 : 7;
        if (x > upper)
            *text = Wrap("}", t, "{");
        else if (x < lower)
            *text = QStringLiteral("+");
        else
            *text = t;
        return;
    }
    const double threshold = m_Env.ChannelDbThresh(m_Store.ChannelOf(r));
    const double amp = m_Store.Stat(stage, 2, CCalibrStore::PLANE_MEAN, e, r);
    // The amplitude must clear the receiver's own threshold by 6 dB: at a threshold of 40, a mean
    // of 46 is strong enough and 45.9 is marked weak. The mean plane is used even when medians are
    // shown.
    if (amp >= threshold + 6) {
        *text = !poor ? t : (few ? QStringLiteral(".") : Wrap(">", t, "<"));
    } else {
        *text = !poor ? Wrap("_", t, "_") : (few ? QStringLiteral(".") : Wrap("\\", t, "/"));
    }
}

QString CCalibrTableText::NameEntry(int i)
{
    // The seven parameter names must have consecutive string ids, in the order of the parameters.
    if (i >= 0 && i < CCalibrStore::PARAM_COUNT)
        return zk::LoadString(clb::IDS_CW_PAR_FIRST + uint32_t(i));
    if (i == 7)
        return zk::LoadString(clb::IDS_CW_SUMMARY);
    if (i >= 8 && i <= 10)
        return zk::LoadString(clb::IDS_CW_STATISTICS);
    return QString();
}

QString CCalibrTableText::GetParamName(int i)
{
    return i >= 0 && i <= 7 ? NameEntry(i) : QString();
}

QString CCalibrTableText::StatisticName(int s)
{
    static constexpr uint32_t ids[CCalibrStore::STAT_COUNT] = {clb::IDS_CW_STAT_MEAN, clb::IDS_CW_STAT_MEDIAN,
                                                               clb::IDS_CW_STAT_VARIATION};
    // An unknown statistic counts as the median, as it does in SelectStatistic.
    if (s < 0 || s >= CCalibrStore::STAT_COUNT)
        s = CCalibrStore::STAT_MEDIAN;
    return zk::LoadString(ids[s]);
}

QString CCalibrTableText::PrintTitle() const
{
    // The view decides the title only outside modes 1 and 3, which replace it below.
    QString base = zk::LoadString(m_Store.View() == 0 ? clb::IDS_CW_NOISE_TEST : clb::IDS_CW_CALIBR_TEST);
    const uint32_t mode = m_Store.Mode();
    if (mode == 1)
        base = QStringLiteral("A");
    else if (mode == 3)
        base = QStringLiteral("A<->B");
    if (mode != 1 && mode != 3)
        return base;
    const int tab = m_Store.CurTab();
    if (tab == 0)
        return NameEntry(7);
    if (tab < 1 || tab > 7)
        return base;
    // Tab t shows parameter t - 1, so tab 3 is titled with parameter 2.
    return StatisticName(m_Store.Statistic()) + QStringLiteral("( ") + NameEntry(tab - 1) +
           QStringLiteral(" ) : ") + base;
}
