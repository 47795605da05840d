/*
 * Carries the values of one dialog through a cycle: Load copies a settings record in, Open
 * replaces unusable values and cuts the names to bare file names, ToControls and FromControls move
 * the values to and from the widgets, OnOk accepts them and Store writes the record. Tables of
 * control id and member pointer let showing and reading back walk the same lists. Open has to run
 * between Load and Store, because Store puts a folder in front of each name and Open is where the
 * old folder comes off. Folder lookups may change the process's current directory, so SavePath and
 * FreeSpaceText save and restore it.
 */
#include "MeasSummModel.h"

#include "DeskStrings.h"
#include "FieldText.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "datafiles/FilterStrings.h"
#include "files/FileHeaders.h"
#include "files/FilePrompt.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QLocale>
#include <QStorageInfo>

#include <algorithm>
#include <cstring>


namespace
{

using desk::IDS_DEFAULT_CONFIG;
using desk::IDS_DISK_UNAVAILABLE;
using desk::IDS_FRAMES_UNLIMITED;
using desk::IDS_FREE_SPACE;
using desk::IDS_NO_LIMIT;
using desk::IDS_NO_OBJECT;
using desk::IDS_NO_OPERATOR;
using desk::IDS_NO_REFERENCE;
using desk::IDS_PREFILTER_ASK;
using zk::ids::IDS_DATA_EXT;
using zk::ids::IDS_INPUT_ERROR;
using zk::ids::IDS_SDO_EXT;
using zk::ids::IDS_SDO_FILTER;

// Keys under which the environment remembers folders, one key per file type.
const QString kTypeData = QStringLiteral("ZKD");
const QString kTypeSdo = QStringLiteral("OSC");
const QString kTypeConfig = QStringLiteral("CFG");

// Floats, because the typed value is narrowed to float before the comparison: 0.1 then equals
// kAvgMin exactly and the lower limit itself is accepted.
constexpr float kAvgMin = 0.1f;
constexpr float kAvgMax = 2.0f;

using Model = CMeasSummModel;

// The whole-number edits in the order their values are read back, with their ranges.
struct NumberField {
    int id;
    // A pointer to member lets one loop work on whichever model object it is applied to, be it
    // *this or the working copy in FromControls.
    uint32_t Model::*value;
    uint32_t min;
    uint32_t max;
    uint32_t byDefault; // constructor default, taken at opening for a value outside the range
};
// Also the point beyond which ParseUInt reports overflow, so a field with this maximum is refused
// only for overflow or for its minimum.
constexpr uint32_t kMaxU32 = 0xFFFFFFFF;
// The order decides which of several bad fields is reported first. Each default has to lie within
// its own range, or Open would set a value that FromControls then refuses.
constexpr NumberField kNumbers[] = {
    {Model::IDC_MEAS_HOURS, &Model::m_nMeasHours, 0, 94, 0},
    {Model::IDC_MEAS_MINUTES, &Model::m_nMeasMinutes, 0, 59, 0},
    {Model::IDC_MAX_HITS, &Model::m_nMaxHits, 1, kMaxU32, 1},
    {Model::IDC_MAX_COUNTS, &Model::m_nMaxCounts, 1, kMaxU32, 1},
    {Model::IDC_MAX_FILE_SIZE, &Model::m_nMaxFileSize, 70, kMaxU32, 100},
    {Model::IDC_MAX_SDO, &Model::m_nMaxSdo, 1, kMaxU32, 10},
    {Model::IDC_SCALE_HOURS, &Model::m_nScaleHours, 0, 100, 0},
    {Model::IDC_SCALE_MINUTES, &Model::m_nScaleMinutes, 0, 59, 0},
};

struct CheckField {
    int id;
    int Model::*value;
};
// The scrolling box is left out because its value has three states: the 0/1 conversion on reading
// back would turn 2 into 1.
constexpr CheckField kChecks[] = {
    {Model::IDC_TIME_LIMIT, &Model::m_bTimeLimit},
    {Model::IDC_HIT_LIMIT, &Model::m_bHitLimit},
    {Model::IDC_COUNT_LIMIT, &Model::m_bCountLimit},
    {Model::IDC_SIZE_LIMIT, &Model::m_bSizeLimit},
    {Model::IDC_SDO_LIMIT, &Model::m_bSdoLimit},
    {Model::IDC_REPEAT, &Model::m_bRepeat},
    {Model::IDC_NO_DATA, &Model::m_bNoData},
    {Model::IDC_NO_PARAM, &Model::m_bNoParam},
    {Model::IDC_NO_NOISE, &Model::m_bNoNoise},
    {Model::IDC_NO_SDO, &Model::m_bNoSdo},
    {Model::IDC_USE_PREFILTER, &Model::m_bUsePreFilter},
};

struct TextItem {
    int id;
    QString Model::*value;
    int fieldBytes; // 0: a file name, checked on OK against its full path
};
// The file names have 0 bytes here, so FromControls limits them to NAME_CHARS characters instead
// of measuring them against a record field.
constexpr TextItem kTexts[] = {
    {Model::IDC_OBJECT, &Model::m_strObject, Model::TEXT_FIELD},
    {Model::IDC_OPERATOR, &Model::m_strOperator, Model::TEXT_FIELD},
    {Model::IDC_REFERENCE, &Model::m_strReference, Model::TEXT_FIELD},
    {Model::IDC_COMMENT, &Model::m_strComment, Model::COMMENT_FIELD},
    {Model::IDC_DATA_NAME, &Model::m_strDataName, 0},
    {Model::IDC_CONFIG_NAME, &Model::m_strConfigName, 0},
    {Model::IDC_SDO_NAME, &Model::m_strSdoName, 0},
};

// The number edits' validation messages.
QString IntRangeText(uint32_t min, uint32_t max)
{
    // Each arg call fills the lowest-numbered placeholder left, so min has to come before max.
    return zk::LoadString(viewstr::IDS_PARSE_INT_RANGE).arg(min).arg(max);
}

QString RealText(float value)
{
    // Six significant digits hide the error of widening a float: 0.1f is about 0.1000000015 as a
    // double and still shows as 0.1.
    return QString::number(double(value), 'g', 6);
}

// A whole number as the edits take it: decimal digits only (blanks around them allowed).
// 1 with the value, 0 for a text that is no number, -1 for one beyond 32 bits.
int ParseUInt(const QString& text, uint32_t* value)
{
    const QString t = text.trimmed();
    // *value is written only on success; for the results 0 and -1 the caller's variable keeps its
    // old content.
    if (t.isEmpty())
        return 0;
    uint64_t v = 0;
    for (const QChar ch : t) {
        // The comparison admits only the ten ASCII digits, so a sign, a decimal point or the
        // digits of another script give 0.
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return 0;
        v = v * 10 + uint64_t(ch.unicode() - '0');
        // Tested after each digit, so v stays far below the 64-bit limit however long the text is.
        // 4294967295 passes and 4294967296 returns -1, even when a letter follows further on.
        if (v > kMaxU32)
            return -1;
    }
    *value = uint32_t(v);
    return 1;
}

// The frame combo's text read as a whole number: leading blanks, a sign and the digits that
// follow (the rest ignored); 0 without digits. Saturates far beyond 32 bits.
int64_t LeadingNumber(const QString& text)
{
    // " 250 frames" gives 250, "-5" gives -5 and "abc" gives 0; OnOk refuses the last two as
    // smaller than 1.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    int64_t v = 0;
    // The cap of 2^40 is applied at each digit, so the next multiplication by ten cannot overflow.
    // A capped number still lies above FRAMES_UNLIMITED, so OnOk refuses it instead of taking a
    // wrapped value.
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        v = std::min<int64_t>(v * 10 + (text[i].unicode() - '0'), int64_t(1) << 40);
    return negative ? -v : v;
}

// One line of the free-space text for a folder; *volume receives the volume's root (the folder
// itself when it cannot be read).
QString FreeSpaceLine(IMeasSummEnv& env, const QString& folder, QString* volume)
{
    double bytes = 0;
    QString root;
    // On failure the folder itself stands for the volume, so FreeSpaceText still has something to
    // compare and prints one line for each of two different unreadable folders.
    if (!env.GetDiskFree(folder, &bytes, &root)) {
        *volume = folder;
        QString line = zk::LoadString(desk::IDS_DISK_UNAVAILABLE);
        return line.replace(QLatin1String("%c"), folder);
    }
    *volume = root;
    // Megabytes of 1024 * 1024 bytes: 1572864 bytes show as 1.5.
    const float megabytes = float(bytes) / 1048576.0f;
    QString line = zk::LoadString(IDS_FREE_SPACE);
    // The number first: a '%' in the volume's name must not be taken for a placeholder.
    line.replace(QLatin1String("%.1f"), QString::number(double(megabytes), 'f', 1));
    return line.replace(QLatin1String("%c"), root);
}

} // namespace

