/*
 * Builds the name from left to right in one string: the bare source name, the _flt mark, the
 * parameter rows, then a word for each further condition that is on. The sign p, "-" for deleting
 * and "+" for keeping, stands before row 0 and before each of those words, while rows 1 to 3 begin
 * with their link word.
 */
#include "FilterResultName.h"

#include "HitParams.h"

namespace zk::filtername
{

QString GetParamShortName(int32_t code)
{
    return zk::hitparams::ShortName(code);
}

QString MakeResultName(const QString& sourcePath, const SFilterSettings& f)
{
    const QString p = f.nDelete ? QStringLiteral("-") : QStringLiteral("+");
    // lastIndexOf gives -1 for a separator that is absent, so the larger index is the last
    // separator of either kind.
    const qsizetype slash = std::max(sourcePath.lastIndexOf(QLatin1Char('\\')), sourcePath.lastIndexOf(QLatin1Char('/')));
    QString name = slash >= 0 ? sourcePath.mid(slash + 1) : sourcePath;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    // The mark is looked for anywhere in the name, so filtering an already filtered file does not
    // add a second one.
    if (!name.contains(QStringLiteral("_flt")))
        name += QStringLiteral("_flt");

    const uint32_t rows = std::min<uint32_t>(f.nRows, 4);
    for (uint32_t i = 0; i < rows; ++i) {
        const TAGFilterCond& row = f.Rows[i];
        if (!row.bUse)
            continue;
        if (i == 0)
            name += p;
        else
            name += f.nLink[i] != 0 ? QStringLiteral("_or_") : QStringLiteral("_and_");
        name += GetParamShortName(row.nParam);
        bool any = false;
        for (int j = 0; j < 3; ++j) {
            // Bit 1 means a lower bound and bit 2 an upper one; a missing bound leaves its side of
            // the dots empty. Bounds 3 with 40 and 100, then bounds 2 with 1000, give
            // "(40..100,..1000)".
            const uint8_t bounds = row.nBounds[j];
            if (bounds == 0)
                continue;
            name += any ? QStringLiteral(",") : QStringLiteral("(");
            any = true;
            if (bounds & 1)
                name += QString::asprintf("%g", row.dMin[j]);
            name += QStringLiteral("..");
            if (bounds & 2)
                name += QString::asprintf("%g", row.dMax[j]);
        }
        if (any)
            name += QStringLiteral(")");
    }
    const auto word = [&](int link, const char* orWord, const char* andWord) {
        name += p + QLatin1String(link != 0 ? orWord : andWord);
    };
    if (f.bFormula)
        word(f.nFormulaLink, "or_frml", "frml");
    if (f.bRegion)
        word(f.nRegionLink, "or_reg", "reg");
    if (f.bCommonMode) {
        word(f.nCommonModeLink, "or_sync(", "sync(");
        name += QString::asprintf("%d)", f.nCommonModeWindow);
    }
    if (f.bPack)
        word(f.nPackLink, "or_pck", "pck");
    if (f.bLongDur)
        word(f.nLongDurLink, "or_Dflt", "Dflt");
    if (f.bDelNoise)
        name += p + QStringLiteral("delN");
    if (f.bDelParam)
        name += p + QStringLiteral("delP");
    return name;
}

} // namespace zk::filtername
