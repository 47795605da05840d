// A configuration file (.cfg) taken by the running program off-line, then its desktop restored as
// a start on it restores it: the kernel opens the configuration and applies its hardware blocks;
// the main frame drops its data windows, makes those whose blocks the file holds and restores the
// desktop from the blocks (frame placement, pages, window states, correlation and histogram
// windows, criteria, fonts, hot keys, the measurement record); every window is drawn once. One
// kernel and frame serve every input (making a frame takes far longer than a file's blocks do).
//
// Making a data window is most of the time an input takes (a time window sizes its buffers), so
// the quick variant keeps the windows from one input to the next: it drops only those whose block
// the file lacks and makes only those the frame lacks, then restores the desktop into them as the
// full one does. Everything the file's blocks reach is read and applied the same way.
#include "FuzzEnv.h"
#include "FuzzReaders.h"

#include "app/MainFrame.h"
#include "kernel/Kernel.h"
#include "platform/MsgBox.h"
#include "views/MyWnd.h"
#include "windows/DataWndFactory.h"
#include "windows/PostMan.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <memory>

namespace zkfuzz
{

namespace
{

CKernel* kernel = nullptr;
CMainFrame* frame = nullptr;

void MakeFrame()
{
    if (frame)
        return;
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

void DropWindows(const std::vector<CMyWnd*>& windows)
{
    for (CMyWnd* w : windows)
        if (w)
            w->DestroyWindow();
    Settle();
}

void DrawWindows()
{
    QImage image(160, 120, QImage::Format_RGB32);
    for (CMyWnd* w : frame->m_arrWindows) {
        if (!w)
            continue;
        QPainter p(&image);
        w->PrintView(&p, QRect(0, 0, 160, 120), 8);
    }
}

} // namespace

int Configuration(const uint8_t* data, size_t size)
{
    MakeFrame();
    const QString path = InputFile(data, size, "cfg");
    // The windows of the input before go: the correlation and histogram windows through their
    // manager (it keeps them too), the others as the frame drops its data windows.
    if (CPostMan* post = frame->PostMan())
        post->CloseAllWindows();
    const std::vector<CMyWnd*> windows = frame->m_arrWindows;
    frame->m_arrWindows.clear();
    DropWindows(windows);
    if (!kernel->DoOpenConfig(path))
        return 0;
    if (!frame->CreateDesktopWindows())
        return 0;
    frame->RestoreState();
    DrawWindows();
    return 0;
}

int ConfigurationKept(const uint8_t* data, size_t size)
{
    MakeFrame();
    const QString path = InputFile(data, size, "cfg");
    // The correlation and histogram windows go through their manager (it keeps them too).
    if (CPostMan* post = frame->PostMan())
        post->CloseAllWindows();
    if (!kernel->DoOpenConfig(path)) {
        Settle();
        return 0;
    }
    // The windows the file's blocks ask for, as the opening of a settings file takes them.
    std::vector<int> wanted;
    for (int type : frame->DesktopWindowTypes(true))
        if (kernel->QueryBlock(UINT(type)) && CDataWndFactory::CanCreate(type))
            wanted.push_back(type);
    std::vector<CMyWnd*> kept, dropped;
    for (CMyWnd* w : frame->m_arrWindows) {
        if (!w)
            continue;
        const auto at = std::find(wanted.begin(), wanted.end(), w->m_nWndType);
        if (at == wanted.end()) {
            dropped.push_back(w);
        } else {
            kept.push_back(w);
            wanted.erase(at);
        }
    }
    frame->m_arrWindows = kept;
    DropWindows(dropped);
    for (int type : wanted)
        if (!frame->CreateDataWindow(type))
            return 0;
    frame->RestoreState();
    DrawWindows();
    Settle();
    return 0;
}

} // namespace zkfuzz
