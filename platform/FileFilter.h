// The file-dialog filter texts of the string tables, "Description (*.a)|*.a;*.b|All|*.*||", as
// Qt file-dialog name filters: one entry per pair, showing its patterns once. And what the save
// dialogs make of a name: the kind's extension added to a name that ends in no extension, and the
// filter shown first that matches the name proposed.
#pragma once

#include <QString>
#include <QStringList>

namespace platform
{

// Each pair becomes "Description (*.a *.b)": a parenthesised pattern list that closes the
// description is replaced by the pair's own patterns, which the dialog filters by.
QStringList FileDialogFilters(const QString& filter);

// The extensions ("zkd", lower case, no dot) the filter's pairs name as "*.zkd" patterns, in
// order, each once; patterns with wildcards in the extension ("*.*") name none.
QStringList FilterExtensions(const QString& filter);

// The first extension the pair at index names as a "*.ext" pattern; empty when it names none or
// there is no such pair.
QString FilterExtensionAt(const QString& filter, int index);

// The name a save dialog with a default extension gives back for path: unchanged when its file
// name ends in an extension, "." and one or more letters or digits ("notes.dat" stays), else with
// "." and defaultExt added (trailing dots of the name dropped first): "run" becomes "run.zkd", and
// "x(75..)", whose end is no extension, "x(75..).zkd". Unchanged without a default extension or a
// file name.
QString SaveNameWithExtension(const QString& path, const QString& defaultExt);

// The position of the filter's pair whose "*.ext" patterns match the file name's extension;
// without such a pair the pair naming defaultExt; 0 when neither exists.
int FilterIndexForName(const QString& filter, const QString& fileName, const QString& defaultExt);

} // namespace platform