// ---- Environment ------------------------------------------------------------------------------

bool IMeasSummEnv::GetDiskFree(const QString& folder, double* bytes, QString* volume)
{
    const QStorageInfo info(folder);
    // A drive without a medium can be valid but not ready. Both outputs stay untouched on failure,
    // so the caller must not use them then.
    if (!info.isValid() || !info.isReady())
        return false;
    *bytes = double(info.bytesAvailable());
    *volume = info.rootPath();
    return true;
}

// ---- Mapping ------------------------------------------------------------------------------------

void CMeasSummModel::Load(const TAG_MEAS_HEADER& rec, int fastAbility, const QString& dataName,
                          const QString& sdoName, int scrolling)
{
    // Flags are reduced to 0 or 1 here and below, so that a record holding any other non-zero
    // value is shown and stored again as 1.
    m_bFastAbility = fastAbility ? 1 : 0;
    m_strObject = CopyAnsiToWide(rec.szObject, TEXT_FIELD);
    m_strOperator = CopyAnsiToWide(rec.szOperator, TEXT_FIELD);
    m_strReference = CopyAnsiToWide(rec.szReference, TEXT_FIELD);
    // The flag decides, not the text: with a zero flag whatever szComment holds is ignored.
    m_strComment = rec.dwCommentFlag ? CopyAnsiToWide(rec.szComment, COMMENT_FIELD) : QString();
    m_bNoData = rec.dwNoData ? 1 : 0;
    m_bNoParam = rec.dwNoParam ? 1 : 0;
    m_bNoNoise = rec.dwNoNoise ? 1 : 0;
    m_bNoSdo = rec.dwNoSdo ? 1 : 0;
    m_bUsePreFilter = rec.dwUsePreFilter ? 1 : 0;
    // The size is that of the model's array, so the record's field must hold at least as many
    // bytes. Store copies the same number back.
    std::memcpy(m_PreFilter, rec.PreFilter, sizeof(m_PreFilter));
    m_bRepeat = rec.nRepeat ? 1 : 0;
    m_bTimeLimit = rec.wLimitOn[LIMIT_TIME] ? 1 : 0;
    m_bHitLimit = rec.wLimitOn[LIMIT_HITS] ? 1 : 0;
    m_bCountLimit = rec.wLimitOn[LIMIT_COUNTS] ? 1 : 0;
    m_bSizeLimit = rec.wLimitOn[LIMIT_FILE_SIZE] ? 1 : 0;
    m_bSdoLimit = rec.wLimitOn[LIMIT_SDO] ? 1 : 0;
    m_nMeasHours = rec.dwMeasHours;
    m_nMeasMinutes = rec.dwMeasMinutes;
    // The same limit sits one place lower in dwLimits than in wLimitOn, because the time limit
    // keeps its value in the hour and minute fields.
    m_nMaxHits = rec.dwLimits[LIMIT_HITS - 1];
    m_nMaxCounts = rec.dwLimits[LIMIT_COUNTS - 1];
    m_nMaxFileSize = rec.dwLimits[LIMIT_FILE_SIZE - 1];
    m_nMaxSdo = rec.dwLimits[LIMIT_SDO - 1];
    m_nScaleHours = rec.dwScaleHours;
    m_nScaleMinutes = rec.dwScaleMinutes;
    // With a non-zero unit the interval is in microseconds: 500000 gives 0.5 s. With unit 0 an
    // interval of 2 gives 2 s. A result outside the permitted range is left for Open to replace.
    if (m_bFastAbility) {
        // Records of older versions hold the interval in whole seconds.
        m_fAvgTime = rec.dwIntervalUnit ? float(double(rec.dwInterval) / 1000000.0) : float(rec.dwInterval);
    }
    // The record's count is signed: -1 becomes 0xFFFFFFFF, which is FRAMES_UNLIMITED. Store makes
    // the opposite conversion.
    m_nNumSdo = uint32_t(rec.nNumSdo);
    m_nScrolling = scrolling;
    m_strDataName = dataName;
    m_strSdoName = sdoName;
    // Store writes this name with its folder, so it may arrive as a full path; Open splits it.
    m_strConfigName = CopyAnsiToWide(rec.szConfigFile, TEXT_FIELD);
}

