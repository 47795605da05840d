// A configuration file (.cfg) as the program starts on it off-line: the kernel reads it and applies
// its hardware blocks, the main frame made on that kernel restores its desktop from the blocks
// (frame placement, pages, data windows and their states, correlation and histogram windows,
// criteria, fonts, hot keys, the measurement record) and draws every window once.
#include "FuzzEnv.h"
#include "FuzzReaders.h"

#include "app/MainFrame.h"
#include "kernel/Kernel.h"
#include "platform/MsgBox.h"
#include "views/MyWnd.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <memory>

namespace zkfuzz
{

int Configuration(const uint8_t* data, size_t size)
{
    static const bool once = [] {
        // Dialogs the frame might open answer Cancel; the frame's files stay in the work folder.
        CMainFrame::SetDialogHook([](QDialog&) { return IDCANCEL; });
        QDir::setCurrent(WorkFolder());
        return true;
    }();
    (void)once;
    const QString path = InputFile(data, size, "cfg");
    auto kernel = std::make_unique<CKernel>();
    if (kernel->InitKernel(1, path, QString()) != 1)
        return 0;
    {
        auto frame = std::make_unique<CMainFrame>(*kernel);
        if (frame->LoadFrame()) {
            QImage image(320, 240, QImage::Format_RGB32);
            for (CMyWnd* w : frame->m_arrWindows) {
                if (!w)
                    continue;
                QPainter p(&image);
                w->PrintView(&p, QRect(0, 0, 320, 240), 8);
            }
        }
    }
    return 0;
}

} // namespace zkfuzz
