// The scripted message-box recorder shared by the test programs.
#pragma once
#include "../kernel/BoxRecorder.h"
