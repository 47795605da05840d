// The zone list's work on a set of location zones, apart from its window: the rows' texts, copy,
// delete and moving runs of selected zones, the edit of one or several zones through the zone
// set-up values, and the zones file (.crg: the 96-byte common header of kind 0xAA07, version 2
// (1 read alike), sub-version 0, the count, then the 560-byte records). Reading builds the zones
// aside and checks the count against the file's length: a refused file changes nothing.
// File errors (also a file that ends before its header or its zones) come back as the kernel's
// file exceptions, so that the caller shows the system's reason.
#pragma once

#include "LocCritValues.h"

#include "kernel/FileException.h"
#include "location/LocCritData.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CZoneList
{
public:
    using Zones = std::vector<TAGLocCritData>;
    using Selection = std::vector<uint32_t>; // ascending zone indexes

    static constexpr uint32_t kVersion = 2;
    static constexpr int kColumns = 11;

    static QString RowText(const TAGLocCritData& z, int index, int column, const QStringList* names,
                           const std::vector<uint32_t>* ids);

    // Copies of the selected zones appended in ascending order.
    static void Copy(Zones& zones, const Selection& sel);
    static void Delete(Zones& zones, Selection& sel);
    // Every maximal run of selected zones that does not touch the first (last) zone moves up (down)
    // by one; the selection moves with its zones.
    static void MoveUp(Zones& zones, Selection& sel);
    static void MoveDown(Zones& zones, Selection& sel);

    // A new zone from the set-up values (shifts added).
    static TAGLocCritData MakeZone(const CLocCritValues& v);
    // Which values the selected zones agree on (a slot per value the edit compares).
    struct SAgreement {
        bool name = true, numeric[19] = {}, accumOn[3] = {}, rateOn[3] = {}, show[5] = {}, namePos = true,
             period = true, accumColor[3] = {}, rateColor[3] = {}, accumLevel[3] = {}, rateLevel[3] = {},
             group = true;
    };
    // The set-up values of the selected zones (the first zone's value where all agree).
    static SAgreement FillValues(const Zones& zones, const Selection& sel, CLocCritValues& v);
    // The values written back into each selected zone after OK.
    static void ApplyValues(Zones& zones, const Selection& sel, const CLocCritValues& v, const SAgreement& a);

    // FileError: *error tells the cause (the file could not be opened or read, or it ends before
    // its header or before the records its count announces).
    enum class ReadResult { Ok, FileError, WrongType, WrongVersion };
    static ReadResult Read(const QString& path, Zones* zones, CFileException* error = nullptr);
    // false with *error when the file cannot be created or written (a file that stood there is
    // left as it was).
    static bool Write(const QString& path, const Zones& zones, CFileException* error = nullptr);
};
