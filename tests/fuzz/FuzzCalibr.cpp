// The calibration settings file (.clb) as the frame opens it directly: read by the calibration
// dialog, the calibration built from it with its windows in an MDI area, the windows placed as the
// file's stored states say, and drawn.
#include "FuzzEnv.h"
#include "FuzzReaders.h"

#include "FakeCalibrEnv.h"
#include "FakeCalibrRun.h"

#include "calibration/CalibrControl.h"
#include "calibration/CalibratDlg.h"
#include "views/MyWnd.h"

#include <QImage>
#include <QMdiArea>
#include <QScopeGuard>
#include <QPainter>

namespace zkfuzz
{

int CalibrSettings(const uint8_t* data, size_t size)
{
    const auto settle = qScopeGuard([] { Settle(); });
    static FakeCalibrEnv env;
    static FakeCalibrRun run;
    static QMdiArea* area = [] {
        auto* a = new QMdiArea;
        a->resize(1000, 800);
        a->show();
        return a;
    }();
    // One dialog reads every input (its settings start anew each time, as for a new file).
    static CCalibratDlg* dialog = new CCalibratDlg(env);
    CCalibratDlg& dlg = *dialog;
    const QString path = InputFile(data, size, "clb");
    dlg.m_Set = CCalibrSettings();
    dlg.m_Set.SetNew(env.MaxChannel());
    if (!dlg.LoadClbFile(path, 1))
        return 0;
    std::vector<CMyWnd*> windows;
    CCalibrControl::SWindowList list;
    list.add = [&](CMyWnd* w) { windows.push_back(w); };
    list.remove = [&](CMyWnd* w) {
        windows.erase(std::remove(windows.begin(), windows.end(), w), windows.end());
    };
    CCalibrControl ctl(env, run, area, list, nullptr);
    if (!ctl.Open(dlg.m_Set))
        return 0;
    const CCalibrSettings& s = dlg.m_Set;
    for (int i = 0; i < 2; ++i) {
        CMyWnd* w = i == 0 ? ctl.WindowA() : ctl.WindowB();
        if (!w)
            continue;
        if (s.CfgBlock(i) && int64_t(s.CfgLength(i)) == w->GetStateSize()) {
            w->SetPageCount(1);
            w->SetPageState(s.CfgBlock(i), int(s.CfgLength(i)), 0, 0);
            w->SwitchPage(0, 1);
        }
        QImage image(200, 150, QImage::Format_RGB32);
        QPainter p(&image);
        w->PrintView(&p, QRect(0, 0, 200, 150), 8);
    }
    return 0;
}

} // namespace zkfuzz
