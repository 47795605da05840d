// Turning the model by scroll bars and the auto-rotation timer, and the text export of the rows
// or of the cells of a volume.
#include "3DGraphModel.h"

#include "3DScale.h"
#include "Views3DStrings.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/SaveFile.h"
#include "common/TextField.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"

#include <cerrno>

#include <algorithm>

// Line steps treat 0 and 360 as two separate stops, while page steps work modulo 360: a page left
// from 5 gives 355 and a page right from 355 gives 5. From 10 a page left lands on 360, not 0.
int C3DGraphModel::ScrollPosition(int code, int q, int given)
{
    switch (code) {
    case SB_LINELEFT:
        return q == 0 ? 360 : q - 1;
    case SB_LINERIGHT:
        return q == 360 ? 0 : q + 1;
    case SB_PAGELEFT:
        return q <= 10 ? q + 350 : q - 10;
    case SB_PAGERIGHT:
        return q >= 350 ? q - 350 : q + 10;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The dragged position comes from the caller, so it is clamped to the bar's range before
        // OnScroll takes a difference from it.
        return std::clamp(given, 0, 360);
    default:
        return q;
    }
}

// Index 0, 1, 2 of turn stands for X, Y, Z. For a cylinder, bottom or cone at orientation 0 the
// bars turn about Z (vertical) and Y (horizontal); otherwise about X and Z.
void C3DGraphModel::BarAxes(bool vertical, int turn[3], int degrees) const
{
    turn[0] = turn[1] = turn[2] = 0;
    const bool alongScreen = (m_nGraphMode == GRAPH3D_CYLINDER || m_nGraphMode == GRAPH3D_BOTTOM ||
                              m_nGraphMode == GRAPH3D_CONE) &&
                             m_nOrientation == 0;
    if (alongScreen)
        turn[vertical ? 2 : 1] = degrees;
    else
        turn[vertical ? 0 : 2] = degrees;
}

// Movement is collected in the pending angle while the bar moves, and the model turns once, when
// SB_ENDSCROLL arrives. Until then the bar position runs ahead of the model angles.
void C3DGraphModel::OnScroll(bool vertical, int code, int given, int turn[3])
{
    turn[0] = turn[1] = turn[2] = 0;
    int& position = vertical ? m_nRotA : m_nRotB;
    int& pending = vertical ? m_nPendA : m_nPendB;
    if (code == SB_ENDSCROLL) {
        // An end of scroll without net movement leaves turn at zero and the angles untouched.
        if (pending != 0) {
            BarAxes(vertical, turn, pending);
            ApplyRotation(turn[0], turn[1], turn[2]);
            pending = 0;
        }
        return;
    }
    const int p = ScrollPosition(code, position, given);
    // The raw difference is added even when the bar wraps. Going from 5 to 355 adds 350, which
    // ApplyRotation reduces to the same angle as -10.
    pending += p - position;
    position = p;
}

void C3DGraphModel::ApplyRotation(int dx, int dy, int dz)
{
    // One correction by 360 is enough because a turn of at most 360 degrees is added to an angle
    // already in range: 200 + 350 = 550 becomes 190, and 5 - 10 = -5 becomes 355.
    auto wrap = [](float a) {
        if (a >= 360)
            a -= 360;
        else if (a < 0)
            a += 360;
        return a;
    };
    // m_a holds current and default angles in pairs in the order Y, X, Z, so the current X angle
    // is at 2, Y at 0 and Z at 4. The defaults at the odd indices stay as they are.
    m_a[2] = wrap(m_a[2] + float(dx));
    m_a[0] = wrap(m_a[0] + float(dy));
    m_a[4] = wrap(m_a[4] + float(dz));
}

