/*
 * Builds the dialog of additional location options and moves its values between controls and
 * members. The constructor creates the controls under numeric ids and connects them; OnInitDialog
 * then loads the captions, sets the enabled states and shows the member values. DoDataExchange
 * copies in either direction, and UpdateControls derives the enabled states from the members, so
 * the members have to be current before it runs. Click handlers either reload the members from the
 * controls or flip the one flag they stand for. The parameter buttons open further dialogs, and
 * OnOK closes this one when the fields have been read without an error.
 */
#include "AmpLocWndDlg.h"

#include "AttenuationDlg.h"
#include "LocDistListDlg.h"
#include "SetupStrings.h"

#include "common/ModuleStrings.h"
#include "datafiles/PackFilterDlg.h"
#include "windows/EFSetupDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>

using namespace locsetup;

namespace
{
// Keys under which the constructor registers the controls and the other methods find them again,
// so a value has to be unique within the dialog.
enum : int {
    IDC_ATTEN = 1311, IDC_AMP_WND = 1362, IDC_MODEL_WND = 1363, IDC_LIN_TIME = 1367, IDC_ACCUM_WND = 1364,
    IDC_PACK = 1354, IDC_LOC_CRIT = 1355, IDC_EF = 1356, IDC_KEEP_SHAPE = 1365, IDC_KEEP_OUTSIDE = 1366,
    IDC_ACCUM_ALL = 1404, IDC_ACCUM_FIRST = 1405, IDC_AMP_MEAN = 1395, IDC_AMP_MAX = 1396, IDC_AMP_EACH = 1406,
    IDC_TIME_START = 1399, IDC_TIME_PEAK = 1400, IDC_ATTEN_FIXED = 1401, IDC_ATTEN_FIT = 1402,
    IDC_ATTEN_TABLE = 1403, IDC_QUAD_CHECK = 1450, IDC_RESIDUAL = 1312, IDC_VEL_FIT = 1451, IDC_VEL_HIGH = 1314,
    IDC_VEL_LOW = 1313, IDC_CELL = 1315, IDC_REGION = 1316, IDC_MIN_BURST = 1021, IDC_MIN_BURST_ARROWS = 1022,
    IDC_MAX_USED = 1024, IDC_MAX_USED_ARROWS = 1025, IDC_SILENT = 1453, IDC_MAX_SILENT = 1026,
    IDC_MAX_SILENT_ARROWS = 1027, IDC_PACK_PARAMS = 5, IDC_ZONES = 1136, IDC_EF_PARAMS = 1138,
    IDC_ATTEN_PARAMS = 1137, IDC_ACCUM_BOX = 1398, IDC_AMP_BOX = 1397, IDC_TIME_BOX = 1071, IDC_QUAD_BOX = 1449,
    IDC_ARB_BOX = 1452, IDC_ATTEN_BOX = 1072, IDC_RESIDUAL_LABEL = 1163, IDC_VEL_TO_LABEL = 1164,
    IDC_CELL_LABEL = 1017, IDC_REGION_LABEL = 1018, IDC_MIN_BURST_LABEL = 1019, IDC_MAX_USED_LABEL = 1023,
};

// Captions loaded by OnInitDialog in one loop. Some are starting texts only: UpdateControls
// replaces four of them in a calibration, and the residual and cell labels are handed to m_Units
// afterwards. The loop therefore has to run before both. Edits and arrow columns have no entry
// because they carry no caption.
const struct {
    int id;
    uint32_t text;
} kTexts[] = {
    {IDC_MODEL_WND, IDS_OPT_MODEL_WND},
    {IDC_LIN_TIME, IDS_OPT_LINEAR_TIME},
    {IDC_ACCUM_WND, IDS_OPT_ACCUM_WND},
    {IDC_AMP_WND, IDS_OPT_AMP_WND},
    {IDC_ACCUM_BOX, IDS_OPT_ACCUM_BOX},
    {IDC_ACCUM_ALL, IDS_OPT_ACCUM_ALL},
    {IDC_ACCUM_FIRST, IDS_OPT_ACCUM_FIRST},
    {IDC_AMP_BOX, IDS_OPT_AMP_BOX},
    {IDC_AMP_MEAN, IDS_OPT_AMP_MEAN},
    {IDC_AMP_MAX, IDS_OPT_AMP_MAX},
    {IDC_AMP_EACH, IDS_OPT_AMP_EACH},
    {IDC_KEEP_SHAPE, IDS_OPT_KEEP_SHAPE},
    {IDC_KEEP_OUTSIDE, IDS_OPT_KEEP_OUTSIDE},
    {IDC_PACK, IDS_OPT_PACK},
    {IDC_PACK_PARAMS, IDS_OPT_PACK_PARAMS},
    {IDC_LOC_CRIT, IDS_OPT_LOC_CRIT},
    {IDC_ZONES, IDS_OPT_SETTINGS},
    {IDC_EF_PARAMS, IDS_OPT_SETTINGS},
    {IDC_EF, IDS_OPT_EF},
    {IDC_TIME_BOX, IDS_OPT_TIME_BOX},
    {IDC_TIME_START, IDS_OPT_TIME_START},
    {IDC_TIME_PEAK, IDS_OPT_TIME_PEAK},
    {IDC_QUAD_BOX, IDS_OPT_QUAD_BOX},
    {IDC_QUAD_CHECK, IDS_OPT_QUAD_CHECK},
    {IDC_RESIDUAL_LABEL, IDS_OPT_RESIDUAL},
    {IDC_VEL_FIT, IDS_OPT_VEL_FIT},
    {IDC_VEL_TO_LABEL, IDS_OPT_VEL_TO},
    {IDC_ARB_BOX, IDS_OPT_ARB_BOX},
    {IDC_CELL_LABEL, IDS_OPT_CELL},
    {IDC_REGION_LABEL, IDS_OPT_REGION},
    {IDC_MIN_BURST_LABEL, IDS_OPT_MIN_BURST},
    {IDC_MAX_USED_LABEL, IDS_OPT_MAX_USED},
    {IDC_SILENT, IDS_OPT_SILENT},
    {IDC_ATTEN_BOX, IDS_OPT_ATTEN_BOX},
    {IDC_ATTEN_FIXED, IDS_OPT_ATTEN_FIXED},
    {IDC_ATTEN_FIT, IDS_OPT_ATTEN_FIT},
    {IDC_ATTEN_TABLE, IDS_OPT_ATTEN_TABLE},
    {IDC_ATTEN_PARAMS, IDS_OPT_ATTEN_PARAMS},
};

// The Ef-cluster set-up of the location options: the three clusters (the low words) and the
// bearing-capacity settings.
bool EditEfClusters(QWidget* parent, CEfClusterWords::Words& low, SEfSettings& s)
{
    // The dialog works on its own copies, so low and s keep their values unless OK is pressed.
    EFSetupDlg dlg(parent);
    // The words lie cluster by cluster, five to a cluster: field 3 of cluster 2 is word 2 * 5 + 3
    // = 13, and the three clusters fill words 0 to 14.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 5; ++i)
            dlg.m_Rules.m_Clusters[k][i] = low[size_t(k * 5 + i)];
    dlg.m_Rules.m_nWH = s.nWhPercent;
    dlg.m_Rules.m_nWHMax = s.nWhMax;
    dlg.m_Rules.m_nWC = s.nWcPercent;
    dlg.m_Rules.m_nWCMin = s.nWcMin;
    dlg.m_Rules.m_nSmoothing = s.nSmoothing;
    dlg.m_bWH = s.bWh;
    dlg.m_bWC = s.bWc;
    if (dlg.DoModal() != IDOK)
        return false;
    // The same index formula as on the way in; the two loops have to stay in step or the clusters
    // would come back mixed up.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 5; ++i)
            low[size_t(k * 5 + i)] = dlg.m_Rules.m_Clusters[k][i];
    s.nWhPercent = dlg.m_Rules.m_nWH;
    s.nWhMax = dlg.m_Rules.m_nWHMax;
    s.nWcPercent = dlg.m_Rules.m_nWC;
    s.nWcMin = dlg.m_Rules.m_nWCMin;
    s.nSmoothing = dlg.m_Rules.m_nSmoothing;
    s.bWh = dlg.m_bWH;
    s.bWc = dlg.m_bWC;
    return true;
}
} // namespace

