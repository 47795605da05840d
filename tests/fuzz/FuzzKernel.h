// A kernel as the program has it off-line without devices, with one board of 8 channels.
#pragma once

#include <memory>

class CKernel;

namespace zkfuzz
{

std::unique_ptr<CKernel> MakeOfflineKernel();

} // namespace zkfuzz
