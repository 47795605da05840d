/*
 * Shows a data file's measurement record in a dialog and lets the operator change part of it. The
 * constructor only builds the controls; DoModal calls OnInitDialog, which loads them from m_Model
 * and the option members, and ReadControls brings them back when the operator saves or confirms.
 * The model, the path and the mode flags must therefore be set before DoModal. Two groups of
 * fields open in opposite modes: the viewer may edit and save the texts, otherwise the scale,
 * interval and display choices are open, and a running measurement locks both.
 */
#include "MeasHdrShow.h"

#include "DeskStrings.h"
#include "FieldEdit.h"
#include "HardInfoDlg.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "datafiles/PreFilterEdit.h"
#include "files/LinkedFile.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "platform/MsgBox.h"
#include "views/ViewStrings.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Controls are named by their number, so that one can be found again with findChild.
QString Id(int id)
{
    return QString::number(id);
}

QLineEdit* ReadOnlyEdit(QWidget* parent, int id)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(Id(id));
    // Read-only, not disabled, so that the operator can still select and copy the text.
    e->setReadOnly(true);
    return e;
}

// A check box that only shows a state of the record.
QCheckBox* InfoBox(QWidget* parent, int id, uint32_t text)
{
    auto* b = new QCheckBox(zk::LoadString(text), parent);
    b->setObjectName(Id(id));
    b->setEnabled(false);
    return b;
}

// The averaging time with 6 significant digits.
QString IntervalText(float seconds)
{
    // Six digits hide the rounding of float: 0.1f is about 0.10000000149 as a double and shows as
    // "0.1".
    return QString::number(double(seconds), 'g', 6);
}

} // namespace

