#include "SchemeDlg.h"

#include "SchemeStrings.h"

#include "common/ModuleStrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <numeric>

using namespace schemes;

using namespace vesselctl;

namespace
{
// The room of a picture: tells the dialog when its size changed.
class CPictureRoom : public QWidget
{
public:
    CPictureRoom(QWidget* parent, std::function<void()> resized)
        : QWidget(parent), m_fnResized(std::move(resized))
    {
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_fnResized();
    }

private:
    std::function<void()> m_fnResized;
};

const std::pair<int, uint32_t> kVesselTexts[] = {
    {IDC_OPTIONS, IDS_VES_OPTIONS},
    {IDC_FILTER, IDS_VES_FILTER},
    {IDC_VELOCITY_L, IDS_VES_VELOCITY},
    {IDC_CUTOFF_L, IDS_VES_CUTOFF},
    {IDC_IMAGE_L, IDS_VES_IMAGE_SIZE},
    {IDC_PARAMS_BOX, IDS_VES_PARAMS_BOX},
    {IDC_AUTO, IDS_VES_AUTO},
    {IDC_CHANNEL_L, IDS_VES_CHANNEL_LABEL},
    {IDC_OFFX_L, IDS_VES_OFFSET_X},
    {IDC_OFFY_L, IDS_VES_OFFSET_Y},
    {IDC_REF_L, IDS_VES_RELATIVE},
    {IDC_PAE_L, IDS_VES_SENSOR_OFFSET},
    {IDC_DIRECTION, IDS_VES_DIRECTION},
    {IDC_APPLY, IDS_VES_APPLY},
    {IDC_COORD_BOX, IDS_VES_COORD_BOX},
    {IDC_POS_BOX, IDS_VES_POS_BOX},
    {IDC_CHAN_L, IDS_CYL_CHANNEL},
    {IDC_SHIFT, IDS_VES_SHIFT},
    {IDC_X_L, IDS_VES_X},
    {IDC_Y_L, IDS_VES_Y},
    {IDC_ZONES_BOX, IDS_VES_ZONES_BOX},
    {IDC_EDITOR, IDS_VES_EDITOR},
    {IDC_COUNT_L, IDS_VES_ZONE_COUNT},
    {IDC_NEW, IDS_VES_NEW},
    {IDC_QUADS, IDS_VES_QUADS},
    {IDC_TRIADS, IDS_VES_TRIADS},
};
} // namespace

QLineEdit* CSchemeDlg::AddEdit(int id, int width, bool readOnly)
{
    auto* e = Add(id, new QLineEdit(this));
    e->setFixedWidth(width);
    e->setReadOnly(readOnly);
    return e;
}

QPushButton* CSchemeDlg::AddButton(int id)
{
    auto* b = Add(id, new QPushButton(this));
    b->setAutoDefault(false);
    return b;
}

void CSchemeDlg::AddParamsBox(QBoxLayout* row, int imageLabel, const RowBuilder& secondRow)
{
    auto* params = Add(IDC_PARAMS_BOX, new QGroupBox(this));
    auto* pl = new QGridLayout(params);
    pl->addWidget(Add(IDC_VELOCITY_L, new QLabel(params)), 0, 0);
    pl->addWidget(AddEdit(IDC_VELOCITY, 70), 0, 1);
    if (secondRow) {
        secondRow(*pl, *params);
    } else {
        pl->addWidget(Add(IDC_CUTOFF_L, new QLabel(params)), 1, 0);
        pl->addWidget(AddEdit(IDC_CUTOFF, 70), 1, 1);
    }
    pl->addWidget(Add(imageLabel, new QLabel(params)), 2, 0);
    pl->addWidget(AddEdit(IDC_IMAGE, 70), 2, 1);
    auto* doors = new QHBoxLayout;
    doors->addWidget(AddButton(IDC_FILTER));
    doors->addWidget(AddButton(IDC_OPTIONS));
    pl->addLayout(doors, 3, 0, 1, 2);
    row->addWidget(params);
}

