/*
 * Gathers an export's text in memory and writes it to a plain file block by block. An export calls
 * Open, then Put for its lines, then Commit; Close, which the destructor also calls, ends it
 * early. The first failure is shown and sets a flag that Put and Flush test, so later calls return
 * false without another message.
 */
#include "TextOutput.h"

#include "ExportStrings.h"

#include "common/MsgMan.h"
#include "common/SaveFile.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"

#include <QFile>

#include <cerrno>

namespace
{

constexpr qsizetype kBlock = 262144;

} // namespace

CTextOutput::CTextOutput(CKernel& kernel) : m_Kernel(kernel) {}

CTextOutput::~CTextOutput()
{
    Close();
}

bool CTextOutput::Open(const QString& path)
{
    // Ends a file still open from an earlier export before the flag is cleared.
    Close();
    m_bFailed = false;
    m_strPath = path;
    // A device, pipe or folder under the name is not written (a pipe would hold the export up).
    if (!zk::IsPlainFileOrNew(path)) {
        m_bFailed = true;
        CMsgMan::ErrMsg(QString::fromUtf8(xtexts::kNotPlainFile).replace(QLatin1String("%s"), path));
        return false;
    }
    m_pFile = std::make_unique<QFile>(path);
    errno = 0;
    if (!m_pFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_pFile.reset();
        ShowError(CFileException::accessDenied);
        return false;
    }
    // The margin lets the text that crosses the block limit usually fit without a reallocation.
    m_Buffer.reserve(kBlock + 4096);
    m_Buffer.append("\xFF\xFE", 2);
    return true;
}

bool CTextOutput::Put(const QString& text)
{
    if (!m_pFile || m_bFailed)
        return false;
    // size() counts 16-bit units, hence two bytes for each.
    m_Buffer.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return m_Buffer.size() < kBlock || Flush();
}

bool CTextOutput::Flush()
{
    if (!m_pFile || m_bFailed)
        return false;
    errno = 0;
    if (!m_Buffer.isEmpty() && (m_pFile->write(m_Buffer) != m_Buffer.size() || !m_pFile->flush())) {
        ShowError(CFileException::diskFull);
        return false;
    }
    m_Buffer.resize(0); // keeps its room
    return true;
}

bool CTextOutput::Commit()
{
    if (!Flush())
        return false;
    m_pFile->close();
    // Read after close, which can itself fail, and before the file object goes.
    const bool closed = m_pFile->error() == QFileDevice::NoError;
    m_pFile.reset();
    m_Buffer = QByteArray();
    if (!closed) {
        ShowError(CFileException::diskFull);
        return false;
    }
    return true;
}

void CTextOutput::Close()
{
    if (m_pFile) {
        if (!m_bFailed && !m_Buffer.isEmpty())
            m_pFile->write(m_Buffer);
        m_pFile->close();
        m_pFile.reset();
    }
    m_Buffer = QByteArray();
}

void CTextOutput::ShowError(int cause)
{
    m_bFailed = true;
    const CFileException e(cause, errno, m_strPath);
    m_Kernel.ShowFileError(m_strPath, &e);
}
