// What the correlation and histogram window manager needs of the main frame: the desktop its
// windows live in, the frame's window list, the data file reload, the main and oscillogram windows
// that the window manager dialog switches, and the modal run of that dialog.
#pragma once

class CKernel;
class CMyWnd;
class QDialog;
class QMdiArea;

class IPostManHost
{
public:
    virtual ~IPostManHost() = default;
    virtual CKernel& PostKernel() = 0;
    virtual QMdiArea* PostArea() = 0;
    virtual void AddPostWindow(CMyWnd* window) = 0;
    virtual void RemovePostWindow(CMyWnd* window) = 0;
    // Reads the open data file again into the windows (nothing without one).
    virtual void ReloadDataFile() = 0;
    virtual void SetOscWindowCount(int count) = 0;
    // 1 when a window of the type existed; create 1 makes, 0 destroys, -1 only asks.
    virtual int ShowWindowType(int type, int create) = 0;
    // Runs a dialog modally: IDOK or IDCANCEL.
    virtual int RunPostDialog(QDialog& dialog) = 0;
};