void C3DGraphModel::AutoRotateStep(int turn[3])
{
    // The test is >= 359 because the scroll bar can also leave the position at 360; both go to 0.
    m_nRotA = m_nRotA >= 359 ? 0 : m_nRotA + 1;
    m_nRotB = m_nRotB >= 359 ? 0 : m_nRotB + 1;
    int a[3], b[3];
    BarAxes(true, a, 1);
    BarAxes(false, b, 1);
    // The two bars act on different axes, so the sum is one degree on each: (0, 1, 1) for a
    // cylinder at orientation 0, (1, 0, 1) for a volume.
    for (int i = 0; i < 3; ++i)
        turn[i] = a[i] + b[i];
    ApplyRotation(turn[0], turn[1], turn[2]);
}

bool C3DGraphModel::ExportTable(const QString& path, int* osError, int* error) const
{
    const bool csv = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    const QString separator = csv ? QStringLiteral(";") : QStringLiteral("\t");
    // Padding aligns the columns of the tabbed form. Text longer than 20 characters is not cut by
    // rightJustified.
    auto field = [csv](const QString& text) { return csv ? text : text.rightJustified(20); };
    QString out;
    auto line = [&](const QStringList& fields) {
        out += fields.join(separator);
        out += QStringLiteral("\r\n");
    };
    // Any existing row selects the point table, even one without points; the cells are written
    // when there are no rows.
    if (!m_arrRows.empty()) {
        line({zk::LoadString(v3dstr::IDS_CHANNEL).rightJustified(20), QStringLiteral("X").rightJustified(20),
              QStringLiteral("Y").rightJustified(20), QStringLiteral("Z").rightJustified(20)});
        const bool normalised = m_pScales[2] && m_pScales[2]->IsNormalised();
        for (size_t r = 0; r < m_arrRows.size(); ++r) {
            const C3DPointRow& row = m_arrRows[r];
            const QString name =
                m_pKernel ? m_pKernel->H_GetChanString(UINT(r), 0, 1, -1) : QString::number(r + 1);
            for (uint32_t j = 0; j < row.nCount; ++j) {
                const TAGPoint3D& p = row.pPoints[j];
                // With a normalised Z axis the stored count is multiplied by the row's factor.
                // UpdateHistRanges sets that to 1000 / highest count, so a peak of 40 is exported
                // as 1000 before the value scale.
                const double v[3] = {p.x, p.y, normalised ? p.z * row.dZScale : p.z};
                QStringList fields{field(name)};
                for (int a = 0; a < 3; ++a) {
                    const C3DScale* s = m_pScales[a];
                    // Stored coordinates are raw units; the axis scale converts them to displayed
                    // ones. With a value scale of 0.1 and one decimal, 1234 is written as 123.4.
                    const double scale = s ? s->m_dValueScale : 1.0;
                    const int decimals = s ? s->m_nDecimals : 0;
                    fields << field(QString::number(v[a] * scale, 'f', std::max(0, decimals)));
                }
                line(fields);
            }
        }
    } else {
        line({field(QStringLiteral("X")), field(QStringLiteral("Y")), field(QStringLiteral("Z")),
              field(QStringLiteral("N"))});
        // A model without Z cells still has one layer, so the loops below also cover a flat cell
        // grid.
        const int nX = m_nCellsX, nY = m_nCellsY, nZ = std::max(1, m_nCellsZ);
        for (int i = 0; i < nX; ++i)
            for (int j = 0; j < nZ; ++j)
                for (int l = 0; l < nY; ++l) {
                    // Y runs fastest, then Z, then X, the numbering AddVolumePoint uses. With nY =
                    // 4 and nZ = 2, the cell i = 1, j = 0, l = 3 is (0 + 2) * 4 + 3 = 11.
                    const size_t index = (size_t(j) + size_t(nZ) * i) * nY + l;
                    const uint32_t n = index < m_arrPixels.size() ? m_arrPixels[index].nValue : 0;
                    // Each cell is given by its lower corner. The product is formed in 64 bits so
                    // that a large grid cannot overflow it.
                    line({field(QString::number(int64_t(i) * m_Cells.nCellX + m_nXMin)),
                          field(QString::number(int64_t(l) * m_Cells.nCellY + m_nYMin)),
                          field(QString::number(int64_t(j) * m_Cells.nCellZ + m_nZMin)),
                          field(QString::number(n))});
                }
    }
    return WriteUtf16Table(path, out, osError, error);
}

