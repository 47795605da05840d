/*
 * Turns font records into QFonts and back, and picks an installed family when the named one is
 * absent. KindOf sorts a face name into sans serif, serif or monospace by the words in it; that
 * kind selects both the substitute list in NearestFamily and the style hint in ToFont. FromFont
 * goes the other way and builds on the defaults set by MakeRecord. Between calls only the
 * substitute lists and the list of installed families are kept, each filled on first use.
 */
#include "FontMap.h"

#include "common/TextField.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr uint8_t kSwissFamily = 0x20;
constexpr uint8_t kRomanFamily = 0x10;
constexpr uint8_t kModernFamily = 0x30;

// Installed families that stand in for the faces the configurations name.
const QStringList& SansSubstitutes()
{
    static const QStringList list{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                  QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"),
                                  QStringLiteral("FreeSans")};
    return list;
}

const QStringList& SerifSubstitutes()
{
    static const QStringList list{QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
                                  QStringLiteral("DejaVu Serif"), QStringLiteral("Noto Serif"),
                                  QStringLiteral("FreeSerif")};
    return list;
}

const QStringList& MonoSubstitutes()
{
    static const QStringList list{QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"),
                                  QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono"),
                                  QStringLiteral("FreeMono")};
    return list;
}

enum class Kind { Sans, Serif, Mono };

// The monospace words are tested first, so "DejaVu Sans Mono" is Mono in spite of its "sans". A
// name with "serif" alone counts as Serif only without "sans", which keeps "MS Sans Serif" in the
// sans group. An empty or unknown name falls through to Sans.
Kind KindOf(const QString& face)
{
    const QString f = face.toLower();
    if (f.contains(QLatin1String("courier")) || f.contains(QLatin1String("mono")) ||
        f.contains(QLatin1String("console")) || f.contains(QLatin1String("fixed")))
        return Kind::Mono;
    if (f.contains(QLatin1String("times")) ||
        (f.contains(QLatin1String("serif")) && !f.contains(QLatin1String("sans"))) ||
        f.contains(QLatin1String("roman")) || f.contains(QLatin1String("georgia")))
        return Kind::Serif;
    return Kind::Sans;
}

bool IsInstalled(const QString& family)
{
    // Read once, at the first call: families installed while the program runs are not noticed.
    static const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

} // namespace

TAGLogFont CFontMap::MakeRecord(const QString& face, int height, int weight)
{
    TAGLogFont rec;
    std::memset(&rec, 0, sizeof(rec));
    rec.lfHeight = height;
    rec.lfWeight = weight;
    rec.lfPitchAndFamily = kSwissFamily;
    // At most 31 of the 32 characters are filled, so the zero left by memset ends the name.
    const QString name = face.left(31);
    std::copy_n(reinterpret_cast<const char16_t*>(name.utf16()), name.size(), rec.lfFaceName);
    return rec;
}

TAGLogFont CFontMap::MakePointRecord(const QString& face, double points)
{
    // A point is 1/72 inch, so 7.8 points at 96 dpi are 10.4 pixels, stored as height -10.
    return MakeRecord(face, -RoundToInt(points * 96.0 / 72.0), 400);
}

QString CFontMap::FaceName(const TAGLogFont& rec)
{
    size_t n = 0;
    // The bound is tested first, so a name that fills all 32 characters without a zero is not read
    // past its end.
    while (n < 32 && rec.lfFaceName[n])
        ++n;
    return QString::fromUtf16(rec.lfFaceName, qsizetype(n));
}

QString CFontMap::NearestFamily(const QString& face)
{
    if (!face.isEmpty() && IsInstalled(face))
        return face;
    const Kind kind = KindOf(face);
    const QStringList& list = kind == Kind::Mono    ? MonoSubstitutes()
                              : kind == Kind::Serif ? SerifSubstitutes()
                                                    : SansSubstitutes();
    for (const QString& f : list)
        if (IsInstalled(f))
            return f;
    return QString();
}

QFont CFontMap::ToFont(const TAGLogFont& rec)
{
    const QString face = FaceName(rec);
    const Kind kind = KindOf(face);
    QFont font;
    font.setStyleHint(kind == Kind::Mono    ? QFont::TypeWriter
                      : kind == Kind::Serif ? QFont::Serif
                                            : QFont::SansSerif);
    const QString family = NearestFamily(face);
    if (!family.isEmpty())
        font.setFamily(family);
    // Negative heights are character heights, positive ones cell heights (about a fifth larger);
    // sizes are bounded so that a damaged record cannot ask for an absurd font.
    int pixels = 0;
    // Widening to 64 bits before the negation keeps the lowest 32-bit height from overflowing; it
    // ends at 500 pixels. A cell height of 12 gives 9.6, thus 10 pixels, and a height of 1 still
    // gives 1.
    if (rec.lfHeight < 0)
        pixels = int(std::min<int64_t>(-int64_t(rec.lfHeight), 500));
    else if (rec.lfHeight > 0)
        pixels = std::max(1, RoundToInt(std::min(rec.lfHeight, 500) * 0.8));
    if (pixels > 0)
        font.setPixelSize(pixels);
    else
        font.setPointSize(12);
    // A weight of zero or below means normal, 400; larger values are cut to 1000.
    font.setWeight(QFont::Weight(rec.lfWeight > 0 ? std::clamp(rec.lfWeight, 1, 1000) : 400));
    font.setItalic(rec.lfItalic != 0);
    font.setUnderline(rec.lfUnderline != 0);
    font.setStrikeOut(rec.lfStrikeOut != 0);
    return font;
}

TAGLogFont CFontMap::FromFont(const QFont& font)
{
    int height = 0;
    // Qt gives a pixel size of -1 for a font set in points, so the point size is used then: 10.5
    // points become -14.
    if (font.pixelSize() > 0)
        height = -font.pixelSize();
    else if (font.pointSizeF() > 0)
        height = -RoundToInt(font.pointSizeF() * 96.0 / 72.0);
    TAGLogFont rec = MakeRecord(font.family(), height, int(font.weight()));
    rec.lfItalic = font.italic() ? 1 : 0;
    rec.lfUnderline = font.underline() ? 1 : 0;
    rec.lfStrikeOut = font.strikeOut() ? 1 : 0;
    const QFont::StyleHint hint = font.styleHint();
    rec.lfPitchAndFamily = hint == QFont::Serif        ? kRomanFamily
                           : hint == QFont::TypeWriter ? kModernFamily
                                                       : kSwissFamily;
    return rec;
}