void CMeasSummModel::Store(TAG_MEAS_HEADER* rec, IMeasSummEnv& env) const
{
    if (!rec)
        return;
    CopyWideToAnsi(m_strObject, rec->szObject, TEXT_FIELD);
    CopyWideToAnsi(m_strOperator, rec->szOperator, TEXT_FIELD);
    CopyWideToAnsi(m_strReference, rec->szReference, TEXT_FIELD);
    // The length serves as the flag and counts characters of the wide text, not bytes of the
    // field.
    rec->dwCommentFlag = uint32_t(m_strComment.size());
    if (rec->dwCommentFlag)
        CopyWideToAnsi(m_strComment, rec->szComment, COMMENT_FIELD);
    else
        rec->szComment[0] = 0;
    rec->dwNoData = uint32_t(m_bNoData);
    rec->dwNoParam = uint32_t(m_bNoParam);
    rec->dwNoNoise = uint32_t(m_bNoNoise);
    rec->dwNoSdo = uint32_t(m_bNoSdo);
    rec->dwUsePreFilter = uint32_t(m_bUsePreFilter);
    std::memcpy(rec->PreFilter, m_PreFilter, sizeof(m_PreFilter));
    rec->nRepeat = int16_t(m_bRepeat);
    rec->wLimitOn[LIMIT_TIME] = uint16_t(m_bTimeLimit);
    rec->wLimitOn[LIMIT_HITS] = uint16_t(m_bHitLimit);
    rec->wLimitOn[LIMIT_COUNTS] = uint16_t(m_bCountLimit);
    rec->wLimitOn[LIMIT_FILE_SIZE] = uint16_t(m_bSizeLimit);
    rec->wLimitOn[LIMIT_SDO] = uint16_t(m_bSdoLimit);
    rec->dwMeasHours = m_nMeasHours;
    rec->dwMeasMinutes = m_nMeasMinutes;
    rec->dwLimits[LIMIT_HITS - 1] = m_nMaxHits;
    rec->dwLimits[LIMIT_COUNTS - 1] = m_nMaxCounts;
    rec->dwLimits[LIMIT_FILE_SIZE - 1] = m_nMaxFileSize;
    rec->dwLimits[LIMIT_SDO - 1] = m_nMaxSdo;
    rec->dwScaleHours = m_nScaleHours;
    rec->dwScaleMinutes = m_nScaleMinutes;
    // The interval is written in microseconds, and the record says so (it may come from a file
    // of an older version, whose interval was in seconds).
    rec->dwInterval = uint32_t(RoundToInt(double(m_fAvgTime) * 1000000.0));
    rec->dwIntervalUnit = 1;
    rec->nNumSdo = int32_t(m_nNumSdo);
    // The names are joined and written even when saving is switched off. For files that will be
    // written, CheckName has tested this same path against the same field size.
    CopyWideToAnsi(SavePath(env, kTypeData, m_strDataName), rec->szDataFile, TEXT_FIELD);
    CopyWideToAnsi(SavePath(env, kTypeConfig, m_strConfigName), rec->szConfigFile, TEXT_FIELD);
    CopyWideToAnsi(SavePath(env, kTypeSdo, m_strSdoName), rec->szSdoFile, TEXT_FIELD);
}

