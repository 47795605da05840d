/*
 * Runs a modal dialog that chooses a file to show behind a plot and, in picture mode, its shift
 * and size. DoModal loads the members into the controls, and each slot saves them back through
 * UpdateData(true) before acting, giving up if a number is refused. A shift field has one of two
 * handlers: plain integers go through UpdateData itself, while axes that show lengths are left to
 * m_Units. XLengths and YLengths make that choice everywhere, so loading, saving and registration
 * agree as long as the mode and the scales do not change while the dialog runs.
 */
#include "ImportPicture.h"

#include "GraphWnd.h"
#include "PictureOverlay.h"
#include "ScaleWnd.h"
#include "ViewStrings.h"

#include "common/ModuleStrings.h"
#include "files/FileStrings.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// These ids must differ from the IDC_ values of the class, since both are keys of m_Controls.
constexpr int IDC_OK = 1;
constexpr int IDC_CANCEL = 2;
constexpr int kMaxPath = 260;

struct ControlText {
    int id;
    uint32_t stringId;
};
// IDC_KEEP has no entry: its text is in the label beside it, IDC_KEEP_LABEL. Entries for edit
// fields would have no effect, since OnInitDialog handles buttons, labels and group boxes only.
constexpr ControlText kTexts[] = {
    {IDC_OK, viewstr::IDS_OK},
    {IDC_CANCEL, viewstr::IDS_CANCEL},
    {CImportPicture::IDC_SHOW, viewstr::IDS_PICTURE_SHOW},
    {CImportPicture::IDC_BROWSE, viewstr::IDS_PICTURE_BROWSE},
    {CImportPicture::IDC_FILE_GROUP, viewstr::IDS_PICTURE_FILE_GROUP},
    {CImportPicture::IDC_PLACE_GROUP, viewstr::IDS_PICTURE_PLACE_GROUP},
    {CImportPicture::IDC_SHIFT_GROUP, viewstr::IDS_PICTURE_SHIFT_GROUP},
    {CImportPicture::IDC_SHIFT_X_LABEL, viewstr::IDS_PICTURE_SHIFT_X},
    {CImportPicture::IDC_SHIFT_Y_LABEL, viewstr::IDS_PICTURE_SHIFT_Y},
    {CImportPicture::IDC_SIZE_GROUP, viewstr::IDS_PICTURE_SIZE_GROUP},
    {CImportPicture::IDC_SIZE_H_LABEL, viewstr::IDS_PICTURE_SIZE_H},
    {CImportPicture::IDC_SIZE_V_LABEL, viewstr::IDS_PICTURE_SIZE_V},
    {CImportPicture::IDC_KEEP_LABEL, viewstr::IDS_PICTURE_KEEP},
};

// The two arg calls fill the lowest numbered place markers in turn, so the text must name the
// minimum first.
void RangeMessage(int min, int max)
{
    platform::MessageBox(zk::LoadString(viewstr::IDS_PARSE_INT_RANGE).arg(min).arg(max), zk::ModuleAppName(),
                         MB_OK | MB_ICONWARNING);
}

} // namespace

CImportPicture::CImportPicture(QWidget* parent) : QDialog(parent)
{
    Build();
}