QGroupBox* CSchemeDlg::AddZonesBox(QBoxLayout* row)
{
    auto* zones = Add(IDC_ZONES_BOX, new QGroupBox(this));
    auto* zl = new QGridLayout(zones);
    AddButton(IDC_EDITOR)->setCheckable(true);
    zl->addWidget(Control(IDC_EDITOR), 0, 0, 1, 2);
    zl->addWidget(Add(IDC_COUNT_L, new QLabel(zones)), 0, 2);
    zl->addWidget(AddEdit(IDC_COUNT, 50, true), 0, 3);
    zl->addWidget(AddButton(IDC_PREV), 1, 0);
    zl->addWidget(AddButton(IDC_NEXT), 1, 1);
    zl->addWidget(AddButton(IDC_ADD), 1, 2);
    zl->addWidget(AddButton(IDC_DELETE), 1, 3);
    zl->addWidget(AddEdit(IDC_ZONE, 200, true), 2, 0, 1, 4);
    zl->addWidget(AddButton(IDC_NEW), 3, 0);
    zl->addWidget(Add(IDC_QUADS, new QRadioButton(zones)), 3, 1, 1, 2);
    zl->addWidget(Add(IDC_TRIADS, new QRadioButton(zones)), 3, 3);
    SetText(IDC_PREV, QStringLiteral("<--"));
    SetText(IDC_NEXT, QStringLiteral("-->"));
    SetText(IDC_ADD, QStringLiteral("+"));
    SetText(IDC_DELETE, QStringLiteral("--"));
    row->addWidget(zones);
    return zones;
}

QGridLayout* CSchemeDlg::AddVesselControls(QBoxLayout* top)
{
    // The boxes go side by side, then into as many rows as the screen asks for (ArrangeTopRow).
    m_pTopRows = new QVBoxLayout;
    top->addLayout(m_pTopRows);
    auto* row = new QHBoxLayout;
    m_pTopRows->addLayout(row);
    AddParamsBox(row, IDC_IMAGE_L);

    // Coordinate setting.
    auto* coord = Add(IDC_COORD_BOX, new QGroupBox(this));
    auto* cl = new QGridLayout(coord);
    cl->addWidget(Add(IDC_CHANNEL_L, new QLabel(coord)), 0, 0);
    cl->addWidget(Add(IDC_CHANNELS, new QComboBox(coord)), 0, 1);
    cl->addWidget(Add(IDC_AUTO, new QCheckBox(coord)), 0, 2);
    cl->addWidget(Add(IDC_OFFX_L, new QLabel(coord)), 1, 0);
    cl->addWidget(AddEdit(IDC_OFFX, 70), 1, 1);
    cl->addWidget(Add(IDC_REF_L, new QLabel(coord)), 1, 2);
    cl->addWidget(Add(IDC_REFERENCE, new QComboBox(coord)), 1, 3);
    cl->addWidget(Add(IDC_OFFY_L, new QLabel(coord)), 2, 0);
    cl->addWidget(AddEdit(IDC_OFFY, 70), 2, 1);
    cl->addWidget(Add(IDC_PAE_L, new QLabel(coord)), 2, 2);
    cl->addWidget(AddEdit(IDC_PAE, 70), 2, 3);
    cl->addWidget(AddButton(IDC_DIRECTION), 3, 0, 1, 2);
    cl->addWidget(AddButton(IDC_APPLY), 3, 2, 1, 2);
    row->addWidget(coord);

    // Coordinates of the chosen sensor.
    auto* pos = Add(IDC_POS_BOX, new QGroupBox(this));
    auto* ol = new QGridLayout(pos);
    ol->addWidget(Add(IDC_CHAN_L, new QLabel(pos)), 0, 0);
    ol->addWidget(AddEdit(IDC_CHAN, 70, true), 0, 1);
    ol->addWidget(AddButton(IDC_SHIFT), 0, 2);
    ol->addWidget(Add(IDC_X_L, new QLabel(pos)), 1, 0);
    ol->addWidget(AddEdit(IDC_X, 70, true), 1, 1);
    ol->addWidget(Add(IDC_Y_L, new QLabel(pos)), 2, 0);
    ol->addWidget(AddEdit(IDC_Y, 70, true), 2, 1);
    row->addWidget(pos);

    AddZonesBox(row);
    row->addWidget(MakeOkCancel(true));
    for (int i = 0; i < row->count(); ++i)
        m_arrTopItems.push_back(row->itemAt(i)->widget());
    m_arrTopRowOf.assign(m_arrTopItems.size(), 0);
    return ol;
}

void CSchemeDlg::AddPicture(QBoxLayout* top, QWidget* picture, QSize least)
{
    auto* room = new CPictureRoom(this, [this] { PlacePicture(); });
    room->setMinimumSize(least);
    room->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    picture->setParent(room);
    picture->move(0, 0);
    top->addWidget(room, 1);
}

QSize CSchemeDlg::PictureRoom(const QWidget* picture)
{
    const QWidget* room = picture->parentWidget();
    return room && room->isVisible() ? room->size() : QSize(INT_MAX, INT_MAX);
}

