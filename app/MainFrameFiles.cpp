// The frame's file openers and exports, and the stored-data views listed in the Window menu.
#include "MainFrame.h"

#include "common/ModuleStrings.h"

#include <QAction>
#include <QMenu>

// ---- file openers ----------------------------------------------------------------------------------

int CMainFrame::DataFileOpen(const QString& path, int, int)
{
    return ReportUnavailable(zk::LoadString(27029) + QLatin1Char('\n') + path);
}

int CMainFrame::SdoFileOpen(const QString& path, int)
{
    return ReportUnavailable(zk::LoadString(27032) + QLatin1Char('\n') + path);
}

void CMainFrame::PictureFileOpen(const QString&)
{
    // Pictures go to the open background-picture windows; there are none.
}

void CMainFrame::AseFileOpen(const QString&)
{
    // Meshes go to the open mesh windows; there are none.
}

int CMainFrame::LoadProject(const QString& path)
{
    return ReportUnavailable(zk::LoadString(27035) + QLatin1Char('\n') + path);
}

int CMainFrame::DoDataExport(const QString& data, const QString&, const QString&)
{
    return ReportUnavailable(zk::LoadString(27044) + QLatin1Char('\n') + data);
}

void CMainFrame::DoSDOExport(const QString& sdo, const QString& output, const QString&)
{
    if (sdo.isEmpty() || output.isEmpty())
        return;
    ReportUnavailable(zk::LoadString(27045) + QLatin1Char('\n') + sdo);
}

// ---- stored-data views in the Window menu ------------------------------------------------------------

bool CMainFrame::AddFilterView(QWidget* view, int id)
{
    if (m_nFilterViews >= 5 || !view)
        return false;
    UpdateFilterViewMenu(1);
    m_pFilterViews.push_back({view, id});
    m_nFilterViews = int(m_pFilterViews.size());
    UpdateFilterViewMenu(0);
    return true;
}

void CMainFrame::UpdateFilterViewMenu(int remove)
{
    // The views' entries stand in view order in front of the Window menu's sixth item.
    QMenu* window = m_pMenu ? m_pMenu->Popup(m_pMenu->PopupOffset() + 6) : nullptr;
    if (!window)
        return;
    for (int i = m_nFilterViews - 1; i >= 0; --i) {
        const UINT command = cmd::ID_FILTER_VIEW1 + UINT(i);
        if (remove) {
            if (QAction* a = m_pMenu->Action(command))
                window->removeAction(a);
            continue;
        }
        QAction* a = m_pMenu->Action(command);
        if (!a) {
            // The entry's command is made with the first view that needs it.
            a = m_pMenu->AddCommand(command, QString());
            OnCommand(command, [this, command] { OnFilterViewCommand(command); });
            connect(a, &QAction::triggered, this, [this, command] { DispatchCommand(command); });
        }
        a->setText(size_t(i) < m_pFilterViews.size() && m_pFilterViews[size_t(i)].pView
                       ? m_pFilterViews[size_t(i)].pView->windowTitle()
                       : QString());
        const QList<QAction*> items = window->actions();
        QAction* before = items.size() > 5 ? items[5] : nullptr;
        window->insertAction(before, a);
    }
}

void CMainFrame::OnFilterViewCommand(UINT command)
{
    QAction* a = Action(command);
    if (!a)
        return;
    for (FilterViewEntry& e : m_pFilterViews)
        if (e.pView && e.pView->windowTitle() == a->text()) {
            e.pView->showNormal();
            e.pView->activateWindow();
        }
}

LRESULT CMainFrame::OnFilterViewClosed(WPARAM id, LPARAM closed)
{
    if (m_nFilterViews == 0)
        return 0;
    if (closed == 0) {
        UpdateFilterViewMenu(1);
        UpdateFilterViewMenu(0);
        return 0;
    }
    for (size_t i = 0; i < m_pFilterViews.size(); ++i) {
        if (m_pFilterViews[i].nId != int(id))
            continue;
        QWidget* view = m_pFilterViews[i].pView;
        UpdateFilterViewMenu(1);
        m_pFilterViews.erase(m_pFilterViews.begin() + ptrdiff_t(i));
        m_nFilterViews = int(m_pFilterViews.size());
        if (view) {
            view->close();
            view->deleteLater();
        }
        if (m_nFilterViews > 0)
            UpdateFilterViewMenu(0);
        break;
    }
    return 0;
}
