// The file-dialog filter texts of the string tables, "Description (*.a)|*.a;*.b|All|*.*||", as
// Qt file-dialog name filters: one entry per pair, showing its patterns once.
#pragma once

#include <QString>
#include <QStringList>

namespace platform
{

// Each pair becomes "Description (*.a *.b)": a parenthesised pattern list that closes the
// description is replaced by the pair's own patterns, which the dialog filters by.
QStringList FileDialogFilters(const QString& filter);

} // namespace platform
