// What every reader harness shares: the offscreen application, a per-user profile of its own, the
// message boxes answered as a person would who always goes on, and the input written to a file
// (the readers take paths or open files, as in the program).
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace zkfuzz
{

// Once per process, before the first input.
void Init(int* argc, char*** argv);
// The input as the one file of the run; the same path every time.
QString InputFile(const uint8_t* data, size_t size, const char* extension);
// A folder for files the readers' users write (the same every time, emptied by nobody).
QString WorkFolder();
// The events the input's windows posted are delivered and the widgets they left for deletion are
// deleted, as the program's event loop would between two commands (no event loop runs between two
// inputs).
void Settle();

} // namespace zkfuzz
