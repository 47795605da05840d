/*
 * Turns a measurement record into values ready for display and carries edited texts back to the
 * file. The order is SetMeasData, changes to the public strings, StoreTexts, then WriteRecord;
 * without the first step the record copy is all zeros. StoreTexts takes over only the four texts,
 * so a changed scale or interval among the shown values does not reach the file.
 */
#include "MeasHdrModel.h"

#include "DeskStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "kernel/FileException.h"
#include "location/LocStrings.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstring>

CMeasHdrModel::CMeasHdrModel() = default;

QString CMeasHdrModel::FileKindText(uint16_t kind, uint16_t changed)
{
    // The kind code is the index, so the order of this table is fixed. Codes 0 to 6 have a text; 7
    // and up show the number itself.
    static constexpr uint32_t kKinds[] = {hdrs::IDS_KIND_RECORDED,      hdrs::IDS_KIND_FILTERED,
                                          hdrs::IDS_KIND_BY_LOCATION,   hdrs::IDS_KIND_MERGED,
                                          hdrs::IDS_KIND_BY_CALIBRATION, hdrs::IDS_KIND_RESTORED,
                                          hdrs::IDS_KIND_SORTED};
    QString text = kind < std::size(kKinds)
                       ? zk::LoadString(kKinds[kind])
                       : zk::LoadString(hdrs::IDS_KIND_UNKNOWN).replace(QLatin1String("%d"), QString::number(kind));
    if (changed)
        text += zk::LoadString(hdrs::IDS_KIND_CHANGED);
    return text;
}

QString CMeasHdrModel::StopReasonText(uint32_t reason)
{
    // The six texts have consecutive string numbers: reason 3 takes IDS_STOP_FIRST + 2. Reason 0
    // and those above 6 count as a stop by the operator.
    if (reason >= 1 && reason <= 6)
        return zk::LoadString(hdrs::IDS_STOP_FIRST + reason - 1);
    return zk::LoadString(hdrs::IDS_STOP_OPERATOR);
}

QString CMeasHdrModel::SchemeName(uint32_t code)
{
    switch (code) {
    case 100: return zk::LoadString(zk::locstr::TYPE_LINEAR);
    case 1: return zk::LoadString(zk::locstr::TYPE_PLANAR);
    case 2: return zk::LoadString(zk::locstr::TYPE_CYLINDER);
    case 3: return zk::LoadString(zk::locstr::TYPE_SPHERE);
    case 4: return zk::LoadString(zk::locstr::TYPE_BOTTOM);
    case 5: return zk::LoadString(zk::locstr::TYPE_VOLUME);
    case 6: return zk::LoadString(zk::locstr::TYPE_ZONES);
    case 8: return zk::LoadString(zk::locstr::TYPE_CONE);
    case 9: return zk::LoadString(zk::locstr::TYPE_TANK_WALL);
    case 10: return zk::LoadString(hdrs::IDS_SCHEME_CALIBR);
    // Codes without a name, 7 among them, give an empty string, and SetMeasData then leaves out
    // the brackets.
    default: return QString();
    }
}

QString CMeasHdrModel::TimeText(uint32_t seconds)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(qint64(seconds)).toLocalTime();
    const QDate d = t.date();
    const QTime h = t.time();
    return QString::asprintf("%02d.%02d.%02d  -  %02d:%02d:%02d", d.day(), d.month(), d.year() % 100, h.hour(),
                             h.minute(), h.second());
}

