// The smaller settings files, each as its window takes it: an alarm list (.alr) shown in the alarm
// manager's rows and put in force in the kernel, which then judges a few hits and an interval; a
// loading line (.nag) loaded and applied as the frame's loading line; a zone list (.crg) shown in
// its list with every column and its zones judging points and counting events.
#include "FuzzEnv.h"
#include "FuzzKernel.h"
#include "FuzzReaders.h"

#include "desk/AlarmList.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "location/LocCritData.h"
#include "location/setup/ZoneList.h"
#include "windows/LinesDlg.h"
#include "windows/LoadingLine.h"

#include <memory>

namespace zkfuzz
{

// Returns 0 on a refused file as on a full run, so a rejected input counts as handled and not as a
// failure.
int AlarmList(const uint8_t* data, size_t size)
{
    const QString path = InputFile(data, size, "alr");
    // The kernel is declared before the list that holds its pointer, so the list is destroyed
    // first.
    std::unique_ptr<CKernel> kernel = MakeOfflineKernel();
    CAlarmList list(kernel.get());
    if (!list.LoadFile(path))
        return 0;
    CAlarmList::SRowEnv env;
    // The rows get fixed answers: no file exists, there are two groups, and sections 0 to 3 are
    // known. Name and picture are filled in even for a section that is then reported as unknown.
    env.fileExists = [](const QString&) { return false; };
    env.nGroups = 2;
    env.groupName = [](uint32_t g) { return QStringLiteral("G%1").arg(g); };
    env.section = [](uint32_t, int32_t s, QString* name, uint32_t* picture) {
        *name = QString::number(s);
        *picture = 1;
        return s >= 0 && s < 4;
    };
    for (UINT i = 0; i < list.GetCount(); ++i)
        (void)CAlarmList::RowTexts(list.Record(i), env);
    if (!kernel->H_UpdateAlarmStorage(list.GetCount(), const_cast<TAGAlarmData*>(list.GetData())))
        return 0;
    // The values grow with the channel: channel 3 gives amplitude 57, duration 300, rise time 15
    // and results 300 and -150, while channel 0 leaves nearly everything at zero.
    for (uint16_t c = 0; c < 8; ++c) {
        TAG_EV_DATA_OUT hit{};
        hit.Time = {1700000000u + c, int32_t(c) * 1000};
        hit.wChannel = c;
        hit.wAmp = uint16_t(30 + 9 * c);
        hit.wDuration = uint16_t(100 * c);
        hit.wRiseTime = uint16_t(5 * c);
        hit.wCounts = uint16_t(3 * c);
        hit.wEnergy[0] = uint16_t(50 * c);
        hit.nResult[0] = int32_t(c) * 100;
        hit.nResult[1] = -int32_t(c) * 50;
        hit.nResult[2] = HIT_NO_VALUE;
        // The same record goes in twice, so the second call sees whatever the first one changed in
        // it.
        kernel->H_AlarmProcessing(&hit, 0);
        kernel->H_AlarmProcessing(&hit, 1);
    }
    return 0;
}

int LoadingLine(const uint8_t* data, size_t size)
{
    static CLinesDlg* dlg = new CLinesDlg;
    static CLoadingLine line;
    // The initialiser of a static runs once, so the hook is installed on the first input and
    // serves all later ones.
    static const bool hooked = [] {
        dlg->SetApplyHook([](uint32_t count, const QString& path, int thickness, uint32_t colour,
                             const QString& name, int shown, double decimals) {
            // The count is held to the shorter array, so the line is never told of more points
            // than both hold: a count of 10 with 4 X and 3 Y values gives 3.
            const uint32_t n =
                std::min<uint32_t>(count, uint32_t(std::min(dlg->m_arrX.size(), dlg->m_arrY.size())));
            line.Set(n, dlg->m_arrX.data(), dlg->m_arrY.data(), path, thickness, colour, name, shown,
                     decimals);
            (void)line.ReportText();
            (void)line.Points();
        });
        return true;
    }();
    (void)hooked;
    const QString path = InputFile(data, size, "nag");
    // The dialog outlives the input, so the path left by the previous one is cleared before
    // loading.
    dlg->m_strPath.clear();
    dlg->LoadFile(path, FALSE);
    return 0;
}

int ZoneList(const uint8_t* data, size_t size)
{
    const QString path = InputFile(data, size, "crg");
    CZoneList::Zones zones;
    if (CZoneList::Read(path, &zones) != CZoneList::ReadResult::Ok)
        return 0;
    const QStringList names{QStringLiteral("A"), QStringLiteral("B")};
    const std::vector<uint32_t> ids{1, 2};
    for (size_t i = 0; i < zones.size(); ++i) {
        // A reference, so the slab, the restart and the counted events change the zone that the
        // later calls read.
        TAGLocCritData& z = zones[i];
        for (int c = 0; c < CZoneList::kColumns; ++c)
            (void)CZoneList::RowText(z, int(i), c, &names, &ids);
        zk::zones::ComputeSlab(z);
        zk::zones::Restart(z);
        // Nine values on each axis give 81 points; the third coordinate, x - y, runs from -4000 to
        // 4000.
        for (int32_t x = -2000; x <= 2000; x += 500)
            for (int32_t y = -2000; y <= 2000; y += 500) {
                // The space test runs only when the plane test refuses the point, and a point that
                // passes counts one event.
                if (zk::zones::TakesPlanePoint(z, x, y, false) || zk::zones::TakesSpacePoint(z, x, y, x - y))
                    zk::zones::CountEvent(z);
            }
        (void)zk::zones::CurrentLevel(z);
        (void)zk::zones::DisplayLevel(z);
        (void)zk::zones::DisplayThreshold(z);
        (void)zk::zones::HighestOnLevel(z);
        (void)zk::zones::IsDefective(z);
        (void)zk::zones::Name(z);
        (void)zk::zones::ListName(z);
        (void)zk::zones::Label(z);
    }
    return 0;
}

} // namespace zkfuzz
