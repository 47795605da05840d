// How the files of a measurement are named: from the data-file and oscillogram-file base names
// and their counters ("base#NN.zkd", "base#NN.osc"), the dated base names of the day
// ("aem%d_%m_%y") that move on to the next day, the default extensions, the base names and
// counters taken back from the names the operator chose, and the counters kept together when both
// kinds of file share one base name. Plain functions over texts and numbers; the new-measurement
// and stop workers apply them to the program's file-naming globals.
#pragma once

#include <QString>

class CMeasNaming
{
public:
    // base + "#%02d." + extension: the name of the file with that counter.
    static QString MakeFileName(const QString& base, int counter, const QString& extension);

    // The dated base names at a new measurement. today is recomputed by the caller; when it differs
    // from oldToday, each base name that followed the date (its flag set) becomes folder + today,
    // with its counter 1 when the system is stopped and 0 when it runs (the stop that follows
    // advances it to 1). folder is the data base name's folder (with a final '/', or empty).
    static void RollOverDate(const QString& folder, const QString& oldToday, const QString& today,
                             bool dataToday, bool sdoToday, bool stopped, QString* dataBase, int* dataCounter,
                             QString* sdoBase, int* sdoCounter);

    // Whether the file-name part of a base name is today's dated name.
    static bool IsTodayBase(const QString& base, const QString& today);

    // The name with its default extension: a file name without extension gets "." + extension,
    // one that ends in a bare "." gets extension. Only the file-name part counts (a folder may
    // hold dots).
    static QString WithDefaultExtension(const QString& name, const QString& extension);

    // The base name and counter a chosen file name continues with: with a "#" in the file-name
    // part, the text before the last "#" and the number after it (0 when no digits follow);
    // otherwise the text before the extension's "." (or the whole name) and counter 0.
    static void BaseFromName(const QString& name, QString* base, int* counter);

    // At stop, with equal base names, the counters stay together: when only data files are written
    // the oscillogram counter takes the data counter's value, when only oscillogram files are
    // written the data counter takes the oscillogram counter's.
    static void KeepCountersTogether(const QString& dataBase, const QString& sdoBase, bool dataWritten,
                                     bool sdoWritten, int* dataCounter, int* sdoCounter);

    // The counters as the stop of a measurement whose files are made leaves them: the counter of
    // each file made moves on by one, then they are kept together.
    static void CountersPastFiles(const QString& dataBase, const QString& sdoBase, bool dataFile,
                                  bool sdoFile, int* dataCounter, int* sdoCounter);

private:
    // The position of the file-name part (after the last '/').
    static qsizetype NameStart(const QString& path);
};
