/*
 * Sorts the program's arguments into file slots, folders and mode flags. Parse sends each argument
 * either to ParseSwitch or to TakeFile, and SlotOfFile, which matches extensions from the string
 * table, serves both that choice and the storing of files. Bad switches, bad folders and overlong
 * arguments go to the reporter given to the constructor, and parsing continues with the next
 * argument.
 */
#include "CommandLine.h"

#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "location/LocStrings.h"
#include "platform/MsgBox.h"
#include "calibration/ClbStrings.h"
#include "datafiles/FilterStrings.h"
#include "desk/DeskStrings.h"
#include "location/setup/SetupStrings.h"
#include "views/ViewStrings.h"

#include <QFileInfo>

namespace
{

// Links the string id of an extension to a slot. Several extensions may share a slot, as wmf and
// emf share SLOT_PICTURE.
struct ExtSlot {
    uint32_t stringId;
    int slot;
};

// Extension texts of the string table and the slot each fills.
constexpr ExtSlot kExtensions[] = {
    {zk::ids::IDS_DATA_EXT, CCommandLine::SLOT_DATA1},  {zk::ids::IDS_SDO_EXT, CCommandLine::SLOT_SDO},
    {zk::locstr::LFG_EXT, CCommandLine::SLOT_LOC},         {ids::IDS_WMF_EXT, CCommandLine::SLOT_PICTURE},
    {ids::IDS_EMF_EXT, CCommandLine::SLOT_PICTURE},     {ids::IDS_CFG_EXT, CCommandLine::SLOT_CONFIG},
    {prj::IDS_PROJECT_EXT, CCommandLine::SLOT_PROJECT}, {viewstr::IDS_MESH_EXT, CCommandLine::SLOT_MESH},
    {locsetup::IDS_CRG_EXT, CCommandLine::SLOT_ZONES},  {zk::ids::IDS_FLT_EXT, CCommandLine::SLOT_FILTER},
    {clb::IDS_CLB_DEF_EXT, CCommandLine::SLOT_CALIBR},  {viewstr::IDS_EXPORT_EXT, CCommandLine::SLOT_TEXT},
    {ids::IDS_TXT_EXT, CCommandLine::SLOT_TEXT},
};

void DefaultReport(const QString& text)
{
    platform::MessageBox(text, zk::ModuleAppName(), MB_OK);
}

} // namespace

// An empty reporter is replaced by the message box, so m_Report can be called without a check.
CCommandLine::CCommandLine(Reporter report) : m_Report(report ? std::move(report) : DefaultReport) {}

int CCommandLine::SlotOfFile(const QString& name)
{
    for (const ExtSlot& e : kExtensions) {
        // The dot is part of the match: "run.zkd" fits the zkd entry, but "runzkd" doesn't. Case
        // is ignored, so "RUN.ZKD" fits too.
        const QString ext = QLatin1Char('.') + zk::LoadString(e.stringId);
        if (name.endsWith(ext, Qt::CaseInsensitive))
            return e.slot;
    }
    return -1;
}

void CCommandLine::Parse(const QStringList& args)
{
    for (const QString& arg : args) {
        if (arg.isEmpty())
            continue;
        // An argument of exactly MAX_ARG characters is still accepted; a longer one is reported
        // and skipped.
        if (arg.size() > MAX_ARG) {
            m_Report(QStringLiteral("Error Command string: %1").arg(arg));
            continue;
        }
        // An absolute path also starts with a slash. "/data/run.zkd" is taken as a file by its
        // extension, while "/e" is a switch unless a file of that name exists.
        if (arg.startsWith(QLatin1Char('/')) && !IsFileArgument(arg))
            ParseSwitch(arg);
        else
            TakeFile(arg);
    }
}

bool CCommandLine::IsFileArgument(const QString& arg) const
{
    return SlotOfFile(arg) >= 0 || QFileInfo(arg).isFile();
}

void CCommandLine::ParseSwitch(const QString& arg)
{
    // A lone "/" gives a null character, which matches no switch and is reported. Only this one
    // letter is compared, in lower case; for e and p the rest of the argument is ignored.
    const QChar letter = arg.size() >= 2 ? arg[1] : QChar();
    if (letter == u'e')
        m_bExport = true;
    else if (letter == u'p')
        m_bOffline = true;
    else if (letter == u'f')
        TakeFolder(arg, &m_strFiltersFolder);
    else if (letter == u'l')
        TakeFolder(arg, &m_strLookupFolder);
    else if (letter == u's')
        TakeFolder(arg, &m_strNewDataFolder);
    else
        m_Report(QStringLiteral("Error Command string: %1").arg(arg));
}

void CCommandLine::TakeFolder(const QString& arg, QString* folder)
{
    QString full;
    // The folder follows the letter directly or after blanks: "/f data" and "/fdata" both pass
    // "data". The member is changed only on success, so a bad folder leaves an earlier value in
    // place.
    if (CZELKOR16RApp::CheckFolder(arg.mid(2).trimmed(), &full) == 1)
        *folder = full;
    else
        m_Report(QStringLiteral("Error Command string: [%1] - bad directory").arg(arg));
}

void CCommandLine::TakeFile(const QString& arg)
{
    const int slot = SlotOfFile(arg);
    // A name without a known extension is dropped without a report.
    if (slot < 0)
        return;
    // The first data file goes to SLOT_DATA1 and later ones to SLOT_DATA2, so a.zkd, b.zkd, c.zkd
    // leaves a.zkd and c.zkd. In the other slots too, the last file given replaces the earlier
    // one.
    if (slot == SLOT_DATA1 && !m_strFiles[SLOT_DATA1].isEmpty())
        m_strFiles[SLOT_DATA2] = arg;
    else
        m_strFiles[slot] = arg;
}
