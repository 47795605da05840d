// A header of the program in the include check's fixture.
#pragma once
