/*
 * Holds the criterion's parameter table and the lookups by key or list position, together with the
 * settings record and the storage its two pointers refer to. Titles, axis limits and combo
 * contents are chosen by key, while the histogram ranges are indexed by position, so KeyAt and
 * PositionOf convert between the two. The constructor fills the record without channels;
 * ResizeChannels has to run before there are channel flags to read.
 */
#include "EntropySettings.h"

#include "WndStrings.h"

#include "common/ModuleStrings.h"
#include "views/ZKNXMComboBox.h"

#include <cstring>
#include <new>

using namespace wnds;

namespace
{

// One row of the table, whose index is the position. Moving a row also means changing POS_INTERVAL
// and the special case for position 0 in Defaults().
struct ParamEntry {
    int key;
    uint32_t nameId; // the text in the lists
    bool bInteger;
};

// The criterion's parameter list, in its fixed order. Key 16 takes IDS_PAR_FREQUENCY or
// IDS_PAR_COUNTS_DUR by system type.
constexpr ParamEntry kParams[TAGEntropyParams::kParams] = {
    {5, IDS_PAR_AMP_DB, false},    {11, IDS_PAR_ENERGY_DB, false}, {13, IDS_PAR_DURATION, true},
    {14, IDS_PAR_RISE, true},      {15, IDS_PAR_COUNTS, true},     {16, IDS_PAR_COUNTS_DUR, true},
    {64, IDS_PAR_INTERVAL, false}, {4, IDS_PAR_AMP_MKV, false},    {10, IDS_PAR_ENERGY, false},
    {65, IDS_PAR_AMP_RMS, false},  {7, IDS_PAR_AMAX_ARMS, false},  {62, IDS_PAR_DUR_RISE, false},
};

bool NamesFrequency(uint16_t systemType)
{
    return systemType == 6 || systemType == 7;
}

} // namespace

CEntropySettings::CEntropySettings() : m_Rec(Defaults())
{
    // Set in the body because m_strExportName is declared after m_Rec and is constructed later.
    // The pointer refers to this very object, which is why copying is deleted.
    m_Rec.pExportName = &m_strExportName;
}

TAGEntropyParams CEntropySettings::Defaults()
{
    TAGEntropyParams r;
    // Clears nPad and the fields not set below, so two records with equal settings also have equal
    // leading bytes over kComparedBytes.
    std::memset(&r, 0, sizeof(r));
    r.nPerChannel = 1;
    for (int i = 0; i < TAGEntropyParams::kParams; ++i) {
        // Position 0 is key 5, the amplitude in dB: it starts with the fixed range 38 to 102,
        // while the other positions start automatic with 0 to 100 as placeholders.
        r.nAutoRange[i] = i == 0 ? 0 : 1;
        r.fRangeMin[i] = i == 0 ? 38.0f : 0.0f;
        r.fRangeMax[i] = i == 0 ? 102.0f : 100.0f;
    }
    r.nPulses = 64;
    r.nHitsAvailable = 0xFFFFFFFFu;
    r.nMeasDuration = 1;
    r.dSampleDuration = 1.0;
    r.nXParam = 5;
    r.nYParam = 5;
    r.nYFunc = FUNC_MODE;
    r.nSelChannels = -1;
    r.nParamCount = TAGEntropyParams::kParams;
    r.nIntervals = 32;
    r.pChannels = nullptr;
    r.pExportName = nullptr;
    return r;
}

int CEntropySettings::KeyAt(int position)
{
    return position >= 0 && position < TAGEntropyParams::kParams ? kParams[position].key : -1;
}

int CEntropySettings::PositionOf(int key)
{
    for (int i = 0; i < TAGEntropyParams::kParams; ++i)
        if (kParams[i].key == key)
            return i;
    return -1;
}

bool CEntropySettings::IsIntegerValued(int position)
{
    return position >= 0 && position < TAGEntropyParams::kParams && kParams[position].bInteger;
}

QString CEntropySettings::ParamName(int key, uint16_t systemType)
{
    // Tested before the table lookup because the row for key 16 holds only the counts / duration
    // text, whatever the system type.
    if (key == 16)
        return zk::LoadString(NamesFrequency(systemType) ? IDS_PAR_FREQUENCY : IDS_PAR_COUNTS_DUR);
    const int pos = PositionOf(key);
    return pos < 0 ? QString() : zk::LoadString(kParams[pos].nameId);
}

QString CEntropySettings::ParamTitle(int key, uint16_t systemType)
{
    switch (key) {
    case 4:
        return QStringLiteral("Амплитуда (мкВ)");
    case 5:
        return QStringLiteral("Амплитуда (дБ)");
    case 7:
        return QStringLiteral("Макс.амплитуда/Ампл.ср.кв.");
    case 10:
        return QStringLiteral("Энергия (мкВ^2*мкс)");
    case 11:
        return QStringLiteral("Энергия (дБ)");
    case 13:
        return QStringLiteral("Длительность (мкс)");
    case 14:
        return QStringLiteral("Время нарастания (мкс)");
    case 15:
        return QStringLiteral("Выбросы");
    case 16:
        return NamesFrequency(systemType) ? QStringLiteral("Частота (кГц)")
                                          : QStringLiteral("Выбросы/Длительность (кГц)");
    case 62:
        return QStringLiteral("Длительность/Время нарастания");
    case 64:
        return QStringLiteral("Интервал выборки (мс)");
    case 65:
        return QStringLiteral("Амплитуда ср.кв. (мкВ)");
    default:
        return QString();
    }
}

