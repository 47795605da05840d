/*
 * Reads printf-style conversions out of a text, either to fill them from typed arguments or to
 * list the argument kinds they take. Both paths share one reader and step through the text by the
 * length it reports, so they agree on what counts as a conversion. Numbers go to QString::asprintf
 * with a rebuilt conversion whose length modifier matches the C type passed; texts, characters and
 * the "?" marks are padded here. Registered uses are kept in one list for the process, behind a
 * mutex.
 */
#include "TextFormat.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <limits>

namespace platform
{

namespace
{

// One conversion of a format, as read.
struct SConv
{
    QString flags;
    int width = -1;          // -1: none
    bool widthArg = false;   // "*"
    int precision = -1;      // -1: none
    bool precisionArg = false;
    char conv = 0;           // the conversion letter
    qsizetype length = 0;    // characters the conversion takes in the format
};

bool IsFlag(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char(' ') || c == QLatin1Char('#') ||
        c == QLatin1Char('0') || c == QLatin1Char('\'');
}

// Reads the conversion that starts at format[at] ('%'); false when it is malformed.
bool ReadConv(const QString& format, qsizetype at, SConv& c)
{
    qsizetype i = at + 1;
    const qsizetype n = format.size();
    while (i < n && IsFlag(format[i]))
        c.flags += format[i++];
    if (i < n && format[i] == QLatin1Char('*')) {
        c.widthArg = true;
        ++i;
    } else {
        int w = 0;
        bool any = false;
        // Reading stops once the value reaches 10000, so w stays below 100000 and cannot overflow.
        // A sixth digit, as in "%123456d", is then taken for the conversion letter and the
        // conversion is refused.
        while (i < n && format[i].isDigit() && w < 10000) {
            w = w * 10 + format[i++].digitValue();
            any = true;
        }
        if (any)
            c.width = w;
    }
    if (i < n && format[i] == QLatin1Char('.')) {
        ++i;
        if (i < n && format[i] == QLatin1Char('*')) {
            c.precisionArg = true;
            ++i;
        } else {
            int p = 0;
            while (i < n && format[i].isDigit() && p < 10000)
                p = p * 10 + format[i++].digitValue();
            // A "." without digits gives precision 0, not "none": "%.f" prints no decimals.
            c.precision = p;
        }
    }
    // Length modifiers: only a hint, the argument's own type decides.
    static const char* const lengths[] = {"hh", "ll", "I64", "I32", "h", "l", "L", "q", "j", "z", "t"};
    // The first match ends the search, so "hh" and "ll" must stand before "h" and "l": with "l"
    // first, "%lld" would fail on its second l.
    for (const char* l : lengths) {
        const QLatin1String mod(l);
        if (format.mid(i, mod.size()) == mod) {
            i += mod.size();
            break;
        }
    }
    if (i >= n)
        return false;
    const QChar conv = format[i];
    // The range test has to come first: narrowed to char, U+0164 would pass as 'd'.
    if (conv.unicode() > 127 || !QByteArrayView("diouxXeEfFgGaAcCsS%").contains(char(conv.unicode())))
        return false;
    c.conv = char(conv.unicode());
    // The length includes the "%": "%-5d" gives 4. Callers add length - 1 and leave the last step
    // to their loop's ++i.
    c.length = i + 1 - at;
    return true;
}

char LetterOf(char conv)
{
    switch (conv) {
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        return 'r';
    case 's': case 'S':
        return 's';
    default:
        return 'i';
    }
}

// True when a "%" of format is a numbered place holder ("%1"): one that is no printf conversion.
bool HasNumberedPlaceHolder(const QString& format)
{
    for (qsizetype i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != QLatin1Char('%'))
            continue;
        SConv c;
        // A valid conversion wins over a place holder: "%1d" is an integer of width 1, while "%1
        // of %2" fails at the space after the 1 and counts as numbered.
        if (ReadConv(format, i, c)) {
            i += c.length - 1;
            continue;
        }
        if (format[i + 1].isDigit() && format[i + 1] != QLatin1Char('0'))
            return true;
    }
    return false;
}

QString Pad(const QString& s, const SConv& c, int width)
{
    // Width counts UTF-16 units and is a minimum: longer text is kept whole. Of the flags only "-"
    // matters here, so a "0" flag still pads with spaces.
    if (width <= 0 || s.size() >= width)
        return s;
    const QString fill(width - s.size(), QLatin1Char(' '));
    return c.flags.contains(QLatin1Char('-')) ? s + fill : fill + s;
}

// The printf conversion of a number, with the argument's real length modifier.
QByteArray NumSpec(const SConv& c, int width, int precision, const char* length, char conv)
{
    // For example flags "-", width 6, precision 2, length "ll" and letter 'd' give "%-6.2lld". A
    // negative width or precision is left out.
    QByteArray conversion = "%";
    conversion += c.flags.toLatin1();
    if (width >= 0)
        conversion += QByteArray::number(width);
    if (precision >= 0)
        conversion += '.' + QByteArray::number(precision);
    conversion += length;
    conversion += conv;
    return conversion;
}

uint64_t MaskToWidth(int64_t v, int bytes)
{
    // Shifting a 64-bit value by 64 is undefined, so eight bytes return early. Below that the mask
    // removes the sign extension: -1 held in one byte gives 0xFF.
    if (bytes >= 8)
        return uint64_t(v);
    return uint64_t(v) & ((uint64_t(1) << (8 * bytes)) - 1);
}

QMutex& UsesLock()
{
    // Built on first use, like the list below, so a use registered while another file's statics
    // are initialised finds it ready.
    static QMutex lock;
    return lock;
}

std::vector<SFormatUse>& UsesStore()
{
    static std::vector<SFormatUse> uses;
    return uses;
}

} // namespace

