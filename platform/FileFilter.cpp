/*
 * Parses filter texts of the form "description|patterns|..." and fits save names to them.
 * FilterPairs does the splitting for the other functions that read a filter, so pair positions
 * agree between them. PatternExtension and NameExtension both give lower case, which lets
 * extensions be compared with plain equality. Nothing is kept between calls.
 */
#include "FileFilter.h"

#include <QFileInfo>

#include <algorithm>

namespace platform
{

namespace
{

// The pairs of the filter as (description, patterns).
QList<QPair<QString, QStringList>> FilterPairs(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QList<QPair<QString, QStringList>> pairs;
    // An odd last part has no partner and is dropped. With "A|*.a||" the parts are "A", "*.a", "",
    // "": the second pair has an empty description and ends the list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        if (description.isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        patterns.removeAll(QString());
        pairs.append({description, patterns});
    }
    return pairs;
}

// "zkd" of "*.zkd"; empty for a pattern that names no one extension ("*.*", "*", "a*.z?d").
QString PatternExtension(const QString& pattern)
{
    if (!pattern.startsWith(QLatin1String("*.")))
        return QString();
    const QString ext = pattern.mid(2);
    if (ext.isEmpty() || ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?')) ||
        ext.contains(QLatin1Char('.')))
        return QString();
    return ext.toLower();
}

QString CleanExtension(QString ext)
{
    ext.remove(QLatin1Char('*')).remove(QLatin1Char('.'));
    return ext.trimmed();
}

// The extension of a file name: what follows its last dot, empty without one.
QString NameExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

} // namespace

QStringList FileDialogFilters(const QString& filter)
{
    QStringList result;
    // The structured binding is a copy, so description and patterns may be edited here.
    for (auto [description, patterns] : FilterPairs(filter)) {
        // The description often names its patterns already ("Данные (*.zkd)"); shown twice they
        // only clutter the dialog, and written with commas or blanks Qt would misread them.
        if (description.endsWith(QLatin1Char(')'))) {
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            // A description that is nothing but a parenthesised text keeps it, as cutting at 0
            // would leave no description.
            if (open > 0)
                description = description.left(open).trimmed();
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        // Both values go into one arg call, so a "%2" inside the description is not taken for a
        // place marker.
        result.append(QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' '))));
    }
    return result;
}

QStringList FilterExtensions(const QString& filter)
{
    QStringList out;
    for (const auto& pair : FilterPairs(filter))
        for (const QString& p : pair.second) {
            const QString ext = PatternExtension(p);
            if (!ext.isEmpty() && !out.contains(ext))
                out.append(ext);
        }
    return out;
}

QString FilterExtensionAt(const QString& filter, int index)
{
    const QList<QPair<QString, QStringList>> pairs = FilterPairs(filter);
    if (index < 0 || index >= int(pairs.size()))
        return QString();
    for (const QString& p : pairs[index].second)
        if (const QString ext = PatternExtension(p); !ext.isEmpty())
            return ext;
    return QString();
}

QString SaveNameWithExtension(const QString& path, const QString& defaultExt)
{
    const QString ext = CleanExtension(defaultExt);
    QString name = QFileInfo(path).fileName();
    if (ext.isEmpty() || name.isEmpty())
        return path;
    const QString own = NameExtension(name);
    // all_of is true for an empty range, so a name without an extension needs its own test.
    if (!own.isEmpty() && std::all_of(own.begin(), own.end(), [](QChar c) { return c.isLetterOrNumber(); }))
        return path;
    QString out = path;
    // "run.." becomes "run" before the extension is added. name shrinks along with out and keeps
    // at least one character, so the chopping never reaches the directory part of the path.
    while (out.endsWith(QLatin1Char('.')) && name.size() > 1) {
        out.chop(1);
        name.chop(1);
    }
    return out + QLatin1Char('.') + ext;
}

int FilterIndexForName(const QString& filter, const QString& fileName, const QString& defaultExt)
{
    const QList<QPair<QString, QStringList>> pairs = FilterPairs(filter);
    // Gives the first pair with a matching pattern, or -1. An empty ext must be refused first,
    // since PatternExtension is also empty for "*.*" and would match it.
    const auto find = [&pairs](const QString& ext) {
        if (ext.isEmpty())
            return -1;
        for (int i = 0; i < int(pairs.size()); ++i)
            for (const QString& p : pairs[i].second)
                if (PatternExtension(p) == ext)
                    return i;
        return -1;
    };
    int index = find(NameExtension(QFileInfo(fileName).fileName()));
    // CleanExtension keeps the case, so ".ZKD" is lowered here to equal the "zkd" of a pattern.
    if (index < 0)
        index = find(CleanExtension(defaultExt).toLower());
    return index < 0 ? 0 : index;
}

} // namespace platform
