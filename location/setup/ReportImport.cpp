/*
 * Tells the user the outcome of a coordinate import with at most one warning: a failed open is
 * reported on its own, otherwise the skipped designations are joined with commas, and a complete
 * import stays silent.
 */
#include "ReportImport.h"

#include "SetupStrings.h"

#include "common/ModuleStrings.h"
#include "platform/MsgBox.h"

void ReportImport(bool opened, const QStringList& skipped, const QString& path, uint32_t idsOpenFailed,
                  uint32_t idsSkipped)
{
    // The open failure is tested first, so the skipped list is ignored when the file was not
    // opened.
    if (!opened)
        platform::MessageBox(zk::LoadString(idsOpenFailed).replace(QStringLiteral("%s"), path),
                             zk::LoadString(locsetup::IDS_INPUT_ERROR), MB_OK | MB_ICONWARNING);
    else if (!skipped.isEmpty())
        platform::MessageBox(
            zk::LoadString(idsSkipped).replace(QStringLiteral("%s"), skipped.join(QStringLiteral(", "))),
            zk::LoadString(locsetup::IDS_INPUT_ERROR), MB_OK | MB_ICONWARNING);
}
