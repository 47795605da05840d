/*
 * Runs the dialog that edits a linear location group: sensor positions along a line, the column
 * setting, the origin shift, the filter and further options. TakeGroup copies the group into
 * members, DoDataExchange moves them to the controls and back, and GiveGroup returns the result.
 * Positions are stored from the left end of the line; the shift and the chosen reference affect
 * the numbers shown. The channel and reference lists follow the order of the sensors, so a change
 * of that order needs FillLists. The mouse edits the same positions on a picture that shares the
 * scale m_dScale.
 */
#include "DetailedInfoDlg.h"

#include "SchemeStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "location/setup/AmpLocWndDlg.h"
#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/ReportImport.h"
#include "location/setup/RunSchemeDialog.h"
#include "location/setup/SchemeBundles.h"
#include "location/setup/SetupEnv.h"
#include "location/setup/ShiftDlg.h"
#include "platform/MsgBox.h"
#include "windows/WndPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace schemes;

namespace
{
enum : int {
    IDC_OPTIONS = 1171, IDC_FILTER = 1170, IDC_PARAMS_BOX = 28006, IDC_VELOCITY_L = 28005, IDC_VELOCITY = 1220,
    IDC_COLMODE = 1028, IDC_COLUMN = 1281, IDC_IMAGE_L = 1033, IDC_IMAGE = 1222, IDC_COORD_BOX = 28061,
    IDC_CHANNELS_L = 28062, IDC_CHANNELS = 1232, IDC_AUTO = 1447, IDC_OFFX_L = 1029, IDC_OFFX = 1233,
    IDC_IMPORT = 1236, IDC_APPLY = 1234, IDC_REF_L = 28064, IDC_REFERENCE = 1448, IDC_PICTURE = 1235,
    IDC_CHAN_L = 28011, IDC_CHAN = 1238, IDC_X_L = 1030, IDC_X = 1237, IDC_PLACE = 1419, IDC_SHIFT = 1418,
    IDC_POS_BOX = 26042,
};
const std::pair<int, uint32_t> kTexts[] = {
    {IDC_OPTIONS, IDS_LIN_OPTIONS},       {IDC_FILTER, IDS_LIN_FILTER},
    {IDC_PARAMS_BOX, IDS_LIN_PARAMS_BOX}, {IDC_VELOCITY_L, IDS_LIN_VELOCITY},
    {IDC_IMAGE_L, IDS_LIN_IMAGE_SIZE},    {IDC_COORD_BOX, IDS_LIN_COORD_BOX},
    {IDC_CHANNELS_L, IDS_LIN_CHANNELS},   {IDC_AUTO, IDS_LIN_AUTO},
    {IDC_OFFX_L, IDS_LIN_OFFSET_X},       {IDC_IMPORT, IDS_LIN_IMPORT},
    {IDC_APPLY, IDS_LIN_APPLY},           {IDC_REF_L, IDS_LIN_RELATIVE},
    {IDC_CHAN_L, IDS_LIN_CHANNEL},        {IDC_X_L, IDS_LIN_X},
    {IDC_PLACE, IDS_LIN_PLACE},           {IDC_SHIFT, IDS_LIN_SHIFT},
    {IDC_POS_BOX, IDS_LIN_POS_BOX},
};
// The index here is the mode held in m_nColumnMode and in the group: 0 a count, 1 and 2
// percentages, 3 millimetres. The range checks in OnOK rely on this order.
constexpr uint32_t IDS_COLUMN_MODES[4] = {IDS_LIN_COLUMN_COUNT, IDS_LIN_COLUMN_PERCENT,
                                          IDS_LIN_COLUMN_PERCENT_RANGE, IDS_LIN_COLUMN_MM};

// Red is in the lowest byte: 0x0000FF becomes red 255, green 0, blue 0.
QColor Bgr(int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

CDetailedInfoDlg::CDetailedInfoDlg(QWidget* parent) : CSchemeDlg(parent), m_FilterDlg(this)
{
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    // The second parameter row: the column setting in the mode the combo box chooses.
    AddParamsBox(row, IDC_IMAGE_L, [this](QGridLayout& grid, QGroupBox& box) {
        m_cbColumns = Add(IDC_COLMODE, new QComboBox(&box));
        grid.addWidget(m_cbColumns, 1, 0);
        grid.addWidget(AddEdit(IDC_COLUMN, 70), 1, 1);
    });

    auto* coord = Add(IDC_COORD_BOX, new QGroupBox(this));
    auto* cl = new QGridLayout(coord);
    cl->addWidget(Add(IDC_CHANNELS_L, new QLabel(coord)), 0, 0);
    m_cbChannels = Add(IDC_CHANNELS, new QComboBox(coord));
    cl->addWidget(m_cbChannels, 0, 1);
    cl->addWidget(Add(IDC_AUTO, new QCheckBox(coord)), 0, 2);
    cl->addWidget(Add(IDC_OFFX_L, new QLabel(coord)), 1, 0);
    cl->addWidget(AddEdit(IDC_OFFX, 70), 1, 1);
    cl->addWidget(AddButton(IDC_IMPORT), 1, 2);
    cl->addWidget(Add(IDC_REF_L, new QLabel(coord)), 2, 0);
    m_cbReference = Add(IDC_REFERENCE, new QComboBox(coord));
    cl->addWidget(m_cbReference, 2, 1);
    cl->addWidget(AddButton(IDC_APPLY), 2, 2);
    row->addWidget(coord);

    auto* pos = Add(IDC_POS_BOX, new QGroupBox(this));
    auto* ol = new QGridLayout(pos);
    ol->addWidget(Add(IDC_CHAN_L, new QLabel(pos)), 0, 0);
    ol->addWidget(AddEdit(IDC_CHAN, 70, true), 0, 1);
    ol->addWidget(Add(IDC_X_L, new QLabel(pos)), 1, 0);
    ol->addWidget(AddEdit(IDC_X, 70, true), 1, 1);
    ol->addWidget(AddButton(IDC_PLACE), 2, 0);
    ol->addWidget(AddButton(IDC_SHIFT), 2, 1);
    row->addWidget(pos);
    row->addWidget(MakeOkCancel(true));
    top->addLayout(row);
    m_pPicture = Add(IDC_PICTURE, new CSchemeCanvas(this));
    m_pPicture->Follow(*this);
    m_pPicture->setMinimumSize(300, 70);
    top->addWidget(m_pPicture, 1);

    // Controls are looked up by id here, so they have to be added first. The combo boxes use
    // activated, which Qt sends for a choice by the user and not for setCurrentIndex, so the
    // handlers can select entries without being called again.
    connect(Ctl<QCheckBox>(IDC_AUTO), &QCheckBox::clicked, this, [this] { DoDataExchange(1); });
    connect(m_cbChannels, &QComboBox::activated, this, &CDetailedInfoDlg::ShowSensor);
    connect(m_cbReference, &QComboBox::activated, this, &CDetailedInfoDlg::ShowSensor);
    connect(m_cbColumns, &QComboBox::activated, this, &CDetailedInfoDlg::OnColumnModeChange);
    connect(Ctl<QPushButton>(IDC_APPLY), &QPushButton::clicked, this, &CDetailedInfoDlg::OnApply);
    connect(Ctl<QPushButton>(IDC_PLACE), &QPushButton::clicked, this, &CDetailedInfoDlg::OnPlaceSensors);
    connect(Ctl<QPushButton>(IDC_IMPORT), &QPushButton::clicked, this, &CDetailedInfoDlg::OnImport);
    connect(Ctl<QPushButton>(IDC_SHIFT), &QPushButton::clicked, this, &CDetailedInfoDlg::OnShift);
    connect(Ctl<QPushButton>(IDC_FILTER), &QPushButton::clicked, this, &CDetailedInfoDlg::OnFilter);
    connect(Ctl<QPushButton>(IDC_OPTIONS), &QPushButton::clicked, this, &CDetailedInfoDlg::OnAdditional);
}

// ---- copy in and out ------------------------------------------------------------------------------------------

void CDetailedInfoDlg::TakeGroup(const CGroup& g, uint32_t systemChannels)
{
    // A negative channel count is taken as 0. The point list is cut to the channel count and
    // m_nSensors then follows the list, so it does not exceed the points that exist.
    m_nSensors = uint32_t(std::max(g.m_nChannels, 0));
    m_arrPoints = g.m_aPoints;
    if (m_arrPoints.size() > m_nSensors)
        m_arrPoints.resize(m_nSensors);
    m_nSensors = uint32_t(m_arrPoints.size());
    m_nLength = g.m_nLength;
    m_nVelocity = uint32_t(std::max(g.m_nVelocity, 0));
    m_nSensorSize = g.m_nSensorSize;
    m_nColumnMode = m_nPrevColumnMode = std::clamp(g.m_nSchemeWord & 0xFFFF, 0, 3);
    // The group keeps a column count in m_nCutoffZone whatever the mode; the dialog works with the
    // mode's own value, and GiveGroup converts it back.
    m_fColumnValue = CLinearScheme::ColumnValue(m_nColumnMode, float(g.m_nCutoffZone), m_nSensors, m_nLength);
    m_nShiftX = g.m_aSchemeOffset[0];
    m_nShiftY = g.m_aSchemeOffset[1];
    m_Options = g;
    CSchemeBundles::FillFilter(m_FilterDlg, g, 1, systemChannels);
    m_bFilterConfirmed = 0;
}

void CDetailedInfoDlg::GiveGroup(CGroup& g) const
{
    CGroup out = m_Options;
    out.m_aPoints = m_arrPoints;
    out.m_nVelocity = int32_t(m_nVelocity);
    out.m_nSensorSize = m_nSensorSize;
    out.m_nCutoffZone = RoundToInt(CLinearScheme::ColumnCount(m_nColumnMode, m_fColumnValue, m_nSensors, m_nLength));
    // Just the low half is replaced: a word of 0x00010000 with mode 2 becomes 0x00010002, and the
    // linear time setting in the high half survives.
    out.m_nSchemeWord = (m_Options.m_nSchemeWord & ~0xFFFF) | (m_nColumnMode & 0xFFFF);
    out.m_aSchemeOffset = {m_nShiftX, m_nShiftY};
    if (m_bFilterConfirmed)
        CSchemeBundles::TakeFilter(m_FilterDlg, out);
    g = std::move(out);
}

int CDetailedInfoDlg::Edit(CLinearLocSetupDlg& setup, CGroup& g)
{
    return RunSchemeDialog<CDetailedInfoDlg>(setup, g);
}

// ---- opening and exchange ---------------------------------------------------------------------------------------

QString CDetailedInfoDlg::SensorName(const CLocalPoint& p) const
{
    return SetupEnv().ChanName(uint32_t(p.nChannel), uint32_t(std::max(p.nImage, 0)));
}

// The reference list holds the origin at 0, the n sensors at 1 to n, the left end at n + 1 and the
// right end at n + 2; Reference relies on these positions. Both selections go back to the first
// entry.
void CDetailedInfoDlg::FillLists()
{
    m_cbReference->clear();
    m_cbChannels->clear();
    m_cbReference->addItem(zk::LoadString(IDS_LIN_ORIGIN));
    const QString item = zk::LoadString(IDS_ITEM), ref = zk::LoadString(IDS_LIN_SENSOR_REF);
    for (const CLocalPoint& p : m_arrPoints) {
        const QString name = SensorName(p);
        m_cbChannels->addItem(QString(item).replace(QStringLiteral("%s"), name));
        m_cbReference->addItem(QString(ref).replace(QStringLiteral("%s"), name));
    }
    m_cbReference->addItem(zk::LoadString(IDS_LIN_LEFT_END));
    m_cbReference->addItem(zk::LoadString(IDS_LIN_RIGHT_END));
    m_cbChannels->setCurrentIndex(0);
    m_cbReference->setCurrentIndex(0);
}

void CDetailedInfoDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_LIN_CAPTION));
    for (const auto& [id, ids] : kTexts)
        SetText(id, zk::LoadString(ids));
    m_cbColumns->clear();
    for (uint32_t ids : IDS_COLUMN_MODES)
        m_cbColumns->addItem(zk::LoadString(ids));
    m_cbColumns->setCurrentIndex(m_nColumnMode);
    // The drawn line leaves 10 pixels at the left and 45 at the right: a picture 655 wide and a
    // length of 3000 give a scale of 0.2. A length of 0 gets scale 1, as OnMouseMove divides by
    // it.
    m_dScale = m_nLength > 0 ? (m_pPicture->width() - 55) / double(m_nLength) : 1;
    FillLists();
    m_bDrag = m_bHover = 0;
    // The text is remembered as shown. While it is unchanged the float stays in use as it is;
    // reading the text back would bring in the rounding of its format.
    m_strColumn = m_strLastColumn = CLinearScheme::FormatColumnValue(m_nColumnMode, m_fColumnValue);
    m_Units.Update();
    m_Units.m_arrEdits = {Ctl<QLineEdit>(IDC_OFFX), Ctl<QLineEdit>(IDC_X)};
    m_Units.m_arrValues = {&m_nOffsetX, &m_nSensorX};
    m_Units.m_arrStatics = {Ctl<QLabel>(IDC_OFFX_L), Ctl<QLabel>(IDC_X_L)};
    m_Units.m_arrCombos = {m_cbColumns};
    m_Units.RelabelStatics();
    m_Units.RelabelComboItems();
    // The controls must be filled before ShowSensor, which starts by reading them back into the
    // members.
    DoDataExchange(0);
    ShowSensor();
}

