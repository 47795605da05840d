// Channel names in both numberings, read back, names of a stored configuration's channels, and the
// module information texts.
#include "HardFixture.h"

#include "kernel/hardware/ChanNames.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hwtest;
using namespace zk::hard;

namespace
{

SDeviceTables Tables(const std::vector<uint32_t>& counts, const std::vector<uint32_t>& displays,
                     const std::vector<uint32_t>& lines)
{
    return {counts, displays, lines};
}

} // namespace

TEST(ChanNames, FormatInBothNumberings)
{
    struct Case {
        // The first value is the zero-based channel index, which through numbering shows plus one
        // (4 gives "5"). Double numbering uses the third and second values instead, so {4, 7, 3}
        // gives "03/07".
        SChanIdent ch;
        // The second flag pads a through number to at least two digits and cuts nothing off: 4
        // gives "05", 122 gives "123". Double numbering is expected padded even with the flag off.
        bool through, two;
        const char* sep;
        // Zero leaves the part out. The radio number comes before the suffix, as in "5[R03](2)".
        uint32_t lines, suffix;
        const char* expected;
    } const cases[] = {
        {{4, 5, 1, 0, 0}, true, false, "/", 0, 0, "5"},
        {{4, 5, 1, 0, 0}, true, true, "/", 0, 0, "05"},
        {{122, 5, 1, 0, 0}, true, true, "/", 0, 0, "123"},
        {{4, 7, 3, 0, 0}, false, false, "/", 0, 0, "03/07"},
        {{4, 12, 14, 0, 0}, false, false, ":", 0, 0, "14:12"},
        {{4, 3, 3, 2, 12}, false, false, "/", 0x0101, 0, "03-2/01[R12]"},
        {{4, 7, 3, 0, 0}, false, false, "/", 0, 5, "03/07(5)"},
        {{4, 7, 3, 0, 3}, true, false, "/", 0, 2, "5[R03](2)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatChanName(c.ch, c.through, c.two, QString::fromUtf8(c.sep), c.lines, c.suffix),
                  QString::fromUtf8(c.expected));
    // The index is zero-based here too, so 16 is shown as 17.
    EXPECT_EQ(UnknownChanName(16), QStringLiteral("?(17)"));
    // Radio number 0 stands for no radio, which is why the names above carry no "[R00]".
    EXPECT_EQ(RadioText(0), QString());
}

TEST(ChanNames, ReadBackInBothNumberings)
{
    const std::vector<uint32_t> counts{8, 8}, displays{1, 2}, noLines{0, 0};
    const std::vector<uint32_t> lineCounts{8, 3}, lineWords{0, 0x0201};
    const SDeviceTables plain = Tables(counts, displays, noLines);
    const SDeviceTables withLines = Tables(lineCounts, displays, lineWords);
    struct Case {
        const char* text;
        bool doubleNumbering;
        const SDeviceTables* tables;
        uint32_t expected;
    } const cases[] = {
        {"5", false, &plain, 5},
        {" 12abc", false, &plain, 12},
        {"02/03", true, &plain, 11},
        {"2/3", true, &plain, 11},      // without zero padding
        {"002/0003", true, &plain, 11}, // more zero padding
        {"01/08", true, &plain, 8},
        {"02/03(5)", true, &plain, 11},   // with a suffix
        {"02/03[R12]", true, &plain, 11}, // with a radio number
        {"02/00", true, &plain, 2},       // channel 0: the number of the whole text
        {"7", true, &plain, 7},           // no second number
        {"02-2/02", true, &withLines, 11},
        {"02-1/01", true, &withLines, 9},
        {"01/04", true, &withLines, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseChanName(QString::fromUtf8(c.text), c.doubleNumbering, QStringLiteral("/"), *c.tables),
                  c.expected)
            << c.text;
}

// Formatting takes a zero-based index and parsing returns a one-based number, so the round trip
// must give index + 1. The middle device has lines and its neighbours have none, so both name
// forms take part.
TEST(ChanNames, FormattedNamesReadBack)
{
    const std::vector<uint32_t> counts{4, 3, 2}, displays{1, 2, 3}, lines{0, 0x0201, 0};
    const SDeviceTables t = Tables(counts, displays, lines);
    // The nine indexes are the 4 + 3 + 2 channels of the tables.
    for (uint32_t index = 0; index < 9; ++index) {
        const QString name = FormatFilterChanName(index, t, QStringLiteral("/"));
        EXPECT_EQ(ParseChanName(name, true, QStringLiteral("/"), t), index + 1) << name.toStdString();
    }
    EXPECT_EQ(FormatFilterChanName(4, t, QStringLiteral("/")), QStringLiteral("02-1/01"));
    EXPECT_EQ(FormatFilterChanName(6, t, QStringLiteral("/")), QStringLiteral("02-2/02"));
    EXPECT_EQ(FormatFilterChanName(7, t, QStringLiteral("/")), QStringLiteral("03/01"));
    // An empty separator switches to the through number, padded to two digits.
    EXPECT_EQ(FormatFilterChanName(7, t, QString()), QStringLiteral("08"));
    EXPECT_EQ(FormatFilterChanName(9, t, QStringLiteral("/")), QString()) << "beyond the tables' channels";
    EXPECT_EQ(FormatFilterChanName(0, SDeviceTables{}, QStringLiteral("/")), QString());
}

TEST(ChanNames, ModuleInformationTexts)
{
    SCmdCounters k;
    // Each counter gets its own value, so two counters swapped in the statistics text would show.
    for (int i = 0; i < 6; ++i) {
        k.nTotal[i] = 10 + i;
        k.nCycle[i] = i;
    }
    struct Case {
        int kind;
        bool lines;
        const char* expected;
    } const cases[] = {
        {0, true, "Вход 03 линия 2 модуль 1 версия: "},
        {1, true, "Вход 03 линия 2 модуль 1 версия конфигурации: "},
        {2, true, "Нет подтверждения команд модуля 1 линия 2 вход 03!"},
        {3, true, "Информация о модуле 1 линии 2 входа 03 не получена!"},
        {7, true, "Не удалось загрузить в модуль 1 линия 2 вход 03 внешний фильтр"},
        {10, true, "Сбой инициализации АЦП модуля 1 линия 2 вход 03, повторных попыток выполнено: 4!"},
        {1, false, "линия 3 модуль 7 версия: "},
        {2, false, "Нет подтверждения команд модуля 7 линия 3!"},
        {5, false, "Загрузка внешнего фильтра в канал 7 плата 03 закончена, идет проверка..."},
        {9, false, "Модуль 7 линия 3 неисправен, выполните перезапуск системы!"},
        {4, true,
         "Статистика модуля 1 линия 2 вход 03: всего (последний цикл) команд послано - 10(0), принято - "
         "11(1), не с "
         "первого раза - 12(2), число повторов - 13(3), NOP - 14(4), отказов - 15(5)"},
        {4, false,
         "Статистика модуля 7 линия 3: всего (последний цикл) команд послано - 10(0), принято - 11(1), не с "
         "первого "
         "раза - 12(2), число повторов - 13(3), NOP - 14(4), отказов - 15(5)"},
    };
    // The last argument, 4, is the number of repeated attempts, which shows up in the text of kind
    // 10.
    for (const Case& c : cases)
        EXPECT_EQ(FormatModuleInfoText(c.kind, c.lines, 3, 2, 1, 7, k, 4), QString::fromUtf8(c.expected))
            << c.kind;
}

TEST_F(HardStore, ManagerNamesChannelsOfItsDevices)
{
    Hard().LoadGeneralCfg();
    SetDevices({8, 3}, {1, 2}, {0, 0x0201}, {0, 1});
    Hard().GetChannel(9)->Rec().nRadio = 12;
    EXPECT_EQ(Hard().GetChanString(0, 0, 0), QStringLiteral("01/01"));
    EXPECT_EQ(Hard().GetChanString(9, 0, 0), QStringLiteral("02-2/01[R12]"));
    EXPECT_EQ(Hard().GetChanString(9, 3, 1, 1), QStringLiteral("10[R12](3)"));
    // There are 8 + 3 = 11 channels, so index 11 is the first one beyond them. It still gets a
    // placeholder name here, while AddRadioNum and GetHardwareChanString return an empty text for
    // it.
    EXPECT_EQ(Hard().GetChanString(11, 0, 0), QStringLiteral("?(12)"));
    EXPECT_EQ(Hard().GetChanFromString(QStringLiteral("02-2/01")), 10u);
    EXPECT_EQ(Hard().AddRadioNum(9), QStringLiteral("[R12]"));
    EXPECT_EQ(Hard().AddRadioNum(8), QString());
    EXPECT_EQ(Hard().AddRadioNum(11), QString());

    Hard().GetChannel(3)->m_nPhysNum = 4711;
    Hard().GetChannel(3)->SetModuleVersion(QStringLiteral("1.2"));
    // The hardware name uses the numbering that is not configured: the through number here, and
    // "01/04" once through numbering is set below.
    EXPECT_EQ(Hard().GetHardwareChanString(3), QStringLiteral("04 #4711"));
    EXPECT_EQ(Hard().GetHardwareChanString(11), QString());
    QString text = QStringLiteral("unchanged");
    // Modules are looked up by physical number, not by index. An unknown number returns false and
    // must leave the caller's text as it was.
    EXPECT_FALSE(Hard().GetModuleVersionText(99, &text));
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    ASSERT_TRUE(Hard().GetModuleVersionText(4711, &text));
    EXPECT_EQ(text, QStringLiteral("линия 1 модуль 4 версия: 1.2"));
    EXPECT_EQ(Hard().GetModuleInfoText(Hard().GetChannel(10), 0, 0),
              QStringLiteral("Вход 02 линия 2 модуль 2 версия: "));
    EXPECT_EQ(Hard().GetModuleInfoText(nullptr, 0, 0), QString());

    // Through numbering configured.
    Hard().m_General.nSingleNumber = 1;
    EXPECT_EQ(Hard().GetChanString(9, 0, 0), QStringLiteral("10[R12]"));
    EXPECT_EQ(Hard().GetChanFromString(QStringLiteral("10")), 10u);
    EXPECT_EQ(Hard().GetHardwareChanString(3), QStringLiteral("01/04 #4711"));
    const char sep[2] = {'/', 0};
    // The tables and the separator are passed in, as for a stored configuration, and "01/03" is
    // read as double numbering although through numbering is configured.
    EXPECT_EQ(Hard().GetChanFromString(QStringLiteral("01/03"), &Hard().m_arChanPerDevice,
                                       &Hard().m_arDisplayNums, &Hard().m_arModulesPerLine, sep),
              3u)
        << "a given separator selects double numbering";
}

TEST_F(HardStore, BoardQuery)
{
    Hard().LoadGeneralCfg();
    SetDevices({8, 3}, {1, 2}, {0, 0x0201}, {0, 1});
    // The starting values differ from the expected ones, so an output that is never written fails
    // the checks.
    uint32_t chanNum = 0, line = 9;
    uint16_t radio = 1, display = 0, kind = 9;
    EXPECT_EQ(Hard().GetChanBoard(10, &chanNum, &radio, &display, &kind, &line), 3u + 2u);
    EXPECT_EQ(chanNum, 2u);
    EXPECT_EQ(line, 2u);
    EXPECT_EQ(display, 2);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(radio, 0);
    // Outputs that are not wanted may be null. For this device, which has no lines, the result is
    // its channel count.
    EXPECT_EQ(Hard().GetChanBoard(3, &chanNum, nullptr, nullptr, nullptr, nullptr), 8u);
    EXPECT_EQ(chanNum, 4u);
    Hard().m_General.nSingleNumber = 1;
    Hard().GetChanBoard(10, &chanNum, nullptr, nullptr, nullptr, nullptr);
    // With through numbering the same channel reports its one-based number over all devices, 10 +
    // 1.
    EXPECT_EQ(chanNum, 11u);
    // An index beyond the last channel is answered with 0.
    EXPECT_EQ(Hard().GetChanBoard(11, &chanNum, nullptr, nullptr, nullptr, nullptr), 0u);
}
