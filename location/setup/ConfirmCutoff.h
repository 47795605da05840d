// The OK check the scheme dialogs share: a cut-off zone smaller than the sensor arrangement needs
// is reported with both sizes and the larger one offered.
#pragma once

#include <cstdint>
#include <functional>

class CLengthUnits;

// Nothing asked when cutoff >= required. Yes: cutoff becomes required and shown() puts it into the
// controls; No: cutoff kept. False when the user cancels (the dialog stays open).
bool ConfirmCutoff(uint32_t& cutoff, uint32_t required, const CLengthUnits& units,
                   const std::function<void()>& shown);
