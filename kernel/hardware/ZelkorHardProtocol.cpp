// The protocol: dated lines of every state change to the console and, when protocolling is on, to
// the protocol file (UTF-16LE with a byte-order mark, appended to across program runs, moved to a
// dated name when it grows old), the error and warning lists of the run, and the hardware error
// boxes, which are shown on the user-interface thread while the thread that found the error goes
// on.
#include "ZelkorHard.h"

#include "ErrorBoxQueue.h"
#include "HardStrings.h"

#include "common/FixedTextFit.h"
#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelIds.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <ctime>

using namespace kernelids;

using zk::hard::HardString;

namespace
{

constexpr DWORD kProtocolLockMs = 10000;
constexpr qint64 kRotateSize = 0x400000;

const char* const kErrorCaption = "Аппаратная ошибка.";
const char* const kBadProtocolName = "Неверное имя файла-протокола: %s!";
const char* const kConfigFile = "Текущий файл настроек %s.\r\n";

platform::CUiSharedMutex<std::mutex>& PendingLock()
{
    static platform::CUiSharedMutex<std::mutex> lock("the pending hardware message");
    return lock;
}

QString& PendingText()
{
    static QString text;
    return text;
}

// The C library's text form of a local time: 24 characters and a line feed.
QString CTimeText(const QDateTime& t)
{
    const std::time_t seconds = std::time_t(t.toSecsSinceEpoch());
    std::tm local{};
    char text[64] = {};
    if (!localtime_r(&seconds, &local) || !asctime_r(&local, text))
        return QStringLiteral("\n");
    return QString::fromLatin1(text);
}

QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bytes.append(char(u & 0xFF));
        bytes.append(char(u >> 8));
    }
    return bytes;
}

QString DayText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy.MM.dd"));
}

} // namespace

// ---- Pending hardware message --------------------------------------------------------------------

QString CZelkorHard::GetPendingMessage()
{
    std::lock_guard lock(PendingLock());
    return PendingText();
}

void CZelkorHard::SetPendingMessage(const QString& text)
{
    std::lock_guard lock(PendingLock());
    PendingText() = text;
}

// ---- Protocol lines ------------------------------------------------------------------------------

QString CZelkorHard::LinePrefix() const
{
    const QDateTime now = Now();
    return now.toString(QStringLiteral("MM/dd/yy")) + QLatin1Char(' ') +
           now.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(". ");
}

void CZelkorHard::LogMessage(const QString& text)
{
    if (m_pKernel)
        m_pKernel->L_DirectMsg(QStringLiteral("ZELKORHARD:"), text, 1);
}

bool CZelkorHard::WriteProtocolText(const QString& text, DWORD* waitResult)
{
    const DWORD r = m_ProtocolEvent.Wait(kProtocolLockMs);
    if (waitResult)
        *waitResult = r;
    if (r != WAIT_OBJECT_0)
        return false;
    if (m_pProtocolFile && m_pProtocolFile->isOpen()) {
        m_pProtocolFile->write(Utf16Le(text));
        m_pProtocolFile->flush();
    }
    m_ProtocolEvent.Set();
    return true;
}

int CZelkorHard::WriteReportStr(const QString& text, int kind)
{
    if (kind == 1 || kind == 2) {
        // Lines come from several threads at once.
        std::lock_guard lock(m_ListLock);
        (kind == 1 ? m_ErrorList : m_WarningList).append(text);
    }
    const QString line = LinePrefix() + text;
    LogMessage(line);
    DWORD waited = WAIT_OBJECT_0;
    if (!WriteProtocolText(line + QStringLiteral("\r\n"), &waited))
        return int(waited);
    return TRUE;
}

void CZelkorHard::WriteStateReport(uint32_t stringId)
{
    WriteReportStr(HardString(stringId), 0);
}

bool CZelkorHard::IsProtocolOpen() const
{
    return m_pProtocolFile && m_pProtocolFile->isOpen();
}

// ---- Error boxes ---------------------------------------------------------------------------------

int CZelkorHard::ShowErrorBox(const QString& text)
{
    SetPendingMessage(text);
    // Each box carries its own text, so two errors in quick succession show both.
    if (!m_pBoxQueue)
        return 0;
    return m_pBoxQueue->Post(text, QString::fromUtf8(kErrorCaption), MB_OK | MB_ICONERROR) ? 1 : 0;
}

int CZelkorHard::ShowErrorAsync(const QString& text)
{
    SetPendingMessage(text);
    WriteReportStr(text, 0);
    return ShowErrorBox(text);
}

size_t CZelkorHard::PendingErrorBoxes() const
{
    return m_pBoxQueue ? m_pBoxQueue->Pending() : 0;
}

// ---- The protocol file ---------------------------------------------------------------------------

void CZelkorHard::CloseProtocolFile()
{
    if (!m_pProtocolFile)
        return;
    // Writers hold the file's lock while they write.
    const DWORD r = m_ProtocolEvent.Wait(kProtocolLockMs);
    m_pProtocolFile->close();
    m_pProtocolFile.reset();
    if (r == WAIT_OBJECT_0)
        m_ProtocolEvent.Set();
}