// Creates the controls without captions or values, which OnInitDialog supplies later. The short
// lambdas register a control under its id as they create it, because Ctl, Enable and SetText look
// it up by that id.
CAmpLocWndDlg::CAmpLocWndDlg(QWidget* parent) : CIdDialog(parent)
{
    auto* top = new QGridLayout(this);
    auto check = [this](int id, QWidget* p) { return Add(id, new QCheckBox(p)); };
    auto radio = [this](int id, QWidget* p) { return Add(id, new QRadioButton(p)); };
    auto edit = [this](int id, QWidget* p) {
        auto* e = Add(id, new QLineEdit(p));
        e->setFixedWidth(70);
        return e;
    };
    // A column of two small buttons that acts as a spin control for the edit beside it. The upper
    // one reports -1 and the lower one 1, and OnDeltaPos subtracts the number, so the upper arrow
    // raises the value.
    auto arrows = [this](int id, QWidget* p) {
        auto* w = Add(id, new QWidget(p));
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        for (int d : {-1, 1}) {
            auto* b = new QToolButton(w);
            b->setArrowType(d < 0 ? Qt::UpArrow : Qt::DownArrow);
            b->setFixedSize(16, 11);
            l->addWidget(b);
            // id and d are captured by value because the lambda runs long after this loop and the
            // helper have ended.
            connect(b, &QToolButton::clicked, this, [this, id, d] { OnDeltaPos(id, d); });
        }
        return w;
    };
    auto button = [this](int id, QWidget* p) {
        auto* b = Add(id, new QPushButton(p));
        // Qt makes push buttons in a dialog auto-default, and Enter could then open a parameter
        // dialog instead of confirming this one.
        b->setAutoDefault(false);
        return b;
    };
    // Left column: windows and their options.
    auto* left = new QVBoxLayout;
    for (int id : {IDC_MODEL_WND, IDC_LIN_TIME, IDC_ACCUM_WND})
        left->addWidget(check(id, this));
    // Radio buttons with the same parent exclude one another in Qt. Giving each set its own group
    // box as parent keeps a choice here from clearing the one in the amplitude, time or
    // attenuation box.
    auto* accum = Add(IDC_ACCUM_BOX, new QGroupBox(this));
    auto* acl = new QVBoxLayout(accum);
    acl->addWidget(radio(IDC_ACCUM_ALL, accum));
    acl->addWidget(radio(IDC_ACCUM_FIRST, accum));
    left->addWidget(accum);
    left->addWidget(check(IDC_AMP_WND, this));
    auto* amp = Add(IDC_AMP_BOX, new QGroupBox(this));
    auto* aml = new QVBoxLayout(amp);
    for (int id : {IDC_AMP_MEAN, IDC_AMP_MAX, IDC_AMP_EACH})
        aml->addWidget(radio(id, amp));
    left->addWidget(amp);
    left->addWidget(check(IDC_KEEP_SHAPE, this));
    left->addWidget(check(IDC_KEEP_OUTSIDE, this));
    auto* pack = new QHBoxLayout;
    pack->addWidget(check(IDC_PACK, this));
    pack->addWidget(button(IDC_PACK_PARAMS, this));
    left->addLayout(pack);
    auto* crit = new QHBoxLayout;
    crit->addWidget(check(IDC_LOC_CRIT, this));
    crit->addWidget(button(IDC_ZONES, this));
    left->addLayout(crit);
    auto* ef = new QHBoxLayout;
    ef->addWidget(check(IDC_EF, this));
    ef->addWidget(button(IDC_EF_PARAMS, this));
    left->addLayout(ef);
    left->addStretch(1);
    // The left column spans both grid rows, which leaves row 1 of the right column for the OK and
    // Cancel buttons.
    top->addLayout(left, 0, 0, 2, 1);
    // Right column: time reference, antennas, attenuation.
    auto* right = new QVBoxLayout;
    auto* time = Add(IDC_TIME_BOX, new QGroupBox(this));
    auto* tl = new QVBoxLayout(time);
    tl->addWidget(radio(IDC_TIME_START, time));
    tl->addWidget(radio(IDC_TIME_PEAK, time));
    right->addWidget(time);
    auto* quad = Add(IDC_QUAD_BOX, new QGroupBox(this));
    auto* ql = new QGridLayout(quad);
    ql->addWidget(check(IDC_QUAD_CHECK, quad), 0, 0);
    ql->addWidget(Add(IDC_RESIDUAL_LABEL, new QLabel(quad)), 0, 1);
    ql->addWidget(edit(IDC_RESIDUAL, quad), 0, 2);
    ql->addWidget(check(IDC_VEL_FIT, quad), 1, 0);
    ql->addWidget(edit(IDC_VEL_LOW, quad), 1, 1);
    auto* to = new QHBoxLayout;
    to->addWidget(Add(IDC_VEL_TO_LABEL, new QLabel(quad)));
    to->addWidget(edit(IDC_VEL_HIGH, quad));
    ql->addLayout(to, 1, 2);
    right->addWidget(quad);
    auto* arb = Add(IDC_ARB_BOX, new QGroupBox(this));
    auto* rl = new QGridLayout(arb);
    rl->addWidget(Add(IDC_CELL_LABEL, new QLabel(arb)), 0, 0);
    rl->addWidget(edit(IDC_CELL, arb), 0, 1);
    rl->addWidget(Add(IDC_REGION_LABEL, new QLabel(arb)), 1, 0);
    rl->addWidget(edit(IDC_REGION, arb), 1, 1);
    rl->addWidget(Add(IDC_MIN_BURST_LABEL, new QLabel(arb)), 2, 0);
    rl->addWidget(edit(IDC_MIN_BURST, arb), 2, 1);
    rl->addWidget(arrows(IDC_MIN_BURST_ARROWS, arb), 2, 2);
    rl->addWidget(Add(IDC_MAX_USED_LABEL, new QLabel(arb)), 3, 0);
    rl->addWidget(edit(IDC_MAX_USED, arb), 3, 1);
    rl->addWidget(arrows(IDC_MAX_USED_ARROWS, arb), 3, 2);
    rl->addWidget(check(IDC_SILENT, arb), 4, 0);
    rl->addWidget(edit(IDC_MAX_SILENT, arb), 4, 1);
    rl->addWidget(arrows(IDC_MAX_SILENT_ARROWS, arb), 4, 2);
    right->addWidget(arb);
    auto* atten = Add(IDC_ATTEN_BOX, new QGroupBox(this));
    auto* tal = new QGridLayout(atten);
    tal->addWidget(radio(IDC_ATTEN_FIXED, atten), 0, 0);
    tal->addWidget(edit(IDC_ATTEN, atten), 0, 1);
    tal->addWidget(radio(IDC_ATTEN_FIT, atten), 1, 0, 1, 2);
    tal->addWidget(radio(IDC_ATTEN_TABLE, atten), 2, 0);
    tal->addWidget(button(IDC_ATTEN_PARAMS, atten), 2, 1);
    right->addWidget(atten);
    right->addStretch(1);
    top->addLayout(right, 0, 1);
    top->addWidget(MakeOkCancel(), 1, 1);

    // These controls affect the state of others, so the members are read back first and the
    // enabled states computed from them. In the reverse order UpdateControls would work with the
    // choice made before the click.
    for (int id : {IDC_AMP_WND, IDC_ACCUM_WND, IDC_ATTEN_FIXED, IDC_ATTEN_FIT, IDC_ATTEN_TABLE})
        connect(Ctl<QAbstractButton>(id), &QAbstractButton::clicked, this, [this] {
            DoDataExchange(true);
            UpdateControls();
        });
    // The handlers below flip a member, so they depend on clicked, which Qt emits for the user's
    // action but not for a check state set by the program. With toggled, showing the values in
    // DoDataExchange(false) would flip the flags again.
    connect(Ctl<QAbstractButton>(IDC_QUAD_CHECK), &QAbstractButton::clicked, this, &CAmpLocWndDlg::OnQuadCheck);
    connect(Ctl<QAbstractButton>(IDC_VEL_FIT), &QAbstractButton::clicked, this, &CAmpLocWndDlg::OnVelocityFit);
    connect(Ctl<QAbstractButton>(IDC_SILENT), &QAbstractButton::clicked, this, &CAmpLocWndDlg::OnSilentCheck);
    connect(Ctl<QAbstractButton>(IDC_PACK), &QAbstractButton::clicked, this, &CAmpLocWndDlg::OnPackFilter);
    connect(Ctl<QAbstractButton>(IDC_LOC_CRIT), &QAbstractButton::clicked, this, &CAmpLocWndDlg::OnLocCriterion);
    connect(Ctl<QAbstractButton>(IDC_EF), &QAbstractButton::clicked, this, &CAmpLocWndDlg::OnEfClusters);
    connect(Ctl<QAbstractButton>(IDC_PACK_PARAMS), &QAbstractButton::clicked, this, &CAmpLocWndDlg::OnPackParams);
    connect(Ctl<QAbstractButton>(IDC_ZONES), &QAbstractButton::clicked, this, &CAmpLocWndDlg::OnZones);
    connect(Ctl<QAbstractButton>(IDC_EF_PARAMS), &QAbstractButton::clicked, this, &CAmpLocWndDlg::OnEfParams);
    connect(Ctl<QAbstractButton>(IDC_ATTEN_PARAMS), &QAbstractButton::clicked, this, &CAmpLocWndDlg::OnAttenTable);
}