QString CMeasSummModel::JoinPath(const QString& folder, const QString& name)
{
    // An empty name yields the folder with its final slash. Open and Browse rely on this to pass
    // on a folder for which there is no file name yet.
    QString f = folder.isEmpty() ? QDir::currentPath() : folder;
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f + name;
}

QString CMeasSummModel::SavePath(IMeasSummEnv& env, const QString& type, const QString& name)
{
    // Taken before GetFolder, which may change the current folder. The join comes before the
    // restore, so an empty folder is resolved against the directory that is current after the
    // lookup.
    const QString current = QDir::currentPath();
    const QString path = JoinPath(env.GetFolder(type, 1, name), name);
    QDir::setCurrent(current);
    return path;
}

// ---- Opening ------------------------------------------------------------------------------------

void CMeasSummModel::Open(IMeasSummEnv& env)
{
    m_bPreFilterEditor = env.HasPreFilterEditor() ? 1 : 0;

    // These substitutes become ordinary values: if the operator leaves them alone, Store writes
    // them into the record.
    if (m_strObject.isEmpty())
        m_strObject = zk::LoadString(IDS_NO_OBJECT);
    if (m_strOperator.isEmpty())
        m_strOperator = zk::LoadString(IDS_NO_OPERATOR);
    if (m_strReference.isEmpty())
        m_strReference = zk::LoadString(IDS_NO_REFERENCE);

    // A value the dialog would refuse on OK (a record never accepted by it, such as the zeroed
    // record of a first start) opens as the default, so that even a disabled field never blocks.
    for (const NumberField& f : kNumbers) {
        // A zeroed record has a file size limit of 0, which is below 70 and becomes 100.
        if (this->*f.value < f.min || this->*f.value > f.max)
            this->*f.value = f.byDefault;
    }
    // The negated test also catches NaN, for which both comparisons are false. Zero is left to its
    // own test further down.
    if (m_fAvgTime != 0.0f && !(m_fAvgTime >= kAvgMin && m_fAvgTime <= kAvgMax))
        m_fAvgTime = 1.0f;

    // Follows the range loop because that can produce 0:00 itself: 200 hours and 0 minutes become
    // 0:00 there and 1:00 here.
    if (m_nMeasHours == 0 && m_nMeasMinutes == 0)
        m_nMeasHours = 1;
    if (m_nScaleHours == 0 && m_nScaleMinutes == 0)
        m_nScaleMinutes = 3;
    if (m_fAvgTime == 0.0f)
        m_fAvgTime = 1.0f;
    // 100 is also the first item of the frame combo.
    if (m_nNumSdo == 0)
        m_nNumSdo = 100;
    // IsEnabled locks the frame combo while this limit is on, so the count must not keep a number
    // the operator could no longer change.
    if (m_bSdoLimit)
        m_nNumSdo = FRAMES_UNLIMITED;

    if (m_strConfigName.isEmpty())
        m_strConfigName = zk::LoadString(IDS_DEFAULT_CONFIG);
    // Each name keeps only its file name; its folder (or, without one, the remembered saving
    // folder of its type) is remembered for the type, so that storing joins them again.
    struct Name {
        // Points at the member itself, because the loop below writes the bare file name back
        // through it.
        QString* name;
        const QString& type;
        int mode;
    };
    // The configuration's folder is remembered for saving only (mode 0), the folders of the other
    // two for saving and loading (mode 2).
    const Name names[] = {
        {&m_strDataName, kTypeData, 2}, {&m_strSdoName, kTypeSdo, 2}, {&m_strConfigName, kTypeConfig, 0}};
    for (const Name& n : names) {
        QString folder, file;
        // A name without a folder, or with one that cannot be entered, takes the remembered saving
        // folder. StoreFolder then receives a path with a folder in either case.
        if (!env.SplitFilePath(*n.name, &folder, &file) || folder.isEmpty())
            folder = env.GetFolder(n.type, 1, *n.name);
        env.StoreFolder(JoinPath(folder, file), n.type, n.mode);
        *n.name = file;
    }
}

