// Texts of the hardware manager by string number: the kernel library's string table.
#pragma once

#include <QString>

#include <cstdint>

namespace zk::hard
{

QString HardString(uint32_t id);

} // namespace zk::hard
