/*
 * Edits a working copy of the program's attenuation table as a list and a plot. OnInitDialog takes
 * the copy from SetupEnv and OnOK hands it back, so Cancel drops the changes. Adding, deleting,
 * editing a cell and opening a file change m_arrPoints and then call Refresh, which sorts the
 * points, rewrites the list, looks up the amplitude at the chosen distance and requests a repaint.
 * paintEvent draws from the same members.
 */
#include "AttenuationDlg.h"

#include "AttenTableFile.h"
#include "SetupEnv.h"
#include "SetupStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "windows/WndPrompts.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

using namespace locsetup;

namespace
{
enum : int { IDC_LIST = 1095, IDC_ADD = 3, IDC_DELETE = 4, IDC_OPEN = 5, IDC_SAVE = 6, IDC_DIST_LABEL = 1097,
             IDC_AMP_LABEL = 1098, IDC_DIST = 1099, IDC_AMP = 1100, IDC_ARROWS = 1102 };

// Both corner points belong to a QRect built this way, so the plot from 260 to 580 is 321 pixels
// wide, and equally high.
constexpr QRect kFrame(QPoint(225, 25), QPoint(605, 405));
constexpr QRect kPlot(QPoint(260, 50), QPoint(580, 370));

// Red is in the lowest byte: 0x404000 gives red 0, green 0x40 and blue 0x40.
QColor Bgr(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QString F2(float v)
{
    return QString::asprintf("%.2f", double(v));
}
} // namespace

CAttenuationDlg::CAttenuationDlg(QWidget* parent) : CIdDialog(parent)
{
    setFixedSize(760, 480);
    m_List = Add(IDC_LIST, new QTableWidget(0, 3, this));
    m_List->setGeometry(20, 25, 190, 380);
    m_List->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_List->setEditTriggers(QAbstractItemView::DoubleClicked);
    m_List->verticalHeader()->hide();
    m_List->setShowGrid(true);
    m_List->setColumnHidden(0, true);
    m_List->setColumnWidth(1, 90);
    m_List->setColumnWidth(2, 95);
    // itemChanged also fires when the program fills a cell, so m_bWriting lets through just the
    // user's edits. Without it WriteRows would call OnListChanged, which leads back to WriteRows.
    connect(m_List, &QTableWidget::itemChanged, this, [this] {
        if (!m_bWriting)
            OnListChanged();
    });
    auto button = [this](int id, const QRect& r) {
        auto* b = Add(id, new QPushButton(this));
        b->setGeometry(r);
        b->setAutoDefault(false);
        return b;
    };
    QWidget* okCancel = MakeOkCancel(true);
    okCancel->hide();
    // Moves buttons 1 and 2 out of their hidden container so that they can be placed freely.
    // setParent hides a widget in Qt, which is why show follows.
    for (int id : {1, 2}) {
        Control(id)->setParent(this);
        Control(id)->show();
    }
    Control(1)->setGeometry(625, 25, 115, 25);
    Control(2)->setGeometry(625, 55, 115, 25);
    connect(button(IDC_ADD, {625, 115, 115, 25}), &QPushButton::clicked, this, &CAttenuationDlg::OnAdd);
    connect(button(IDC_DELETE, {625, 145, 115, 25}), &QPushButton::clicked, this, &CAttenuationDlg::OnDelete);
    connect(button(IDC_OPEN, {625, 205, 115, 25}), &QPushButton::clicked, this, &CAttenuationDlg::OnOpen);
    connect(button(IDC_SAVE, {625, 235, 115, 25}), &QPushButton::clicked, this, &CAttenuationDlg::OnSave);
    Add(IDC_DIST_LABEL, new QLabel(this))->setGeometry(20, 415, 105, 20);
    auto* dist = Add(IDC_DIST, new QLineEdit(this));
    dist->setGeometry(130, 415, 50, 20);
    // textEdited reports typing but not text set by the program, so rewriting the field does not
    // come back as input.
    connect(dist, &QLineEdit::textEdited, this, &CAttenuationDlg::OnDistanceChanged);
    connect(dist, &QLineEdit::editingFinished, this, &CAttenuationDlg::OnDistanceDone);
    auto* arrows = Add(IDC_ARROWS, new QWidget(this));
    arrows->setGeometry(180, 415, 15, 20);
    auto* up = new QToolButton(arrows);
    up->setArrowType(Qt::UpArrow);
    up->setGeometry(0, 0, 15, 10);
    auto* down = new QToolButton(arrows);
    down->setArrowType(Qt::DownArrow);
    down->setGeometry(0, 10, 15, 10);
    connect(up, &QToolButton::clicked, this, [this] { OnDeltaPos(-1); });
    connect(down, &QToolButton::clicked, this, [this] { OnDeltaPos(1); });
    Add(IDC_AMP_LABEL, new QLabel(this))->setGeometry(20, 445, 105, 20);
    auto* amp = Add(IDC_AMP, new QLineEdit(this));
    amp->setGeometry(130, 445, 50, 20);
    amp->setReadOnly(true);
}

void CAttenuationDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_ATT_CAPTION));
    const struct {
        int id;
        uint32_t text;
    } texts[] = {
        {IDC_ADD, IDS_ATT_ADD},       {IDC_DELETE, IDS_ATT_DELETE},       {IDC_OPEN, IDS_ATT_OPEN_CSV},
        {IDC_SAVE, IDS_ATT_SAVE_CSV}, {IDC_DIST_LABEL, IDS_ATT_DISTANCE}, {IDC_AMP_LABEL, IDS_ATT_AMPLITUDE}};
    for (const auto& t : texts)
        SetText(t.id, zk::LoadString(t.text));
    m_List->setHorizontalHeaderLabels(
        {QString(), zk::LoadString(IDS_ATT_COL_DIST), zk::LoadString(IDS_ATT_COL_AMP)});
    m_arrPoints = SetupEnv().GetAtten();
    Refresh();
    SetText(IDC_DIST, F2(m_fDistance));
}

