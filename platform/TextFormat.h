// Typed printf-style formatting of texts that come from string tables.
//
// A table text is data, not code: handing it to a C variadic formatter makes a wrong "%" in the
// table undefined behaviour at the call. FormatText reads the conversions of the text and fills
// each from the next argument by the argument's own type: the length modifiers of the text are
// only a hint, a number meets a numeric conversion whatever its width, and an argument of the
// wrong kind (or a missing one) shows as "?" instead of reading the stack.
//
// Each call site that formats a table text states the kinds of its arguments (its signature: one
// letter per argument, 'i' integer, 'r' real, 's' text); the uses register themselves, so a test
// can check every table text against the arguments its callers pass.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

namespace platform
{

class StringTable;

// One argument of FormatText, by kind.
class FormatArg
{
public:
    enum Kind : uint8_t
    {
        kSigned,
        kUnsigned,
        kReal,
        kText,
    };

    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    FormatArg(T v)
        : m_kind(std::is_signed_v<T> ? kSigned : kUnsigned)
        , m_bytes(uint8_t(sizeof(T)))
    {
        if constexpr (std::is_signed_v<T>)
            m_int = int64_t(v);
        else
            m_uint = uint64_t(v);
    }
    template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    FormatArg(T v)
        : FormatArg(std::underlying_type_t<T>(v))
    {
    }
    FormatArg(double v)
        : m_kind(kReal)
        , m_real(v)
    {
    }
    FormatArg(float v)
        : FormatArg(double(v))
    {
    }
    FormatArg(const char* utf8)
        : m_kind(kText)
        , m_text(QString::fromUtf8(utf8 ? utf8 : ""))
    {
    }
    FormatArg(const QString& text)
        : m_kind(kText)
        , m_text(text)
    {
    }
    FormatArg(const QByteArray& utf8)
        : m_kind(kText)
        , m_text(QString::fromUtf8(utf8))
    {
    }
    FormatArg(const std::string& utf8)
        : m_kind(kText)
        , m_text(QString::fromStdString(utf8))
    {
    }

    Kind kind() const { return m_kind; }
    int bytes() const { return m_bytes; }
    int64_t asSigned() const { return m_kind == kSigned ? m_int : int64_t(m_uint); }
    uint64_t asUnsigned() const;
    double real() const { return m_real; }
    const QString& text() const { return m_text; }

private:
    Kind m_kind;
    uint8_t m_bytes = 8;
    int64_t m_int = 0;
    uint64_t m_uint = 0;
    double m_real = 0;
    QString m_text;
};

// The text with its conversions filled from args. *faults (when given) receives the number of
// conversions that had no argument of their kind plus the arguments left over.
QString FormatText(const QString& format, std::initializer_list<FormatArg> args, int* faults = nullptr);

// The kinds the conversions of format take, one letter per argument ('i', 'r', 's'; a "*" width
// or precision takes an 'i'); empty with *error set when a conversion is malformed or unsafe
// ("%n", "%p", a lone "%"). Texts with numbered place holders ("%1") are not printf formats: they
// give an empty signature and no error.
std::string FormatSignature(const QString& format, QString* error = nullptr);

// The signature letter of an argument type.
template <class T>
constexpr char FormatLetter()
{
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    static_assert(!std::is_same_v<U, bool>, "a flag is not a format argument");
    if constexpr (std::is_integral_v<U> || std::is_enum_v<U>)
        return 'i';
    else if constexpr (std::is_floating_point_v<U>)
        return 'r';
    else {
        static_assert(std::is_convertible_v<U, FormatArg>, "not a format argument");
        return 's';
    }
}

// A call site's use of a table text as a format.
struct SFormatUse
{
    const StringTable& (*table)();
    uint32_t id;
    const char* signature;
};

// Records a use (called once per call site kind at load time); returns true.
bool RegisterFormatUse(const SFormatUse& use);
// Every use registered so far.
std::vector<SFormatUse> FormatUses();

} // namespace platform
