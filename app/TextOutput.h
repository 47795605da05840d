// A UTF-16 text file being written by an export: the byte-order mark first, then the lines as
// UTF-16 little-endian code units, gathered and written out in blocks of 256 KB.
//
// The file is written in place: opening creates it or cuts an existing one to nothing, and an
// export that fails or is cancelled leaves what it wrote so far (the lines gathered included), so
// the operator sees where it stopped. Only a plain file is written: a name that is, or leads
// through links to, a device, a pipe, a socket or a folder is refused with a message, and nothing
// is renamed over anything. Failures are shown through the kernel's file error box with the
// output's path (cannot be created: access denied; cannot be written or completed: disk full).
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class CKernel;
class QFile;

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
    // Writes the rest and closes the file; false (shown) on failure.
    bool Commit();
    // Ends an export that stops early: what is gathered is written out (unless writing already
    // failed) and the file is closed, keeping everything written.
    void Close();

    // Bytes gathered and not yet written.
    qsizetype Pending() const { return m_Buffer.size(); }

private:
    void ShowError(int cause);

    CKernel& m_Kernel;
    QString m_strPath;
    std::unique_ptr<QFile> m_pFile;
    QByteArray m_Buffer;
    bool m_bFailed = false; // a failure has been shown: every later step fails silently
};
