/*
 * Lets the user choose how many sensors each channel has and turns these counts into points. The
 * working state is m_pCounts, indexed by channel: OnInitDialog derives it from the incoming
 * points, the buttons raise or lower it through Change, and FillSelected redraws the selected list
 * from it. The available list keeps one row per system channel throughout, so a channel can be
 * added repeatedly. OnOK rebuilds the 2D or 3D point array, carrying over the data of points that
 * still exist.
 */
#include "SensorSelectDlg.h"

#include "SetupEnv.h"
#include "SetupStrings.h"

#include "common/ModuleStrings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace locsetup;

namespace
{
enum : int { IDC_SEL_BOX = 28022, IDC_AVAIL_BOX = 28025, IDC_SEL = 1105, IDC_AVAIL = 1106, IDC_KIND_BOX = 1447,
             IDC_FIRST = 1448, IDC_SECOND = 1449 };

// Makes counts[ch] points for each channel, with images numbered from 0, in order of channel and
// then image. A point whose channel and image occur in old takes over that point's data. If a
// count falls from 3 to 2, images 0 and 1 keep theirs and image 2 is gone. Channels from the given
// channel number upwards yield no points, even when they have a count.
template <typename P>
std::vector<P> Build(const std::vector<int32_t>& counts, uint32_t channels, const std::vector<P>& old)
{
    std::vector<P> points;
    for (uint32_t ch = 0; ch < channels && ch < counts.size(); ++ch) {
        for (int32_t j = 0; j < counts[ch]; ++j) {
            // A sensor without a match in old starts with all its other fields zero.
            P p{};
            p.nChannel = int32_t(ch);
            p.nImage = j;
            for (const P& o : old) {
                if (o.nChannel == p.nChannel && o.nImage == j) {
                    P copy = o;
                    copy.nColor = 0; // the last word is not taken from the old point
                    p = copy;
                    // If old holds duplicates, the first one is used.
                    break;
                }
            }
            points.push_back(p);
        }
    }
    return points;
}
} // namespace

