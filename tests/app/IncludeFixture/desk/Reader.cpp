// A lower folder's file that includes the program's header by its bare name: the include check
// must find it.
#include "Frame.h"
