// How the correlation and histogram manager makes and feeds the 3-D correlation and histogram
// windows (the manager's library sits below the 3-D views).
#pragma once

#include "windows/PostMan.h"

SPost3DHooks MakePost3DHooks();