CSensorSelectDlg::CSensorSelectDlg(QWidget* parent) : CIdDialog(parent)
{
    auto* top = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    auto listBox = [this](int boxId, int listId, bool sorted) {
        auto* box = Add(boxId, new QGroupBox(this));
        auto* list = Add(listId, new QListWidget(box));
        // Sorting stays off for both lists because rows are added by ascending channel index,
        // whereas a text sort would put "10" before "2".
        list->setSortingEnabled(false);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setMinimumSize(150, 240);
        (void)sorted; // the available list is filled in channel order, which is its sorted order
        (new QVBoxLayout(box))->addWidget(list);
        return std::pair{box, list};
    };
    auto [selBox, sel] = listBox(IDC_SEL_BOX, IDC_SEL, false);
    auto [availBox, avail] = listBox(IDC_AVAIL_BOX, IDC_AVAIL, true);
    m_pSelList = sel;
    m_pAvailList = avail;
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    auto button = [this, buttons](int id, const QString& text, void (CSensorSelectDlg::*slot)()) {
        auto* b = Add(id, new QPushButton(text, this));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(1132, QStringLiteral("<----"), &CSensorSelectDlg::OnAdd);
    button(1134, QStringLiteral("---->"), &CSensorSelectDlg::OnRemove);
    button(1133, QString(), &CSensorSelectDlg::OnAddAll);
    button(1135, QString(), &CSensorSelectDlg::OnRemoveAll);
    buttons->addStretch(1);
    lists->addWidget(selBox);
    lists->addLayout(buttons);
    lists->addWidget(availBox);
    top->addLayout(lists);
    auto* kind = Add(IDC_KIND_BOX, new QGroupBox(this));
    auto* kl = new QHBoxLayout(kind);
    kl->addWidget(Add(IDC_FIRST, new QRadioButton(kind)));
    kl->addWidget(Add(IDC_SECOND, new QRadioButton(kind)));
    top->addWidget(kind);
    top->addWidget(MakeOkCancel());
    connect(m_pAvailList, &QListWidget::itemDoubleClicked, this, &CSensorSelectDlg::OnAdd);
    connect(m_pSelList, &QListWidget::itemDoubleClicked, this, &CSensorSelectDlg::OnRemove);
}

std::vector<CLocalPoint> CSensorSelectDlg::BuildPoints(const std::vector<int32_t>& counts, uint32_t channels,
                                                       const std::vector<CLocalPoint>& old)
{
    return Build(counts, channels, old);
}

std::vector<CLocalPoint3D> CSensorSelectDlg::BuildPoints3D(const std::vector<int32_t>& counts, uint32_t channels,
                                                           const std::vector<CLocalPoint3D>& old)
{
    return Build(counts, channels, old);
}

void CSensorSelectDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_SENS_CAPTION));
    SetText(IDC_FIRST, zk::LoadString(IDS_SENS_TRIANGULAR));
    SetText(IDC_SECOND, zk::LoadString(IDS_SENS_QUADRANGULAR));
    SetText(IDC_SEL_BOX, zk::LoadString(IDS_SENS_SELECTED));
    SetText(IDC_AVAIL_BOX, zk::LoadString(IDS_SENS_AVAILABLE));
    SetText(1133, zk::LoadString(IDS_SENS_ALL_IN));
    SetText(1135, zk::LoadString(IDS_SENS_ALL_OUT));
    // One count per channel up to the largest channel any point names, so that no point counts
    // outside the array.
    size_t size = std::max<size_t>(m_nChannels, m_nPoints);
    // Guards against a stated point count larger than the array actually in use.
    const size_t n = std::min<size_t>(m_nPoints, Uses3D() ? m_aPoints3D.size() : m_aPoints.size());
    for (size_t i = 0; i < n; ++i) {
        const int32_t ch = Uses3D() ? m_aPoints3D[i].nChannel : m_aPoints[i].nChannel;
        // Negative channels are passed over here and in the counting below, as they cannot index
        // the array. With 8 channels and a point on channel index 11, the array gets 12 entries.
        if (ch >= 0)
            size = std::max(size, size_t(ch) + 1);
    }
    m_pCounts.assign(size, 0);
    m_pAvailList->clear();
    for (uint32_t i = 0; i < m_nChannels; ++i) {
        auto* item = new QListWidgetItem(SetupEnv().ChanName(i));
        // Change finds the channel through this stored number, not through the row.
        item->setData(Qt::UserRole, i);
        m_pAvailList->addItem(item);
    }
    // Must follow the assign above, which sizes the array to cover every channel counted here.
    for (size_t i = 0; i < n; ++i) {
        const int32_t ch = Uses3D() ? m_aPoints3D[i].nChannel : m_aPoints[i].nChannel;
        if (ch >= 0)
            ++m_pCounts[size_t(ch)];
    }
    FillSelected();
    // Type 0 has no choice to offer, so the box and both buttons are hidden. Types 1, 9 and 7 get
    // their own captions below, and other types keep the ones set at the top.
    const bool shown = m_nType != 0;
    for (int id : {IDC_KIND_BOX, IDC_FIRST, IDC_SECOND})
        Control(id)->setVisible(shown);
    if (m_nType == 1 || m_nType == 9) {
        SetText(IDC_KIND_BOX, zk::LoadString(IDS_SENS_ANTENNA_BOX));
        SetText(IDC_FIRST, zk::LoadString(IDS_SENS_ANT_TRIANGULAR));
        SetText(IDC_SECOND, zk::LoadString(IDS_SENS_ANT_QUADRANGULAR));
    } else if (m_nType == 7) {
        SetText(IDC_KIND_BOX, zk::LoadString(IDS_SENS_PICTURE_BOX));
        SetText(IDC_FIRST, zk::LoadString(IDS_SENS_PICTURE_2D));
        SetText(IDC_SECOND, zk::LoadString(IDS_SENS_PICTURE_3D));
    }
    // A stored choice other than 0 or 1 leaves both buttons unchecked, and OnOK then keeps that
    // value. The buttons are set even when hidden, so the choice survives OK for type 0 too.
    SetCheck(IDC_FIRST, m_nAntennaChoice == 0 ? 1 : 0);
    SetCheck(IDC_SECOND, m_nAntennaChoice == 1 ? 1 : 0);
}

