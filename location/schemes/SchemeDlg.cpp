/*
 * Builds the controls that the scheme dialogs share and keeps them within the screen. The Add
 * helpers create each control under its number, and the texts are set afterwards by the same
 * number from one table. AddVesselControls hands its finished rows of boxes to m_TopRows, which is
 * then told of visibility changes, events and screen sizes so that it can rearrange them. The
 * picture lives apart from those rows, in a room widget that calls PlacePicture back.
 */
#include "SchemeDlg.h"

#include "SchemeStrings.h"

#include "common/ModuleStrings.h"
#include "location/setup/SchemeCanvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

using namespace schemes;

using namespace vesselctl;

namespace
{

// Pairs a control number with the number of its string. The order of the rows has no effect, since
// SetVesselTexts handles each one alone. The four zone buttons with signs for captions are not
// listed because AddZonesBox gives them literal texts.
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

// The edit starts as a child of the dialog; adding it to the grid of a group box makes Qt move it
// into that box, so callers need not pass the box.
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
    // Push buttons in a Qt dialog are auto-default unless told otherwise, and one with the focus
    // would then react to Enter in place of OK.
    b->setAutoDefault(false);
    return b;
}

// The grid rows are fixed: velocity in 0, the second row in 1, the image size in 2 and the buttons
// in 3. A secondRow callback therefore has to stay in row 1, or its controls would share cells
// with those added after it.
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
    // The two buttons get a layout of their own across both columns, so their widths do not set
    // the widths of the label and edit columns.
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
    // setCheckable returns nothing, so the button is fetched again by its number for the grid.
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
    // Both radio buttons have the zone box as parent, which makes Qt treat them as one exclusive
    // choice.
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
    // The boxes go side by side, then into as many rows as the screen asks for.
    auto* rows = new QVBoxLayout;
    top->addLayout(rows);
    auto* row = new QHBoxLayout;
    rows->addLayout(row);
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
    // Handed over last, when the four boxes and the OK/Cancel column are all in the row.
    m_TopRows.Take(rows);
    // In the returned grid, column 2 of rows 1 and 2 and the rows from 3 down are free for the
    // caller's control.
    return ol;
}

void CSchemeDlg::AddPicture(QBoxLayout* top, QWidget* picture, QSize least)
{
    // The picture is in no layout, so its own size does not reach the dialog's layout; the room's
    // minimum size does. The stretch of 1 lets the room take the spare space ahead of items
    // without stretch.
    auto* room = new CCanvasRoom(this, [this] { PlacePicture(); });
    room->setMinimumSize(least);
    picture->setParent(room);
    picture->move(0, 0);
    top->addWidget(room, 1);
}

QSize CSchemeDlg::PictureRoom(const QWidget* picture)
{
    const QWidget* room = picture->parentWidget();
    // INT_MAX in both directions stands for "no limit", so a caller can take the smaller of this
    // and its wanted size without a special case. The parent is the room only after AddPicture has
    // run.
    return room && room->isVisible() ? room->size() : QSize(INT_MAX, INT_MAX);
}

void CSchemeDlg::FitToScreen(QSize space)
{
    m_TopRows.FitToScreen(*this, space);
}

void CSchemeDlg::setVisible(bool visible)
{
    // Goes before the base call, so that the rows can be arranged before the window appears.
    m_TopRows.OnSetVisible(*this, visible);
    CIdDialog::setVisible(visible);
}

bool CSchemeDlg::event(QEvent* event)
{
    // The base handles the event first, so m_TopRows sees the state after it; the base's answer is
    // returned unchanged.
    const bool done = CIdDialog::event(event);
    m_TopRows.OnEvent(*this, *event);
    return done;
}

// Needs the label to exist already, otherwise it does nothing. Hints of 40, 65 and 52 pixels give
// a minimum width of 65. A longer text that is not in the list can still widen the label.
void CSchemeDlg::ReserveLabelWidth(int id, const QStringList& texts)
{
    auto* label = Ctl<QLabel>(id);
    if (!label)
        return;
    // Applies the style and its font first; a hint taken before that could differ from the width
    // on screen.
    label->ensurePolished();
    const QString shown = label->text();
    int widest = 0;
    for (const QString& text : texts) {
        label->setText(text);
        widest = std::max(widest, label->sizeHint().width());
    }
    // The label itself was used for measuring, so the text it showed is put back.
    label->setText(shown);
    label->setMinimumWidth(widest);
}

void CSchemeDlg::KeepRoomWhenHidden(std::initializer_list<int> ids)
{
    for (int id : ids)
        if (QWidget* w = Control(id)) {
            // sizePolicy() returns a copy, so the changed policy has to be set again to take
            // effect.
            QSizePolicy policy = w->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            w->setSizePolicy(policy);
        }
}

void CSchemeDlg::SetVesselTexts(std::initializer_list<int> skip)
{
    // A control named in skip keeps the text it has, which lets a dialog give it one of its own.
    for (const auto& [id, ids] : kVesselTexts)
        if (std::find(skip.begin(), skip.end(), id) == skip.end())
            SetText(id, zk::LoadString(ids));
}
