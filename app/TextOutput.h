// A UTF-16 text file being written by an export: the byte-order mark first, then the lines as
// UTF-16 little-endian code units, gathered and written out in blocks of 256 KB.
//
// The text goes to a temporary file beside the named one, which takes the name only on Commit, so
// an export that fails or is cancelled leaves what stood under the name before (nothing, or an
// earlier export) and never a part of an export. Failures are shown through the kernel's file
// error box with the output's path (cannot be created: access denied; cannot be written or
// completed: disk full).
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class CKernel;
class QSaveFile;

class CTextOutput
{
public:
    explicit CTextOutput(CKernel& kernel);
    ~CTextOutput();
    CTextOutput(const CTextOutput&) = delete;
    CTextOutput& operator=(const CTextOutput&) = delete;

    // Starts the file with its byte-order mark; false (shown) when it cannot be created.
    bool Open(const QString& path);
    bool IsOpen() const { return m_pFile != nullptr; }
    // Adds text; false (shown once) when a block could not be written.
    bool Put(const QString& text);
    // Writes out what is gathered; false (shown) on failure.
    bool Flush();
    // Writes the rest and gives the file its name; false (shown) on failure.
    bool Commit();
    // Drops the file being written.
    void Discard();

    // Bytes gathered and not yet written.
    qsizetype Pending() const { return m_Buffer.size(); }

private:
    void ShowError(int cause);

    CKernel& m_Kernel;
    QString m_strPath;
    std::unique_ptr<QSaveFile> m_pFile;
    QByteArray m_Buffer;
    bool m_bFailed = false; // a failure has been shown: every later step fails silently
};