// Makes row r show m_arrPoints[r], a match that OnDelete and OnListChanged rely on. Existing items
// are reused, and new ones are created just for empty cells.
void CAttenuationDlg::WriteRows()
{
    m_bWriting = true;
    m_List->setRowCount(int(m_arrPoints.size()));
    for (int r = 0; r < int(m_arrPoints.size()); ++r) {
        const QString texts[3] = {QString(), F2(m_arrPoints[size_t(r)].fDist), F2(m_arrPoints[size_t(r)].fAmp)};
        for (int c = 0; c < 3; ++c) {
            QTableWidgetItem* item = m_List->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignCenter);
                m_List->setItem(r, c, item);
            }
            item->setText(texts[c]);
        }
    }
    m_bWriting = false;
}

// Has to follow every change of the points or of the distance. Sorting comes first because the
// list and the curve both follow the vector's order.
void CAttenuationDlg::Refresh()
{
    CAttenTableFile::Sort(m_arrPoints);
    WriteRows();
    m_fAmplitude = AttenAmpAt(m_arrPoints.data(), int(m_arrPoints.size()), m_fDistance);
    SetText(IDC_AMP, F2(m_fAmplitude));
    update();
}

// The new point starts at distance 0 and moves to its place once its cells are edited. The sort is
// stable, so it lands behind points already at 0.
void CAttenuationDlg::OnAdd()
{
    m_arrPoints.push_back({0.0f, 0.0f});
    Refresh();
}

void CAttenuationDlg::OnDelete()
{
    std::vector<TAGAttenPoint> kept;
    const QModelIndexList rows = m_List->selectionModel()->selectedRows();
    // Rows are marked first and the survivors copied afterwards; erasing one by one would shift
    // the numbers of the rows still to be deleted.
    std::vector<bool> gone(m_arrPoints.size(), false);
    for (const QModelIndex& i : rows)
        if (size_t(i.row()) < gone.size())
            gone[size_t(i.row())] = true;
    for (size_t i = 0; i < m_arrPoints.size(); ++i)
        if (!gone[i])
            kept.push_back(m_arrPoints[i]);
    m_arrPoints = std::move(kept);
    m_List->clearSelection();
    Refresh();
}

// Reads back all rows, since the signal handler does not pass on which cell changed. The points
// thus take the two-decimal values shown, and a missing item counts as 0. A new distance can move
// its row in the sort that follows.
void CAttenuationDlg::OnListChanged()
{
    for (int r = 0; r < m_List->rowCount() && size_t(r) < m_arrPoints.size(); ++r) {
        auto cell = [this, r](int c) {
            const QTableWidgetItem* item = m_List->item(r, c);
            return item ? float(zk::ParseDecimal(item->text())) : 0.0f;
        };
        m_arrPoints[size_t(r)] = {cell(1), cell(2)};
    }
    Refresh();
}

void CAttenuationDlg::OnDistanceChanged(const QString& text)
{
    float v = float(zk::ParseDecimal(text));
    // Going through text rounds the value to the two decimals that the field shows. The field is
    // rewritten in OnDistanceDone, so the text does not change under the cursor while typing.
    v = QString::asprintf("%.02f", double(v)).toFloat();
    m_fDistance = v < 0 ? 0.0f : v;
}

void CAttenuationDlg::OnDistanceDone()
{
    SetText(IDC_DIST, F2(m_fDistance));
    Refresh();
}

void CAttenuationDlg::OnDeltaPos(int delta)
{
    // The upper arrow passes -1 and adds 0.01, so 1.25 becomes 1.26; the lower one stops at 0.
    // Rounding through text afterwards keeps float errors from building up over many steps.
    m_fDistance = std::max(0.0f, m_fDistance - 0.01f * float(delta));
    m_fDistance = QString::asprintf("%.02f", double(m_fDistance)).toFloat();
    SetText(IDC_DIST, F2(m_fDistance));
    Refresh();
}

