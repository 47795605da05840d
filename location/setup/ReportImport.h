// The report the scheme dialogs give after importing sensor coordinates from a file.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// Nothing when the file was read and every line taken. A file that could not be opened is named
// in text idsOpenFailed; the designations of lines left out are listed in text idsSkipped. Each
// dialog has its own two texts (string numbers); both hold one "%s".
void ReportImport(bool opened, const QStringList& skipped, const QString& path, uint32_t idsOpenFailed,
                  uint32_t idsSkipped);