bool CDetailedInfoDlg::DoDataExchange(int store)
{
    if (!store) {
        ShowInt(IDC_VELOCITY, m_nVelocity);
        ShowInt(IDC_IMAGE, m_nSensorSize);
        SetText(IDC_CHAN, m_strChannel);
        SetCheck(IDC_AUTO, m_bAuto ? 1 : 0);
        m_cbColumns->setCurrentIndex(m_nColumnMode);
        SetText(IDC_COLUMN, m_strColumn);
        m_ShownCoords.Exchange(m_Units, 0);
        return true;
    }
    int64_t v = 0;
    // The chain stops at the first refused number, which leaves its member and the later one
    // unchanged, while the other controls are read in any case. The channel name is shown but not
    // read back.
    bool ok = SaveInt(IDC_VELOCITY, 0, 10000, &v);
    if (ok)
        m_nVelocity = uint32_t(v);
    if (ok && (ok = SaveInt(IDC_IMAGE, 0, 1000, &v)))
        m_nSensorSize = int32_t(v);
    m_bAuto = IsChecked(IDC_AUTO) ? 1 : 0;
    m_nColumnMode = std::max(m_cbColumns->currentIndex(), 0);
    m_strColumn = Text(IDC_COLUMN);
    m_ShownCoords.Exchange(m_Units, 1);
    return ok;
}