QStringList CMeasSummModel::FrameItems()
{
    // The list must have FRAME_ITEMS entries with the unlimited one last: ToControls and OnOk
    // recognise it by its index, 3, and not by its text.
    return {QStringLiteral("100"), QStringLiteral("1000"), QStringLiteral("10000"),
            zk::LoadString(IDS_FRAMES_UNLIMITED)};
}

bool CMeasSummModel::IsEnabled(int id) const
{
    switch (id) {
    case IDC_MEAS_HOURS:
    case IDC_MEAS_MINUTES:
        return m_bTimeLimit;
    case IDC_MAX_HITS:
        return m_bHitLimit;
    case IDC_MAX_COUNTS:
        return m_bCountLimit;
    case IDC_SIZE_LIMIT:
    case IDC_DATA_NAME:
    case IDC_NO_PARAM:
    case IDC_BROWSE_DATA:
        return !m_bNoData;
    case IDC_MAX_FILE_SIZE:
        // A limit's value needs both its box and the saving of its file; with saving off, the box
        // is disabled as well.
        return !m_bNoData && m_bSizeLimit;
    case IDC_SDO_LIMIT:
    case IDC_SDO_NAME:
    case IDC_BROWSE_SDO:
        return !m_bNoSdo;
    case IDC_MAX_SDO:
        return !m_bNoSdo && m_bSdoLimit;
    case IDC_FRAMES:
        // The frame count and the oscillogram limit exclude each other, so the combo is open only
        // while the limit box is off.
        return !m_bNoSdo && !m_bSdoLimit;
    case IDC_CONFIG_NAME:
    case IDC_NO_NOISE:
        // Disabled in every state. The noise flag still changes, through OnNoData.
        return false;
    case IDC_PREFILTER_SETUP:
        return m_bPreFilterEditor;
    default:
        // An id without a case counts as enabled, so a new control that depends on others needs
        // its own case.
        return true;
    }
}

