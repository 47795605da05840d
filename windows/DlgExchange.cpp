/*
 * Moves values between dialog fields and variables, with one pattern for the reads: parse the
 * text, test the range, and write the result only when both succeed. A refusal goes through Fail,
 * which shows the message and returns the false that the caller passes on. The Format methods and
 * SetRadio cover the other direction, and LeadingInt is a lenient parser that reports no errors.
 */
#include "DlgExchange.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "views/ViewStrings.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

// The result is false in every case, so a reader can report and leave in one statement. A null
// edit gets the message without the focus change.
bool CDlgExchange::Fail(QLineEdit* edit, const QString& message)
{
    CMsgMan::ErrMsg(message);
    if (edit) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
    return false;
}

QString CDlgExchange::IntRangeText(int64_t min, int64_t max)
{
    // Chained arg calls fill the lowest-numbered marker first, so min takes the first place and
    // max the next.
    return zk::LoadString(viewstr::IDS_PARSE_INT_RANGE).arg(min).arg(max);
}

QString CDlgExchange::RealRangeText(double min, double max, int digits)
{
    return zk::LoadString(viewstr::IDS_PARSE_REAL_RANGE)
        .arg(QString::number(min, 'g', digits), QString::number(max, 'g', digits));
}

QString CDlgExchange::IntParseText()
{
    return zk::LoadString(viewstr::IDS_PARSE_INT);
}

QString CDlgExchange::RealParseText()
{
    return zk::LoadString(viewstr::IDS_PARSE_REAL);
}

// Accepts one optional sign and then digits only, with blanks allowed just at the ends: " -12 "
// gives -12, while "+", "1 000" and "12.5" fail. On failure *value is not written.
bool CDlgExchange::ParseInt64(const QString& text, int64_t* value)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool bNegative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        bNegative = t[i++] == QLatin1Char('-');
    if (i >= t.size())
        return false;
    uint64_t v = 0;
    for (; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
        v = v * 10 + uint64_t(ch.unicode() - '0');
        if (v > uint64_t(std::numeric_limits<int64_t>::max()))
            return false;
    }
    *value = bNegative ? -int64_t(v) : int64_t(v);
    return true;
}

bool CDlgExchange::ParseReal(const QString& text, double* value)
{
    // '.' is the decimal point whatever the user's locale says.
    bool bOk = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &bOk);
    // The locale parser also accepts inf and nan, which would make the range tests of the callers
    // meaningless.
    if (!bOk || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool CDlgExchange::ReadUInt(QLineEdit* edit, uint32_t min, uint32_t max, uint32_t* value)
{
    int64_t v = 0;
    if (!ParseInt64(edit->text(), &v))
        return Fail(edit, IntParseText());
    // Compared in 64 bits, so -1 or 5000000000 is refused here instead of wrapping into a valid
    // uint32_t.
    if (v < int64_t(min) || v > int64_t(max))
        return Fail(edit, IntRangeText(min, max));
    *value = uint32_t(v);
    return true;
}

bool CDlgExchange::ReadInt(QLineEdit* edit, int32_t* value)
{
    int64_t v = 0;
    // A number outside the 32-bit range gets the same message as text that is no number.
    if (!ParseInt64(edit->text(), &v) || v < std::numeric_limits<int32_t>::min() ||
        v > std::numeric_limits<int32_t>::max())
        return Fail(edit, IntParseText());
    *value = int32_t(v);
    return true;
}

bool CDlgExchange::ReadDouble(QLineEdit* edit, double min, double max, double* value)
{
    double v = 0;
    if (!ParseReal(edit->text(), &v))
        return Fail(edit, RealParseText());
    if (v < min || v > max)
        return Fail(edit, RealRangeText(min, max, 15));
    *value = v;
    return true;
}

bool CDlgExchange::ReadFloat(QLineEdit* edit, float min, float max, float* value)
{
    double v = 0;
    if (!ParseReal(edit->text(), &v))
        return Fail(edit, RealParseText());
    // The range is tested before rounding to float: 1000.00001 is refused for a maximum of 1000,
    // although as a float it would be exactly 1000.
    if (v < double(min) || v > double(max))
        return Fail(edit, RealRangeText(min, max, 6));
    *value = float(v);
    return true;
}

QString CDlgExchange::FormatDouble(double value)
{
    // Fifteen digits hide the binary remainder, so 0.1 is shown as 0.1; 17 digits would show
    // 0.10000000000000001.
    return QString::number(value, 'g', 15);
}

QString CDlgExchange::FormatFloat(float value)
{
    // Six digits can be fewer than the float holds: 1234.567 is shown as 1234.57, and reading the
    // field back stores that rounded value.
    return QString::number(double(value), 'g', 6);
}

void CDlgExchange::SetRadio(QButtonGroup* group, int id)
{
    QAbstractButton* button = group->button(id);
    if (button) {
        button->setChecked(true);
        return;
    }
    // No button of that id: none checked, which an exclusive group refuses unless suspended.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

int CDlgExchange::GetRadio(const QButtonGroup* group)
{
    // Gives -1 when no button is checked, the state SetRadio leaves for an id without a button.
    return group->checkedId();
}

// Reads the number at the start and ignores the rest: "12abc" gives 12, and text without leading
// digits gives 0.
int CDlgExchange::LeadingInt(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() &&
           (text[i] == QLatin1Char(' ') || (text[i] >= QLatin1Char('\t') && text[i] <= QLatin1Char('\r'))))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        bNegative = text[i++] == QLatin1Char('-');
    int64_t v = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        v = std::min<int64_t>(v * 10 + (text[i].unicode() - '0'), int64_t(1) << 32);
    v = bNegative ? -v : v;
    return int(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
