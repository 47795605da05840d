/*
 * Builds the protocol text, derives its file name from the data file's and writes it to disk. The
 * three steps are independent: the caller passes the result of one to the next. The data file line
 * is added only while saving, so it is not in the text the caller holds.
 */
#include "TestProtocol.h"

#include "ExportStrings.h"
#include "FileHeaders.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "kernel/FileException.h"

#include <QDir>
#include <QFileInfo>
#include "common/SaveFile.h"
#include <QStringEncoder>

#include <cerrno>

namespace
{

QString Field(const char* field, int n)
{
    return CopyAnsiToWide(field, n);
}

} // namespace

QString CTestProtocol::Text(const TAG_MEAS_HEADER& meas, const QString& report, const QDateTime& now)
{
    QString text = zk::LoadString(xids::IDS_PROT_TITLE);
    text += zk::LoadString(xids::IDS_PROT_OBJECT) + Field(meas.szObject, sizeof(meas.szObject)) +
            QStringLiteral("\r\n") + Field(meas.szComment, sizeof(meas.szComment));
    text += zk::LoadString(xids::IDS_PROT_OPERATOR) + Field(meas.szOperator, sizeof(meas.szOperator));
    text += zk::LoadString(xids::IDS_PROT_RESULTS) + report;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(meas.dwStartTime).toLocalTime();
    text += zk::FormatString<xids::IDS_PROT_TEST_DATE>(start.date().day(), start.date().month(), start.date().year(),
                      start.time().hour(), start.time().minute(), start.time().second());
    const QDate today = now.toUTC().date();
    text += zk::FormatString<xids::IDS_PROT_DATE>(today.day(), today.month(), today.year());
    text += zk::LoadString(xids::IDS_PROT_SIGNATURE);
    return text;
}

QString CTestProtocol::FileName(const QString& dataFile)
{
    const QFileInfo info(dataFile);
    const QString name = info.fileName();
    // Only the last extension goes: "a.b.zkd" gives "a.b.txt", and a name without a dot is kept
    // whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString folder = dataFile.isEmpty() ? QDir::currentPath() : info.path();
    return QDir(folder).filePath(stem + QStringLiteral(".txt"));
}

bool CTestProtocol::Save(const QString& path, const QString& text, const QString& dataFile,
                         CFileException* error)
{
    zk::CSaveFile file(path);
    auto failed = [&] {
        // Taken first, before the calls below can change errno.
        const int os = errno;
        if (error)
            *error = CFileException::FromFile(file, os);
        file.cancelWriting();
        return false;
    };
    // Cleared so that a failure without a system error does not report an older one.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    const QString all = text + zk::LoadString(xids::IDS_PROT_DATA_FILE) + dataFile;
    QStringEncoder toUtf16(QStringEncoder::Utf16LE);
    // The encoder writes no byte-order mark by default, so it is put in front by hand.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(toUtf16.encode(all));
    // A short write counts as a failure too, and commit is then not reached.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return failed();
    return true;
}