// Lower limit that the arrows apply to the minimum burst hits: 3 for location, and 1 or 2 for a
// calibration, depending on m_bCalibAtLeastTwo.
int32_t CAmpLocWndDlg::MinBurstFloor() const
{
    if (m_bCalibration)
        return m_bCalibAtLeastTwo ? 2 : 1;
    return 3;
}

// The order matters: captions first, then UpdateControls, which overwrites some of them in a
// calibration, then the unit fields, and the values last.
void CAmpLocWndDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_OPT_CAPTION));
    for (const auto& t : kTexts)
        SetText(t.id, zk::LoadString(t.text));
    UpdateControls();
    if (m_bCalibration) {
        setWindowTitle(zk::LoadString(IDS_OPT_CALIB_CAPTION));
        // Raises a smaller incoming value before it is shown. With m_bCalibAtLeastTwo set, 1
        // becomes 2 while 3 stays as it is.
        const int32_t floor = m_bCalibAtLeastTwo ? 2 : 1;
        if (m_nMinBurstHits < floor)
            m_nMinBurstHits = floor;
    }
    m_Units.Update();
    // The three lists run in parallel: entry 0 is the residual and entry 1 the cell size, each
    // with its edit, its value and its label. They hold pointers into this dialog, and a new
    // length field needs an entry at the same position in all three.
    m_Units.m_arrEdits = {Ctl<QLineEdit>(IDC_RESIDUAL), Ctl<QLineEdit>(IDC_CELL)};
    m_Units.m_arrValues = {&m_nQuadResidual, &m_nCellSize};
    m_Units.m_arrStatics = {Ctl<QLabel>(IDC_RESIDUAL_LABEL), Ctl<QLabel>(IDC_CELL_LABEL)};
    m_Units.RelabelStatics();
    // Comes last because DoDataExchange leaves the residual and the cell size to m_Units, whose
    // lists have to be filled by then.
    DoDataExchange(false);
}

