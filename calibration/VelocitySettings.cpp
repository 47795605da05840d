/*
 * Checks the settings of a measurement and moves them to and from their file. Body and SetBody
 * convert between the members and the packed file record; Save puts the common header before that
 * record, and Load replaces the members only once header and record have been read. Load does not
 * check the values beyond asking about missing channels, so Validate has to run before they are
 * used. Both compare the sensors with m_nChannels, which SetNew sets and the file does not carry.
 */
#include "VelocitySettings.h"

#include "CalibrEnv.h"
#include "ClbStrings.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "files/FileHeaders.h"
#include "files/HeadReader.h"
#include "kernel/FileException.h"
#include "location/LocStrings.h"
#include "location/schemes/SchemeStrings.h"

#include <QFile>
#include "common/SaveFile.h"

#include <cerrno>
#include <cstring>

namespace
{

// A velocity settings file of this version, any sub-version; a file of another kind is told as the
// location settings are.
constexpr SHeadRule kVfgHead{.kind = FILE_KIND_VELOCITY,
                             .version = {SVersionRule::equal, CVelocitySettings::VFG_VERSION},
                             .kindText = zk::locstr::WRONG_LOCATION_FILE};

} // namespace

void CVelocitySettings::SetNew(uint32_t channels)
{
    *this = CVelocitySettings();
    // Set after the reset, which would clear it. The sensors stay at -1 and the known value at 0,
    // so Validate refuses the new settings until these are filled in. m_nAction stays at -1, which
    // counts as distance mode until it is set to 0.
    m_nChannels = channels;
    m_nHighLimit = 6000;
    m_nLowLimit = 1000;
    m_nDivisions = 100;
}

CVelocitySettings::Check CVelocitySettings::Validate() const
{
    // The order decides which message appears when several values are wrong. The known value and,
    // in velocity mode, the lower limit must not be zero because the measurement divides by them;
    // in distance mode a lower limit of 0 is accepted.
    Check c;
    const auto chosen = [this](int32_t ch) { return ch >= 0 && uint32_t(ch) < m_nChannels; };
    if (!chosen(m_nNearChan) || !chosen(m_nFarChan))
        c = {schemes::IDS_TOO_FEW, F_LISTS, 0};
    else if (m_nNearChan == m_nFarChan)
        c = {clbrun::IDS_CHAN_TWICE, F_LISTS, 0};
    else if (m_nHighLimit <= m_nLowLimit)
        c = {IsVelocityMode() ? clbrun::IDS_MAX_VEL_LESS : clbrun::IDS_MAX_DIST_LESS, F_LOW, 0};
    else if (m_nKnown == 0)
        c = {clbrun::IDS_BAD_VALUE, F_KNOWN, 0};
    else if (IsVelocityMode() && m_nLowLimit <= 0)
        c = {clbrun::IDS_BAD_VALUE, F_LOW, 0};
    else if (m_nDivisions <= 0)
        c = {clbrun::IDS_BAD_VALUE, F_BINS, 0};
    else if (int64_t(m_nHighLimit) - m_nLowLimit < m_nDivisions)
        c = {clbrun::IDS_TOO_MANY_BINS, F_BINS, int32_t(int64_t(m_nHighLimit) - m_nLowLimit)};
    // For too many bins the difference is taken in 64 bits, since limits of opposite sign could
    // overflow 32. Limits 1000 and 1050 with 100 bins report 50 as the largest count.
    return c;
}

TAGVfgBody CVelocitySettings::Body() const
{
    // Zeroed first, so the reserved bytes go to the file as zeros.
    TAGVfgBody b{};
    b.nNearChan = m_nNearChan;
    b.nFarChan = m_nFarChan;
    b.nHighLimit = m_nHighLimit;
    b.nLowLimit = m_nLowLimit;
    b.nDivisions = m_nDivisions;
    b.nKnown = m_nKnown;
    b.bAttenWnd = m_bAttenWnd;
    b.dwFlags = (m_bAmpCrit ? FLAG_AMP_CRIT : 0) | (m_bDeadTime ? FLAG_DEAD_TIME : 0) |
                (m_nAction != 0 ? FLAG_DISTANCE : 0);
    b.nDeadTime = m_nDeadTime;
    b.nTimeRef = m_nTimeRef;
    b.nAmpResidual = m_nAmpResidual;
    return b;
}

