// String numbers of the system set-up texts that the kernel's table keeps under numbers of their
// own, because the program's tables give their usual numbers to other texts.
#pragma once

#include <cstdint>

namespace zk::syssetup
{
inline constexpr uint32_t IDS_LINE_COUNT = 25391;      // "Количество линий:"
inline constexpr uint32_t IDS_INPUT_NUMBER = 25392;    // "вход %02d"
inline constexpr uint32_t IDS_LINE_PAIR_COUNT = 25393; // "Модулей на линии %d-%d:"
inline constexpr uint32_t IDS_AE_ACTIVITY = 25394;     // "Активность АЭ"
inline constexpr uint32_t IDS_LN_AMP_COUNTS = 25395;   // "Ln(Ампл. (ед.АЦП))/Выбросы"
} // namespace zk::syssetup