CMeasHdrShow::CMeasHdrShow(QWidget* parent) : QDialog(parent)
{
    // The file's pre-filter in the filtering parameters dialog, locked: nothing is read back.
    m_fnShowPreFilter = [this](const uint8_t* preFilter, int size) {
        TAGPreFilterData filter;
        // The copy below takes exactly sizeof filter bytes, so a block of another size is refused.
        if (!preFilter || size != int(sizeof filter))
            return;
        std::memcpy(&filter, preFilter, sizeof filter);
        CPreFilterEdit::Show(this, filter);
    };
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    root->addLayout(top);

    // Left column: the measurement's parameters and the file's data.
    auto* left = new QVBoxLayout;
    top->addLayout(left, 1);
    auto* meas = new QGroupBox(zk::LoadString(hdrs::IDS_GROUP_MEAS), this);
    auto* mg = new QGridLayout(meas);
    // The counter steps on the last widget of each grid line; the widgets before it share the same
    // row.
    int row = 0;
    mg->addWidget(new QLabel(zk::LoadString(hdrs::IDS_STOP_REASON_LABEL), meas), row, 0);
    // The slots of m_pShown are fixed: 0 stop reason, 1 start, 2 end, 3 to 7 the file group, 8 to
    // 10 the additional group. OnInitDialog fills them by these numbers.
    m_pShown[0] = ReadOnlyEdit(meas, IDC_STOP_REASON);
    mg->addWidget(m_pShown[0], row++, 1, 1, 4);
    mg->addWidget(new QLabel(zk::LoadString(hdrs::IDS_SCALE_LABEL), meas), row, 0);
    m_pScaleHours = new QLineEdit(meas);
    m_pScaleHours->setObjectName(Id(IDC_SCALE_HOURS));
    // The field owns its validator, which is deleted with it.
    m_pScaleHours->setValidator(new QIntValidator(0, 999999, m_pScaleHours));
    m_pScaleMinutes = new QLineEdit(meas);
    m_pScaleMinutes->setObjectName(Id(IDC_SCALE_MINUTES));
    m_pScaleMinutes->setValidator(new QIntValidator(0, 999999, m_pScaleMinutes));
    mg->addWidget(m_pScaleHours, row, 1);
    mg->addWidget(new QLabel(zk::LoadString(hdrs::IDS_HOURS), meas), row, 2);
    mg->addWidget(m_pScaleMinutes, row, 3);
    mg->addWidget(new QLabel(zk::LoadString(hdrs::IDS_MINUTES), meas), row++, 4);
    mg->addWidget(new QLabel(zk::LoadString(hdrs::IDS_INTERVAL_LABEL), meas), row, 0);
    m_pInterval = new QLineEdit(meas);
    m_pInterval->setObjectName(Id(IDC_INTERVAL));
    // The range is 0.1 to 1000 with up to 6 decimals, and standard notation keeps exponents out. A
    // validator still lets unfinished input stand, so ReadControls limits the value again.
    auto* v = new QDoubleValidator(0.1, 1000.0, 6, m_pInterval);
    v->setNotation(QDoubleValidator::StandardNotation);
    v->setLocale(QLocale::c()); // the point, as the field shows the value, whatever Qt's locale is
    m_pInterval->setValidator(v);
    mg->addWidget(m_pInterval, row, 1);
    mg->addWidget(new QLabel(zk::LoadString(hdrs::IDS_SECONDS), meas), row, 2);
    m_pScrolling = new QCheckBox(zk::LoadString(hdrs::IDS_SCROLLING), meas);
    m_pScrolling->setObjectName(Id(IDC_SCROLLING));
    // Needed to show the mixed state; the click handler below decides the steps.
    m_pScrolling->setTristate(true);
    mg->addWidget(m_pScrolling, row++, 3, 1, 2);
    mg->addWidget(new QLabel(zk::LoadString(hdrs::IDS_START_LABEL), meas), row, 0);
    m_pShown[1] = ReadOnlyEdit(meas, IDC_START);
    mg->addWidget(m_pShown[1], row++, 1, 1, 4);
    mg->addWidget(new QLabel(zk::LoadString(hdrs::IDS_END_LABEL), meas), row, 0);
    m_pShown[2] = ReadOnlyEdit(meas, IDC_END);
    mg->addWidget(m_pShown[2], row++, 1, 1, 4);
    left->addWidget(meas);

    auto* file = new QGroupBox(zk::LoadString(hdrs::IDS_GROUP_FILE), this);
    auto* fg = new QGridLayout(file);
    // Three things run in parallel here: this list, five consecutive label strings from
    // IDS_FILE_SIZE, and slots 3 to 7. A new row must be added to all of them.
    static constexpr int kFileIds[] = {IDC_FILE_SIZE, IDC_HITS, IDC_SOURCE, IDC_KIND, IDC_LOCATION};
    for (int i = 0; i < 5; ++i) {
        fg->addWidget(new QLabel(zk::LoadString(hdrs::IDS_FILE_SIZE + uint32_t(i)), file), i, 0);
        m_pShown[3 + i] = ReadOnlyEdit(file, kFileIds[i]);
        fg->addWidget(m_pShown[3 + i], i, 1, 1, 2);
    }
    // The labels are consecutive strings, with the button below taking the fourth. Boxes 0 to 2
    // stand for noise, parameters and pre-filter, the order in which OnInitDialog checks them.
    m_pInfo[0] = InfoBox(file, IDC_NOISE, hdrs::IDS_NOISE);
    m_pInfo[1] = InfoBox(file, IDC_PARAM, hdrs::IDS_NOISE + 1);
    m_pInfo[2] = InfoBox(file, IDC_PREFILTER, hdrs::IDS_NOISE + 2);
    fg->addWidget(m_pInfo[0], 5, 0, 1, 3);
    fg->addWidget(m_pInfo[1], 6, 0, 1, 3);
    fg->addWidget(m_pInfo[2], 7, 0, 1, 2);
    m_pShowPreFilter = new QPushButton(zk::LoadString(hdrs::IDS_NOISE + 3), file);
    m_pShowPreFilter->setObjectName(Id(IDC_SHOW_PREFILTER));
    m_pShowPreFilter->setAutoDefault(false);
    fg->addWidget(m_pShowPreFilter, 7, 2);
    left->addWidget(file);

    auto* more = new QGroupBox(zk::LoadString(hdrs::IDS_GROUP_MORE), this);
    auto* og = new QGridLayout(more);
    m_pInfo[3] = InfoBox(more, IDC_SDO_SAVED, hdrs::IDS_SDO_SAVED);
    og->addWidget(m_pInfo[3], 0, 0, 1, 2);
    // Rows 1 to 3 lie under the check box, with labels from IDS_SDO_SAVED + 1 and slots 8 to 10.
    static constexpr int kMoreIds[] = {IDC_SDO_ORDERED, IDC_SDO_FILE, IDC_CONFIG_FILE};
    for (int i = 0; i < 3; ++i) {
        og->addWidget(new QLabel(zk::LoadString(hdrs::IDS_SDO_SAVED + 1 + uint32_t(i)), more), i + 1, 0);
        m_pShown[8 + i] = ReadOnlyEdit(more, kMoreIds[i]);
        og->addWidget(m_pShown[8 + i], i + 1, 1);
    }
    left->addWidget(more);

    // Right column: the descriptive texts and the loading choices.
    auto* right = new QVBoxLayout;
    top->addLayout(right, 1);
    auto* common = new QGroupBox(zk::LoadString(hdrs::IDS_GROUP_COMMON), this);
    auto* cg = new QGridLayout(common);
    // This order is repeated wherever m_pTexts is indexed: object, operator, reference, comment.
    static constexpr int kTextIds[] = {IDC_OBJECT, IDC_OPERATOR, IDC_REFERENCE, IDC_COMMENT};
    for (int i = 0; i < 4; ++i) {
        // Each text takes two grid rows, the label above its field: the comment, i = 3, has rows 6
        // and 7.
        cg->addWidget(new QLabel(zk::LoadString(hdrs::IDS_OBJECT + uint32_t(i)), common), 2 * i, 0);
        m_pTexts[i] = new CFieldEdit(common);
        m_pTexts[i]->setObjectName(Id(kTextIds[i]));
        // The same lengths that StoreTexts uses when it copies the texts into the record.
        m_pTexts[i]->SetFieldLimit(i == 3 ? 1000 : 255);
        m_pTexts[i]->setMaximumHeight(i == 3 ? 110 : 46);
        cg->addWidget(m_pTexts[i], 2 * i + 1, 0);
    }
    right->addWidget(common);
    // The position in this list is the index of the box. OnInitDialog and ReadControls list the
    // option members in the same order, and the locking rules address boxes 0 to 6 by number.
    static constexpr int kChoiceIds[] = {IDC_SHOW_PRIMARY,     IDC_REPLAY,           IDC_THRESHOLD_GRAPH, IDC_GAIN_GRAPH,
                                         IDC_COLORS_FROM_FILE, IDC_PARAMS_FROM_FILE, IDC_OPEN_SDO};
    for (int i = 0; i < 7; ++i) {
        m_pChoices[i] = new QCheckBox(zk::LoadString(hdrs::IDS_CHOICE_FIRST + uint32_t(i)), this);
        m_pChoices[i]->setObjectName(Id(kChoiceIds[i]));
        right->addWidget(m_pChoices[i]);
    }
    right->addStretch();

    auto* buttons = new QHBoxLayout;
    m_pHardInfo = new QPushButton(zk::LoadString(hdrs::IDS_HARD_INFO), this);
    m_pHardInfo->setObjectName(Id(IDC_HARD_INFO));
    m_pHardInfo->setAutoDefault(false);
    buttons->addWidget(m_pHardInfo);
    buttons->addStretch();
    auto* ok = new QPushButton(zk::LoadString(viewstr::IDS_OK), this);
    ok->setObjectName(Id(IDOK));
    // Enter means OK. The other buttons have auto-default off, so focus on one of them does not
    // change that.
    ok->setDefault(true);
    auto* cancel = new QPushButton(zk::LoadString(viewstr::IDS_CANCEL), this);
    cancel->setObjectName(Id(IDCANCEL));
    cancel->setAutoDefault(false);
    m_pSave = new QPushButton(zk::LoadString(hdrs::IDS_SAVE), this);
    m_pSave->setObjectName(Id(IDC_SAVE));
    m_pSave->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(m_pSave);
    root->addLayout(buttons);

    // OnOk returns false when the operator cancels the save question, and the dialog then stays
    // open.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (OnOk())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pSave, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_pHardInfo, &QPushButton::clicked, this, [this] {
        CHardInfoDlg dlg(this);
        dlg.m_strText = m_strSysInfo;
        dlg.DoModal();
    });
    connect(m_pShowPreFilter, &QPushButton::clicked, this, [this] {
        // The handler is a replaceable function and may be empty.
        if (m_fnShowPreFilter)
            m_fnShowPreFilter(m_Model.m_PreFilter, int(sizeof(m_Model.m_PreFilter)));
    });
    // The three-state box steps off -> on, on -> off, mixed -> on.
    connect(m_pScrolling, &QCheckBox::clicked, this, [this] {
        // Qt has already moved the box to its own next state when clicked arrives, so the state is
        // worked out from m_nScrolling and set over it: 1 gives 0, while 0 and 2 give 1. Setting
        // it from code does not emit clicked, so nothing loops.
        m_nScrolling = m_nScrolling == 1 ? 0 : 1;
        m_pScrolling->setCheckState(m_nScrolling ? Qt::Checked : Qt::Unchecked);
    });
    setWindowTitle(zk::LoadString(hdrs::IDS_CAPTION));
}