// ---- columns --------------------------------------------------------------------------------------------------------

void CDetailedInfoDlg::OnColumnModeChange()
{
    DoDataExchange(1);
    if (m_strColumn != m_strLastColumn)
        m_fColumnValue = m_strColumn.toFloat();
    // The typed value still means the previous mode, while m_nColumnMode already holds the new
    // one. The column count is the common measure: the old value becomes a count, and the count a
    // value in the new mode.
    const float c = CLinearScheme::ColumnCount(m_nPrevColumnMode, m_fColumnValue, m_nSensors, m_nLength);
    m_fColumnValue = CLinearScheme::ColumnValue(m_nColumnMode, c, m_nSensors, m_nLength);
    m_strColumn = m_strLastColumn = CLinearScheme::FormatColumnValue(m_nColumnMode, m_fColumnValue);
    m_nPrevColumnMode = m_nColumnMode;
    DoDataExchange(0);
}

// ---- sensors ---------------------------------------------------------------------------------------------------------

int32_t CDetailedInfoDlg::Reference() const
{
    const int j = m_cbReference->currentIndex();
    // With three sensors, index 0 or no selection gives the origin, 1 to 3 a sensor, 4 the left
    // end and 5 the right end.
    if (j <= 0)
        return m_nShiftX;
    if (size_t(j) <= m_arrPoints.size())
        return m_arrPoints[size_t(j - 1)].nX;
    return size_t(j) == m_arrPoints.size() + 1 ? 0 : m_nLength;
}

