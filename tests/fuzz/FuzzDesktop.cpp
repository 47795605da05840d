// A configuration file (.cfg) taken by the running program off-line, then its desktop restored as
// a start on it restores it: the kernel opens the configuration and applies its hardware blocks;
// the main frame drops its data windows, makes those whose blocks the file holds and restores the
// desktop from the blocks (frame placement, pages, window states, correlation and histogram
// windows, criteria, fonts, hot keys, the measurement record); every window is drawn once. One
// kernel and frame serve every input (making a frame takes far longer than a file's blocks do).
#include "FuzzEnv.h"
#include "FuzzReaders.h"

#include "app/MainFrame.h"
#include "kernel/Kernel.h"
#include "platform/MsgBox.h"
#include "views/MyWnd.h"
#include "windows/PostMan.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <memory>

namespace zkfuzz
{

int Configuration(const uint8_t* data, size_t size)
{
    static CKernel* kernel = nullptr;
    static CMainFrame* frame = nullptr;
    if (!frame) {
        // Dialogs the frame might open answer Cancel (FuzzEnv); the frame's files stay in the work
        // folder.
        QDir::setCurrent(WorkFolder());
        kernel = new CKernel;
        if (kernel->InitKernel(1, QDir(WorkFolder()).filePath(QStringLiteral("start.cfg")), QString()) != 1)
            std::abort();
        frame = new CMainFrame(*kernel);
        if (!frame->LoadFrame())
            std::abort();
    }
    const QString path = InputFile(data, size, "cfg");
    // The windows of the input before go: the correlation and histogram windows through their
    // manager (it keeps them too), the others as the frame drops its data windows.
    if (CPostMan* post = frame->PostMan())
        post->CloseAllWindows();
    const std::vector<CMyWnd*> windows = frame->m_arrWindows;
    frame->m_arrWindows.clear();
    for (CMyWnd* w : windows)
        if (w)
            w->DestroyWindow();
    Settle();
    if (!kernel->DoOpenConfig(path))
        return 0;
    if (!frame->CreateDesktopWindows())
        return 0;
    frame->RestoreState();
    QImage image(320, 240, QImage::Format_RGB32);
    for (CMyWnd* w : frame->m_arrWindows) {
        if (!w)
            continue;
        QPainter p(&image);
        w->PrintView(&p, QRect(0, 0, 320, 240), 8);
    }
    return 0;
}

} // namespace zkfuzz
