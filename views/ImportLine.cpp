/*
 * Runs a modal dialog whose public members are both its input and its result. DoModal calls
 * OnInitDialog, which copies the members into the controls and fills the two lists from the
 * kernel, and then waits for the user. The slots first pull the controls back into the members
 * with UpdateData(true), then act on the members and refresh the enabled state, so UpdateControls
 * and TakeSourceColour see the last saved state and not the live radio buttons. OnOK is the one
 * place that reads the curve file, and it closes the dialog only when that succeeds or no file is
 * needed.
 */
#include "ImportLine.h"

#include "ImportLineFile.h"
#include "ViewFrame.h"
#include "ViewStrings.h"

#include "common/ModuleStrings.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

// These ids share the m_Controls key space with the IDC_ values of the header, so they must differ
// from all of them.
constexpr int IDC_OK = 1;
constexpr int IDC_CANCEL = 2;
// The longest path the record's field keeps.
constexpr int kMaxPath = 260;

struct ControlText {
    int id;
    uint32_t stringId;
};
// Each entry needs a registered widget that is a button, a label or a group box, since
// OnInitDialog sets text on those kinds alone. IDC_ALL_WINDOWS has no entry because its text sits
// in the separate label IDC_ALL_LABEL.
constexpr ControlText kTexts[] = {
    {IDC_OK, viewstr::IDS_OK},
    {IDC_CANCEL, viewstr::IDS_CANCEL},
    {CImportLine::IDC_SHOW, viewstr::IDS_LINE_SHOW},
    {CImportLine::IDC_ALL_LABEL, viewstr::IDS_LINE_ALL_WINDOWS},
    {CImportLine::IDC_FROM_FILE, viewstr::IDS_LINE_FROM_FILE},
    {CImportLine::IDC_FROM_INPUT, viewstr::IDS_LINE_FROM_INPUT},
    {CImportLine::IDC_BROWSE, viewstr::IDS_LINE_BROWSE},
    {CImportLine::IDC_COLOUR, viewstr::IDS_LINE_COLOUR},
    {CImportLine::IDC_SOURCE_GROUP, viewstr::IDS_LINE_SOURCE_GROUP},
    {CImportLine::IDC_THICKNESS_LABEL, viewstr::IDS_LINE_THICKNESS},
    {CImportLine::IDC_LINE_GROUP, viewstr::IDS_LINE_PARAMS_GROUP},
    {CImportLine::IDC_NAME_LABEL, viewstr::IDS_LINE_NAME},
};

// "Name (*.a)|*.a|Other|*.b||" as the file dialog's filter list.
} // namespace

CImportLine::CImportLine(QWidget* parent) : QDialog(parent)
{
    Build();
}