// Reads the controls first, so that a velocity or column value typed meanwhile is not lost when
// everything is written back at the end. A sensor at 1200 with the origin at 200 and a reference
// at 500 shows offset 700 and X 1000.
void CDetailedInfoDlg::ShowSensor()
{
    DoDataExchange(1);
    const int i = m_cbChannels->currentIndex();
    if (i >= 0 && size_t(i) < m_arrPoints.size()) {
        const CLocalPoint& p = m_arrPoints[size_t(i)];
        m_nOffsetX = p.nX - Reference();
        m_nSensorX = p.nX - m_nShiftX;
        m_strChannel = SensorName(p);
    }
    DoDataExchange(0);
}

void CDetailedInfoDlg::OnApply()
{
    DoDataExchange(1);
    const int i = m_cbChannels->currentIndex();
    if (i < 0 || size_t(i) >= m_arrPoints.size())
        return;
    const int32_t r = Reference();
    // The sum is taken in 64 bits, as a large typed offset could overflow 32 before the range
    // test.
    const int64_t d = int64_t(r) + m_nOffsetX;
    if (d < 0 || d > m_nLength) {
        m_nOffsetX = m_arrPoints[size_t(i)].nX - r;
        DoDataExchange(0);
        platform::MessageBox(zk::LoadString(schemes::IDS_INPUT_ERROR), zk::LoadString(schemes::IDS_INPUT_ERROR),
                             MB_OK | MB_ICONWARNING);
        return;
    }
    m_arrPoints[size_t(i)].nX = int32_t(d);
    // The sensor just placed becomes the reference (entry i + 1, after the origin) and the next
    // one is selected, so a chain of distances can be typed in turn. With three sensors the
    // selection runs 0, 1, 2 and back to 0. The signed cast lets a single sensor give 1 - 2 = -1
    // instead of wrapping.
    if (m_bAuto) {
        m_cbReference->setCurrentIndex(i + 1);
        m_cbChannels->setCurrentIndex(i > int(m_nSensors) - 2 ? 0 : i + 1);
    }
    ShowSensor();
    m_pPicture->update();
}