// Shows one row per channel with at least one sensor. The count is passed to the name only from 2
// upwards, so a single sensor is requested with 0, as a plain channel is.
void CSensorSelectDlg::FillSelected()
{
    m_pSelList->clear();
    for (size_t i = 0; i < m_pCounts.size(); ++i) {
        const int32_t c = m_pCounts[i];
        if (c < 1)
            continue;
        auto* item = new QListWidgetItem(SetupEnv().ChanName(uint32_t(i), c >= 2 ? uint32_t(c) : 0));
        item->setData(Qt::UserRole, uint32_t(i));
        m_pSelList->addItem(item);
    }
}

// Adds by to the count of each highlighted row's channel, or of every row's when selectedOnly is
// false. Only the counts change here; points are made in OnOK. The selected list is rebuilt
// afterwards and loses its highlighting, while the available list keeps it, so pressing the add
// button twice gives a channel two sensors.
void CSensorSelectDlg::Change(QListWidget* list, bool selectedOnly, int by)
{
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        const uint32_t ch = item->data(Qt::UserRole).toUInt();
        // Counts stop at 0, and a channel beyond the array is ignored.
        if ((!selectedOnly || item->isSelected()) && ch < m_pCounts.size())
            m_pCounts[ch] = std::max(0, m_pCounts[ch] + by);
    }
    FillSelected();
}

void CSensorSelectDlg::OnAdd()
{
    Change(m_pAvailList, true, 1);
}

void CSensorSelectDlg::OnRemove()
{
    Change(m_pSelList, true, -1);
}

void CSensorSelectDlg::OnAddAll()
{
    Change(m_pAvailList, false, 1);
}

// Takes one sensor from each listed channel per press, so a channel with 3 sensors stays listed
// with 2.
void CSensorSelectDlg::OnRemoveAll()
{
    Change(m_pSelList, false, -1);
}

void CSensorSelectDlg::OnOK()
{
    // Saved before the reset below, because it limits how many entries of the old array count as
    // real points.
    const uint32_t oldCount = m_nPoints;
    m_nPoints = 0;
    m_nAntennaChoice = IsChecked(IDC_SECOND) ? 1 : IsChecked(IDC_FIRST) ? 0 : m_nAntennaChoice;
    std::vector<uint32_t> channels;
    if (Uses3D()) {
        // The old points are copied out first, as they are the source of positions and other data
        // for the array that replaces them.
        std::vector<CLocalPoint3D> old(m_aPoints3D.begin(),
                                       m_aPoints3D.begin() + long(std::min<size_t>(oldCount, m_aPoints3D.size())));
        m_aPoints3D = BuildPoints3D(m_pCounts, m_nChannels, old);
        // Only the array in use stays filled, and m_nPoints is its size.
        m_aPoints.clear();
        m_nPoints = uint32_t(m_aPoints3D.size());
        for (const CLocalPoint3D& p : m_aPoints3D)
            channels.push_back(uint32_t(p.nChannel));
    } else {
        std::vector<CLocalPoint> old(m_aPoints.begin(),
                                     m_aPoints.begin() + long(std::min<size_t>(oldCount, m_aPoints.size())));
        m_aPoints = BuildPoints(m_pCounts, m_nChannels, old);
        m_aPoints3D.clear();
        m_nPoints = uint32_t(m_aPoints.size());
        for (const CLocalPoint& p : m_aPoints)
            channels.push_back(uint32_t(p.nChannel));
    }
    const CSetupEnv& env = SetupEnv();
    // Controllers below this version need all channels on one board. The first pair on different
    // boards brings up the warning and leaves the dialog open.
    if (env.ContrVersion() < CSetupEnv::ANY_LINES_VERSION) {
        for (size_t a = 0; a < channels.size(); ++a)
            for (size_t b = a + 1; b < channels.size(); ++b)
                if (!env.IsBoardEqual(channels[a], channels[b])) {
                    platform::MessageBox(zk::LoadString(locsetup::IDS_OTHER_LINES),
                                         zk::LoadString(locsetup::IDS_INPUT_ERROR), MB_OK | MB_ICONWARNING);
                    return;
                }
    }
    accept();
}
