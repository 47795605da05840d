// The base of the scheme dialogs: the controls their templates share, built in code under their
// numbers. Every scheme dialog has the parameter box (velocity, a second row of its own, the sensor
// image size, the location filter and additional options) and, but for the linear one, the zone
// box; the vessel template (cylinder, cone, head, sector and cube sphere) adds the coordinate and
// position boxes and one text table for them all.
#pragma once

#include "location/setup/BoxRows.h"
#include "location/setup/IdDialog.h"

#include <QSize>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QBoxLayout;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Control numbers of the vessel template; the parameter and zone boxes of the others use the same.
namespace vesselctl
{
// clang-format off
enum : int {
    IDC_OPTIONS = 1171, IDC_FILTER = 1170, IDC_PARAMS_BOX = 28006, IDC_VELOCITY_L = 28005,
    IDC_VELOCITY = 1220, IDC_CUTOFF_L = 1031, IDC_CUTOFF = 1221, IDC_IMAGE_L = 28065, IDC_IMAGE = 1222,
    IDC_COORD_BOX = 28061,
    IDC_CHANNEL_L = 28062, IDC_CHANNELS = 1232, IDC_OFFX_L = 1400, IDC_OFFX = 1233, IDC_AUTO = 1447,
    IDC_REF_L = 1449, IDC_REFERENCE = 1448, IDC_OFFY_L = 1401, IDC_OFFY = 1236, IDC_PAE_L = 1451,
    IDC_PAE = 1223, IDC_DIRECTION = 1105, IDC_APPLY = 1234, IDC_PICTURE = 1235, IDC_POS_BOX = 28066,
    IDC_CHAN_L = 1068, IDC_CHAN = 1238, IDC_SHIFT = 1418, IDC_X_L = 1445, IDC_X = 1278, IDC_Y_L = 1446,
    IDC_Y = 1279, IDC_EXCHANGE = 1237, IDC_ZONES_BOX = 28067, IDC_EDITOR = 1291, IDC_COUNT_L = 28068,
    IDC_COUNT = 1239, IDC_PREV = 1293, IDC_NEXT = 1294, IDC_ADD = 1297, IDC_DELETE = 1296, IDC_ZONE = 1295,
    IDC_NEW = 1481, IDC_QUADS = 1450, IDC_TRIADS = 1012,
};
// clang-format on
} // namespace vesselctl

class CSchemeDlg : public CIdDialog
{
    Q_OBJECT
public:
    explicit CSchemeDlg(QWidget* parent = nullptr) : CIdDialog(parent) {}

    // Lays the top row of boxes out for a screen of that size (the space the desktop leaves for
    // windows, frame included): in one row when it fits, else in as few rows as fit, the widest as
    // narrow as it can be. Opening the dialog does it for the screen it opens on, or for the size
    // given here once this was called, and the shown dialog does it again whenever its boxes
    // change their size (a text set, a control shown or hidden).
    void FitToScreen(QSize space);
    void setVisible(bool visible) override;

protected:
    QLineEdit* AddEdit(int id, int width, bool readOnly = false);
    // A push button that never takes Enter from the dialog's OK.
    QPushButton* AddButton(int id);
    // The parameter box into row: velocity (row 0), the second row as secondRow builds it into the
    // box's grid (none: the cut-off zone), the sensor image size under label imageLabel and the
    // filter and options buttons.
    using RowBuilder = std::function<void(QGridLayout& grid, QGroupBox& box)>;
    void AddParamsBox(QBoxLayout* row, int imageLabel, const RowBuilder& secondRow = {});
    // The zone box into row: editor switch and count, the four zone buttons, the zone text, "new
    // zones" and the two shapes.
    QGroupBox* AddZonesBox(QBoxLayout* row);

    // The vessel template's row into top: parameters with the cut-off zone, coordinate setting,
    // coordinates of the chosen sensor (its grid returned, for a control of the caller's own), zones
    // and OK/Cancel.
    QGridLayout* AddVesselControls(QBoxLayout* top);
    // The vessel template's texts, but for the ids in skip.
    void SetVesselTexts(std::initializer_list<int> skip = {});
    // The label keeps the width of the widest of the texts it takes while the dialog is open, and
    // the controls keep their room while hidden: the chosen channel or belt then changes no box's
    // size, and the dialog neither widens past its screen nor jumps about.
    void ReserveLabelWidth(int id, const QStringList& texts);
    void KeepRoomWhenHidden(std::initializer_list<int> ids);

    // The picture into top, in a room of its own that takes the rest of the dialog and is never
    // smaller than least. The picture sits at the room's top left, sized by PlacePicture whenever the
    // room changes; its size never holds the dialog larger than the controls and least ask for.
    void AddPicture(QBoxLayout* top, QWidget* picture, QSize least);
    // Sizes the picture to the room the dialog gives it.
    virtual void PlacePicture() {}
    // The most the picture may take: its room, once shown (before, the room has no size of its own).
    static QSize PictureRoom(const QWidget* picture);

    bool event(QEvent* event) override;

private:
    CBoxRows m_TopRows; // the top boxes in the rows the screen asks for
};