// Builds the widgets and layouts only. Shift and size are groups nested in the place group, and
// each field is registered by id because the other methods reach it through Control().
void CImportPicture::Build()
{
    auto add = [this](int id, QWidget* w) {
        m_Controls.insert(id, w);
        return w;
    };
    auto* show = static_cast<QCheckBox*>(add(IDC_SHOW, new QCheckBox(this)));
    auto* fileGroup = static_cast<QGroupBox*>(add(IDC_FILE_GROUP, new QGroupBox(this)));
    auto* path = static_cast<QLineEdit*>(add(IDC_PATH, new QLineEdit(fileGroup)));
    path->setMaxLength(kMaxPath);
    path->setMinimumWidth(300);
    auto* browse = static_cast<QPushButton*>(add(IDC_BROWSE, new QPushButton(fileGroup)));
    auto* placeGroup = static_cast<QGroupBox*>(add(IDC_PLACE_GROUP, new QGroupBox(this)));
    auto* shiftGroup = static_cast<QGroupBox*>(add(IDC_SHIFT_GROUP, new QGroupBox(placeGroup)));
    auto* sizeGroup = static_cast<QGroupBox*>(add(IDC_SIZE_GROUP, new QGroupBox(placeGroup)));
    auto* ok = static_cast<QPushButton*>(add(IDC_OK, new QPushButton(this)));
    auto* cancel = static_cast<QPushButton*>(add(IDC_CANCEL, new QPushButton(this)));
    ok->setDefault(true);

    auto* fileLayout = new QHBoxLayout(fileGroup);
    fileLayout->addWidget(path, 1);
    fileLayout->addWidget(browse);
    auto* shiftLayout = new QGridLayout(shiftGroup);
    shiftLayout->addWidget(add(IDC_SHIFT_X_LABEL, new QLabel(shiftGroup)), 0, 0);
    shiftLayout->addWidget(add(IDC_SHIFT_X, new QLineEdit(shiftGroup)), 0, 1);
    shiftLayout->addWidget(add(IDC_SHIFT_Y_LABEL, new QLabel(shiftGroup)), 1, 0);
    shiftLayout->addWidget(add(IDC_SHIFT_Y, new QLineEdit(shiftGroup)), 1, 1);
    auto* sizeLayout = new QGridLayout(sizeGroup);
    sizeLayout->addWidget(add(IDC_SIZE_H_LABEL, new QLabel(sizeGroup)), 0, 0);
    sizeLayout->addWidget(add(IDC_SIZE_H, new QLineEdit(sizeGroup)), 0, 1);
    sizeLayout->addWidget(add(IDC_SIZE_V_LABEL, new QLabel(sizeGroup)), 1, 0);
    sizeLayout->addWidget(add(IDC_SIZE_V, new QLineEdit(sizeGroup)), 1, 1);
    auto* keepRow = new QHBoxLayout;
    keepRow->addWidget(add(IDC_KEEP, new QCheckBox(sizeGroup)));
    keepRow->addWidget(add(IDC_KEEP_LABEL, new QLabel(sizeGroup)), 1);
    sizeLayout->addLayout(keepRow, 2, 0, 1, 2);
    auto* placeLayout = new QHBoxLayout(placeGroup);
    placeLayout->addWidget(shiftGroup);
    placeLayout->addWidget(sizeGroup);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(show);
    layout->addWidget(fileGroup);
    layout->addWidget(placeGroup);
    layout->addLayout(buttons);

    connect(show, &QCheckBox::clicked, this, &CImportPicture::OnShow);
    // Keeping the aspect shares OnShow, since both check boxes need the same save followed by a
    // refresh of the enabled state.
    connect(static_cast<QCheckBox*>(Control(IDC_KEEP)), &QCheckBox::clicked, this, &CImportPicture::OnShow);
    connect(browse, &QPushButton::clicked, this, &CImportPicture::OnBrowse);
    connect(ok, &QPushButton::clicked, this, &CImportPicture::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// True only in picture mode with a graph whose X scale shows lengths. The order of the tests keeps
// missing graph and scale pointers from being followed.
bool CImportPicture::XLengths() const
{
    return m_bPictureMode && m_pGraph && m_pGraph->m_pXScale && m_pGraph->m_pXScale->m_bXLengths;
}

bool CImportPicture::YLengths() const
{
    return m_bPictureMode && m_pGraph && m_pGraph->m_pYScale && m_pGraph->m_pYScale->m_bYLengths;
}

void CImportPicture::OnInitDialog()
{
    setWindowTitle(zk::LoadString(viewstr::IDS_PICTURE_CAPTION));
    for (const ControlText& t : kTexts) {
        QWidget* w = Control(t.id);
        const QString text = zk::LoadString(t.stringId);
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(text);
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(text);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(text);
    }
    // Shifts along axes that show lengths are typed in the current length unit.
    m_Units.Update();
    // The two arrays are parallel: the edit at an index belongs to the value at the same index, so
    // they must be cleared and filled together. Clearing keeps a second run from registering the
    // same field twice.
    m_Units.m_arrEdits.clear();
    m_Units.m_arrValues.clear();
    if (XLengths()) {
        m_Units.m_arrEdits.push_back(static_cast<QLineEdit*>(Control(IDC_SHIFT_X)));
        m_Units.m_arrValues.push_back(&m_nShiftX);
    }
    if (YLengths()) {
        m_Units.m_arrEdits.push_back(static_cast<QLineEdit*>(Control(IDC_SHIFT_Y)));
        m_Units.m_arrValues.push_back(&m_nShiftY);
    }
    // Must follow the registration above, because UpdateData passes over the fields of length axes
    // and relies on m_Units to fill them.
    UpdateData(false);
    UpdateControls();
}

int CImportPicture::DoModal()
{
    OnInitDialog();
    return platform::RunModal(*this);
}

// When saving, all the plain numbers are read into locals first and the members are written only
// after the last check. A refused entry therefore changes nothing, and since the tests stop at the
// first failure the user sees one message at a time.
bool CImportPicture::UpdateData(bool save)
{
    auto* show = static_cast<QCheckBox*>(Control(IDC_SHOW));
    auto* keep = static_cast<QCheckBox*>(Control(IDC_KEEP));
    auto* path = static_cast<QLineEdit*>(Control(IDC_PATH));
    auto* sizeH = static_cast<QLineEdit*>(Control(IDC_SIZE_H));
    auto* sizeV = static_cast<QLineEdit*>(Control(IDC_SIZE_V));
    auto* shiftX = static_cast<QLineEdit*>(Control(IDC_SHIFT_X));
    auto* shiftY = static_cast<QLineEdit*>(Control(IDC_SHIFT_Y));
    if (!save) {
        show->setChecked(m_bShow != 0);
        keep->setChecked(m_bKeepAspect != 0);
        path->setText(m_strPath.left(kMaxPath));
        sizeH->setText(QString::number(m_nSizeH));
        sizeV->setText(QString::number(m_nSizeV));
        if (!XLengths())
            shiftX->setText(QString::number(m_nShiftX));
        if (!YLengths())
            shiftY->setText(QString::number(m_nShiftY));
        m_Units.ExchangeSignedFields(0);
        return true;
    }
    // Parses as a 64-bit number, so 3000000000 is read correctly and then refused by the range
    // test rather than wrapping into an int.
    auto readInt = [](QLineEdit* e, int min, int max, int* out) {
        bool ok = false;
        const qlonglong v = e->text().trimmed().toLongLong(&ok);
        if (!ok || v < min || v > max) {
            RangeMessage(min, max);
            e->setFocus();
            e->selectAll();
            return false;
        }
        *out = int(v);
        return true;
    };
    // The shifts start from the members, so a shift that is not read below, outside picture mode
    // or on a length axis, is written back unchanged.
    int h = 0, v = 0, x = m_nShiftX, y = m_nShiftY;
    // The sizes must be whole numbers in either mode, even though their fields are enabled only in
    // picture mode. The limits 1 to kMaxSize apply in picture mode alone, so outside it a size of
    // 0 is accepted.
    if (!readInt(sizeH, INT32_MIN, INT32_MAX, &h) || !readInt(sizeV, INT32_MIN, INT32_MAX, &v))
        return false;
    if (m_bPictureMode) {
        if (!readInt(sizeH, 1, kMaxSize, &h) || !readInt(sizeV, 1, kMaxSize, &v))
            return false;
        if (!XLengths() && !readInt(shiftX, INT32_MIN, INT32_MAX, &x))
            return false;
        if (!YLengths() && !readInt(shiftY, INT32_MIN, INT32_MAX, &y))
            return false;
    }
    m_bShow = show->isChecked() ? 1 : 0;
    m_bKeepAspect = keep->isChecked() ? 1 : 0;
    m_strPath = path->text();
    m_nSizeH = h;
    m_nSizeV = v;
    m_nShiftX = x;
    m_nShiftY = y;
    // Comes after the assignments above: for length axes x and y still hold the old shifts and
    // would otherwise overwrite what m_Units stores.
    if (m_bPictureMode)
        m_Units.ExchangeSignedFields(1);
    return true;
}

// Reads the members, not the check boxes, so they must be saved first. Path and browse need only
// the file to be shown; shift and size need picture mode too. The vertical size is also locked
// while the aspect is kept.
void CImportPicture::UpdateControls()
{
    const bool shown = m_bShow != 0, picture = shown && m_bPictureMode;
    Control(IDC_PATH)->setEnabled(shown);
    Control(IDC_BROWSE)->setEnabled(shown);
    for (int id : {int(IDC_SHIFT_X), int(IDC_SHIFT_Y), int(IDC_SIZE_H), int(IDC_KEEP)})
        Control(id)->setEnabled(picture);
    Control(IDC_SIZE_V)->setEnabled(picture && !m_bKeepAspect);
}

// If a number is refused, the enabled state stays as it was, matching the unchanged members.
void CImportPicture::OnShow()
{
    if (UpdateData(true))
        UpdateControls();
}

void CImportPicture::OnBrowse()
{
    if (!UpdateData(true))
        return;
    QString path = m_strPath;
    // The mode decides which kind of file is offered: pictures in picture mode, meshes otherwise.
    const QString filter =
        zk::LoadString(m_bPictureMode ? viewstr::IDS_PICTURE_FILTER : viewstr::IDS_MESH_FILTER);
    const QString ext = zk::LoadString(m_bPictureMode ? viewstr::IDS_PICTURE_EXT : viewstr::IDS_MESH_EXT);
    platform::FileNameRequest request;
    request.filter = filter;
    request.defaultExt = ext;
    request.fileName = path;
    request.parent = this;
    if (platform::AskFileName(request, &path)) {
        m_strPath = path;
        // The field must follow the member, because the next save reads the path from the field.
        static_cast<QLineEdit*>(Control(IDC_PATH))->setText(path.left(kMaxPath));
    }
}

void CImportPicture::OnOK()
{
    if (!UpdateData(true))
        return;
    // The type is tested only for a picture that will be shown. In the other cases the path is
    // accepted as typed and m_nKind keeps its earlier value.
    if (m_bShow && m_bPictureMode) {
        const int kind = CPictureOverlay::DetectKind(m_strPath);
        // A negative kind means the file was not recognised. The dialog stays open, though the
        // members already hold the saved entries.
        if (kind < 0) {
            platform::MessageBox(zk::LoadString(filestr::IDS_WRONG_FILE_TYPE), zk::ModuleAppName(),
                                 MB_OK | MB_ICONWARNING);
            return;
        }
        m_nKind = kind;
    }
    accept();
}
