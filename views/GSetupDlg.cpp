/*
 * Lets the operator change how one plot looks, for a 2-D graph window (mode 0) or a 3-D plot
 * (other modes). Build creates the controls and files them by id; the first showing then runs
 * OnInitDialog, which fills them from the members and enables or hides them by mode and graph
 * type. Check boxes, radio buttons, colours and the picture only change members, which the caller
 * reads after OK. Clearing, restoring, smoothing, the radius, the imported line and "apply to all"
 * act at once, and Cancel does not take them back. 3-D commands go out through callbacks, 2-D ones
 * straight to the graph.
 */
#include "GSetupDlg.h"

#include "ColorRef.h"
#include "GraphWnd.h"
#include "ImportLine.h"
#include "ImportPicture.h"
#include "ScaleWnd.h"
#include "ViewFrame.h"
#include "ViewMessages.h"
#include "ViewStrings.h"
#include "WindowDialog.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "kernel/Kernel.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QEvent>

#include <algorithm>

namespace
{

// A group box drawn round controls that are not its children, as a dialog's group box is a frame
// beside its controls: disabling the box greys only its frame and title, and the controls inside
// keep their own state (a 3-D plot greys the location group and keeps its «Очистить» and «Вернуть»
// usable). The controls stand on the inside of the box; hiding the box hides them with it.
class CFramedControls : public QWidget
{
public:
    CFramedControls(QGroupBox* box, QWidget* inside, QWidget* parent)
        : QWidget(parent), m_pBox(box), m_pInside(inside)
    {
        box->setParent(this);
        inside->setParent(this);
        // Box and controls are siblings here, so the controls must be raised above the box to be
        // visible and to get the mouse.
        inside->raise();
        box->installEventFilter(this);
        setSizePolicy(box->sizePolicy());
    }
    QSize sizeHint() const override
    {
        // The room the controls want plus the frame and title of the box, but never less than the
        // box needs for its own title.
        return m_pInside->sizeHint().grownBy(m_pBox->contentsMargins()).expandedTo(m_pBox->minimumSizeHint());
    }
    QSize minimumSizeHint() const override
    {
        return m_pInside->minimumSizeHint().grownBy(m_pBox->contentsMargins()).expandedTo(m_pBox->minimumSizeHint());
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The box is sized first because its contentsRect, the space left inside frame and title,
        // follows from its new size.
        m_pBox->setGeometry(rect());
        m_pInside->setGeometry(m_pBox->contentsRect());
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // These two events come when the box itself is hidden or shown, not when a window further
        // up is. Hide(IDC_LOC_GROUP) thus takes the whole frame with its buttons out of the
        // layout, though it only names the box.
        if (watched == m_pBox) {
            if (event->type() == QEvent::HideToParent)
                setVisible(false);
            else if (event->type() == QEvent::ShowToParent)
                setVisible(true);
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QGroupBox* m_pBox;
    QWidget* m_pInside;
};

} // namespace

// Mode 0 expects a CGraphWnd; with any other widget m_pGraph stays null and the 2-D commands do
// nothing. The caller sets the remaining members between construction and the first showing, since
// the controls are filled only then.
CGSetupDlg::CGSetupDlg(QWidget* plot, int mode, int variant, int option)
    : QDialog(WindowDialogOwner(plot)), m_n3DMode(mode), m_n3DVariant(variant), m_n3DOption(option)
{
    if (mode == 0) {
        m_pGraph = qobject_cast<CGraphWnd*>(plot);
        if (m_pGraph)
            m_clrBack = m_pGraph->m_crBack;
    } else {
        m_p3DGraph = plot;
    }
    Build();
    EndDialogWithWindow(*this, plot);
}

CGSetupDlg::~CGSetupDlg() = default;

// Each control that other methods need is entered in m_Controls under its id, with the id as
// object name too. Enable, Hide and the connections at the end find the controls that way, so an
// entry has to exist before it is connected.
void CGSetupDlg::Build()
{
    auto button = [this](int id, uint32_t text, QWidget* parent) {
        auto* b = new QPushButton(zk::LoadString(text), parent);
        b->setObjectName(QString::number(id));
        m_Controls.insert(id, b);
        return b;
    };
    auto check = [this](int id, uint32_t text, QWidget* parent) {
        auto* b = new QCheckBox(zk::LoadString(text), parent);
        b->setObjectName(QString::number(id));
        m_Controls.insert(id, b);
        return b;
    };
    auto group = [this](int id, uint32_t text) {
        auto* g = new QGroupBox(zk::LoadString(text), this);
        g->setObjectName(QString::number(id));
        m_Controls.insert(id, g);
        return g;
    };
    setWindowTitle(zk::LoadString(viewstr::IDS_GSETUP_CAPTION));

    QGroupBox* scale = group(IDC_SCALE_GROUP, viewstr::IDS_GSETUP_SCALE_GROUP);
    auto* sl = new QVBoxLayout(scale);
    sl->addWidget(button(IDC_SCALE_X, viewstr::IDS_GSETUP_SCALE_X, scale));
    sl->addWidget(button(IDC_SCALE_Y, viewstr::IDS_GSETUP_SCALE_Y, scale));
    sl->addWidget(button(IDC_SCALE_Y2, viewstr::IDS_GSETUP_SCALE_Z, scale));

    QGroupBox* grid = group(IDC_GRID_GROUP, viewstr::IDS_GSETUP_GRID_GROUP);
    auto* gl = new QVBoxLayout(grid);
    gl->addWidget(check(IDC_GRID_X, viewstr::IDS_GSETUP_GRID_X, grid));
    gl->addWidget(check(IDC_GRID_Y, viewstr::IDS_GSETUP_GRID_Y, grid));
    gl->addWidget(check(IDC_GRID_Z, viewstr::IDS_GSETUP_GRID_Z, grid));

    QGroupBox* type = group(IDC_TYPE_GROUP, viewstr::IDS_GSETUP_TYPE_GROUP);
    auto* tl = new QVBoxLayout(type);
    // Both radio buttons have the same parent, which is what makes Qt treat them as exclusive.
    for (auto [id, text] : {std::pair{int(IDC_LINES), viewstr::IDS_GSETUP_LINES},
                              std::pair{int(IDC_POINTS), viewstr::IDS_GSETUP_POINTS}}) {
        auto* r = new QRadioButton(zk::LoadString(text), type);
        r->setObjectName(QString::number(id));
        m_Controls.insert(id, r);
        tl->addWidget(r);
    }

    QGroupBox* overlay = group(IDC_OVERLAY_GROUP, viewstr::IDS_GSETUP_OVERLAY_GROUP);
    auto* ol = new QVBoxLayout(overlay);
    ol->addWidget(button(IDC_LINE, viewstr::IDS_GSETUP_LINE, overlay));
    ol->addWidget(button(IDC_PICTURE, viewstr::IDS_GSETUP_PICTURE, overlay));

    auto* colours = new QVBoxLayout;
    colours->addWidget(button(IDC_BACK_COLOUR, viewstr::IDS_GSETUP_BACK_COLOUR, this));
    colours->addWidget(button(IDC_APPLY_ALL, viewstr::IDS_GSETUP_APPLY_ALL, this));
    colours->addWidget(button(
        IDC_LINE_COLOUR, m_n3DMode ? viewstr::IDS_GSETUP_OBJECT_COLOUR : viewstr::IDS_GSETUP_LINE_COLOUR, this));
    colours->addStretch(1);

    // The location buttons are not children of their box: a 3-D plot greys the box and keeps them.
    QGroupBox* locBox = group(IDC_LOC_GROUP, viewstr::IDS_GSETUP_LOC_GROUP);
    auto* locButtons = new QWidget(this);
    auto* ll = new QHBoxLayout(locButtons);
    ll->addWidget(button(IDC_CLEAR, viewstr::IDS_GSETUP_CLEAR, locButtons));
    ll->addWidget(button(IDC_RESTORE, viewstr::IDS_GSETUP_RESTORE, locButtons));
    auto* loc = new CFramedControls(locBox, locButtons, this);

    QGroupBox* cluster = group(IDC_CLUSTER_GROUP, viewstr::IDS_GSETUP_CLUSTER_GROUP);
    auto* cl = new QGridLayout(cluster);
    cl->addWidget(button(IDC_SMOOTH, viewstr::IDS_GSETUP_SMOOTH, cluster), 0, 0);
    cl->addWidget(button(IDC_UNDO, viewstr::IDS_GSETUP_UNDO, cluster), 0, 1);
    cl->addWidget(check(IDC_MESH, viewstr::IDS_GSETUP_MESH, cluster), 1, 0);
    auto* label = new QLabel(zk::LoadString(viewstr::IDS_GSETUP_SMOOTH_RADIUS), cluster);
    label->setObjectName(QString::number(IDC_RADIUS_LABEL));
    m_Controls.insert(IDC_RADIUS_LABEL, label);
    cl->addWidget(label, 2, 0);
    auto* radius = new QWidget(cluster);
    auto* rl = new QHBoxLayout(radius);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    auto* edit = new QLineEdit(radius);
    // Read-only, so the radius changes only through the arrows and stays within their range.
    edit->setReadOnly(true);
    edit->setMaximumWidth(48);
    edit->setObjectName(QString::number(IDC_RADIUS_EDIT));
    m_Controls.insert(IDC_RADIUS_EDIT, edit);
    rl->addWidget(edit);
    // The up-down control: its position is the radius; the edit shows the window width.
    auto* spin = new QWidget(radius);
    spin->setObjectName(QString::number(IDC_RADIUS_SPIN));
    m_Controls.insert(IDC_RADIUS_SPIN, spin);
    auto* sv = new QVBoxLayout(spin);
    sv->setContentsMargins(0, 0, 0, 0);
    sv->setSpacing(0);
    auto* up = new QToolButton(spin);
    up->setArrowType(Qt::UpArrow);
    up->setFixedSize(16, 12);
    auto* down = new QToolButton(spin);
    down->setArrowType(Qt::DownArrow);
    down->setFixedSize(16, 12);
    sv->addWidget(up);
    sv->addWidget(down);
    rl->addWidget(spin);
    rl->addStretch(1);
    cl->addWidget(radius, 2, 1);
    // The limits are read at the click, not now: OnInitDialog sets them later from the graph's
    // cells.
    connect(up, &QToolButton::clicked, this, [this] { OnRadius(std::min(m_nRadiusPos + 1, m_nRadiusMax)); });
    connect(down, &QToolButton::clicked, this,
            [this] { OnRadius(std::max(m_nRadiusPos - 1, m_nRadiusMin)); });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(zk::LoadString(viewstr::IDS_OK), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    ok->setObjectName(QStringLiteral("1"));
    QPushButton* cancel =
        buttons->addButton(zk::LoadString(viewstr::IDS_CANCEL), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("2"));
    // The controls are copied into the members before the dialog closes, so the caller finds the
    // chosen values when it returns. Cancel skips this and leaves those members as they were.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        UpdateData();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(scale);
    left->addWidget(grid);
    left->addWidget(type);
    left->addStretch(1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(overlay);
    middle->addLayout(colours);
    auto* right = new QVBoxLayout;
    right->addWidget(loc);
    right->addWidget(cluster);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);
    auto* top = new QVBoxLayout(this);
    top->addLayout(columns);
    top->addWidget(buttons);

    connect(qobject_cast<QPushButton*>(Control(IDC_SCALE_X)), &QPushButton::clicked, this,
            [this] { OnScale(0); });
    connect(qobject_cast<QPushButton*>(Control(IDC_SCALE_Y)), &QPushButton::clicked, this,
            [this] { OnScale(1); });
    connect(qobject_cast<QPushButton*>(Control(IDC_SCALE_Y2)), &QPushButton::clicked, this,
            [this] { OnScale(2); });
    // These ids must all belong to push buttons made above; a null from the cast would leave the
    // command unconnected.
    const std::pair<int, void (CGSetupDlg::*)()> commands[] = {{IDC_BACK_COLOUR, &CGSetupDlg::OnBackColour},
                                                               {IDC_LINE_COLOUR, &CGSetupDlg::OnLineColour},
                                                               {IDC_APPLY_ALL, &CGSetupDlg::OnApplyAll},
                                                               {IDC_LINE, &CGSetupDlg::OnLine},
                                                               {IDC_PICTURE, &CGSetupDlg::OnPicture},
                                                               {IDC_CLEAR, &CGSetupDlg::OnClear},
                                                               {IDC_RESTORE, &CGSetupDlg::OnRestore},
                                                               {IDC_SMOOTH, &CGSetupDlg::OnSmooth},
                                                               {IDC_UNDO, &CGSetupDlg::OnUndo}};
    for (const auto& [id, fn] : commands)
        connect(qobject_cast<QPushButton*>(Control(id)), &QPushButton::clicked, this, fn);
}

void CGSetupDlg::Enable(int id, bool on)
{
    if (QWidget* w = Control(id))
        w->setEnabled(on);
}

void CGSetupDlg::Hide(int id)
{
    if (QWidget* w = Control(id))
        w->setVisible(false);
}

// Without a kernel nothing can be measuring, so that counts as stopped.
bool CGSetupDlg::SystemStopped() const
{
    CKernel* kernel = GetViewKernel();
    return !kernel || kernel->GetSystemState() == 0;
}

void CGSetupDlg::ShowRadius(int radius)
{
    if (auto* e = qobject_cast<QLineEdit*>(Control(IDC_RADIUS_EDIT)))
        e->setText(QString::number(radius));
}

// Overridden because showing a dialog by any route ends here; m_bInitialised makes the set-up run
// once, and a second showing keeps the state of the controls.
void CGSetupDlg::setVisible(bool visible)
{
    // Before the first showing, so that the dialog takes its size with the controls it shows.
    if (visible && !m_bInitialised)
        OnInitDialog();
    QDialog::setVisible(visible);
}

void CGSetupDlg::OnInitDialog()
{
    m_bInitialised = true;
    // The members shown.
    qobject_cast<QCheckBox*>(Control(IDC_GRID_X))->setChecked(m_bGridX);
    qobject_cast<QCheckBox*>(Control(IDC_GRID_Y))->setChecked(m_bGridY);
    qobject_cast<QCheckBox*>(Control(IDC_GRID_Z))->setChecked(m_bGridZ);
    qobject_cast<QCheckBox*>(Control(IDC_MESH))->setChecked(m_bShapes);
    // A value other than 0 or 1 checks neither button, and UpdateData then leaves m_nLinesOrPoints
    // as it was.
    qobject_cast<QRadioButton*>(Control(IDC_LINES))->setChecked(m_nLinesOrPoints == 0);
    qobject_cast<QRadioButton*>(Control(IDC_POINTS))->setChecked(m_nLinesOrPoints == 1);
    for (int id : {int(IDC_TYPE_GROUP), int(IDC_LINES), int(IDC_POINTS)})
        Enable(id, m_bLinesOffered != 0);

    if (m_n3DMode != 0) {
        // Axes, grid and cluster shapes stay available in mode 4 and in mode 3 with variant 0;
        // mode 3 with variant 1, for instance, loses them. The second list is switched off in
        // every 3-D mode.
        if (!(m_n3DMode == 4 || (m_n3DMode == 3 && m_n3DVariant == 0)))
            for (int id : {IDC_SCALE_GROUP, IDC_SCALE_X, IDC_SCALE_Y, IDC_SCALE_Y2, IDC_GRID_X, IDC_GRID_Y,
                           IDC_GRID_Z, IDC_CLUSTER_GROUP, IDC_MESH})
                Enable(id, false);
        for (int id : {IDC_LINE, IDC_SMOOTH, IDC_UNDO, IDC_LOC_GROUP, IDC_RADIUS_LABEL, IDC_RADIUS_SPIN,
                       IDC_RADIUS_EDIT})
            Enable(id, false);
        // These two stand outside the disabled location box, so they can be enabled on their own.
        // Restoring is offered only when something has been cleared.
        Enable(IDC_CLEAR, true);
        Enable(IDC_RESTORE, m_b3DCleared != 0);
        // Comes after the mode test because it overrides it: with the option set, even mode 4 has
        // no cluster shapes.
        if (m_n3DOption) {
            Enable(IDC_CLUSTER_GROUP, false);
            Enable(IDC_MESH, false);
        }
    } else {
        CGraphWnd* g = m_pGraph;
        // The third scale button serves the second Y axis in a 2-D graph. It takes that caption
        // and works only while the second scale is there and its window is live.
        const bool y2 = g && g->m_pY2Scale && CGraphWnd::IsLiveWindow(g->m_pY2Scale);
        qobject_cast<QPushButton*>(Control(IDC_SCALE_Y2))
            ->setText(zk::LoadString(y2 ? viewstr::IDS_GSETUP_SCALE_Y2 : viewstr::IDS_GSETUP_SCALE_Z));
        Enable(IDC_SCALE_Y2, y2);
        Enable(IDC_GRID_Z, false);
        const bool loc = g && g->IsLocationView();
        // The shapes check box appears only in a location view whose graph type is not 4.
        if (!(loc && g->m_nGraphType != 4))
            Hide(IDC_MESH);
        // Outside a location view the controls are hidden rather than greyed, so the dialog
        // becomes smaller. The clear and restore buttons are named as well as their box.
        if (!loc)
            for (int id : {IDC_CLUSTER_GROUP, IDC_SMOOTH, IDC_UNDO, IDC_LOC_GROUP, IDC_CLEAR, IDC_RESTORE,
                           IDC_RADIUS_LABEL, IDC_RADIUS_SPIN, IDC_RADIUS_EDIT})
                Hide(id);
        if (!g || (g->m_nGraphType != 0 && g->m_nGraphType != 12))
            Hide(IDC_LINE_COLOUR);
        if (loc) {
            const CLocData& l = g->m_Loc;
            Enable(IDC_LOC_GROUP, true);
            // A smoothed map cannot be cleared; the smoothing has to be undone first. OnSmooth and
            // OnUndo keep this rule while the dialog is open.
            Enable(IDC_CLEAR, !g->m_bSmoothed);
            Enable(IDC_RESTORE, l.m_bCleared != 0);
            // Smoothing is offered only while the system is stopped; until then its controls are
            // greyed, and the radius range and its display are not filled in.
            if (!SystemStopped()) {
                for (int id : {IDC_SMOOTH, IDC_UNDO, IDC_RADIUS_LABEL, IDC_RADIUS_SPIN, IDC_RADIUS_EDIT})
                    Enable(id, false);
            } else {
                // The radius must stay below the number of cells, and below 20 in any case. With
                // 50 cells and radius 3, n is 20, the range is 0 to 19 (from 1 for graph type 4)
                // and the edit shows 2 * 3 + 1 = 7. With 3 cells and radius 3 there is no room:
                // the edit shows 0 and the radius controls are disabled.
                const int n = std::min(l.m_nLocCells, 20);
                const bool room = n > l.m_nSmoothRadius;
                if (room) {
                    m_nRadiusMin = g->m_nGraphType == 4 ? 1 : 0;
                    m_nRadiusMax = n - 1;
                    m_nRadiusPos = l.m_nSmoothRadius;
                    ShowRadius(2 * l.m_nSmoothRadius + 1);
                } else {
                    ShowRadius(0);
                }
                const bool available = !l.m_bCleared && room;
                // Undo depends only on the map being smoothed, so it remains usable when a further
                // smoothing is not.
                Enable(IDC_UNDO, g->m_bSmoothed != 0);
                Enable(IDC_SMOOTH, available && m_bSmoothAllowed);
                for (int id : {IDC_RADIUS_LABEL, IDC_RADIUS_SPIN, IDC_RADIUS_EDIT})
                    Enable(id, available);
            }
        }
    }
    // Cleared before the operator can act, so that after OK the flags tell the caller whether
    // OnLine or OnPicture changed anything in this dialog.
    m_bLineChanged = 0;
    m_bPictureChanged = 0;
}

// Goes one way only, from the controls to the members; the opposite direction is done once in
// OnInitDialog.
void CGSetupDlg::UpdateData()
{
    m_bGridX = qobject_cast<QCheckBox*>(Control(IDC_GRID_X))->isChecked();
    m_bGridY = qobject_cast<QCheckBox*>(Control(IDC_GRID_Y))->isChecked();
    m_bGridZ = qobject_cast<QCheckBox*>(Control(IDC_GRID_Z))->isChecked();
    m_bShapes = qobject_cast<QCheckBox*>(Control(IDC_MESH))->isChecked();
    if (qobject_cast<QRadioButton*>(Control(IDC_LINES))->isChecked())
        m_nLinesOrPoints = 0;
    else if (qobject_cast<QRadioButton*>(Control(IDC_POINTS))->isChecked())
        m_nLinesOrPoints = 1;
}

// ---- commands ------------------------------------------------------------------------------------

void CGSetupDlg::OnScale(int which)
{
    // A 3-D plot opens its own axis settings through the callback, given the axis number 0, 1 or
    // 2; without a callback or a plot the button does nothing.
    if (m_n3DMode != 0) {
        if (m_fn3DAxis && m_p3DGraph)
            m_fn3DAxis(which);
        return;
    }
    if (!m_pGraph)
        return;
    // The scale may be missing or its window gone, so both are tested before its properties are
    // opened.
    CScaleWnd* s = which == 0 ? m_pGraph->m_pXScale : which == 1 ? m_pGraph->m_pYScale : m_pGraph->m_pY2Scale;
    if (s && CGraphWnd::IsLiveWindow(s))
        s->OnProperties();
}

static bool PickColour(uint32_t initial, uint32_t* chosen, QWidget* parent)
{
    *chosen = initial;
    return platform::ChooseColour(chosen, parent);
}

void CGSetupDlg::OnBackColour()
{
    // The choice goes through a copy, so a cancelled colour dialog leaves m_clrBack alone.
    uint32_t c = m_clrBack;
    if (PickColour(m_clrBack, &c, this))
        m_clrBack = c;
}

void CGSetupDlg::OnLineColour()
{
    uint32_t c = m_clrLine;
    if (PickColour(m_clrLine, &c, this))
        m_clrLine = c;
}

void CGSetupDlg::OnApplyAll()
{
    // The colour has to be in the kernel before D_SetBackColorToAll is called. The frame is told
    // last, once the new colour is in place, and by a posted notice rather than a direct call.
    UpdateData();
    CKernel* kernel = GetViewKernel();
    if (!kernel)
        return;
    kernel->m_crBackAll = m_clrBack;
    kernel->D_SetBackColorToAll();
    if (CViewFrame* frame = GetViewFrame())
        frame->PostNotify(10, 1);
}

void CGSetupDlg::OnLine()
{
    if (m_n3DMode != 0)
        return;
    // The dialog works on copies of the record's fields. Nothing is written back unless it ends
    // with 1, so cancelling leaves the line, its points and m_bLineChanged as they were.
    CImportLine dlg(nullptr);
    const TAGImportLineData& r = m_ImportLine;
    dlg.m_bShow = r.bShow;
    dlg.m_nSource = r.nSource;
    dlg.m_nParamIndex = r.nParamIndex;
    dlg.m_nParamChannel = r.nParamChannel;
    // Paths and names are ANSI text in fixed arrays inside the record; the array size goes along
    // in both directions to bound the copy.
    dlg.m_strPath = CopyAnsiToWide(r.szPath, int(sizeof(r.szPath)));
    dlg.m_nThickness = r.nThickness;
    dlg.m_crColor = r.crColor;
    // Without a graph or an X scale the line is treated as not being in a time view.
    dlg.m_bTimeView = m_pGraph && m_pGraph->m_pXScale ? m_pGraph->m_pXScale->IsTimeView() : 0;
    if (dlg.DoModal() != 1)
        return;
    TAGImportLineData& w = m_ImportLine;
    w.bShow = dlg.m_bShow;
    w.nSource = dlg.m_nSource;
    w.nParamIndex = dlg.m_nParamIndex;
    w.nParamChannel = dlg.m_nParamChannel;
    CopyWideToAnsi(dlg.m_strPath, w.szPath, int(sizeof(w.szPath)));
    w.nThickness = dlg.m_nThickness;
    w.crColor = dlg.m_crColor;
    w.dDecimals = dlg.m_dDecimals;
    m_nLinePoints = dlg.m_nPoints;
    QString name = dlg.m_strName;
    // The line feed is cut before the carriage return: "Name\r\n" loses "\n", then "\r". In the
    // opposite order the carriage return would stay.
    if (name.endsWith(QLatin1Char('\n')))
        name.chop(1);
    if (name.endsWith(QLatin1Char('\r')))
        name.chop(1);
    CopyWideToAnsi(name, w.szName, int(sizeof(w.szName)));
    if (w.bShow && m_nLinePoints != 0) {
        m_arrLinePoints = dlg.m_arrPoints;
        m_nLineMin = dlg.m_nMin;
        m_nLineMax = dlg.m_nMax;
    }
    // The frame gets the line at once, so it is kept there even if this dialog is later cancelled.
    if (CViewFrame* frame = GetViewFrame())
        frame->StoreImportLine(w, m_nLinePoints, m_arrLinePoints, m_nLineMin, m_nLineMax);
    m_bLineToAll = dlg.m_bAllWindows;
    m_bLineChanged = 1;
}

void CGSetupDlg::OnPicture()
{
    CImportPicture dlg(nullptr);
    TAGPictureData& r = m_Picture;
    // A 3-D plot is not a CGraphWnd, so the picture dialog gets no graph then.
    dlg.m_pGraph = m_n3DMode == 0 ? m_pGraph.data() : nullptr;
    // It ends with the plot, as this dialog does.
    EndDialogWithWindow(dlg, m_n3DMode == 0 ? static_cast<QWidget*>(m_pGraph.data()) : m_p3DGraph.data());
    dlg.m_bShow = r.bShow;
    dlg.m_bKeepAspect = r.bKeepAspect;
    dlg.m_strPath = CopyAnsiToWide(r.szPath, int(sizeof(r.szPath)));
    // The record holds edges and the dialog shows a shift and a size, scaled by the factors. With
    // a factor of 0.5, left 100 and right 300 become shift 50 and width 100. The differences are
    // taken in double because two distant edges could overflow an int.
    dlg.m_nShiftX = RoundToInt(r.nLeft * m_dFactorX);
    dlg.m_nShiftY = RoundToInt(r.nBottom * m_dFactorY);
    dlg.m_nSizeH = RoundToInt((double(r.nRight) - r.nLeft) * m_dFactorX);
    dlg.m_nSizeV = RoundToInt((double(r.nTop) - r.nBottom) * m_dFactorY);
    dlg.m_bPictureMode = m_n3DMode == 0 ? 1 : 0;
    if (dlg.DoModal() != 1)
        return;
    r.bShow = dlg.m_bShow;
    r.bKeepAspect = dlg.m_bKeepAspect;
    r.nKind = dlg.m_nKind;
    CopyWideToAnsi(dlg.m_strPath, r.szPath, int(sizeof(r.szPath)));
    // A factor of zero cannot be divided by, so 1 takes its place. For the example above the way
    // back gives 50 / 0.5 = 100 for the left edge and (50 + 100) / 0.5 = 300 for the right.
    const double fx = m_dFactorX != 0 ? m_dFactorX : 1.0, fy = m_dFactorY != 0 ? m_dFactorY : 1.0;
    r.nLeft = RoundToInt(dlg.m_nShiftX / fx);
    r.nBottom = RoundToInt(dlg.m_nShiftY / fy);
    r.nRight = RoundToInt((double(dlg.m_nShiftX) + dlg.m_nSizeH) / fx);
    r.nTop = RoundToInt((double(dlg.m_nShiftY) + dlg.m_nSizeV) / fy);
    m_bPictureChanged = 1;
}

void CGSetupDlg::OnClear()
{
    if (m_n3DMode != 0) {
        // The restore button follows only a clearing that the callback reports as done.
        if (m_fn3DClear && m_p3DGraph && m_fn3DClear())
            Enable(IDC_RESTORE, true);
        return;
    }
    // A cleared map offers no smoothing, so that button goes off as restoring comes on; if
    // ClearLocation returns zero, both stay as they are.
    if (m_pGraph && m_pGraph->ClearLocation()) {
        Enable(IDC_SMOOTH, false);
        Enable(IDC_RESTORE, true);
    }
}

void CGSetupDlg::OnRestore()
{
    if (m_n3DMode != 0) {
        if (m_fn3DRestore && m_p3DGraph)
            m_fn3DRestore();
        Enable(IDC_RESTORE, false);
        return;
    }
    if (!m_pGraph)
        return;
    m_pGraph->RestoreLocation();
    // The system may have been started since the dialog opened, so its state is asked again rather
    // than taken from OnInitDialog.
    Enable(IDC_SMOOTH, SystemStopped() && m_bSmoothAllowed);
    Enable(IDC_RESTORE, false);
}

void CGSetupDlg::OnSmooth()
{
    if (m_n3DMode != 0 || !m_pGraph)
        return;
    // The graph is redrawn and the buttons change only when the smoothing took place; a refusal
    // leaves Undo and Clear as they were.
    if (m_pGraph->FitClastMap()) {
        m_pGraph->Invalidate();
        Enable(IDC_UNDO, true);
        Enable(IDC_CLEAR, false);
    }
}

void CGSetupDlg::OnUndo()
{
    if (m_n3DMode != 0 || !m_pGraph)
        return;
    // The smoothing is taken back before the redraw is requested, and Clear is then allowed again
    // because the map is no longer smoothed.
    m_pGraph->UndoSmoothing();
    m_pGraph->Invalidate();
    Enable(IDC_UNDO, false);
    Enable(IDC_CLEAR, true);
}

void CGSetupDlg::OnRadius(int radius)
{
    if (m_n3DMode != 0 || !m_pGraph)
        return;
    // std::clamp requires the upper limit not to be below the lower one, so the larger of the two
    // serves as the upper limit.
    m_nRadiusPos = std::clamp(radius, m_nRadiusMin, std::max(m_nRadiusMin, m_nRadiusMax));
    // The operator sees the full window width, not the radius: radius 0 shows 1, radius 4 shows 9.
    // OnInitDialog uses the same formula.
    ShowRadius(2 * m_nRadiusPos + 1);
    // Written straight into the graph's location data, so the new radius survives a Cancel and is
    // the starting position the next time the dialog opens.
    m_pGraph->m_Loc.m_nSmoothRadius = m_nRadiusPos;
}