QString CMeasSummModel::FreeSpaceText(IMeasSummEnv& env, const QString& dataName, const QString& sdoName)
{
    // The folder a file is saved in: the one its name gives, else the remembered saving folder.
    const auto folderOf = [&env](const QString& type, const QString& name) {
        const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
        // The slash is kept so that a file in the root folder gives "/" and not an empty text.
        if (slash >= 0)
            return name.left(slash + 1);
        const QString current = QDir::currentPath();
        QString folder = env.GetFolder(type, 1, name);
        QDir::setCurrent(current);
        return folder.isEmpty() ? current : folder;
    };
    QString dataVolume, sdoVolume;
    QString text = FreeSpaceLine(env, folderOf(kTypeData, dataName), &dataVolume);
    const QString sdoLine = FreeSpaceLine(env, folderOf(kTypeSdo, sdoName), &sdoVolume);
    // Two folders on one volume share their free space, so the second line would only repeat the
    // first.
    if (sdoVolume != dataVolume)
        text += sdoLine;
    return text;
}

// ---- Controls -----------------------------------------------------------------------------------

void CMeasSummModel::ToControls(Controls* c) const
{
    if (!c)
        return;
    // Entries are set one by one and the maps are not cleared, so entries under other ids survive.
    for (const NumberField& f : kNumbers)
        c->text[f.id] = QString::number(this->*f.value);
    c->text[IDC_AVG_TIME] = RealText(m_fAvgTime);
    for (const TextItem& f : kTexts)
        c->text[f.id] = this->*f.value;
    for (const CheckField& f : kChecks)
        c->check[f.id] = this->*f.value;
    // Passed on unreduced, since the value can be 2 for a partly checked box.
    c->check[IDC_SCROLLING] = m_nScrolling;
    if (m_nNumSdo == FRAMES_UNLIMITED) {
        c->framesSel = FRAME_ITEMS - 1;
        c->framesText = FrameItems().constLast();
    } else {
        // No item is selected even when the count equals one, such as 100: the text carries the
        // number, and OnOk reads it whenever the last item is not selected.
        c->framesSel = -1;
        c->framesText = QString::number(m_nNumSdo);
    }
}