void CDetailedInfoDlg::OnPlaceSensors()
{
    CLinearScheme::PlaceSensors(m_arrPoints, m_nLength);
    FillLists();
    ShowSensor();
    m_pPicture->update();
}

void CDetailedInfoDlg::OnImport()
{
    QString path;
    if (!CWndPrompts::PromptFileName(&path, TRUE, zk::LoadString(viewstr::IDS_EXPORT_FILTER),
                                     zk::LoadString(viewstr::IDS_EXPORT_EXT), QString(), QString()))
        return;
    ImportFile(path);
}

void CDetailedInfoDlg::ImportFile(const QString& path)
{
    const auto r = CLinearScheme::Import(path, m_arrPoints, m_nLength, [](int32_t channel, int32_t image) {
        return SetupEnv().BoardChanName(uint32_t(channel), uint32_t(std::max(image, 0)));
    });
    ReportImport(r.opened, r.skipped, path, IDS_LIN_OPEN_FAILED, IDS_LIN_IMPORT_SKIPPED);
    ShowSensor();
    m_pPicture->update();
}

void CDetailedInfoDlg::OnShift()
{
    CShiftDlg dlg(this);
    dlg.m_nShiftX = m_nShiftX;
    dlg.m_nShiftY = m_nShiftY;
    dlg.m_bEnableY = 0;
    dlg.m_bEnableZ = 0;
    if (dlg.DoModal() != IDOK)
        return;
    // The sensors stay where they are and the origin moves, so the filter's bounds, counted from
    // it, go the other way. Moving the origin from 0 to 200 turns an upper bound of 1000 into 800
    // and a lower one of 0 into -200. An upper bound of 0 counts as not set and becomes the right
    // end seen from the new origin.
    const int32_t x0 = m_nShiftX, x1 = dlg.m_nShiftX;
    m_nShiftX = dlg.m_nShiftX;
    m_nShiftY = dlg.m_nShiftY;
    m_FilterDlg.m_nXHigh = m_FilterDlg.m_nXHigh != 0 ? m_FilterDlg.m_nXHigh + x0 - x1 : m_nLength - x1;
    m_FilterDlg.m_nXLow += x0 - x1;
    ShowSensor();
    update();
    m_pPicture->update();
}