QString CEntropySettings::WindowCaption(const TAGEntropyParams& params, uint16_t systemType)
{
    QString function;
    switch (params.nYFunc) {
    case FUNC_MAX:
        function = QStringLiteral("max( ");
        break;
    case FUNC_MODE:
        function = QStringLiteral("mode( ");
        break;
    case FUNC_MEAN:
        function = QStringLiteral("mean( ");
        break;
    default:
        function = QStringLiteral(" ");
        break;
    }
    // With FUNC_MODE and key 5 for both parameters this gives "mode( Амплитуда (дБ) ) / X(
    // Амплитуда (дБ) )".
    return function + ParamTitle(params.nYParam, systemType) + QStringLiteral(" ) / ") +
           QStringLiteral("X( ") + ParamTitle(params.nXParam, systemType) + QStringLiteral(" )");
}

int CEntropySettings::YAxisLimit(int key)
{
    // Limits are in the parameter's own units; the window multiplies them by 10 because it plots Y
    // in tenths. Key 7 takes the default of 10.
    switch (key) {
    case 4:
    case 13:
    case 65:
        return 1000;
    case 5:
    case 16:
    case 62:
    case 64:
        return 100;
    case 10:
        return 10000;
    case 11:
        return 150;
    case 14:
        return 200;
    case 15:
        return 500;
    default:
        return 10;
    }
}

bool CEntropySettings::OffersLogScale(int key)
{
    switch (key) {
    case 4:
    case 10:
    case 13:
    case 14:
    case 15:
    case 16:
    case 62:
    case 64:
    case 65:
        return true;
    // Keys 5 and 11 end here: decibels are already logarithmic. So does key 7, the amplitude
    // ratio.
    default:
        return false;
    }
}

void CEntropySettings::FillParamCombo(CZKNXMComboBox& combo, uint16_t systemType)
{
    // Emptied first so that filling the same combo again does not double its entries.
    combo.RemoveAllItems();
    for (const ParamEntry& p : kParams)
        combo.AddItem(ParamName(p.key, systemType), p.key);
    combo.FillList();
}

void CEntropySettings::FillFuncCombo(CZKNXMComboBox& combo)
{
    combo.RemoveAllItems();
    combo.AddItem(QStringLiteral("max"), FUNC_MAX);
    combo.AddItem(QStringLiteral("mode"), FUNC_MODE);
    combo.AddItem(QStringLiteral("mean"), FUNC_MEAN);
    combo.FillList();
}

QString CEntropySettings::WithTxtExtension(const QString& name)
{
    if (name.isEmpty())
        return name;
    // The extension is that of the file's name: a dot in a folder's name does not count.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    // In "C:\run.1\data" the last dot is at 6 and the last slash at 8, so the dot belongs to the
    // folder and ".txt" is appended. With neither present both are -1 and the name is kept whole
    // as well.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > slash ? name.left(dot) : name;
    return base + QStringLiteral(".txt");
}

QString CEntropySettings::SameNameExport(const QString& dataPath)
{
    if (dataPath.isEmpty())
        return dataPath;
    const QString name = WithTxtExtension(dataPath);
    // Compared without case because Windows treats "a.TXT" and "a.txt" as one file; "a.TXT"
    // therefore becomes "a.TXT.txt".
    if (name.compare(dataPath, Qt::CaseInsensitive) == 0)
        return dataPath + QStringLiteral(".txt");
    return name;
}

bool CEntropySettings::ResizeChannels(uint32_t count)
{
    const bool bHad = m_Rec.pChannels != nullptr;
    if (bHad && uint32_t(m_Rec.nChannelCount) == count && m_arrChannels.size() == count)
        return true;
    // Built aside, so a failed allocation leaves the record and the old flags as they were.
    std::vector<int32_t> flags;
    try {
        flags.assign(count, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!bHad || m_Rec.nSelChannels == -1) {
        std::fill(flags.begin(), flags.end(), 1);
        m_Rec.nSelChannels = -1;
    } else {
        const size_t both = std::min<size_t>(count, m_arrChannels.size());
        std::copy_n(m_arrChannels.begin(), both, flags.begin());
        // The selected number is what the kept flags say, so it always matches the flags.
        int32_t selected = 0;
        for (int32_t f : flags)
            selected += f == 1 ? 1 : 0;
        // Flags 1,0,1,0 grown to six channels stay at 2 selected; cut to one channel they become 1
        // of 1, stored as -1, so a later growth selects every channel. The test on count keeps an
        // empty selection from turning into "all" here.
        m_Rec.nSelChannels = selected == int32_t(count) && count > 0 ? -1 : selected;
    }
    m_arrChannels = std::move(flags);
    m_Rec.nChannelCount = int32_t(count);
    // The move replaces the vector's storage, so the pointer must be taken again after it; a copy
    // of the old pointer is no longer valid.
    m_Rec.pChannels = m_arrChannels.data();
    return true;
}
