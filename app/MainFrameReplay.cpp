// The replay controls of a stored data file (the file-reading bar) and the synchronous-scrolling
// switch. The reading itself is the data-file opening's: it stops at its next check when the
// reading flag is cleared and goes on from there when the file is opened again to continue.
#include "MainFrame.h"
#include "ToolIcons.h"

#include "common/ModuleStrings.h"
#include "kernel/Kernel.h"

#include <QAction>
#include <QStyle>
#include <QToolBar>

void CMainFrame::OnReplayFaster()
{
    if (m_Kernel.m_nReplaySpeed >= 9)
        return;
    ++m_Kernel.m_nReplaySpeed;
    ShowReplayTime();
}

void CMainFrame::OnReplaySlower()
{
    if (m_Kernel.m_nReplaySpeed <= 0)
        return;
    --m_Kernel.m_nReplaySpeed;
    ShowReplayTime();
}

void CMainFrame::OnReplayPause()
{
    // The reading stops at its next check and keeps where it stopped.
    m_Kernel.m_bReadingFile = 0;
    m_bReadPaused = 1;
    m_strReplayStatus = zk::LoadString(ids::IDS_REPLAY_PAUSED);
    SetTitle(m_strBaseTitle + m_strDataFile + m_strReplayStatus);
}

void CMainFrame::OnReplayContinue()
{
    m_bReadPaused = 0;
    m_strReplayStatus.clear();
    DataFileOpen(m_strDataFile, 1, 0);
}

void CMainFrame::OnReplayCancel()
{
    const bool paused = m_bReadPaused != 0;
    m_Kernel.m_bReadingFile = 0;
    m_strReplayStatus = zk::LoadString(ids::IDS_REPLAY_CANCELLED);
    // A running reading ends by itself and sets its title; a paused one is told here.
    if (paused)
        SetTitle(m_strBaseTitle + m_strDataFile + m_strReplayStatus);
    m_bReadPaused = 0;
    if (m_wndReadBar)
        m_wndReadBar->hide();
}

void CMainFrame::RegisterReadBarCommands()
{
    struct Button {
        UINT command;
        QStyle::StandardPixmap icon;
        const char* tip;
    };
    static const Button kRead[] = {
        {cmd::ID_REPLAY_FASTER, QStyle::SP_MediaSeekForward, "Быстрее"},
        {cmd::ID_REPLAY_SLOWER, QStyle::SP_MediaSeekBackward, "Медленнее"},
        {0, QStyle::SP_CustomBase, nullptr},
        {cmd::ID_REPLAY_CANCEL, QStyle::SP_MediaStop, "Отменить чтение"},
        {cmd::ID_REPLAY_PAUSE, QStyle::SP_MediaPause, "Приостановить чтение"},
        {cmd::ID_REPLAY_CONTINUE, QStyle::SP_MediaPlay, "Продолжить чтение"},
    };
    m_wndReadBar->setIconSize(QSize(16, 16));
    for (const Button& b : kRead) {
        if (b.command == 0) {
            m_wndReadBar->addSeparator();
            continue;
        }
        QAction* a = m_pMenu->AddCommand(b.command, QString::fromUtf8(b.tip));
        a->setIcon(ToolBarIcon(style()->standardIcon(b.icon)));
        a->setToolTip(QString::fromUtf8(b.tip));
        m_wndReadBar->addAction(a);
    }
    OnCommand(cmd::ID_REPLAY_FASTER, [this] { OnReplayFaster(); });
    OnCommand(cmd::ID_REPLAY_SLOWER, [this] { OnReplaySlower(); });
    OnCommand(cmd::ID_REPLAY_CANCEL, [this] { OnReplayCancel(); });
    OnCommand(cmd::ID_REPLAY_PAUSE, [this] { OnReplayPause(); });
    OnCommand(cmd::ID_REPLAY_CONTINUE, [this] { OnReplayContinue(); });
    OnCommand(cmd::ID_VIEW_READBAR, [this] { m_wndReadBar->setVisible(!m_wndReadBar->isVisible()); });
    OnCommand(cmd::ID_SYNC_SCROLL, [this] { m_Kernel.m_bSyncScroll = m_Kernel.m_bSyncScroll ? 0 : 1; });
}
