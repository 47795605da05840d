// The attenuation-table point is shared with the location engine: its one definition is in common.
#pragma once

#include "common/AttenTable.h"
