#include "TextOutput.h"

#include "kernel/FileException.h"
#include "kernel/Kernel.h"

#include <QSaveFile>

#include <cerrno>

namespace
{

constexpr qsizetype kBlock = 262144;

} // namespace

CTextOutput::CTextOutput(CKernel& kernel) : m_Kernel(kernel) {}

CTextOutput::~CTextOutput()
{
    Discard();
}

bool CTextOutput::Open(const QString& path)
{
    Discard();
    m_bFailed = false;
    m_strPath = path;
    m_pFile = std::make_unique<QSaveFile>(path);
    if (!m_pFile->open(QIODevice::WriteOnly)) {
        m_pFile.reset();
        ShowError(CFileException::accessDenied);
        return false;
    }
    m_Buffer.reserve(kBlock + 4096);
    m_Buffer.append("\xFF\xFE", 2);
    return true;
}

bool CTextOutput::Put(const QString& text)
{
    if (!m_pFile || m_bFailed)
        return false;
    m_Buffer.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return m_Buffer.size() < kBlock || Flush();
}

bool CTextOutput::Flush()
{
    if (!m_pFile || m_bFailed)
        return false;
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
    const bool committed = m_pFile->commit();
    m_pFile.reset();
    m_Buffer = QByteArray();
    if (!committed) {
        ShowError(CFileException::diskFull);
        return false;
    }
    return true;
}

void CTextOutput::Discard()
{
    if (m_pFile) {
        m_pFile->cancelWriting();
        m_pFile.reset(); // the temporary file goes; what stood under the name stays
    }
    m_Buffer = QByteArray();
}

void CTextOutput::ShowError(int cause)
{
    m_bFailed = true;
    const CFileException e(cause, errno, m_strPath);
    m_Kernel.ShowFileError(m_strPath, &e);
}