void CMeasHdrModel::SetMeasData(TAG_MEAS_HEADER* rec)
{
    if (!rec)
        return;
    m_strStopReason = StopReasonText(rec->dwStopReason);
    // An interval of 2 becomes 2000000. Setting the unit to 1 keeps a second call on the same
    // record from multiplying again.
    if (rec->dwIntervalUnit == 0) {
        rec->dwInterval *= 1000000u;
        rec->dwIntervalUnit = 1;
    }
    m_fInterval = float(double(rec->dwInterval) / 1000000.0);
    m_nScaleHours = rec->dwScaleHours;
    m_nScaleMinutes = rec->dwScaleMinutes;
    m_strObject = CopyAnsiToWide(rec->szObject, 255);
    m_strOperator = CopyAnsiToWide(rec->szOperator, 255);
    m_strReference = CopyAnsiToWide(rec->szReference, 255);
    // The flag decides whether there is a comment; with 0 the text field is not read.
    m_strComment = rec->dwCommentFlag ? CopyAnsiToWide(rec->szComment, 1000) : QString();
    m_strDataSource = FileKindText(rec->wDataFileKind, rec->wChanged);
    m_strLocation = CopyAnsiToWide(rec->szLocGroup, 255);
    const QString scheme = SchemeName(rec->dwLocType);
    if (!scheme.isEmpty())
        m_strLocation += QStringLiteral(" [%1]").arg(scheme);
    // The record stores what is absent, the dialog shows what is present, so these flags are
    // inverted.
    m_bParam = rec->dwNoParam == 0;
    m_bNoise = rec->dwNoNoise == 0;
    m_bPreFilter = rec->dwUsePreFilter ? 1 : 0;
    std::memcpy(m_PreFilter, rec->PreFilter, sizeof(m_PreFilter));
    m_strConfigFile = CopyAnsiToWide(rec->szConfigFile, 255);
    m_strSourceFile = CopyAnsiToWide(rec->szDataFile, 255);
    m_bSdoSaved = rec->dwNoSdo == 0;
    // Without a saved file the count and name show as 0 and empty, while the record copy keeps the
    // stored values.
    m_nSdoOrdered = m_bSdoSaved ? rec->nNumSdo : 0;
    m_strSdoFile = m_bSdoSaved ? CopyAnsiToWide(rec->szSdoFile, 255) : QString();
    m_strStartTime = TimeText(rec->dwStartTime);
    // A stop time of 0 shows as a blank, not as the date of second 0.
    m_strEndTime = rec->dwStopTime ? TimeText(rec->dwStopTime) : QStringLiteral(" ");
    // The special value means a known count of zero and shows "0"; a stored 0 means no count and
    // shows a blank.
    if (rec->dwHitTotal == MEAS_NO_HIT_TOTAL)
        m_strHits = QStringLiteral("0");
    else if (rec->dwHitTotal == 0)
        m_strHits = QStringLiteral(" ");
    else
        m_strHits = QString::number(int32_t(rec->dwHitTotal));
    // Copied last, so that the copy holds the converted interval.
    m_Header = *rec;
}

void CMeasHdrModel::GetMeasData(TAG_MEAS_HEADER* rec) const
{
    if (rec)
        *rec = m_Header;
}

void CMeasHdrModel::StoreTexts()
{
    CopyWideToAnsi(m_strComment, m_Header.szComment, 1000);
    // Twice the length, so 10 characters give 20. An empty comment gives 0, which SetMeasData
    // reads as no comment.
    m_Header.dwCommentFlag = uint32_t(2 * m_strComment.size());
    CopyWideToAnsi(m_strObject, m_Header.szObject, 255);
    CopyWideToAnsi(m_strOperator, m_Header.szOperator, 255);
    CopyWideToAnsi(m_strReference, m_Header.szReference, 255);
    m_Header.wChanged = 1;
}

// The file must have at least 96 + 3864 = 3960 bytes, so the record is never written past its end.
int CMeasHdrModel::WriteRecord(const QString& path, CFileException* error) const
{
    QFile f(path);
    auto fail = [&](int cause) {
        // Cause none tells the helper to take the reason from the file object and errno; other
        // causes are passed on as given.
        if (error)
            *error = cause == CFileException::none ? CFileException::FromFile(f, errno)
                                                   : CFileException(cause, -1, path);
        return 0;
    };
    // Cleared so that an error left by an earlier call is not reported for this open.
    errno = 0;
    if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return fail(CFileException::none);
    // A file too short to hold the record is not one of ours: it is not extended.
    if (f.size() < MEAS_HEADER_OFFSET + qint64(sizeof(TAG_MEAS_HEADER)))
        return fail(CFileException::endOfFile);
    return CFileHeaders::RewriteMeasHeader(&f, m_Header, nullptr, error);
}
