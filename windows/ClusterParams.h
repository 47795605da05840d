// The cluster parameters moved to the view framework, which paints the cluster maps; this header
// keeps the older include path of the location and data windows working.
#pragma once

#include "views/ClusterParams.h"