void CAttenuationDlg::OnOpen()
{
    QString path;
    if (!CWndPrompts::PromptFileName(&path, TRUE, zk::LoadString(viewstr::IDS_EXPORT_FILTER),
                                     zk::LoadString(viewstr::IDS_EXPORT_EXT), QString(), QString()))
        return;
    CAttenTableFile::Read(path, &m_arrPoints); // a file that cannot be read leaves an empty table
    Refresh();
}

// Refresh has already sorted the points, so the file is written in ascending distance.
void CAttenuationDlg::OnSave()
{
    QString path;
    if (!CWndPrompts::PromptFileName(&path, FALSE, zk::LoadString(viewstr::IDS_EXPORT_FILTER),
                                     zk::LoadString(viewstr::IDS_EXPORT_EXT), QString(), QString()))
        return;
    if (!CAttenTableFile::Write(path, m_arrPoints))
        platform::MessageBox(path, zk::LoadString(locsetup::IDS_INPUT_ERROR), MB_OK | MB_ICONWARNING);
}

void CAttenuationDlg::OnOK()
{
    SetupEnv().SetAtten(m_arrPoints);
    accept();
}

void CAttenuationDlg::paintEvent(QPaintEvent* event)
{
    CIdDialog::paintEvent(event);
    QPainter p(this);
    const QColor frame = Bgr(0x404000);
    p.fillRect(kFrame, frame);
    p.fillRect(kPlot, Bgr(0xE6E6E6));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    p.setFont(font);
    // Sets a white pen and leaves it set, which is why the grid loops choose their line pen again
    // on each turn.
    auto label = [&](const QRect& r, int flags, const QString& text) {
        p.setPen(Qt::white);
        p.drawText(r, flags, text);
    };
    label(QRect(kPlot.left(), kFrame.top(), kPlot.width(), kPlot.top() - 5 - kFrame.top()),
          Qt::AlignHCenter | Qt::AlignBottom, zk::LoadString(IDS_ATT_PLOT_TITLE));
    const double w = kPlot.width(), h = kPlot.height();
    // Distances 0 to 5 span the plot's width and amplitudes 40 to 100 its height, with the larger
    // ones on top. Distance 1 lies at 260 + 321 / 5, rounded to 324, and amplitude 60 at 50 + 321
    // - 20 * 321 / 60 = 264.
    auto X = [&](float d) { return RoundToInt(kPlot.left() + double(d) * w / 5); };
    auto Y = [&](float a) { return RoundToInt(kPlot.top() + h - (double(a) - 40) * h / 60); };
    // Points beyond the axis ranges are kept in the table, and clipping stops them from being
    // drawn over the frame.
    p.setClipRect(kPlot);
    if (!m_arrPoints.empty()) {
        QPolygon area;
        // The filled area continues level from the first point to the left edge and from the last
        // to the right edge, then closes along the bottom.
        area << QPoint(kPlot.left(), Y(m_arrPoints.front().fAmp));
        for (const TAGAttenPoint& pt : m_arrPoints)
            area << QPoint(X(pt.fDist), Y(pt.fAmp));
        area << QPoint(kPlot.right(), Y(m_arrPoints.back().fAmp)) << kPlot.bottomRight() << kPlot.bottomLeft();
        p.setPen(Qt::NoPen);
        p.setBrush(Bgr(0xB4B4B4));
        p.drawPolygon(area);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::red, 2));
        QPolygon curve;
        for (const TAGAttenPoint& pt : m_arrPoints)
            curve << QPoint(X(pt.fDist), Y(pt.fAmp));
        p.drawPolyline(curve);
        for (const QPoint& q : curve)
            p.drawRect(q.x() - 2, q.y() - 2, 5, 5);
    }
    p.setPen(QPen(Qt::blue, 2));
    // Marks the chosen distance and its amplitude. It is drawn after the curve so that it stays
    // visible on top, and appears for an empty table too.
    p.drawRect(X(m_fDistance) - 2, Y(m_fAmplitude) - 2, 5, 5);
    // The axis labels lie outside the plot, so the clip is widened to the frame before they are
    // drawn.
    p.setClipRect(kFrame);
    p.setPen(QPen(frame, 1));
    for (int i = 0; i <= 10; ++i) {
        const int x = kPlot.left() + kPlot.width() * i / 10;
        p.setPen(QPen(frame, 1));
        p.drawLine(x, kPlot.top(), x, kPlot.bottom());
        label(QRect(x - 20, kPlot.bottom() + 5, 40, 16), Qt::AlignHCenter | Qt::AlignTop,
              QString::asprintf("%.1f", i * 0.5));
    }
    for (int j = 0; j <= 12; ++j) {
        const int y = kPlot.top() + kPlot.height() * j / 12;
        p.setPen(QPen(frame, 1));
        p.drawLine(kPlot.left(), y, kPlot.right(), y);
        label(QRect(kFrame.left(), y - 8, kPlot.left() - 5 - kFrame.left(), 16), Qt::AlignRight | Qt::AlignVCenter,
              QString::asprintf("%.f", 100.0 - 5 * j));
    }
}