bool C3DGraphModel::ExportMarkers(const QString& path, int* osError, int* error) const
{
    const bool csv = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    const QString separator = csv ? QStringLiteral(";") : QStringLiteral("\t");
    auto field = [csv](const QString& text) { return csv ? text : text.rightJustified(20); };
    QString out;
    auto line = [&](const QStringList& fields) {
        out += fields.join(separator);
        out += QStringLiteral("\r\n");
    };
    line({zk::LoadString(v3dstr::IDS_CHANNEL).rightJustified(20), QStringLiteral("X").rightJustified(20),
          QStringLiteral("Y").rightJustified(20), QStringLiteral("Z").rightJustified(20)});
    for (size_t i = 0; i < m_arrMarkers.size(); ++i) {
        // Marker channels count from 1 and the kernel's from 0; a channel of 0 or less is treated
        // as the first one.
        const UINT channel = UINT(std::max(m_arrMarkers[i].nChannel - 1, 0));
        const QString name =
            m_pKernel ? m_pKernel->H_GetChanString(channel, 0, 1, -1) : QString::number(channel + 1);
        // The places run parallel to the markers by index; a marker without a place is written at
        // the origin.
        const std::array<int32_t, 3> p =
            i < m_arrMarkerPlaces.size() ? m_arrMarkerPlaces[i] : std::array<int32_t, 3>{0, 0, 0};
        line({field(name), field(QString::number(p[0])), field(QString::number(p[1])),
              field(QString::number(p[2]))});
    }
    return WriteUtf16Table(path, out, osError, error);
}

bool C3DGraphModel::WriteUtf16Table(const QString& path, const QString& text, int* osError, int* error)
{
    zk::CSaveFile file(path);
    // errno is copied before anything else runs, since later library calls may change it.
    const auto failed = [&] {
        if (osError)
            *osError = errno;
        if (error)
            *error = int(file.error());
        return false;
    };
    // Cleared so that a failure which sets no system error is not reported with a stale one.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    QByteArray bytes;
    // Two bytes of byte-order mark, then two per UTF-16 code unit, low byte first: "A" becomes 41
    // 00. A character outside the basic plane is two units and needs no special handling.
    bytes.resize(2 + text.size() * 2);
    bytes[0] = char(0xFF);
    bytes[1] = char(0xFE);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        bytes[2 + 2 * i] = char(u & 0xFF);
        bytes[2 + 2 * i + 1] = char(u >> 8);
    }
    // The short circuit keeps commit from running after an incomplete write.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return failed();
    return true;
}

void C3DGraphModel::ReportExportFailure(const QString& path, int osError, int error) const
{
    // The error of the step that failed; the name is not touched again to find one.
    int cause = CFileException::CauseFromOsError(osError);
    // When the system error gives no cause, the file's own error decides; a resource error is then
    // told as a full disk.
    if (cause == CFileException::none)
        cause = error == QFileDevice::ResourceError ? CFileException::diskFull : CFileException::genericException;
    const CFileException e(cause, osError > 0 ? LONG(osError) : LONG(-1), path);
    if (m_pKernel)
        m_pKernel->ShowFileError(path, &e);
    else
        CMsgMan::ErrMsg(path);
}

bool C3DGraphModel::ExportGraphTo(const QString& path) const
{
    int osError = 0, error = 0;
    if (ExportTable(path, &osError, &error))
        return true;
    ReportExportFailure(path, osError, error);
    return false;
}

bool C3DGraphModel::ExportMarkersTo(const QString& path) const
{
    int osError = 0, error = 0;
    if (ExportMarkers(path, &osError, &error))
        return true;
    ReportExportFailure(path, osError, error);
    return false;
}
