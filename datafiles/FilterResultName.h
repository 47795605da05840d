// The name the filter pass proposes for its result: the source's name without folder and
// extension, "_flt" (once), and a compact text of every condition of the filter, so that a
// filtered file tells by its name how it was made (e.g. "test1_flt-AdB(40..100)_and_Dur(..1000)-delN").
#pragma once

#include "FilterSettings.h"

#include <QString>

namespace zk::filtername
{

// The proposal for a source path (without extension: the save prompt adds it).
QString MakeResultName(const QString& sourcePath, const SFilterSettings& filter);
// The short name of a hit parameter in the proposal (empty for the location codes and others).
QString GetParamShortName(int32_t code);

} // namespace zk::filtername
