#include "FuzzEnv.h"

#include "common/ModuleStrings.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace zkfuzz
{

namespace
{

QTemporaryDir* Folder()
{
    static QTemporaryDir* dir = nullptr;
    if (!dir) {
        dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/zkfuzz-XXXXXX"));
        if (!dir->isValid())
            std::abort();
    }
    return dir;
}

} // namespace

void Init(int* argc, char*** argv)
{
    if (QCoreApplication::instance())
        return;
    setenv("TZ", "UTC", 1);
    tzset();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The harnesses are quiet: Qt's warnings about the hostile values would drown the reports.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    static int fakeArgc = 1;
    static char name[] = "zkfuzz";
    static char* fakeArgv[] = {name, nullptr};
    new QApplication(argc ? *argc : fakeArgc, argv ? *argv : fakeArgv);
    // The program's string table, as the program has it (this also links it into every target).
    (void)zk::ModuleStrings();
    const QString profile = Folder()->filePath(QStringLiteral("profile"));
    QDir().mkpath(profile);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, profile);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile);
    // Every question is answered by going on (Yes, OK): the reader's further paths run.
    platform::SetMessageBoxHandler([](const platform::MessageBoxRequest& r) {
        const UINT buttons = r.type & 0xF;
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
    });
    // No file is chosen and a modal dialog is closed as by Cancel: nothing waits for a person.
    platform::SetFileNameHandler([](const platform::FileNameRequest&, QStringList*) { return false; });
    platform::SetDialogHandler([](QDialog&) { return int(IDCANCEL); });
}

namespace
{

// The run cannot go on without its input file (a full disk, say): said as such, so that the abort is
// not taken for a reader's fault.
[[noreturn]] void InputFileFailed(const QByteArray& path)
{
    std::fprintf(stderr, "zkfuzz: the input file %s could not be written: %s\n", path.constData(),
                 std::strerror(errno));
    std::abort();
}

} // namespace

QString InputFile(const uint8_t* data, size_t size, const char* extension)
{
    const QString path = Folder()->filePath(QStringLiteral("input.") + QLatin1String(extension));
    const QByteArray local = QFile::encodeName(path);
    std::FILE* f = std::fopen(local.constData(), "wb");
    if (!f)
        InputFileFailed(local);
    const bool written = !size || std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written)
        InputFileFailed(local);
    return path;
}

void Settle()
{
    // Every posted event is delivered, the deferred deletions among them: left queued, they pile up
    // from input to input and every object's destruction scans the whole queue.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString WorkFolder()
{
    const QString path = Folder()->filePath(QStringLiteral("work"));
    QDir().mkpath(path);
    return path;
}

} // namespace zkfuzz