uint64_t FormatArg::asUnsigned() const
{
    return m_kind == kUnsigned ? m_uint : MaskToWidth(m_int, m_bytes);
}

QString FormatText(const QString& format, std::initializer_list<FormatArg> args, int* faults)
{
    static const QString unknown = QStringLiteral("?");
    QString out;
    out.reserve(format.size() + 16);
    int bad = 0;
    auto next = args.begin();
    // Gives null once the arguments run out and then leaves next alone, which keeps the count of
    // leftovers at the end right.
    auto take = [&]() -> const FormatArg* { return next == args.end() ? nullptr : &*next++; };
    auto takeInt = [&](int& value) {
        const FormatArg* a = take();
        if (a && (a->kind() == FormatArg::kSigned || a->kind() == FormatArg::kUnsigned)) {
            const int64_t v = a->asSigned();
            // The clamp bounds the padding a caller can ask for and makes the later negation of a
            // width free of overflow.
            value = int(std::clamp<int64_t>(v, -10000, 10000));
        } else {
            ++bad;
        }
    };

    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar ch = format[i];
        if (ch != QLatin1Char('%')) {
            out += ch;
            continue;
        }
        SConv c;
        if (!ReadConv(format, i, c)) {
            // A lone or malformed "%" is shown as it stands.
            out += ch;
            // i still stands on the "%", so what follows is copied as ordinary characters and no
            // argument is used up.
            ++bad;
            continue;
        }
        i += c.length - 1;
        if (c.conv == '%') {
            out += QLatin1Char('%');
            continue;
        }
        int width = c.width;
        int precision = c.precision;
        if (c.widthArg) {
            takeInt(width);
            // As in C, a negative "*" width means left alignment: -8 becomes the flag "-" and
            // width 8.
            if (width < 0) {
                c.flags += QLatin1Char('-');
                width = -width;
            }
        }
        // The order width, precision, value is the one FormatSignature writes down; changing it
        // here alone would make checked signatures wrong.
        if (c.precisionArg)
            takeInt(precision);
        const FormatArg* a = take();
        if (!a) {
            out += Pad(unknown, c, width);
            ++bad;
            continue;
        }
        const char letter = LetterOf(c.conv);
        const bool numeric = a->kind() != FormatArg::kText;
        if (letter == 's') {
            if (numeric) {
                out += Pad(unknown, c, width);
                ++bad;
                continue;
            }
            QString s = a->text();
            // Precision caps a text: "%.3s" of "abcdef" gives "abc". A negative one, from "*" or
            // absent, sets no cap.
            if (precision >= 0 && s.size() > precision)
                s.truncate(precision);
            out += Pad(s, c, width);
            continue;
        }
        if (!numeric) {
            out += Pad(unknown, c, width);
            ++bad;
            continue;
        }
        if (c.conv == 'c' || c.conv == 'C') {
            if (a->kind() == FormatArg::kReal) {
                out += Pad(unknown, c, width);
                ++bad;
                continue;
            }
            // The code is taken at the argument's own width, so a signed char of -23 becomes 0xE9
            // and not a huge number. Codes above 0x10FFFF show "?" without counting as a fault.
            const uint64_t code = a->bytes() == 1 ? (a->asUnsigned() & 0xFF) : a->asUnsigned();
            const char32_t u = code <= 0x10FFFF ? char32_t(code) : U'?';
            out += Pad(QString::fromUcs4(&u, 1), c, width);
            continue;
        }
        if (letter == 'r') {
            double v = a->real();
            if (a->kind() != FormatArg::kReal) {
                // A whole number where a real was meant: shown by value, but a fault of the caller.
                v = a->kind() == FormatArg::kSigned ? double(a->asSigned()) : double(a->asUnsigned());
                ++bad;
            }
            // A double is passed, so the length modifier must be empty: an "L" kept from the text
            // would make the formatter read a long double.
            out += QString::asprintf(NumSpec(c, width, precision, "", c.conv).constData(), v);
            continue;
        }
        if (a->kind() == FormatArg::kReal) {
            out += Pad(unknown, c, width);
            ++bad;
            continue;
        }
        if (c.conv == 'd' || c.conv == 'i') {
            // The argument's signedness decides, not the letter: a uint32_t of 4294967295 under
            // "%d" prints as 4294967295, not as -1.
            if (a->kind() == FormatArg::kSigned)
                out += QString::asprintf(NumSpec(c, width, precision, "ll", 'd').constData(),
                                         static_cast<long long>(a->asSigned()));
            else
                out += QString::asprintf(NumSpec(c, width, precision, "ll", 'u').constData(),
                                         static_cast<unsigned long long>(a->asUnsigned()));
            continue;
        }
        // u o x X: the argument's bits at its own width, as the C conversion shows them.
        out += QString::asprintf(NumSpec(c, width, precision, "ll", c.conv).constData(),
                                 static_cast<unsigned long long>(a->asUnsigned()));
    }
    // next points at the first unused argument, so two surplus arguments add two faults.
    bad += int(args.end() - next);
    if (faults)
        *faults = bad;
    return out;
}

