// A measured-data file (.zkd) as the frame opens it, at the kernel: its headers, its configuration
// image read and applied, the time limits and the interval from its measurement record (as the
// header dialog leaves them), then the record stream read at once into the storages and windows'
// blocks, once with the on-line replay and once without. The kernel is offline with one board of
// 8 channels, as without devices.
#include "FuzzEnv.h"
#include "FuzzKernel.h"
#include "FuzzReaders.h"

#include "files/FileHeaders.h"
#include "app/FileLocation.h"
#include "desk/MeasHdrModel.h"
#include "kernel/ConfigMan.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "kernel/hardware/ZelkorHard.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zkfuzz
{

namespace
{

void LoadOnce(const QString& path, bool online)
{
    std::unique_ptr<CKernel> kernel = MakeOfflineKernel();
    CKernel& k = *kernel;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    TAG_FILE_HEADER header{};
    int gain = 0;
    if (!CFileHeaders::ReadFileHeader(&file, &header, 1, &gain, nullptr, &k))
        return;
    TAG_MEAS_HEADER rec{};
    if (!CFileHeaders::ReadMeasHeader(&file, &rec, &k))
        return;
    if (!k.ReadCfgFileData(&file))
        return;
    if (!file.seek(DATA_CONFIG_OFFSET))
        return;
    // What the header dialog leaves: the interval within its range, in microseconds.
    CMeasHdrModel shown;
    shown.SetMeasData(&rec);
    rec.dwInterval = uint32_t(std::lround(std::clamp(double(shown.m_fInterval), 0.1, 1000.0) * 1000000.0));
    rec.dwIntervalUnit = 1;
    k.zknxm_set_hard_version(header.dwContrVersion);
    if (rec.dwStopTime && rec.dwStartTime && rec.dwStopTime > rec.dwStartTime)
        k.D_SetRealLimitTime(LONG(rec.dwStartTime), LONG(rec.dwStopTime), rec.dwInterval);
    else
        k.D_SetUpperLimitTime(rec.dwMeasHours, rec.dwMeasMinutes, rec.dwInterval);
    k.D_SetMeasTime(rec.dwScaleHours, rec.dwScaleMinutes);
    k.m_bOnLineReplay = online ? 1 : 0;
    k.m_bFastRead = 1; // read at once: a paced replay waits by the clock
    k.m_nReplaySpeed = 9;
    k.D_StartTime(LONG(rec.dwStartTime));
    if (!k.DoOpenConfigData(&file, 0, 1))
        return;
    CFileLocation::Take(rec, k.m_nFileLocType, k.m_FileLocScheme);
    QStringList markers;
    k.m_bReadingFile = 1;
    k.D_LoadData(&file, int(rec.dwLocMask), 0, &markers, 1);
    k.m_bReadingFile = 0;
}

} // namespace

int DataFile(const uint8_t* data, size_t size)
{
    const QString path = InputFile(data, size, "zkd");
    LoadOnce(path, false);
    LoadOnce(path, true);
    return 0;
}

int DataFileOneWay(const uint8_t* data, size_t size)
{
    // The fuzzer reaches both ways through inputs of either length (half the work per input).
    const QString path = InputFile(data, size, "zkd");
    LoadOnce(path, (size & 1) != 0);
    return 0;
}

} // namespace zkfuzz
