/*
 * Builds and takes apart names of the form base#NN.ext and keeps the two file counters in step
 * with them. BaseFromName undoes MakeFileName, and both it and the extension helper look behind
 * the last '/' found by NameStart, so marks in folder names don't count. Nothing is stored here:
 * results go out through the caller's pointers, which must not be null.
 */
#include "MeasNaming.h"

QString CMeasNaming::MakeFileName(const QString& base, int counter, const QString& extension)
{
    // Two digits are the minimum, not a limit: 7 gives "#07." and 123 gives "#123.".
    return base + QString::asprintf("#%02d.", counter) + extension;
}

void CMeasNaming::RollOverDate(const QString& folder, const QString& oldToday, const QString& today,
                               bool dataToday, bool sdoToday, bool stopped, QString* dataBase,
                               int* dataCounter, QString* sdoBase, int* sdoCounter)
{
    if (today == oldToday)
        return;
    const int counter = stopped ? 1 : 0;
    if (dataToday) {
        *dataBase = folder + today;
        *dataCounter = counter;
    }
    if (sdoToday) {
        // The oscillogram base name goes into the data base name's folder as well.
        *sdoBase = folder + today;
        *sdoCounter = counter;
    }
}

bool CMeasNaming::IsTodayBase(const QString& base, const QString& today)
{
    return base.mid(NameStart(base)) == today;
}

qsizetype CMeasNaming::NameStart(const QString& path)
{
    return path.lastIndexOf(QLatin1Char('/')) + 1;
}

QString CMeasNaming::WithDefaultExtension(const QString& name, const QString& extension)
{
    const qsizetype start = NameStart(name);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name without a dot lands here too, since -1 is below any start. In "a.b/run" the dot is at
    // 1 and the name starts at 4, so the extension is added.
    if (dot < start)
        return name + QLatin1Char('.') + extension;
    if (dot == name.size() - 1)
        return name + extension;
    return name;
}

void CMeasNaming::BaseFromName(const QString& name, QString* base, int* counter)
{
    const qsizetype start = NameStart(name);
    const qsizetype hash = name.lastIndexOf(QLatin1Char('#'));
    if (hash >= start) {
        *base = name.left(hash);
        int n = 0;
        // The bound on n prevents int overflow: the last digit is taken with n at most 99999999,
        // giving at most 999999999. Further digits are ignored.
        for (qsizetype i = hash + 1; i < name.size() && n < 100000000; ++i) {
            const char16_t c = name[i].unicode();
            if (c < u'0' || c > u'9')
                break;
            n = n * 10 + (c - u'0');
        }
        *counter = n;
        return;
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    *base = dot >= start ? name.left(dot) : name;
    *counter = 0;
}

void CMeasNaming::CountersPastFiles(const QString& dataBase, const QString& sdoBase, bool dataFile,
                                    bool sdoFile, int* dataCounter, int* sdoCounter)
{
    if (dataFile)
        ++*dataCounter;
    if (sdoFile)
        ++*sdoCounter;
    KeepCountersTogether(dataBase, sdoBase, dataFile, sdoFile, dataCounter, sdoCounter);
}

void CMeasNaming::KeepCountersTogether(const QString& dataBase, const QString& sdoBase, bool dataWritten,
                                       bool sdoWritten, int* dataCounter, int* sdoCounter)
{
    // Different bases cannot produce the same name, so their counters run independently.
    if (dataBase != sdoBase)
        return;
    if (dataWritten && !sdoWritten)
        *sdoCounter = *dataCounter;
    else if (!dataWritten && sdoWritten)
        *dataCounter = *sdoCounter;
}
