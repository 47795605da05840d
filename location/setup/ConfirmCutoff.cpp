/*
 * Checks a cut-off zone against the size the sensors need and, when it is smaller, asks in a
 * message whether to raise it.
 */
#include "ConfirmCutoff.h"

#include "SetupStrings.h"

#include "common/ModuleStrings.h"
#include "platform/MsgBox.h"
#include "views/LengthUnits.h"

using namespace locsetup;

namespace
{
// "The cut-off zone of %s %s is small for the chosen sensor arrangement ... up to %s %s. Increase?"
} // namespace

bool ConfirmCutoff(uint32_t& cutoff, uint32_t required, const CLengthUnits& units, const std::function<void()>& shown)
{
    if (cutoff >= required)
        return true;
    const QString unit = units.GetUnitLabel();
    QString text = zk::LoadString(IDS_CUTOFF_SMALL);
    // Each pass of the loop fills the first %s still left in the sentence, so the values must
    // stand in its order: present size, unit, needed size, unit.
    const QString values[4] = {units.FormatLength(cutoff, 0), unit, units.FormatLength(required, 0), unit};
    for (const QString& v : values) {
        const int at = text.indexOf(QStringLiteral("%s"));
        if (at >= 0)
            text.replace(at, 2, v);
    }
    const int answer =
        platform::MessageBox(text, zk::LoadString(locsetup::IDS_INPUT_ERROR), MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES) {
        cutoff = required;
        shown();
    }
    return true;
}
