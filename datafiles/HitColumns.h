// The columns of the stored-data view: the 28 column codes in the order they are offered, their
// headers (the program's strings), when a column is shown (its word in the export settings and,
// for the location columns, the file's location outputs), and the column words themselves: low
// 16 bits non-zero = shown, high 16 bits = width in pixels (0: 50).
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct TAG_MEAS_HEADER;

namespace zk::hitcolumns
{

enum : int {
    COL_NUMBER = 0,
    COL_DATE = 1,
    COL_TIME = 2,
    COL_TIME_S = 3,
    COL_CHANNEL = 4,
    COL_AMP_ADC = 5,
    COL_AMP_UV = 6,
    COL_AMP_DB = 7,
    COL_AMP_RMS = 8,
    COL_AMAX_ARMS = 9,
    COL_AMP_PER_CNT = 10,
    COL_ENERGY_ADC = 11,
    COL_ENERGY_UV = 12,
    COL_ENERGY_DB = 13,
    COL_MARSE = 14,
    COL_DURATION = 15,
    COL_RISE = 16,
    COL_COUNTS = 17,
    COL_FREQUENCY = 18,
    COL_FLAGS = 19,
    COL_X = 20,
    COL_Y = 21,
    COL_Z = 22,
    COL_LOC_AMP = 23,
    COL_DT = 24,
    COL_LN_AMP_CNT = 25,
    COL_THRESHOLD_DB = 26,
    COL_KIND = 27,
};
constexpr int kColumnCodes = 28;
// Offset of the column words in the export settings record.
constexpr uint32_t kColumnWordsOffset = 1292;
constexpr int kDefaultWidth = 50;

struct SColumn {
    int nCode = 0;
    QString strHeader;
    int nWidth = kDefaultWidth;
};

// The shown columns, in order, for the column words, the file's settings record and the system
// type (6 and 7 title code 18 a frequency).
std::vector<SColumn> BuildColumns(const uint32_t (&words)[kColumnCodes], const TAG_MEAS_HEADER& hdr,
                                  uint16_t systemType);

// The column words of the export settings record (null: every column shown, default widths).
void ReadColumnWords(const void* exportInfo, uint32_t (&words)[kColumnCodes]);
// Stores a shown column's width in its word.
void WriteColumnWidth(void* exportInfo, int code, int width);

} // namespace zk::hitcolumns