void CZelkorHard::ProtocolWarningBox(const QString& text)
{
    // On the user-interface thread the box is shown at once; another thread does not wait for it.
    if (!m_pBoxQueue || m_pBoxQueue->IsOwnerThread())
        platform::MessageBox(text, QString::fromUtf8(kErrorCaption), MB_OK | MB_ICONWARNING);
    else
        m_pBoxQueue->Post(text, QString::fromUtf8(kErrorCaption), MB_OK | MB_ICONWARNING);
}

void CZelkorHard::RotateProtocolFile(const QString& path) const
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return;
    const QDateTime written = info.lastModified();
    QDateTime first = written;
    const QDateTime born = info.birthTime();
    if (born.isValid() && born < first)
        first = born;
    const QDate today = Now().date();
    const QDate d0 = first.date();
    const QDate d1 = written.date();
    if (DayText(d0) == DayText(today))
        return;
    if (!(info.size() > kRotateSize || today.day() == 1))
        return;
    // A file of the dated name is never replaced: the old protocol then keeps growing.
    QFile::rename(path, info.dir().filePath(RotatedProtocolName(d0, d1, info.fileName())));
}

QString CZelkorHard::RotatedProtocolName(const QDate& first, const QDate& last, const QString& fileName)
{
    QString name = DayText(first);
    if (first.year() != last.year())
        name += QLatin1Char('-') + DayText(last);
    else if (first.month() != last.month())
        name += QLatin1Char('-') + last.toString(QStringLiteral("MM.dd"));
    else if (first.day() != last.day())
        name += QLatin1Char('-') + last.toString(QStringLiteral("dd"));
    return name + QLatin1Char('.') + fileName;
}

void CZelkorHard::OpenProtocolFile(uint32_t reasonId)
{
    // 1. The open period ends.
    if (m_pProtocolFile) {
        WriteStateReport(IDS_PERIOD_END);
        CloseProtocolFile();
    }

    // 2. The name; the current folder's "report.txt" when the record has none. The record keeps
    //    that name for the next start only when its field holds it whole: cut, it would name
    //    another file. A name it cannot hold leaves the field empty, so every period takes the
    //    current folder's file whole.
    const int fieldSize = int(sizeof m_General.szProtocolFile);
    QString name = CopyAnsiToWide(m_General.szProtocolFile, fieldSize);
    bool unfit = false;
    if (name.isEmpty()) {
        name = QDir::currentPath() + QStringLiteral("/report.txt");
        unfit = !FitsFixedText(name, fieldSize);
        ChangeGeneral([&](TAGGeneralCfg& g) {
            char* const field = g.szProtocolFile;
            std::memset(field, 0, size_t(fieldSize));
            if (!unfit) {
                CopyWideToAnsi(name, field, fieldSize);
                TerminateFixedText(field, fieldSize);
            }
        });
    }

    // 3. Protocolling off: console lines only.
    if (!m_General.bProtocol)
        return;

    // A default name the record cannot keep is told once, when protocolling is to use it.
    if (unfit && name != m_strUnfitProtocolName) {
        m_strUnfitProtocolName = name;
        const QString text = zk::FormatString<IDS_DEFAULT_PROTOCOL_NAME_TOO_LONG>(name.toUtf8().constData());
        LogMessage(text);
        ProtocolWarningBox(text);
    }

    // 4.-5. The path, and an old file moved aside.
    m_strProtocolPath = name;
    RotateProtocolFile(name);

    // 6. Open for appending.
    auto file = std::make_unique<QFile>(name);
    if (!file->open(QIODevice::ReadWrite | QIODevice::Append)) {
        ProtocolWarningBox(QString::asprintf(kBadProtocolName, name.toUtf8().constData()));
        return;
    }

    // 7.-9. Byte-order mark of a new file, the period header, the reason and the configuration
    // file, written under the file's lock (workers may be writing lines).
    const QString time = CTimeText(Now());
    const QString header =
        zk::FormatString<IDS_PERIOD_HEADER>(time.toUtf8().constData()) +
        QStringLiteral("\r\n") + QString(time.size() - 1, QLatin1Char('=')) + QStringLiteral("\r\n");
    const QString reason = HardString(reasonId) + QStringLiteral("\r\n");
    QString configName;
    if (m_pKernel && m_pKernel->m_pConfigMan)
        configName = m_pKernel->m_pConfigMan->GetFileName();
    const QString config = QString::asprintf(kConfigFile, configName.toUtf8().constData());

    const DWORD r = m_ProtocolEvent.Wait(kProtocolLockMs);
    m_pProtocolFile = std::move(file);
    if (m_pProtocolFile->size() == 0)
        m_pProtocolFile->write("\xFF\xFE", 2);
    m_pProtocolFile->write(Utf16Le(header));
    m_pProtocolFile->write(Utf16Le(reason));
    m_pProtocolFile->write(Utf16Le(config));
    m_pProtocolFile->flush();
    if (r == WAIT_OBJECT_0)
        m_ProtocolEvent.Set();
    LogMessage(header);
    LogMessage(reason);
    LogMessage(config);
}