std::string FormatSignature(const QString& format, QString* error)
{
    std::string sig;
    // This has to come before the scan, which would report "%1 of %2" as malformed. A text that
    // mixes both styles therefore gives an empty signature too.
    if (HasNumberedPlaceHolder(format))
        return sig;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != QLatin1Char('%'))
            continue;
        SConv c;
        if (!ReadConv(format, i, c)) {
            if (error)
                *error = QStringLiteral("malformed conversion at %1").arg(i);
            // Letters gathered so far are dropped, so a caller cannot mistake half a signature for
            // a whole one.
            return {};
        }
        i += c.length - 1;
        if (c.conv == '%')
            continue;
        // One letter for each argument in the order FormatText takes them: "%*.*f" gives "iir",
        // "%-*s" gives "is".
        if (c.widthArg)
            sig += 'i';
        if (c.precisionArg)
            sig += 'i';
        sig += LetterOf(c.conv);
    }
    return sig;
}

bool RegisterFormatUse(const SFormatUse& use)
{
    QMutexLocker lock(&UsesLock());
    // The use is copied but its signature is only a pointer, so that string must live as long as
    // the list, as a literal does.
    UsesStore().push_back(use);
    return true;
}

std::vector<SFormatUse> FormatUses()
{
    QMutexLocker lock(&UsesLock());
    // The copy is made under the lock, so the caller can walk it while others register.
    return UsesStore();
}

} // namespace platform
