// The main frame's own texts that have no string number: what it says when a command the operator
// chose cannot do its work in the present state.
#pragma once

namespace frametexts
{

// The calibration bar's start while no measurement runs.
inline constexpr const char* kCalibrNeedsRun =
    "Калибровка выполняется во время сбора данных.\nНачните измерение («Пуск»), затем запустите калибровку.";
// The same on a stored data file, with a stage other than the main calibration chosen.
inline constexpr const char* kCalibrStoredMainOnly =
    "На записанных данных выполняется только основная калибровка.\nВыберите её на панели калибровки.";

} // namespace frametexts
