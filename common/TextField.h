// Shared text, number and geometry helpers of the program and the kernel:
// - the fixed 8-bit text-field codec (texts in fixed-size byte fields of records);
// - reading ANSI or UTF-16 text files by line or by field, and the UTF-16 byte-order mark;
// - the one rounding rule of the whole system;
// - the sort callback of the hit lists;
// - small integer-geometry helpers.
//
// A fixed text field of N bytes (N >= 2) holds its text in one of two forms:
// - ANSI: the text in the ANSI code page (Windows-1251), a zero byte after it, the rest zero;
//   byte N-1 is always 0;
// - raw UTF-16: little-endian code units from byte 0, a zero unit after them, and 0x01 0x01 in
//   bytes N-2 and N-1 (a mark an ANSI field can never carry).
// A text is stored as ANSI when it converts to the code page and back unchanged, else raw.
#pragma once

#include "PlanePredicates.h"
#include "platform/Win.h"

#include <QString>
#include <QStringView>

#include <cmath>
#include <cstdint>
#include <limits>

class QFile;

// ---- Fixed text fields --------------------------------------------------------------------
// Stores text (up to its first zero unit) in the n-byte field. Nothing when text or field is
// missing or n < 2. ANSI texts are cut to n-1 bytes, raw texts to (n-4)/2 code units.
void CopyWideToAnsi(const char16_t* text, void* field, int n);
void CopyWideToAnsi(const QString& text, void* field, int n);

// Reads the n-byte field into text, a buffer of m code units, always zero-terminated. Nothing
// when either is missing, n < 2 or m < 2. A raw field gives at most min(m/2 - 1, (n-2)/2) units
// (never the mark); an ANSI field its bytes up to the first zero byte (all n bytes when it has
// none), at most m-1 units.
void CopyAnsiToWide(const void* field, char16_t* text, int n, int m);
// The same into a string; m is the capacity of the buffer the text is read through (n: the
// whole field).
QString CopyAnsiToWide(const void* field, int n, int m);
inline QString CopyAnsiToWide(const void* field, int n)
{
    return CopyAnsiToWide(field, n, n);
}

// Puts the terminating zero into the field's last byte when the field holds ANSI text (a record
// read from a file or filled by hand may lack it); a raw UTF-16 field keeps its mark there.
// Nothing when the field is missing or n < 2.
void TerminateFixedText(void* field, int n);

// -1, 0 or 1 as the field's text (decoded through a 260-unit buffer) sorts before, equal to or
// after text, comparing code units as unsigned 16-bit values. A missing text compares as empty.
int CompareFixedText(const void* field, const char16_t* text, int n);
int CompareFixedText(const void* field, const QString& text, int n);

// ---- Text files (opened by the caller in binary mode; positions are byte offsets) ----------
// At the start of an empty file writes the byte-order mark FF FE and returns 1; 0 (nothing
// written) for a missing file, a position other than 0, a file that already has content, or a
// failed write.
int WriteUnicodeBOM(QFile* file);
// At position 0 with FF FE first: the position is left after them and 1 returned. Otherwise 0,
// with the position back at 0 (unchanged for a missing file or a position other than 0).
int SkipUnicodeBOM(QFile* file);
// 1 when the zero-terminated line read as UTF-16 units holds no zero byte (ANSI text), 2 when
// it does (UTF-16 text), 0 for a missing buffer.
int GetTextKind(const char16_t* buffer);
// Reads one line (line end included) into buffer (m units, zero-terminated; longer lines come
// in pieces of m-1 units). In a file that starts with the byte-order mark (skipped) every line is
// UTF-16. Otherwise the line is first read as UTF-16 and, when it holds no zero byte, read again
// as ANSI bytes. *kind (when
// given) receives 1 (ANSI) or 2 (UTF-16). Returns 1, or 0 at the end of the file, for a missing
// file or buffer, or m < 2. A last byte of a file that does not make a whole UTF-16 unit is
// read as ANSI text.
int ReadTextLineEx(QFile* file, char16_t* buffer, int m, int* kind);
int ReadTextLine(QFile* file, char16_t* buffer, int m);
// Reads the line from the current position; when it holds the separator the buffer keeps the
// text before the first one and the file position is set just past it, so that the next call
// reads the next field. Without a separator the whole line (line end included) is kept.
int ReadTextField(QFile* file, char16_t* buffer, int m, char16_t separator);

// ---- Numbers ------------------------------------------------------------------------------
// The nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3, -2.4 -> -2). Every real to
// integer conversion of the system uses it unless it is said to truncate. NaN gives 0; values
// beyond the int range give its nearest end.
inline int RoundToInt(double x)
{
    // Inside the int range without a library call: the truncated value and the remainder
    // (exactly representable) decide the halves (NaN fails both tests).
    if (x > -2147483648.0 && x < 2147483647.0) {
        const int i = int(x);
        const double f = x - double(i);
        return f >= 0.5 ? i + 1 : (f <= -0.5 ? i - 1 : i);
    }
    if (!(x == x))
        return 0;
    const double r = std::round(x); // halves away from zero, exact
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(r);
}

namespace zk
{
// A decimal number at the start of text as the C library reads one (leading blanks, sign,
// digits, '.', exponent; the rest ignored); 0 when the text does not start with a number.
// Independent of the locale.
double ParseDecimal(QStringView text);
} // namespace zk

// ---- Hit-list sorting -----------------------------------------------------------------------
// What the sort callback needs of a list control: find an item by its item data and read the
// text of one of its columns. The hit-list windows adapt their list widgets to it.
class IListSortAccess
{
public:
    virtual ~IListSortAccess() = default;
    // Index of the item whose item data is lParam, -1 when there is none.
    virtual int FindItem(LPARAM lParam) const = 0;
    virtual QString GetItemText(int item, int column) const = 0;
};

// Sort parameters of a hit list (in memory only).
struct TAGListSort {
    int nColumn = 0;                  // column index
    int nParam = 0;                   // hit-parameter code of the column
    IListSortAccess* pList = nullptr; // the list
    int bAscending = 1;               // non-zero: ascending
};

// The list sort callback: -1, 0 or 1 (reversed for descending order); 0 when either item is
// not found. Code 0 compares the item data; codes 1, 2, 4 and 19 the texts; codes 20 to 24 the
// texts as numbers unless one is empty or holds "*"; every other code the texts as numbers.
int CompareListItems(LPARAM lParam1, LPARAM lParam2, const TAGListSort* pSort);

// ---- Integer geometry -----------------------------------------------------------------------
// A quarter turn: clockwise (x, y) -> (y, -x), otherwise (-y, x). Negating -2^31 wraps.
ZPOINT RotateQuarter(ZPOINT point, int clockwise);
// The squared distance of two points, in doubles.
double PointDistance2(const ZPOINT& p, const ZPOINT& q);
// Reorders four corners in place so that joining them in order gives a quadrilateral whose
// sides do not cross.
void OrderQuadCorners(ZPOINT* p);