// Sets the enabled states from the members alone and changes no option value, so it can be
// repeated after a change. It does not read the controls; callers bring the members up to date
// first.
void CAmpLocWndDlg::UpdateControls()
{
    const bool calib = m_bCalibration != 0;
    for (int id : {IDC_ACCUM_ALL, IDC_ACCUM_FIRST, IDC_ACCUM_BOX})
        Enable(id, m_bAccumWindow != 0);
    for (int id : {IDC_AMP_MEAN, IDC_AMP_MAX, IDC_AMP_EACH})
        Enable(id, m_bAmpWindow != 0);
    // A disabled group box disables its children in Qt. In a calibration the amplitude radio
    // buttons are therefore inactive even if the loop above has enabled them.
    Enable(IDC_AMP_BOX, m_bAmpWindow && !calib);
    Enable(IDC_MODEL_WND, m_bOfferModelWindow != 0);
    Enable(IDC_LIN_TIME, m_bOfferLinearTime != 0);
    Enable(IDC_KEEP_SHAPE, m_bOfferKeepShape != 0);
    Enable(IDC_KEEP_OUTSIDE, m_bOfferKeepOutside != 0);
    for (int id : {IDC_QUAD_CHECK, IDC_RESIDUAL, IDC_QUAD_BOX, IDC_RESIDUAL_LABEL})
        Enable(id, m_bOfferQuad != 0);
    // The conditions nest: the quadrilateral options must be offered, then switched on, and the
    // two velocity limits also need the velocity fit. With the first two set and the fit off, the
    // fit check box can be clicked but the limits stay grey.
    for (int id : {IDC_VEL_FIT, IDC_VEL_TO_LABEL})
        Enable(id, m_bOfferQuad && m_bQuadCheck);
    for (int id : {IDC_VEL_LOW, IDC_VEL_HIGH})
        Enable(id, m_bOfferQuad && m_bQuadCheck && m_bVelocityFit);
    Enable(IDC_PACK, m_bOfferPackFilter != 0);
    Enable(IDC_PACK_PARAMS, m_bPackFilter != 0);
    Enable(IDC_ZONES, m_bLocCriterion != 0);
    Enable(IDC_EF_PARAMS, m_bEfClusters != 0);
    for (int id : {IDC_CELL, IDC_REGION, IDC_SILENT, IDC_CELL_LABEL, IDC_REGION_LABEL})
        Enable(id, m_bOfferArbitrary != 0);
    // The minimum burst field serves a calibration as well, so its group opens in either case. The
    // maximum-used controls are enabled along with it, but the calibration branch below hides
    // them.
    for (int id : {IDC_ARB_BOX, IDC_MIN_BURST_LABEL, IDC_MIN_BURST, IDC_MIN_BURST_ARROWS, IDC_MAX_USED_LABEL,
                   IDC_MAX_USED, IDC_MAX_USED_ARROWS})
        Enable(id, m_bOfferArbitrary || calib);
    for (int id : {IDC_MAX_SILENT, IDC_MAX_SILENT_ARROWS})
        Enable(id, m_bOfferArbitrary && m_bSilentCheck);
    // The table radio button needs no entry, because disabling its group box covers it along with
    // its parameter button.
    for (int id : {IDC_ATTEN_BOX, IDC_ATTEN_FIXED, IDC_ATTEN, IDC_ATTEN_FIT, IDC_LOC_CRIT, IDC_EF, IDC_AMP_WND})
        Enable(id, !calib);
    // Mode 2 is the position of IDC_ATTEN_TABLE in the radio list of DoDataExchange; reordering
    // that list would break this test.
    Enable(IDC_ATTEN_PARAMS, m_nAttenMode == 2);
    // Reduces the arbitrary-antenna box to the minimum burst field and gives it calibration
    // captions. Nothing here shows the controls again, so m_bCalibration has to be set before the
    // dialog starts and stay unchanged.
    if (calib) {
        for (int id : {IDC_CELL_LABEL, IDC_CELL, IDC_REGION_LABEL, IDC_REGION, IDC_MAX_USED_LABEL, IDC_MAX_USED,
                       IDC_MAX_USED_ARROWS, IDC_SILENT, IDC_MAX_SILENT, IDC_MAX_SILENT_ARROWS})
            Control(id)->hide();
        SetText(IDC_MIN_BURST_LABEL, zk::LoadString(IDS_OPT_CALIB_MIN_CHANNELS));
        SetText(IDC_ARB_BOX, zk::LoadString(IDS_OPT_CALIB_OPTIONS));
        SetText(IDC_TIME_BOX, zk::LoadString(IDS_OPT_CALIB_TIME_BOX));
        SetText(IDC_ACCUM_WND, zk::LoadString(IDS_OPT_CALIB_ACCUM_WND));
    }
}