void CDetailedInfoDlg::OnFilter()
{
    if (!m_FilterDlg.m_bFilterX && m_FilterDlg.m_nXHigh == 0)
        m_FilterDlg.m_nXHigh = m_nLength;
    // A filter confirmed once stays confirmed when a later run is cancelled.
    if (m_FilterDlg.DoModal() == IDOK)
        m_bFilterConfirmed = 1;
    m_FilterDlg.m_Units.m_arrEdits.clear();
    m_FilterDlg.m_Units.m_arrValues.clear();
    m_FilterDlg.m_Units.m_arrStatics.clear();
}

void CDetailedInfoDlg::OnAdditional()
{
    CAmpLocWndDlg dlg(this);
    CSchemeBundles::FillOptions(dlg, m_Options);
    // The linear location against time is the high half of the column-mode word.
    dlg.m_bModelWindow = 0;
    dlg.m_bLinearTimeWindow = (m_Options.m_nSchemeWord >> 16) & 0xFFFF;
    dlg.m_bOfferLinearTime = 1;
    dlg.m_pGroupNames = m_pPictureNames;
    dlg.m_pGroupIds = m_pPictureIds;
    dlg.m_nMaxDistance = m_nLength;
    if (dlg.m_PackFilter.nDuration == 0)
        dlg.m_PackFilter.nDuration = uint32_t(m_nLength);
    if (dlg.DoModal() != IDOK)
        return;
    // The word is kept from before TakeOptions, so that its low half comes through whatever the
    // bundle writes; the high half is the dialog's answer. 0x00010002 with the time window turned
    // off becomes 0x00000002.
    const int32_t word = m_Options.m_nSchemeWord;
    CSchemeBundles::TakeOptions(dlg, m_Options);
    m_Options.m_nSchemeWord = (word & 0xFFFF) | ((dlg.m_bLinearTimeWindow & 0xFFFF) << 16);
}

void CDetailedInfoDlg::OnOK()
{
    // The sensors go back in ascending order of position.
    CLinearScheme::SortByPosition(m_arrPoints);
    DoDataExchange(1);
    if (m_strColumn != m_strLastColumn)
        m_fColumnValue = m_strColumn.toFloat();
    QString refused;
    // Text that is no number gives 0 from toFloat and is refused here too. Mode 0 has no check;
    // the upper limits themselves, 100 percent and the full length, are accepted.
    if ((m_nColumnMode == 1 || m_nColumnMode == 2) && (m_fColumnValue <= 0 || m_fColumnValue > 100))
        refused = zk::LoadString(IDS_LIN_PERCENT_RANGE);
    else if (m_nColumnMode == 3 && (m_fColumnValue <= 0 || m_fColumnValue > float(m_nLength)))
        refused = zk::LoadString(IDS_LIN_MM_RANGE) + QString::asprintf("%.0f", double(m_nLength));
    // The sort above may have changed the order, and a refusal leaves the dialog open, so the
    // lists have to match m_arrPoints again.
    FillLists();
    if (!refused.isEmpty()) {
        platform::MessageBox(refused, QString(), MB_OK);
        auto* e = Ctl<QLineEdit>(IDC_COLUMN);
        e->setFocus();
        e->selectAll();
        return;
    }
    accept();
}

// ---- mouse ---------------------------------------------------------------------------------------------------------

bool CDetailedInfoDlg::HitsMarker(size_t i, QPoint mouse) const
{
    // The same 10 by 10 square in which DrawScheme puts the marker, its middle at px + 10 for the
    // left margin. The right and bottom edges are excluded.
    const int px = RoundToInt(m_arrPoints[i].nX * m_dScale);
    return mouse.x() >= px + 5 && mouse.x() < px + 15 && mouse.y() >= 30 && mouse.y() < 40;
}

// The first hit wins, which is the lowest index. The sensor is selected in the channel list before
// ShowSensor, so that the fields show the one about to be dragged.
void CDetailedInfoDlg::OnLButtonDown(QPoint mouse)
{
    for (size_t i = 0; i < m_arrPoints.size(); ++i) {
        if (!HitsMarker(i, mouse))
            continue;
        DoDataExchange(1);
        m_bDrag = 1;
        m_cbChannels->setCurrentIndex(int(i));
        ShowSensor();
        m_nDragSensor = int32_t(i);
        m_pPicture->setCursor(Qt::PointingHandCursor);
        DoDataExchange(0);
        return;
    }
}

