// A frame file of the include check's fixture: the calibration's module is allowed, its inner
// control is not.
#include "calibration/module/CalibrModule.h"
#include "calibration/CalibrControl.h"
#include "location/LocStrings.h"