int CMeasSummModel::FromControls(const Controls& c, int* focus, IMeasSummEnv* env)
{
    if (focus)
        *focus = 0;
    // The check boxes never fail. The scrolling box is set by the dialog itself.
    for (const CheckField& f : kChecks) {
        // A box missing from the map keeps its value; it is not taken as unchecked.
        const auto it = c.check.constFind(f.id);
        if (it != c.check.constEnd())
            this->*f.value = it.value() ? 1 : 0;
    }

    // Numbers and texts into a copy first: a failure leaves all of them as they were.
    CMeasSummModel read = *this;
    // The copy above is made after the check boxes were read. It therefore carries their new
    // states, which decide below whether a name is checked, and the final assignment cannot bring
    // the old ones back.
    const auto fail = [focus](int id, const QString& message) {
        CMsgMan::ErrMsg(message);
        if (focus)
            *focus = id;
        return 0;
    };
    for (const NumberField& f : kNumbers) {
        const auto it = c.text.constFind(f.id);
        if (it == c.text.constEnd())
            continue;
        uint32_t v = 0;
        const int parsed = ParseUInt(it.value(), &v);
        if (parsed == 0)
            return fail(f.id, zk::LoadString(viewstr::IDS_PARSE_UINT));
        // Overflow gets the same message as a value outside the range: 95 hours and 99999999999
        // hours both report 0 to 94.
        if (parsed < 0 || v < f.min || v > f.max)
            return fail(f.id, IntRangeText(f.min, f.max));
        read.*f.value = v;
    }
    // A read-only averaging time is skipped whatever its text says, so the present value stays.
    if (const auto it = c.text.constFind(IDC_AVG_TIME); it != c.text.constEnd() && !IsAvgReadOnly()) {
        bool ok = false;
        // The C locale fixes the decimal point, matching what RealText writes, whatever language
        // the system uses.
        const double v = QLocale::c().toDouble(it.value().trimmed(), &ok);
        if (!ok)
            return fail(IDC_AVG_TIME, zk::LoadString(desk::IDS_PARSE_REAL));
        const float f = float(v);
        // Written as a negation so that NaN is refused too.
        if (!(f >= kAvgMin && f <= kAvgMax))
            return fail(IDC_AVG_TIME,
                        zk::LoadString(viewstr::IDS_PARSE_REAL_RANGE).arg(RealText(kAvgMin), RealText(kAvgMax)));
        read.m_fAvgTime = f;
    }
    for (const TextItem& f : kTexts) {
        const auto it = c.text.constFind(f.id);
        if (it == c.text.constEnd())
            continue;
        // A text its field would cut or garble is refused, never stored in part.
        const bool fits =
            f.fieldBytes ? CFieldText::Fits(it.value(), f.fieldBytes) : it.value().size() <= NAME_CHARS;
        if (!fits)
            return fail(f.id, zk::LoadString(IDS_INPUT_ERROR));
        read.*f.value = it.value();
    }
    // Without an environment no folder is known, so the full paths go unchecked. A file that is
    // not to be saved may have any name that passed the length check, even an empty one.
    if (env) {
        if (!read.m_bNoData && !CheckName(*env, kTypeData, read.m_strDataName))
            return fail(IDC_DATA_NAME, zk::LoadString(IDS_INPUT_ERROR));
        if (!read.m_bNoSdo && !CheckName(*env, kTypeSdo, read.m_strSdoName))
            return fail(IDC_SDO_NAME, zk::LoadString(IDS_INPUT_ERROR));
    }
    *this = read;
    return 1;
}

// ---- Actions ------------------------------------------------------------------------------------

void CMeasSummModel::OnNoData()
{
    // Expects the new state of the box to be in the model already. Switching saving back on clears
    // both dependent boxes and does not recall their earlier states; the size limit stays off.
    if (m_bNoData) {
        m_bNoParam = 1;
        m_bNoNoise = 1;
        m_bSizeLimit = 0;
    } else {
        m_bNoParam = 0;
        m_bNoNoise = 0;
    }
}

void CMeasSummModel::OnNoSdo()
{
    // Without an oscillogram file its limit has no meaning. Left on, it would satisfy OnOk's
    // demand for at least one limit.
    if (m_bNoSdo)
        m_bSdoLimit = 0;
}

void CMeasSummModel::OnLimit(int id)
{
    // Clearing the box again does not bring back the former count; it stays unlimited until
    // another is chosen.
    if (id == IDC_SDO_LIMIT && m_bSdoLimit)
        m_nNumSdo = FRAMES_UNLIMITED;
}