// With save true the controls are read into the members, otherwise the members are shown. Reading
// stops at the first field that fails and returns false; members read before that point keep their
// new values, so false does not mean that nothing changed.
bool CAmpLocWndDlg::DoDataExchange(bool save)
{
    // Flags come back as 0 or 1: a member holding 5 is shown as checked and read back as 1.
    auto flag = [this, save](int id, int32_t& v) {
        if (save)
            v = IsChecked(id) ? 1 : 0;
        else
            SetCheck(id, v ? 1 : 0);
    };
    // The member holds the position of the checked button in the list, so the order of ids defines
    // the stored value. With the third attenuation button checked, m_nAttenMode becomes 2.
    auto radios = [this, save](std::initializer_list<int> ids, int32_t& v) {
        int i = 0;
        if (save) {
            // Stays -1 when no button of the set is checked. Showing -1 in turn matches no
            // position.
            v = -1;
            for (int id : ids) {
                if (IsChecked(id))
                    v = i;
                ++i;
            }
        } else {
            for (int id : ids)
                SetCheck(id, v == i++ ? 1 : 0);
        }
    };
    // Serves signed and unsigned members alike by passing the value as 64 bits. The limits given
    // have to fit the member's type, since the cast after the range check would otherwise change
    // the value.
    auto number = [this, save](int id, auto& member, int64_t lo, int64_t hi) {
        using T = std::remove_reference_t<decltype(member)>;
        if (!save) {
            ShowInt(id, int64_t(member));
            return true;
        }
        int64_t v = 0;
        if (!SaveInt(id, lo, hi, &v))
            return false;
        member = T(v);
        return true;
    };
    if (save) {
        // Read before everything else, so a rejected attenuation ends the exchange before any flag
        // or mode is taken over.
        if (!SaveDouble(IDC_ATTEN, 0, 1000, &m_dAttenuation))
            return false;
    } else {
        // Fifteen significant digits give back a short decimal as it was typed: 0.1 appears as
        // 0.1, while 17 digits would show 0.10000000000000001.
        SetText(IDC_ATTEN, QString::number(m_dAttenuation, 'g', 15));
    }
    flag(IDC_AMP_WND, m_bAmpWindow);
    flag(IDC_MODEL_WND, m_bModelWindow);
    flag(IDC_LIN_TIME, m_bLinearTimeWindow);
    flag(IDC_ACCUM_WND, m_bAccumWindow);
    flag(IDC_PACK, m_bPackFilter);
    flag(IDC_LOC_CRIT, m_bLocCriterion);
    flag(IDC_EF, m_bEfClusters);
    flag(IDC_KEEP_SHAPE, m_bKeepShape);
    flag(IDC_KEEP_OUTSIDE, m_bKeepOutside);
    radios({IDC_ACCUM_ALL, IDC_ACCUM_FIRST}, m_nAccumMode);
    radios({IDC_AMP_MEAN, IDC_AMP_MAX, IDC_AMP_EACH}, m_nAmpWindowMode);
    radios({IDC_TIME_START, IDC_TIME_PEAK}, m_nLocTimeRef);
    radios({IDC_ATTEN_FIXED, IDC_ATTEN_FIT, IDC_ATTEN_TABLE}, m_nAttenMode);
    flag(IDC_QUAD_CHECK, m_bQuadCheck);
    flag(IDC_VEL_FIT, m_bVelocityFit);
    flag(IDC_SILENT, m_bSilentCheck);
    // The || chain ends at the first field that fails, leaving the members of the later ones
    // alone. The hit counts and the silent limit are bounded here by their type; the lower limits
    // 3, 0 and MinBurstFloor are applied by the arrows.
    if (!number(IDC_VEL_LOW, m_nVelocityFitLow, 0, 10000) || !number(IDC_VEL_HIGH, m_nVelocityFitHigh, 0, 10000) ||
        !number(IDC_REGION, m_nMaxRegion, 1, 1000000) ||
        !number(IDC_MIN_BURST, m_nMinBurstHits, INT32_MIN, INT32_MAX) ||
        !number(IDC_MAX_USED, m_nMaxUsedHits, INT32_MIN, INT32_MAX) ||
        !number(IDC_MAX_SILENT, m_nMaxSilent, INT32_MIN, INT32_MAX))
        return false;
    // The residual and the cell size go through m_Units, and are reached only when the plain
    // number fields have been accepted.
    m_Units.ExchangeIntFields(save ? 1 : 0);
    return true;
}