// Leaves the channel count, the file name and m_bModified alone. Flag bits other than the three
// known ones are dropped and so are not written back by a later Save.
void CVelocitySettings::SetBody(const TAGVfgBody& b)
{
    m_nNearChan = b.nNearChan;
    m_nFarChan = b.nFarChan;
    m_nHighLimit = b.nHighLimit;
    m_nLowLimit = b.nLowLimit;
    m_nDivisions = b.nDivisions;
    m_nKnown = b.nKnown;
    m_bAttenWnd = b.bAttenWnd;
    m_bAmpCrit = (b.dwFlags & FLAG_AMP_CRIT) ? 1 : 0;
    m_bDeadTime = (b.dwFlags & FLAG_DEAD_TIME) ? 1 : 0;
    m_nAction = (b.dwFlags & FLAG_DISTANCE) ? 1 : 0;
    m_nDeadTime = b.nDeadTime;
    m_nTimeRef = b.nTimeRef;
    m_nAmpResidual = b.nAmpResidual;
}

int CVelocitySettings::Save(const QString& path, ICalibrEnv& env)
{
    TAG_FILE_HEADER head{};
    head.dwMagic = ZK_FILE_MAGIC;
    head.dwVersion = VFG_VERSION;
    head.dwSubVersion = 0;
    head.dwKind = FILE_KIND_VELOCITY;
    head.dwContrVersion = env.ContrVersion();
    head.dwFlags = 0;
    head.dwContrCPIIDVersion = env.ContrCPIIDVersion();
    const TAGVfgBody body = Body();
    // The structures are written as they lie in memory, so their packing and field order are the
    // file format.
    QByteArray out(reinterpret_cast<const char*>(&head), sizeof(head));
    out.append(reinterpret_cast<const char*>(&body), sizeof(body));

    zk::CSaveFile file(path);
    // Cleared before each file step, so that an error left by an earlier call is not reported as
    // the cause of this one.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        env.ShowFileError(path, CFileException::FromFile(file, errno));
        return 0;
    }
    errno = 0;
    if (file.write(out) != out.size()) {
        // Kept before cancelWriting, which may change errno.
        const int err = errno;
        file.cancelWriting();
        env.ShowFileError(path, CFileException(CFileException::diskFull, err > 0 ? err : -1, path));
        return 0;
    }
    errno = 0;
    if (!file.commit()) {
        env.ShowFileError(path, CFileException::FromFile(file, errno));
        return 0;
    }
    // Cleared only after the commit: after a failed save the settings still count as modified.
    m_bModified = 0;
    return 1;
}

int CVelocitySettings::Load(const QString& path, ICalibrEnv& env)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        env.ShowFileError(path, CFileException::FromFile(file, errno));
        return 0;
    }
    const CHeadReader::Verdict head = CHeadReader::Read(file, kVfgHead, nullptr);
    // A header that cannot be read in full is a file error; a complete one that breaks kVfgHead
    // goes to Refuse with its own message.
    if (head == CHeadReader::kReadFailed || head == CHeadReader::kShort) {
        env.ShowFileError(path, CFileException(CFileException::endOfFile, -1, path));
        return 0;
    }
    if (head != CHeadReader::kOk)
        return CHeadReader::Refuse(head, kVfgHead);
    // The body without its 5 reserved bytes must be there: a short file is refused whole.
    const qint64 need = qint64(offsetof(TAGVfgBody, bReserved));
    const QByteArray raw = file.read(need);
    if (raw.size() != need) {
        env.ShowFileError(path, CFileException(CFileException::endOfFile, -1, path));
        return 0;
    }
    // The record starts zeroed because only its first 42 bytes are copied from the file.
    TAGVfgBody body{};
    std::memcpy(&body, raw.constData(), size_t(need));
    SetBody(body);
    // A sensor of -1 means none chosen and raises no question. After a Yes the missing channel
    // stays in the settings, and Validate refuses it until another is chosen.
    const auto beyond = [this](int32_t ch) { return ch >= 0 && uint32_t(ch) >= m_nChannels; };
    if (beyond(m_nNearChan) || beyond(m_nFarChan)) {
        if (!CMsgMan::YesNoMsg(clbrun::IDS_MISSING_CHANNELS))
            return 0;
    }
    m_bModified = 0;
    return 1;
}