void CMeasSummModel::OnScrolling()
{
    // A mixed state of 2 goes to 1, and the next click gives 0.
    m_nScrolling = m_nScrolling == 1 ? 0 : 1;
}

int CMeasSummModel::Browse(int sdo, IMeasSummEnv& env)
{
    const QString& type = sdo ? kTypeSdo : kTypeData;
    QString& name = sdo ? m_strSdoName : m_strDataName;
    QString folder, file;
    if (!env.SplitFilePath(name, &folder, &file) || folder.isEmpty())
        folder = env.GetFolder(type, 1, name);
    QString path = JoinPath(folder, file);
    // The path goes in as the proposal and comes back as the choice. On cancel neither the name
    // nor the remembered folder changes.
    if (!CFilePrompt::Ask(&path, false, zk::LoadString(sdo ? IDS_SDO_FILTER : zk::ids::IDS_DATA_SAVE_FILTER),
                          zk::LoadString(sdo ? IDS_SDO_EXT : IDS_DATA_EXT), path, QString()))
        return 0;
    // Without a slash lastIndexOf gives -1, so mid(0) takes the whole text.
    name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    env.StoreFolder(path, type, 2);
    return 1;
}

int CMeasSummModel::EditPreFilter(IMeasSummEnv& env)
{
    if (!m_bPreFilterEditor)
        return 0;
    // The editor works on a copy, so changes it made before being cancelled never reach the model.
    uint8_t edited[sizeof(m_PreFilter)];
    std::memcpy(edited, m_PreFilter, sizeof(edited));
    if (!env.EditPreFilter(edited, int(sizeof(edited))))
        return 0;
    std::memcpy(m_PreFilter, edited, sizeof(edited));
    return 1;
}

bool CMeasSummModel::CheckName(IMeasSummEnv& env, const QString& type, const QString& name)
{
    // A name of a file to be written: not empty, without folder, and whole in its record field
    // together with the folder it is saved in.
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    // The folder counts too: a short name can fail here when its saving folder is deep.
    return CFieldText::Fits(SavePath(env, type, name), TEXT_FIELD);
}

int CMeasSummModel::OnOk(const Controls& c, IMeasSummEnv& env, int* focus, bool* rewrite)
{
    if (focus)
        *focus = 0;
    if (rewrite)
        *rewrite = false;
    // Once this succeeds the model holds the new numbers and texts, even if a later step keeps the
    // dialog open.
    if (!FromControls(c, focus, &env))
        return 0;

    // The frame count: the last item means unlimited, anything else is read from the text.
    if (c.framesSel != FRAME_ITEMS - 1) {
        const int64_t n = LeadingNumber(c.framesText);
        // A count at or beyond the 32-bit "unlimited" value cannot be stored as a count.
        if (n < 1 || n >= int64_t(FRAMES_UNLIMITED)) {
            if (focus)
                *focus = IDC_FRAMES;
            return CMsgMan::ErrMsg(IDS_INPUT_ERROR);
        }
        m_nNumSdo = uint32_t(n);
    } else {
        m_nNumSdo = FRAMES_UNLIMITED;
    }

    if (m_bUsePreFilter) {
        // Asked only after the input has passed, so a bad field never costs the operator this
        // question. Cancel returns with the pre-filter still on and *rewrite false; No switches it
        // off and goes on.
        const int answer = platform::MessageBox(zk::LoadString(IDS_PREFILTER_ASK), zk::ModuleAppName(),
                                                MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return 0;
        if (answer == IDNO)
            m_bUsePreFilter = 0;
    }
    // Set before the limit test: if that keeps the dialog open after a No, the pre-filter box must
    // be redrawn as cleared.
    if (rewrite)
        *rewrite = true;

    // Limits cleared by OnNoData or OnNoSdo do not count, so switching off saving can leave the
    // measurement without one.
    if (!m_bTimeLimit && !m_bHitLimit && !m_bCountLimit && !m_bSizeLimit && !m_bSdoLimit) {
        CMsgMan::InfoMsg(IDS_NO_LIMIT);
        return 0;
    }
    return 1;
}
