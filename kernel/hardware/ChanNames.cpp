#include "ChanNames.h"

#include "HardBlocks.h"

#include <algorithm>

namespace zk::hard
{

namespace
{

// Index of the first device with the display number, -1 when none.
int FindDisplay(const SDeviceTables& t, uint32_t display)
{
    for (size_t j = 0; j < t.displayNums.size(); ++j)
        if (t.displayNums[j] == display)
            return int(j);
    return -1;
}

// Gives 0 both for a device that was not found (j = -1) and for a table shorter than the display
// numbers. Callers read that 0 as no channels or no lines, so they need no range check of their
// own.
uint32_t Entry(std::span<const uint32_t> table, int j)
{
    return j >= 0 && size_t(j) < table.size() ? table[size_t(j)] : 0;
}

// A negative c means that the format has only two markers. The parameter is 64 bits wide so that a
// uint32_t passed for it can never look negative; it is padded to two digits, 3 becoming 03.
QString StatsText(const char* format, int64_t a, int64_t b, int64_t c, const SCmdCounters& k)
{
    // The counters alternate total and last cycle, in the order of the text.
    const QString f = QString::fromUtf8(format);
    QString t = c < 0 ? f.arg(a).arg(b) : f.arg(a).arg(b).arg(c, 2, 10, QLatin1Char('0'));
    // The arg calls bind to this second string alone, so its markers %1 to %12 do not mix with
    // those of the heading, which is already filled in.
    return t + QString::fromUtf8(": всего (последний цикл) команд послано - %1(%2), принято - %3(%4), не с "
                                 "первого раза - %5(%6), число повторов - %7(%8), NOP - %9(%10), отказов - "
                                 "%11(%12)")
                   .arg(k.nTotal[0])
                   .arg(k.nCycle[0])
                   .arg(k.nTotal[1])
                   .arg(k.nCycle[1])
                   .arg(k.nTotal[2])
                   .arg(k.nCycle[2])
                   .arg(k.nTotal[3])
                   .arg(k.nCycle[3])
                   .arg(k.nTotal[4])
                   .arg(k.nCycle[4])
                   .arg(k.nTotal[5])
                   .arg(k.nCycle[5]);
}

} // namespace

int32_t LeadingInt(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r' ||
                     text[i] == u'\v' || text[i] == u'\f'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    int64_t v = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        // Once v has left the int32 range it stops growing, while the remaining digits are still
        // skipped, so no length of input overflows the 64 bits. 9999999999 ends as INT32_MAX, and
        // -2147483648 still comes out exactly.
        if (v < 0x80000000LL)
            v = v * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    if (negative)
        v = -v;
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return int32_t(v);
}

QString UnknownChanName(uint32_t index)
{
    return QString::asprintf("?(%u)", index + 1);
}

QString RadioText(int32_t radio)
{
    return radio ? QString::asprintf("[R%02d]", radio) : QString();
}

QString FormatChanName(const SChanIdent& ch, bool through, bool twoDigits, const QString& separator,
                       uint32_t modulesPerLine, uint32_t suffix)
{
    QString name;
    if (through) {
        name = QString::asprintf(twoDigits ? "%02u" : "%u", ch.nIndex + 1);
    } else if (ch.nLine == 0) {
        name = QString::asprintf("%02u", unsigned(ch.nDisplayNum)) + separator +
               QString::asprintf("%02u", unsigned(ch.nChanOnDevice));
    } else {
        const int32_t m = ModuleOnLine(ch.nChanOnDevice, ch.nLine, modulesPerLine);
        name = QString::asprintf("%02u-%u", unsigned(ch.nDisplayNum), unsigned(ch.nLine)) + separator +
               QString::asprintf("%02d", m);
    }
    name += RadioText(ch.nRadio);
    if (suffix)
        name += QString::asprintf("(%u)", suffix);
    return name;
}

uint32_t ParseChanName(const QString& text, bool doubleNumbering, const QString& separator,
                       const SDeviceTables& tables)
{
    const int32_t whole = LeadingInt(text);
    if (!doubleNumbering)
        return uint32_t(whole);
    // An empty separator would be found at position 0 of any text, so it is treated as absent.
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (at < 0)
        return uint32_t(whole);
    const QString first = text.left(at);
    const int32_t D = LeadingInt(first);
    int32_t c = LeadingInt(text.mid(at + separator.size()));
    // Text without a leading number after the separator also ends here: "03/x" gives 3.
    if (c == 0)
        return uint32_t(whole);

    // The device of display number D, or the first device when none has it.
    int dev = FindDisplay(tables, uint32_t(D));
    // The fallback device only supplies the modules-per-line word; the sum over the devices below
    // still compares with the D that was typed.
    if (dev < 0 && !tables.displayNums.empty())
        dev = 0;
    const uint32_t lines = Entry(tables.modulesPerLine, dev);
    if (lines != 0 && !first.isEmpty()) {
        const QChar last = first.back();
        const uint32_t L = last.isDigit() ? uint32_t(last.digitValue()) : 0;
        for (uint32_t b = 0; b + 2 <= L && b < 4; ++b)
            c += int32_t((lines >> (8 * b)) & 0xFF);
    }
    int64_t index = int64_t(c) - 1;
    // Adds the channels of the devices with a smaller display number, wherever they stand in the
    // tables. With devices 1 and 2 of 8 channels each, "03-2/01" from above gives index 4 + 16 =
    // 20 and the result 21.
    for (size_t k = 0; k < tables.displayNums.size() && k < tables.chanPerDevice.size(); ++k)
        if (int64_t(tables.displayNums[k]) < int64_t(D))
            index += tables.chanPerDevice[k];
    return uint32_t(index + 1);
}

QString FormatFilterChanName(uint32_t index, const SDeviceTables& tables, const QString& separator)
{
    if (tables.chanPerDevice.empty() || tables.displayNums.empty())
        return QString();
    if (separator.isEmpty())
        return QString::asprintf("%02u", index + 1);
    uint32_t highest = 0;
    for (uint32_t d : tables.displayNums)
        highest = std::max(highest, d);
    // Walks the display numbers up to the highest one the tables hold: an index beyond their
    // channels has no name rather than an endless walk.
    uint64_t before = 0;
    // The test for 0 ends the walk when highest is the largest uint32_t and d wraps round.
    for (uint32_t d = 1; d <= highest && d != 0; ++d) {
        const int j = FindDisplay(tables, d);
        const uint64_t count = Entry(tables.chanPerDevice, j);
        // Here before never exceeds index, so a display number that no device has counts 0
        // channels and is passed over. With 8 channels on each of devices 1 and 2, index 9 skips
        // device 1 and becomes channel 2 of device 2.
        if (before + count <= index) {
            before += count;
            continue;
        }
        const uint32_t c = uint32_t(index - before + 1);
        const uint32_t lines = Entry(tables.modulesPerLine, j);
        uint32_t cumulative = 0;
        for (uint32_t L = 1; lines != 0 && L <= 4; ++L) {
            const uint32_t size = (lines >> (8 * (L - 1))) & 0xFF;
            cumulative += size;
            if (cumulative >= c)
                return QString::asprintf("%02u-%u", d, L) + separator +
                       QString::asprintf("%02u", c - (cumulative - size));
        }
        // Used for a device without lines, and also when its line word counts fewer modules than
        // c.
        return QString::asprintf("%02u", d) + separator + QString::asprintf("%02u", c);
    }
    return QString();
}

// Picks the text by kind in one of two sets, according to withLines. The arg calls fill the lowest
// marker left, so their order must follow the numbering in each text, which differs between kinds.
// The counters matter only for kind 4, and extra only for kind 10 with lines.
QString FormatModuleInfoText(int kind, bool withLines, uint32_t P, uint32_t L, int32_t m, uint32_t n,
                             const SCmdCounters& counters, int32_t extra)
{
    auto u = [](const char* s) { return QString::fromUtf8(s); };
    const QString p2 = QString::asprintf("%02u", P);
    if (withLines) {
        const QString mlp = QString::asprintf("%d", m);
        switch (kind) {
        case 1:
            return u("Вход %1 линия %2 модуль %3 версия конфигурации: ").arg(p2).arg(L).arg(mlp);
        case 2:
            return u("Нет подтверждения команд модуля %1 линия %2 вход %3!").arg(mlp).arg(L).arg(p2);
        case 3:
            return u("Информация о модуле %1 линии %2 входа %3 не получена!").arg(mlp).arg(L).arg(p2);
        case 4:
            return StatsText("Статистика модуля %1 линия %2 вход %3", m, L, P, counters);
        case 5:
            return u("Загрузка внешнего фильтра в модуль %1 линия %2 вход %3 закончена, идет проверка...")
                .arg(mlp)
                .arg(L)
                .arg(p2);
        case 6:
            return u("В модуль %1 линия %2 вход %3 успешно загружен внешний фильтр").arg(mlp).arg(L).arg(p2);
        case 7:
            return u("Не удалось загрузить в модуль %1 линия %2 вход %3 внешний фильтр")
                .arg(mlp)
                .arg(L)
                .arg(p2);
        case 8:
            return u("Аппаратная ошибка инициализации модуля %1 линия %2 вход %3!").arg(mlp).arg(L).arg(p2);
        case 9:
            return u("Модуль %1 линия %2 вход %3 неисправен, выполните перезапуск системы!")
                .arg(mlp)
                .arg(L)
                .arg(p2);
        case 10:
            return u("Сбой инициализации АЦП модуля %1 линия %2 вход %3, повторных попыток выполнено: %4!")
                .arg(mlp)
                .arg(L)
                .arg(p2)
                .arg(extra);
        default:
            return u("Вход %1 линия %2 модуль %3 версия: ").arg(p2).arg(L).arg(mlp);
        }
    }
    // Without lines, kinds 1, 8 and 10 have no text of their own and get the version heading of
    // the default case.
    switch (kind) {
    case 2:
        return u("Нет подтверждения команд модуля %1 линия %2!").arg(n).arg(P);
    case 3:
        return u("Информация о модуле %1 линии %2 не получена!").arg(n).arg(P);
    case 4:
        return StatsText("Статистика модуля %1 линия %2", n, P, -1, counters);
    case 5:
        return u("Загрузка внешнего фильтра в канал %1 плата %2 закончена, идет проверка...").arg(n).arg(p2);
    case 6:
        return u("В канал %1 плата %2 успешно загружен внешний фильтр").arg(n).arg(p2);
    case 7:
        return u("Не удалось загрузить в канал %1 плата %2 внешний фильтр").arg(n).arg(p2);
    case 9:
        return u("Модуль %1 линия %2 неисправен, выполните перезапуск системы!").arg(n).arg(P);
    default:
        return u("линия %1 модуль %2 версия: ").arg(P).arg(n);
    }
}

} // namespace zk::hard