int CMeasHdrShow::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CMeasHdrShow::OnInitDialog()
{
    CMeasHdrModel& m = m_Model;
    setWindowTitle(zk::LoadString(hdrs::IDS_CAPTION_PATH) + m_strPath);

    // The oscillogram file of the data file, beside it or where it was written.
    const QString storedSdo = CopyAnsiToWideSdo();
    // The search also fills m_strSdoPath; any result but 0 counts as found.
    const int found = CLinkedFile::Find(m_strPath, storedSdo, &m_strSdoPath);
    const bool sdoUsable = m.m_Header.dwNoSdo == 0 && found != 0;
    // The box will be disabled, so the choice is dropped too and ReadControls cannot bring it back
    // as chosen.
    if (!sdoUsable)
        m_bOpenSdoFile = 0;

    const bool locked = m_bViewer || m_bRunning;
    m_pScaleHours->setReadOnly(locked);
    m_pScaleMinutes->setReadOnly(locked);
    m_pInterval->setReadOnly(locked);
    // Box 0 gets a further condition below, which must come after this loop to have the last word.
    for (int i : {0, 1, 2, 3, 4})
        m_pChoices[i]->setEnabled(!locked);
    m_pScrolling->setEnabled(!locked);
    // The last two boxes concern loading from the file, so they follow their own flag and not the
    // mode.
    m_pChoices[5]->setEnabled(!m_bNoLoadChoices);
    m_pChoices[6]->setEnabled(!m_bNoLoadChoices && sdoUsable);
    // The viewer without a running measurement is the one case that opens the texts, and it is
    // also a case where the fields above are locked.
    const bool textsLocked = !m_bViewer || m_bRunning;
    for (CFieldEdit* e : m_pTexts)
        e->setReadOnly(textsLocked);
    m_pSave->setEnabled(!textsLocked);
    // Without a pre-filter in use there is nothing for the button to show.
    m_pShowPreFilter->setEnabled(m.m_bPreFilter != 0);
    m_pHardInfo->setEnabled(!m_strSysInfo.isEmpty());
    // The primary-data graphs need the noise information.
    m_pChoices[0]->setEnabled(m.m_bNoise && !locked);

    m_pShown[0]->setText(m.m_strStopReason);
    m_pScaleHours->setText(QString::number(m.m_nScaleHours));
    m_pScaleMinutes->setText(QString::number(m.m_nScaleMinutes));
    m_pInterval->setText(IntervalText(m.m_fInterval));
    // 1 is on, 2 is mixed, and other values show as off.
    m_pScrolling->setCheckState(m_nScrolling == 1   ? Qt::Checked
                                : m_nScrolling == 2 ? Qt::PartiallyChecked
                                                    : Qt::Unchecked);
    m_pShown[1]->setText(m.m_strStartTime);
    m_pShown[2]->setText(m.m_strEndTime);
    m_pShown[3]->setText(QString::number(m_nFileLength));
    m_pShown[4]->setText(m.m_strHits);
    m_pShown[5]->setText(m.m_strSourceFile);
    // The kind text is cut to 80 characters for display; the model keeps it whole.
    m_pShown[6]->setText(m.m_strDataSource.left(80));
    m_pShown[7]->setText(m.m_strLocation);
    m_pShown[8]->setText(QString::number(m.m_nSdoOrdered));
    m_pShown[9]->setText(m.m_strSdoFile);
    m_pShown[10]->setText(m.m_strConfigFile);
    // Setting a text leaves the cursor at its end, and a long path would show only its tail.
    for (QLineEdit* e : m_pShown)
        if (e)
            e->setCursorPosition(0);
    m_pInfo[0]->setChecked(m.m_bNoise);
    m_pInfo[1]->setChecked(m.m_bParam);
    m_pInfo[2]->setChecked(m.m_bPreFilter);
    m_pInfo[3]->setChecked(m.m_bSdoSaved);
    m_pTexts[0]->SetText(m.m_strObject);
    m_pTexts[1]->SetText(m.m_strOperator);
    m_pTexts[2]->SetText(m.m_strReference);
    m_pTexts[3]->SetText(m.m_strComment);
    // Loading the fields must not count as an edit, or OnOk would ask about texts nobody touched.
    ClearModified();
    // Without noise information box 0 appears unchecked even if the option was set.
    const int choices[7] = {m_bShowPrimary && m.m_bNoise, m_bReplay,       m_bThresholdGraph, m_bGainGraph,
                            m_bColorsFromFile,             m_bParamsFromFile, m_bOpenSdoFile};
    for (int i = 0; i < 7; ++i)
        m_pChoices[i]->setChecked(choices[i] != 0);
}

