// The ANSI code page of the system's 8-bit texts: Windows-1251 (Cyrillic). Our own table, so that
// the conversion is the same on every machine whatever the locale or the libraries installed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace zk
{

// The UTF-16 code unit of one Windows-1251 byte; U+FFFD for 0x98, which the code page leaves
// unassigned.
char16_t Cp1251ToUnicode(uint8_t byte);

// The Windows-1251 byte of one UTF-16 code unit; false (and *byte untouched) when the code page
// has no such character (surrogates, U+FFFD and everything outside the table).
bool UnicodeToCp1251(char16_t unit, uint8_t* byte);

// Converts n bytes (zero bytes included, nothing is interpreted) to UTF-16, one unit per byte.
QString Cp1251ToString(const char* bytes, qsizetype n);

// Converts a text to Windows-1251, one byte per code unit; a unit without a byte becomes '?'.
// *lossless (when given) tells whether converting the result back gives the text unchanged.
QByteArray StringToCp1251(QStringView text, bool* lossless = nullptr);

} // namespace zk