// Reads the fields first so that the step starts from what was typed, then shows the result. The
// upper arrow passes -1, so 4 becomes 4 - (-1) = 5; the lower one at 3 used hits gives max(2, 3) =
// 3.
void CAmpLocWndDlg::OnDeltaPos(int arrowsId, int delta)
{
    DoDataExchange(true);
    switch (arrowsId) {
    case IDC_MAX_USED_ARROWS: m_nMaxUsedHits = std::max(m_nMaxUsedHits - delta, 3); break;
    case IDC_MIN_BURST_ARROWS: m_nMinBurstHits = std::max(m_nMinBurstHits - delta, MinBurstFloor()); break;
    case IDC_MAX_SILENT_ARROWS: m_nMaxSilent = std::max(m_nMaxSilent - delta, 0); break;
    default: break;
    }
    DoDataExchange(false);
}

// The flag is flipped here rather than read, and the click has already changed the check box to
// match. Switching the option off also switches off the velocity fit, which depends on it.
void CAmpLocWndDlg::OnQuadCheck()
{
    const bool wasOn = m_bQuadCheck != 0;
    m_bQuadCheck = wasOn ? 0 : 1;
    if (wasOn) {
        // Stores the edits before the members are written back; without this the second exchange
        // would replace freshly typed numbers with old ones.
        DoDataExchange(true);
        m_bVelocityFit = 0;
        DoDataExchange(false);
    }
    UpdateControls();
}

