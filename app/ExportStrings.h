// The texts of the program's exports, recovery and printing: the entries they add to the program's
// string table under the ids of ProgramIds.h (the program takes them in with AddExportStrings; a
// test program builds its table from the same entries), and the fixed texts of the exported files
// that have no string number (column titles, labels, progress captions).
#pragma once

#include "ProgramIds.h"

#include "platform/StringTable.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace xids
{

using StringEntry = std::pair<uint32_t, const char*>;

// Every numbered text above that the program's table does not carry already, UTF-8.
const std::vector<StringEntry>& StringEntries();

// Adds the entries to a table (the program's, or a test program's).
void AddExportStrings(platform::StringTable& table);

} // namespace xids

// The fixed texts of the exported files and of the recovery command.
namespace xtexts
{

// Labels of the four text lines that open a data export.
extern const char* const kHeadLabels[4];
// Column titles of the five sections (hits without their location titles).
extern const char* const kHitTitles[19];
extern const char* const kParTitles[10];
extern const char* const kNoiseTitles[22];
extern const char* const kCmdTitles[15];
extern const char* const kSrvTitles[18];
// Location titles of the hit section.
extern const char* const kBurstTitle;
extern const char* const kLocXTitle;
extern const char* const kLocYTitle;
extern const char* const kLocZTitle; // volumetric location
extern const char* const kLocVTitle; // other location types
extern const char* const kLocAmpTitle;
extern const char* const kLocDtTitle;
// Type items.
extern const char* const kTypeHit;
extern const char* const kTypePar;
extern const char* const kTypeNoise;
extern const char* const kTypeCmd;
extern const char* const kTypeTimer;
extern const char* const kTypeError;
extern const char* const kTypeRadio;
// Progress caption of the data export.
extern const char* const kDataProgress;
// The recovery command.
extern const char* const kRecoverReading;
extern const char* const kRecoverSaving;
extern const char* const kRecoverErrors;   // "В файле %s найдено ошибок: %d!\n..."
extern const char* const kRecoverNoErrors; // "Ошибок в файле %s не найдено.\n..."
extern const char* const kSameFile; // the source chosen as the output of an export or recovery
extern const char* const kNotPlainFile; // an export's output that is a device, pipe or folder
// Printing: the file prompt of a print into a PDF file, and a print job that could not start.
extern const char* const kPdfFilter;
extern const char* const kPrintFileFailed; // "%s": the file
extern const char* const kPrinterFailed;   // "%s": the printer
extern const char* const kPrintWindowsFailed; // "%s": the titles of the windows, one a line

inline QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace xtexts