std::vector<int> CSchemeDlg::WrapRows(const std::vector<int>& widths, int spacing, int available)
{
    const size_t n = widths.size();
    std::vector<int> rows(n, 0);
    if (n == 0)
        return rows;
    // The width of items i..j-1 in one row; a row fits when no wider than available or holding one item.
    auto width = [&](size_t i, size_t j) {
        const long long w = std::accumulate(widths.begin() + long(i), widths.begin() + long(j), 0LL) +
                            (long long)spacing * (long long)(j - i - 1);
        return w;
    };
    constexpr long long kNone = LLONG_MAX;
    // best[k][j]: the narrowest widest row of the first j items in k rows; cut[k][j]: its last row's start.
    std::vector<std::vector<long long>> best(n + 1, std::vector<long long>(n + 1, kNone));
    std::vector<std::vector<size_t>> cut(n + 1, std::vector<size_t>(n + 1, 0));
    best[0][0] = 0;
    for (size_t k = 1; k <= n; ++k) {
        for (size_t j = k; j <= n; ++j)
            for (size_t i = k - 1; i < j; ++i) {
                if (best[k - 1][i] == kNone)
                    continue;
                const long long w = width(i, j);
                if (w > available && j - i > 1)
                    continue;
                const long long widest = std::max(best[k - 1][i], w);
                if (widest <= best[k][j]) { // on a tie the later cut: the earlier rows fuller
                    best[k][j] = widest;
                    cut[k][j] = i;
                }
            }
        if (best[k][n] == kNone)
            continue;
        for (size_t j = n, r = k; r > 0; j = cut[r][j], --r)
            for (size_t i = cut[r][j]; i < j; ++i)
                rows[i] = int(r - 1);
        break;
    }
    return rows;
}

void CSchemeDlg::FitToScreen(QSize space)
{
    m_FitScreen = space;
    ArrangeTopRow(space);
}

QSize CSchemeDlg::ScreenSpace() const
{
    if (m_FitScreen.isValid())
        return m_FitScreen;
    const QScreen* s = screen();
    return s ? s->availableGeometry().size() : QSize();
}

void CSchemeDlg::setVisible(bool visible)
{
    // Arranged before the dialog takes its first size, so that it opens no wider than its screen.
    if (visible && !isVisible())
        ArrangeTopRow(ScreenSpace());
    CIdDialog::setVisible(visible);
}

bool CSchemeDlg::event(QEvent* event)
{
    const bool done = CIdDialog::event(event);
    // A box grown or shrunk (its layout asks for a new one) may need the rows shared out anew.
    if (event->type() == QEvent::LayoutRequest && isVisible()) {
        const QSize space = ScreenSpace();
        // The layout has taken the rows shared out at the last request: a dialog that grew past the
        // screen's width before that comes back within it.
        const int most = space.width() - FRAME_WIDTH;
        if (m_bRowsChanged && space.isValid() && width() > most && minimumWidth() <= most)
            resize(most, height());
        m_bRowsChanged = ArrangeTopRow(space);
    }
    return done;
}

bool CSchemeDlg::ArrangeTopRow(QSize space)
{
    if (!m_pTopRows || m_arrTopItems.empty() || !space.isValid())
        return false;
    ensurePolished(); // the sizes as the style will show them
    std::vector<int> widths;
    for (QWidget* w : m_arrTopItems)
        widths.push_back(
            w->isHidden()
                ? 0
                : w->sizeHint().expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize()).width());
    int spacing = m_pTopRows->itemAt(0)->layout()->spacing();
    if (spacing < 0)
        spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    const int available = space.width() - FRAME_WIDTH - margins.left() - margins.right();
    const std::vector<int> rowOf = WrapRows(widths, std::max(spacing, 0), available);
    if (rowOf == m_arrTopRowOf)
        return false;

    // The rows laid anew: the boxes keep their order; several rows are each packed to the left.
    while (QLayoutItem* item = m_pTopRows->takeAt(0)) {
        if (QLayout* row = item->layout())
            while (QLayoutItem* child = row->takeAt(0))
                delete child; // the box stays; only its place in the row goes
        delete item;
    }
    const int rows = rowOf.back() + 1;
    for (int r = 0; r < rows; ++r) {
        auto* row = new QHBoxLayout;
        m_pTopRows->addLayout(row);
        for (size_t i = 0; i < m_arrTopItems.size(); ++i)
            if (rowOf[i] == r)
                row->addWidget(m_arrTopItems[i]);
        if (rows > 1)
            row->addStretch(1);
    }
    m_arrTopRowOf = rowOf;
    return true;
}

void CSchemeDlg::SetVesselTexts(std::initializer_list<int> skip)
{
    for (const auto& [id, ids] : kVesselTexts)
        if (std::find(skip.begin(), skip.end(), id) == skip.end())
            SetText(id, zk::LoadString(ids));
}