QString CMeasHdrShow::CopyAnsiToWideSdo() const
{
    // Read from the raw record, because the model's shown name is emptied when the record says no
    // such file was saved.
    return CopyAnsiToWide(m_Model.m_Header.szSdoFile, 255);
}

void CMeasHdrShow::ReadControls()
{
    CMeasHdrModel& m = m_Model;
    // An empty field reads as 0.
    m.m_nScaleHours = m_pScaleHours->text().toUInt();
    m.m_nScaleMinutes = m_pScaleMinutes->text().toUInt();
    bool ok = false;
    // The "C" locale matches the validator and IntervalText, so "0.5" is read the same way under
    // any system locale.
    const double value = QLocale::c().toDouble(m_pInterval->text().trimmed(), &ok);
    // Unreadable input keeps the previous interval. Other values are pulled into the range: 0.05
    // becomes 0.1 and 5000 becomes 1000.
    if (ok)
        m.m_fInterval = float(std::clamp(value, 0.1, 1000.0));
    m.m_strObject = m_pTexts[0]->Text();
    m.m_strOperator = m_pTexts[1]->Text();
    m.m_strReference = m_pTexts[2]->Text();
    m.m_strComment = m_pTexts[3]->Text();
    // Pointers to the members let one loop store all seven boxes, in the order they were created.
    int* choices[7] = {&m_bShowPrimary,    &m_bReplay,         &m_bThresholdGraph, &m_bGainGraph,
                       &m_bColorsFromFile, &m_bParamsFromFile, &m_bOpenSdoFile};
    for (int i = 0; i < 7; ++i)
        *choices[i] = m_pChoices[i]->isChecked() ? 1 : 0;
}