// Creates the widgets without texts or values; those come from OnInitDialog, after the caller has
// filled the members.
void CImportLine::Build()
{
    // Registers a widget under its id for Control(). It returns a plain QWidget*, and the
    // static_casts below are valid because each names the type created in the same expression.
    auto add = [this](int id, QWidget* w) {
        m_Controls.insert(id, w);
        return w;
    };
    auto* show = static_cast<QCheckBox*>(add(IDC_SHOW, new QCheckBox(this)));
    auto* allWindows = static_cast<QCheckBox*>(add(IDC_ALL_WINDOWS, new QCheckBox(this)));
    auto* allLabel = static_cast<QLabel*>(add(IDC_ALL_LABEL, new QLabel(this)));
    auto* sourceGroup = static_cast<QGroupBox*>(add(IDC_SOURCE_GROUP, new QGroupBox(this)));
    auto* fromFile = static_cast<QRadioButton*>(add(IDC_FROM_FILE, new QRadioButton(sourceGroup)));
    auto* path = static_cast<QLineEdit*>(add(IDC_PATH, new QLineEdit(sourceGroup)));
    path->setMaxLength(kMaxPath);
    auto* browse = static_cast<QPushButton*>(add(IDC_BROWSE, new QPushButton(sourceGroup)));
    auto* fromInput = static_cast<QRadioButton*>(add(IDC_FROM_INPUT, new QRadioButton(sourceGroup)));
    auto* channels = static_cast<QComboBox*>(add(IDC_CHANNELS, new QComboBox(sourceGroup)));
    auto* lineGroup = static_cast<QGroupBox*>(add(IDC_LINE_GROUP, new QGroupBox(this)));
    auto* nameLabel = static_cast<QLabel*>(add(IDC_NAME_LABEL, new QLabel(lineGroup)));
    auto* names = static_cast<QComboBox*>(add(IDC_NAMES, new QComboBox(lineGroup)));
    auto* thicknessLabel = static_cast<QLabel*>(add(IDC_THICKNESS_LABEL, new QLabel(lineGroup)));
    auto* thickness = static_cast<QLineEdit*>(add(IDC_THICKNESS, new QLineEdit(lineGroup)));
    thickness->setMaximumWidth(60);
    auto* colour = static_cast<QPushButton*>(add(IDC_COLOUR, new QPushButton(lineGroup)));
    auto* ok = static_cast<QPushButton*>(add(IDC_OK, new QPushButton(this)));
    auto* cancel = static_cast<QPushButton*>(add(IDC_CANCEL, new QPushButton(this)));
    ok->setDefault(true);
    // The group is exclusive by default, so at most one source is checked.
    auto* radios = new QButtonGroup(this);
    radios->addButton(fromFile);
    radios->addButton(fromInput);

    auto* sourceLayout = new QGridLayout(sourceGroup);
    sourceLayout->addWidget(fromFile, 0, 0, 1, 2);
    sourceLayout->addWidget(path, 1, 0);
    sourceLayout->addWidget(browse, 1, 1);
    sourceLayout->addWidget(fromInput, 2, 0, 1, 2);
    sourceLayout->addWidget(channels, 3, 0, 1, 2);
    auto* lineLayout = new QGridLayout(lineGroup);
    lineLayout->addWidget(nameLabel, 0, 0);
    lineLayout->addWidget(names, 0, 1, 1, 2);
    lineLayout->addWidget(thicknessLabel, 1, 0);
    lineLayout->addWidget(thickness, 1, 1);
    lineLayout->addWidget(colour, 1, 2);
    auto* allRow = new QHBoxLayout;
    allRow->addWidget(allLabel, 1);
    allRow->addWidget(allWindows);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(show);
    layout->addLayout(allRow);
    layout->addWidget(sourceGroup);
    layout->addWidget(lineGroup);
    layout->addLayout(buttons);

    // The signals clicked and activated come from user actions only. Setting check marks or list
    // positions in code therefore does not run the slots, and loading the dialog leaves m_crColor
    // as the caller set it.
    connect(show, &QCheckBox::clicked, this, &CImportLine::OnShow);
    connect(fromFile, &QRadioButton::clicked, this, &CImportLine::OnSource);
    connect(fromInput, &QRadioButton::clicked, this, &CImportLine::OnSource);
    connect(channels, &QComboBox::activated, this, &CImportLine::OnChannelChange);
    connect(browse, &QPushButton::clicked, this, &CImportLine::OnBrowse);
    connect(colour, &QPushButton::clicked, this, &CImportLine::OnColour);
    connect(ok, &QPushButton::clicked, this, &CImportLine::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CImportLine::OnInitDialog()
{
    setWindowTitle(zk::LoadString(viewstr::IDS_LINE_CAPTION));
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
    // This runs before the name list is filled, so on the first run UpdateData skips the list and
    // the index is set at the end of this method.
    UpdateData(false);
    UpdateControls();

    CKernel* kernel = GetViewKernel();
    auto* channels = static_cast<QComboBox*>(Control(IDC_CHANNELS));
    channels->clear();
    const UINT maxChannel = kernel ? kernel->H_GetMaxChannel() : 0;
    int listed = 0;
    // The list position differs from the channel number once a channel is left out, so the number
    // is stored as item data. With kinds 1, 0, 2 the third channel becomes the second entry,
    // "P02", with data 2.
    for (UINT i = 0; i < maxChannel; ++i) {
        const int kind = kernel->IsEnableParametChan(i);
        if (kind == 1) {
            channels->addItem(kernel->H_GetChanString(i, 0, 1, -1), int(i));
            ++listed;
        } else if (kind == 2) {
            ++listed;
            channels->addItem(QString::asprintf("P%02d", listed), int(i));
        }
        // Without a match the selection stays on the first entry, which Qt selects when it is
        // added to an empty list.
        if (int(i) == m_nParamChannel && (kind == 1 || kind == 2))
            channels->setCurrentIndex(channels->count() - 1);
    }
    auto* names = static_cast<QComboBox*>(Control(IDC_NAMES));
    names->clear();
    const WORD system = kernel ? kernel->GetSystemType() : 0;
    // Without a kernel the system type counts as 0, which gives four entries with empty names.
    const UINT inputs = system >= 2 && system <= 5 ? 2 : 4;
    for (UINT i = 0; i < inputs; ++i) {
        QString name;
        if (kernel)
            kernel->H_GetParName(&name, i);
        names->addItem(name);
    }
    // An index of -1 leaves no name selected.
    names->setCurrentIndex(m_nParamIndex);
}

// Initialises on every call, so members changed between two runs reach the controls.
int CImportLine::DoModal()
{
    OnInitDialog();
    return platform::RunModal(*this);
}

// When saving, the thickness is the one value that can be refused, and it is checked before any
// member is written. A refusal thus leaves all members as they were and puts the focus on the
// field. The colour and the channel are not exchanged here: m_crColor is changed by the slots,
// m_nParamChannel by OnOK.
bool CImportLine::UpdateData(bool save)
{
    auto* show = static_cast<QCheckBox*>(Control(IDC_SHOW));
    auto* all = static_cast<QCheckBox*>(Control(IDC_ALL_WINDOWS));
    auto* fromFile = static_cast<QRadioButton*>(Control(IDC_FROM_FILE));
    auto* fromInput = static_cast<QRadioButton*>(Control(IDC_FROM_INPUT));
    auto* path = static_cast<QLineEdit*>(Control(IDC_PATH));
    auto* thickness = static_cast<QLineEdit*>(Control(IDC_THICKNESS));
    auto* names = static_cast<QComboBox*>(Control(IDC_NAMES));
    if (!save) {
        show->setChecked(m_bShow != 0);
        all->setChecked(m_bAllWindows != 0);
        fromFile->setChecked(m_nSource == 0);
        fromInput->setChecked(m_nSource == 1);
        path->setText(m_strPath.left(kMaxPath));
        thickness->setText(QString::number(m_nThickness));
        if (names->count())
            names->setCurrentIndex(m_nParamIndex);
        return true;
    }
    bool ok = false;
    const int t = thickness->text().trimmed().toInt(&ok);
    if (!ok || t < 1 || t > 5) {
        platform::MessageBox(zk::LoadString(viewstr::IDS_PARSE_INT_RANGE).arg(1).arg(5), zk::ModuleAppName(),
                             MB_OK | MB_ICONWARNING);
        thickness->setFocus();
        thickness->selectAll();
        return false;
    }
    m_bShow = show->isChecked() ? 1 : 0;
    m_bAllWindows = all->isChecked() ? 1 : 0;
    // With neither button checked the source is -1, which selects neither group of source
    // controls.
    m_nSource = fromFile->isChecked() ? 0 : (fromInput->isChecked() ? 1 : -1);
    m_strPath = path->text();
    m_nThickness = t;
    m_nParamIndex = names->currentIndex();
    return true;
}

// Works from the members, so UpdateData(true) must come first after a click. The input source
// needs a time view as well as a shown line, while the file source needs only the line. With
// m_bShow = 1, m_nSource = 1 and m_bTimeView = 0, the file button, thickness and colour stay
// enabled, so the user can still switch to a file.
void CImportLine::UpdateControls()
{
    const bool shown = m_bShow != 0, time = m_bTimeView != 0;
    Control(IDC_ALL_WINDOWS)->setEnabled(time);
    Control(IDC_ALL_LABEL)->setEnabled(time);
    Control(IDC_FROM_FILE)->setEnabled(shown);
    Control(IDC_THICKNESS)->setEnabled(shown);
    Control(IDC_COLOUR)->setEnabled(shown);
    Control(IDC_FROM_INPUT)->setEnabled(shown && time);
    Control(IDC_PATH)->setEnabled(shown && m_nSource == 0);
    Control(IDC_BROWSE)->setEnabled(shown && m_nSource == 0);
    Control(IDC_CHANNELS)->setEnabled(shown && m_nSource == 1 && time);
    Control(IDC_NAMES)->setEnabled(shown && m_nSource == 1 && time);
}

// Leaves the colour alone without a kernel, without a chosen source, or when the channel list has
// no current entry. The channel number comes from the item data and is checked against the
// kernel's count before use.
void CImportLine::TakeSourceColour()
{
    CKernel* kernel = GetViewKernel();
    if (!kernel)
        return;
    if (m_nSource == 0) {
        m_crColor = kernel->H_GetTotalColor();
        return;
    }
    if (m_nSource != 1)
        return;
    auto* channels = static_cast<QComboBox*>(Control(IDC_CHANNELS));
    const QVariant data = channels->currentData();
    if (data.isValid() && UINT(data.toInt()) < kernel->H_GetMaxChannel())
        m_crColor = kernel->H_GetChannelColor(UINT(data.toInt()));
}

// The members must be saved first, because TakeSourceColour goes by m_nSource. A colour picked
// earlier with OnColour is replaced by that of the source.
void CImportLine::OnShow()
{
    if (!UpdateData(true))
        return;
    TakeSourceColour();
    UpdateControls();
}

void CImportLine::OnSource()
{
    OnShow();
}

// Needs no UpdateData: the list is enabled only once m_nSource has been saved as 1, and the
// channel is read from the list itself.
void CImportLine::OnChannelChange()
{
    TakeSourceColour();
}

// Saves the other fields first, so an invalid thickness stops the file dialog from opening.
void CImportLine::OnBrowse()
{
    if (!UpdateData(true))
        return;
    QString path = m_strPath;
    const QString filter = zk::LoadString(viewstr::IDS_LINE_FILTER);
    const QString ext = zk::LoadString(viewstr::IDS_LINE_EXT);
    platform::FileNameRequest request;
    request.filter = filter;
    request.defaultExt = ext;
    request.fileName = path;
    request.parent = this;
    if (platform::AskFileName(request, &path)) {
        m_strPath = path;
        // The next UpdateData(true) takes the path from this field, so setting m_strPath alone
        // would not last.
        static_cast<QLineEdit*>(Control(IDC_PATH))->setText(path.left(kMaxPath));
    }
}

void CImportLine::OnColour()
{
    uint32_t chosen = m_crColor;
    if (!platform::ChooseColour(&chosen, this))
        return;
    m_crColor = chosen;
}

// Clears the earlier curve before anything can fail, so a refused OK does not leave old points
// behind. m_nMin and m_nMax change only when a file is read.
void CImportLine::OnOK()
{
    m_dDecimals = 0;
    m_nPoints = 0;
    m_strName.clear();
    m_arrPoints.clear();
    if (!UpdateData(true))
        return;
    auto* names = static_cast<QComboBox*>(Control(IDC_NAMES));
    if (m_nSource == 1)
        m_strName = names->currentText();
    // A hidden line or an input source needs no file. The channel is stored by its number, not its
    // list position, and an empty list keeps the previous one.
    if (!m_bShow || m_nSource == 1) {
        const QVariant data = static_cast<QComboBox*>(Control(IDC_CHANNELS))->currentData();
        if (data.isValid())
            m_nParamChannel = data.toInt();
        m_dDecimals = 3;
        accept();
        return;
    }
    CImportLineFile::SResult r;
    if (!CImportLineFile::Read(m_strPath, &r)) {
        // Read reports only failure, so the cause is chosen here by whether the file exists. The
        // exception is never thrown; it just carries the cause and path to ShowFileError, and the
        // dialog stays open for another try.
        const CFileException e(QFileInfo::exists(m_strPath) ? CFileException::accessDenied
                                                            : CFileException::fileNotFound,
                               -1, m_strPath);
        if (CKernel* kernel = GetViewKernel())
            kernel->ShowFileError(m_strPath, &e);
        return;
    }
    m_strName = r.name;
    m_arrPoints = r.points;
    m_nPoints = int(r.points.size());
    m_nMin = r.nMin;
    m_nMax = r.nMax;
    m_dDecimals = r.dDecimals;
    platform::MessageBox(CImportLineFile::Summary(r), zk::ModuleAppName(), MB_OK | MB_ICONINFORMATION);
    accept();
}