// Only enabled states depend on this flag, so no field is read or rewritten and typed limits stay
// in place.
void CAmpLocWndDlg::OnVelocityFit()
{
    m_bVelocityFit = m_bVelocityFit ? 0 : 1;
    UpdateControls();
}

// The check box can be clicked only while the arbitrary-antenna options are offered, so
// m_bOfferArbitrary is not tested again for the two dependent controls.
void CAmpLocWndDlg::OnSilentCheck()
{
    m_bSilentCheck = m_bSilentCheck ? 0 : 1;
    Enable(IDC_MAX_SILENT, m_bSilentCheck != 0);
    Enable(IDC_MAX_SILENT_ARROWS, m_bSilentCheck != 0);
}

void CAmpLocWndDlg::OnPackFilter()
{
    if (m_bCalibration) {
        // The click has already cleared the box, so the mark is put back while m_bPackFilter keeps
        // its value. Setting it from code emits no clicked signal and does not lead back here.
        SetCheck(IDC_PACK, 1); // burst filtering stays on in a calibration
        return;
    }
    m_bPackFilter = m_bPackFilter ? 0 : 1;
    Enable(IDC_PACK_PARAMS, m_bPackFilter != 0);
}

// Flips the flag along with the check box and opens or closes the zones button, the one control
// that depends on it.
void CAmpLocWndDlg::OnLocCriterion()
{
    m_bLocCriterion = m_bLocCriterion ? 0 : 1;
    Enable(IDC_ZONES, m_bLocCriterion != 0);
}

