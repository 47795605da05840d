#include "SetupDialogs.h"

#include "GenChanSetupMod.h"

#include "common/ModuleStrings.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"

#include <QCoreApplication>
#include <QMetaObject>

CSetupDialogs::CSetupDialogs(CKernel* kernel) : m_pKernel(kernel)
{
}

CGenChanSetupMod* CSetupDialogs::Sheet() const
{
    return m_pSheet.data();
}

CSetupDialogs::~CSetupDialogs()
{
    // Widgets go only while the application still exists.
    if (m_pSheet && QCoreApplication::instance())
        delete m_pSheet.data();
}

bool CSetupDialogs::ChannelSheet(SChannelSheet& io)
{
    if (!m_pSheet) {
        m_pSheet = new CGenChanSetupMod(zk::LoadString(20005), nullptr, 0);
        m_pSheet->m_nThreshUnit = 0;
    }
    m_pSheet->SetHard(m_pKernel ? m_pKernel->m_pHard : nullptr, m_pKernel);
    if (!m_pSheet->Init(io, io.bProfile != 0))
        return false;
    m_pOpen = m_pSheet.data();
    const bool ok = m_pSheet->exec() == QDialog::Accepted;
    m_pOpen = nullptr;
    if (ok)
        m_pSheet->Result(io);
    m_pSheet->RemoveAllPages();
    return ok;
}

void CSetupDialogs::ChannelReported(uint32_t channel, const TAGChanRecord& record, const TAGChanCaps& caps,
                                    int keepSelection, uint32_t filterId)
{
    CGenChanSetupMod* sheet = m_pOpen.load();
    if (!sheet)
        return;
    // Copies travel with the call; the sheet takes them on its own thread.
    QMetaObject::invokeMethod(
        sheet,
        [sheet = QPointer<CGenChanSetupMod>(sheet), channel, record, caps, keepSelection, filterId] {
            if (sheet && sheet->isVisible())
                sheet->OnChannelReport(channel, record, caps, keepSelection != 0, filterId);
        },
        Qt::QueuedConnection);
}

void CSetupDialogs::TimerStateChanged()
{
    CGenChanSetupMod* sheet = m_pOpen.load();
    if (!sheet)
        return;
    QMetaObject::invokeMethod(
        sheet,
        [sheet = QPointer<CGenChanSetupMod>(sheet)] {
            if (sheet && sheet->isVisible())
                sheet->RefreshIfVisible();
        },
        Qt::QueuedConnection);
}

std::unique_ptr<CHardDialogs> MakeSetupDialogs(CKernel* kernel)
{
    return std::make_unique<CSetupDialogs>(kernel);
}
