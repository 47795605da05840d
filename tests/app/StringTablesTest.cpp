// The program's string table: every id has one owner, and every text that holds conversions holds
// only well-formed ones (a malformed printf conversion in a table is undefined behaviour at the
// call that formats it).
#include "app/AppStrings.h"
#include "common/ModuleStrings.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace
{

// What is wrong with the conversions of text; empty when nothing is. A text holds printf
// conversions ("%s", "%5.1f", "%%") or numbered place holders ("%1", "%2"), never both; the
// numbered ones run from 1 without a gap.
QString ConversionFault(const QString& text)
{
    static const QRegularExpression printfConv(
        QStringLiteral(R"(^%[-+ #0']*(\d+|\*)?(\.(\d*|\*))?(hh|h|ll|l|L|q|j|z|t|I64|I32)?([diouxXeEfFgGaAcsSp%]))"));
    static const QRegularExpression numbered(QStringLiteral(R"(^%(\d{1,2}))"));
    bool printfSeen = false;
    QList<int> numbers;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('%'))
            continue;
        const QString rest = text.mid(i);
        const QRegularExpressionMatch p = printfConv.match(rest);
        if (p.hasMatch()) {
            if (p.captured(5) == QLatin1String("n"))
                return QStringLiteral("%n");
            if (p.captured(5) != QLatin1String("%"))
                printfSeen = true;
            i += p.capturedLength() - 1;
            continue;
        }
        const QRegularExpressionMatch n = numbered.match(rest);
        if (n.hasMatch()) {
            numbers.append(n.captured(1).toInt());
            i += n.capturedLength() - 1;
            continue;
        }
        return QStringLiteral("a lone %% at %1").arg(i);
    }
    if (printfSeen && !numbers.isEmpty())
        return QStringLiteral("printf conversions and numbered place holders together");
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (int k = 0; k < numbers.size(); ++k)
        if (numbers[k] != k + 1)
            return QStringLiteral("numbered place holders with a gap before %%%1").arg(numbers[k]);
    return {};
}

TEST(StringTables, ConversionCheckerSeesTheFaults)
{
    const struct
    {
        const char* text;
        bool good;
    } cases[] = {
        {"Файл %s существует.", true},
        {"На диске %c: свободно %.1f MB\n", true},
        {"%5.2f%% (%lu)", true},
        {" %-4s  %.f дБ", true},
        {"Введите число в диапазоне от %1 до %2.", true},
        {"%2 и %1", true},
        {"без преобразований", true},
        {"100 %", false},
        {"%y", false},
        {"%n", false},
        {"%s и %1", false},
        {"%1 и %3", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConversionFault(QString::fromUtf8(c.text)).isEmpty(), c.good) << c.text;
}

TEST(StringTables, EveryProgramIdHasOneOwner)
{
    QMap<uint32_t, QStringList> owners;
    for (const zk::SStringSource& source : zk::ProgramStringSources()) {
        platform::StringTable t;
        source.add(t);
        for (const uint32_t id : t.Repeated())
            ADD_FAILURE() << "id " << id << " given twice in " << source.name;
        for (const uint32_t id : t.Ids())
            owners[id].append(QString::fromLatin1(source.name));
    }
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << "id " << it.key() << " in " << it.value().join(", ").toStdString();
}

TEST(StringTables, EveryProgramTextHasWellFormedConversions)
{
    // Labels that show a literal "%" and are never formatted.
    const QList<uint32_t> percentLabels = {155, 156, 20119, 23576, 23577, 28321, 28345};
    const platform::StringTable& table = zk::ModuleStrings();
    for (const uint32_t id : table.Ids()) {
        if (percentLabels.contains(id))
            continue;
        const QString fault = ConversionFault(table.Load(id));
        EXPECT_TRUE(fault.isEmpty()) << "id " << id << ": " << fault.toStdString() << " in \""
                                     << table.Load(id).toStdString() << "\"";
    }
}

} // namespace