bool CMeasHdrShow::TextsModified() const
{
    // The document's own flag is used, so text typed and then deleted again can still count as
    // modified.
    for (CFieldEdit* e : m_pTexts)
        if (e->document()->isModified())
            return true;
    return false;
}

void CMeasHdrShow::ClearModified()
{
    for (CFieldEdit* e : m_pTexts)
        e->document()->setModified(false);
}

int CMeasHdrShow::OnSave()
{
    // The order matters: the controls go into the model's strings, StoreTexts puts those into the
    // record copy, and WriteRecord writes that copy.
    ReadControls();
    m_Model.StoreTexts();
    CFileException error;
    if (!m_Model.WriteRecord(m_strPath, &error)) {
        // The write has failed, yet cause none would read as success in the message, so a general
        // cause takes its place.
        if (error.m_cause == CFileException::none)
            error.m_cause = CFileException::genericException;
        // Without a kernel no message appears, and the return value 0 is the only sign of the
        // failure.
        if (m_pKernel)
            m_pKernel->ShowFileError(m_strPath, &error);
        return 0;
    }
    // Cleared only after a successful write, so that texts which were not saved still raise the
    // question in OnOk.
    ClearModified();
    return 1;
}

bool CMeasHdrShow::OnOk()
{
    // Read before the question, so the scale, interval and choices reach the members whatever the
    // answer is.
    ReadControls();
    // Read-only texts cannot be modified by typing, so the question comes up only where the texts
    // are open for editing.
    if (TextsModified()) {
        const int answer = platform::MessageBox(zk::LoadString(hdrs::IDS_ASK_SAVE), zk::ModuleAppName(),
                                                MB_YESNOCANCEL | MB_ICONQUESTION);
        // Back to the dialog with the edits still in the fields.
        if (answer == IDCANCEL)
            return false;
        // With No the file keeps its old texts, while the model's strings already hold the edited
        // ones.
        if (answer == IDYES)
            OnSave();
    }
    return true;
}