void CAmpLocWndDlg::OnEfClusters()
{
    m_bEfClusters = m_bEfClusters ? 0 : 1;
    Enable(IDC_EF_PARAMS, m_bEfClusters != 0);
}

// Hands the filter record to the parameter dialog and takes it back on OK; after Cancel
// m_PackFilter is unchanged.
void CAmpLocWndDlg::OnPackParams()
{
    CPackFilterDlg dlg(this);
    dlg.m_Data.m_nAction = 1;
    dlg.m_Data.m_bTimeMode = 0; // the location variant of its page
    // The clamp comes before the cast because a negative distance would turn into a huge unsigned
    // length: -1 would become 4294967295.
    dlg.m_Data.m_nLeastLength = uint32_t(std::max(m_nMaxDistance, 0));
    dlg.m_Data.SetParams(m_PackFilter, nullptr, nullptr, nullptr, ",");
    if (dlg.DoModal() == IDOK)
        dlg.m_Data.GetParams(&m_PackFilter);
}

// The zone dialog receives pointers to this dialog's zones and to the caller's group lists, so
// these have to stay alive while it runs. The group pointers are passed on as they are, null
// included.
void CAmpLocWndDlg::OnZones()
{
    CLocDistListDlg dlg;
    dlg.m_pZoneData = &m_pZoneRecs;
    dlg.m_pGroupNames = m_pGroupNames;
    dlg.m_pGroupIds = m_pGroupIds;
    if (dlg.DoModal() == IDOK) {
        // The edited list is taken over before FreeZones is called on the dialog, which happens
        // after OK and Cancel alike.
        m_pZoneRecs = dlg.m_pZones;
        // The loop variable is a reference, so ComputeSlab works on the stored zones and not on
        // copies.
        for (TAGLocCritData& z : m_pZoneRecs)
            zk::zones::ComputeSlab(z);
    }
    dlg.FreeZones();
}

// Splits the packed words into cluster words and settings, lets the user edit both and joins them
// again on OK. After Cancel nothing is joined, and m_EfClusters keeps its exact contents.
void CAmpLocWndDlg::OnEfParams()
{
    CEfClusterWords::Words low;
    SEfSettings settings;
    CEfClusterWords::Split(m_EfClusters, &low, &settings);
    if (EditEfClusters(this, low, settings))
        m_EfClusters = CEfClusterWords::Join(low, settings);
}

void CAmpLocWndDlg::OnAttenTable()
{
    CAttenuationDlg dlg(this);
    // The result is not needed because no member here depends on it. A table confirmed there stays
    // in force even if this dialog is then cancelled.
    dlg.DoModal(); // it edits the program's current table itself
}

// A field that fails keeps the dialog open, so the caller sees OK only after a complete exchange.
void CAmpLocWndDlg::OnOK()
{
    if (DoDataExchange(true))
        accept();
}
