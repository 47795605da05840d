// How a subsystem plugs into the main frame: its module adds its commands to the frame's command
// table, stores its blocks in the kernel's configuration when the frame saves the desktop, and
// answers whether the frame may close; the frame offers every module the same few services (its
// window area and window list, the status line, the title, the project). A module reaches nothing
// else of the frame, so a subsystem's commands, its frame code and its environment live in the
// subsystem's folder.
#pragma once

#include <QString>

#include <cstdint>

class CCommandTable;
class CMyWnd;
class QMdiArea;
class QWidget;

// What the frame offers its modules.
class IFrameServices
{
public:
    virtual ~IFrameServices() = default;

    // The parent of a module's dialogs.
    virtual QWidget* DialogParent() = 0;
    // The data windows' area, and the frame's list of data windows (its Window menu and pages): a
    // module's window is added once made and removed before it goes.
    virtual QMdiArea* WindowArea() = 0;
    virtual void AddWindow(CMyWnd* window) = 0;
    virtual void RemoveWindow(CMyWnd* window) = 0;
    // The first pane of the status line.
    virtual void SetStatusText(const QString& text) = 0;
    // The frame's title rebuilt from what is open.
    virtual void UpdateTitle() = 0;
    // A menu item's label from the string table.
    virtual void SetMenuItemText(uint32_t command, uint32_t stringId) = 0;
    // The open project's folder (empty without a project); a file the module made joins the
    // project's list under its source.
    virtual QString ProjectFolder() = 0;
    virtual void AddProjectFile(const QString& file, const QString& source) = 0;
    // The desktop saved into the kernel's configuration blocks (the modules' blocks with it).
    virtual void SaveState() = 0;
};

// A subsystem's part of the frame.
class IFrameModule
{
public:
    virtual ~IFrameModule() = default;

    // Adds the module's commands (ids of the program's menus, tool bars and hot keys).
    virtual void RegisterCommands(CCommandTable& table) = 0;
    // Stores the module's blocks into the kernel's configuration (the frame saves the desktop).
    // Nothing by default: no module keeps configuration blocks of its own.
    virtual void StoreBlocks() {}
    // Whether the frame may close now; a module may ask the operator. False keeps it open.
    virtual bool QueryClose() { return true; }
    // The frame has just given every command of its menu its label from the string table (the
    // desktop restored): the module sets again the labels that follow what it has open. Nothing by
    // default: the labels of a module that switches none are the string table's.
    virtual void RelabelMenu() {}
};