void CDetailedInfoDlg::OnMouseMove(QPoint mouse)
{
    if (m_bDrag && m_nDragSensor >= 0 && size_t(m_nDragSensor) < m_arrPoints.size()) {
        // The mouse is held to the drawn line, so b runs from 0 to the length: at width 655 and
        // length 3000, x = 310 gives 300 / 0.2 = 1500. The inner max keeps the upper limit from
        // falling below 10, a case in which std::clamp is undefined.
        const int x = std::clamp(mouse.x(), 10, std::max(10, m_pPicture->width() - 45));
        const int32_t b = RoundToInt((x - 10) / m_dScale);
        // A sensor that is its own reference has offset 0; Reference would still return its
        // position from before this move, as nX is written further down.
        m_nOffsetX = m_cbReference->currentIndex() == m_cbChannels->currentIndex() + 1 ? 0 : b - Reference();
        m_nSensorX = b - m_nShiftX;
        m_arrPoints[size_t(m_nDragSensor)].nX = b;
        DoDataExchange(0);
        m_pPicture->setCursor(Qt::PointingHandCursor);
        m_pPicture->update();
        return;
    }
    for (size_t i = 0; i < m_arrPoints.size(); ++i)
        if (HitsMarker(i, mouse)) {
            m_bHover = 1;
            m_pPicture->setCursor(Qt::PointingHandCursor);
            return;
        }
    if (m_bHover) {
        m_bHover = 0;
        m_pPicture->unsetCursor();
    }
}

void CDetailedInfoDlg::OnLButtonUp(QPoint)
{
    if (!m_bDrag)
        return;
    m_bDrag = 0;
    m_pPicture->unsetCursor();
    // m_nSensorX counts from the origin, so the shift is added back. After a press without a move
    // it still holds what ShowSensor set, and the sensor stays put.
    if (m_nDragSensor >= 0 && size_t(m_nDragSensor) < m_arrPoints.size())
        m_arrPoints[size_t(m_nDragSensor)].nX = m_nSensorX + m_nShiftX;
    DoDataExchange(0);
}

// ---- drawing ---------------------------------------------------------------------------------------------------------

void CDetailedInfoDlg::resizeEvent(QResizeEvent* event)
{
    CIdDialog::resizeEvent(event);
    if (m_pPicture && m_nLength > 0)
        m_dScale = (m_pPicture->width() - 55) / double(m_nLength);
    m_Bitmap = QImage();
}

void CDetailedInfoDlg::Redraw()
{
    const QSize size = m_pPicture->size();
    if (m_Bitmap.size() != size)
        m_Bitmap = QImage(size, QImage::Format_RGB32);
    if (m_nLength > 0)
        m_dScale = (size.width() - 55) / double(m_nLength);
    QPainter dc(&m_Bitmap);
    DrawScheme(dc);
}

void CDetailedInfoDlg::DrawScheme(QPainter& dc)
{
    const int width = m_Bitmap.width();
    dc.fillRect(m_Bitmap.rect(), QColor(190, 190, 190));
    dc.save();
    dc.setPen(QColor(70, 70, 70));
    const QFontMetrics fm(dc.font());
    dc.drawLine(10, 35, width - 45, 35);
    for (int i = 0; i <= 4; ++i) {
        const int px = RoundToInt((width - 55) * 0.25 * i) + 10;
        dc.drawLine(px, 35, px, 40);
        // Labels count from the origin: length 3000 and shift 200 give -200, 550, 1300 and 2050.
        // The tick at the right end has none.
        if (i <= 3)
            dc.drawText(px, 45 + fm.ascent(), m_Units.FormatLength(m_nLength * 0.25 * i - m_nShiftX, 0));
    }
    dc.setPen(Qt::black);
    // Drawn from last to first, so that of overlapping markers the lowest index ends on top, the
    // one OnLButtonDown picks.
    for (size_t k = m_arrPoints.size(); k-- > 0;) {
        const CLocalPoint& p = m_arrPoints[k];
        const int px = RoundToInt(p.nX * m_dScale);
        dc.setBrush(Bgr(p.nColor));
        dc.drawEllipse(QRect(px + 5, 30, 10, 10));
        dc.drawText(px + 5, 12 + fm.ascent() - fm.height() / 2, SensorName(p));
    }
    dc.restore();
}
