/*
 * Shows the measurement header and the paged frame list of an oscillogram file, and lets the
 * operator choose a frame and edit four texts. The caller sets the header, frames and options
 * first; DoModal then fills the controls from the members and runs the dialog. Paging, the spin
 * box and double clicks all end in m_nCurFrame, which counts from 1, while pages, rows and frame
 * indices count from 0. OK and Save read the controls back into the members, and Save also
 * rewrites the header in the file.
 */
#include "SdoMeasHdrShow.h"

#include "WndStrings.h"
#include "SdoFrameRows.h"

#include "common/ModuleStrings.h"
#include "common/ProgressDlg.h"
#include "common/TextField.h"
#include "files/LinkedFile.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <numeric>

namespace
{

// Object names are the decimal control ids, so a control can be found with findChild by its
// number.
QString Id(int id)
{
    return QString::number(id);
}

QLineEdit* ReadOnlyEdit(QWidget* parent, int id)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(Id(id));
    e->setReadOnly(true);
    return e;
}

QString TimeText(uint32_t seconds)
{
    // Local time with a two-digit year: 2024 prints as 24.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(qint64(seconds)).toLocalTime();
    const QDate d = t.date();
    const QTime h = t.time();
    return QString::asprintf("%02d.%02d.%02d  -  %02d:%02d:%02d", d.day(), d.month(), d.year() % 100, h.hour(),
                             h.minute(), h.second());
}

// The frame's colour as a swatch: framed in light grey when the frame draws in its channel colour.
QIcon ColourSwatch(const TAG_SDO_FRAME& f)
{
    QPixmap pm(14, 14);
    const uint32_t c = f.crColor;
    // Red is in the lowest byte, so 0x0000FF00 is green.
    const QColor colour(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    if (f.bUseChanColor) {
        pm.fill(QColor(0xD3, 0xD3, 0xD3));
        QPainter p(&pm);
        // An 8 pixel square at 3, 3 leaves a border of 3 pixels on each side of the 14.
        p.fillRect(3, 3, 8, 8, colour);
    } else {
        pm.fill(colour);
    }
    return QIcon(pm);
}

// Relative widths, scaled by the font's character width in the constructor. Both arrays follow the
// column order of CSdoFrameRows::RowTexts.
constexpr int kColumnWidths[CSdoFrameRows::kColumns] = {28, 122, 44, 38, 46, 46, 48, 46, 50, 46, 46};
constexpr Qt::Alignment kColumnAlign[CSdoFrameRows::kColumns] = {
    Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignLeft,    Qt::AlignHCenter, Qt::AlignRight,  Qt::AlignRight,
    Qt::AlignRight,   Qt::AlignRight,   Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignHCenter};

} // namespace

// Builds and connects the controls only; their contents come from OnInitDialog, after the caller
// has set the members.
CSdoMeasHdrShow::CSdoMeasHdrShow(QWidget* parent, CKernel* kernel) : QDialog(parent), m_pKernel(kernel)
{
    // Never below 100, also without a kernel, so the divisions by the page size cannot meet a
    // zero.
    m_nPageSize = std::max<int>(kernel ? int(kernel->H_GetPageSize()) : 0, 100);

    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    root->addLayout(top);

    auto* meas = new QGroupBox(zk::LoadString(oscs::IDS_HDR_MEAS_GROUP), this);
    auto* mg = new QGridLayout(meas);
    mg->addWidget(new QLabel(zk::LoadString(oscs::IDS_HDR_MAX_TIME), meas), 0, 0);
    m_pHours = ReadOnlyEdit(meas, IDC_HOURS);
    m_pMinutes = ReadOnlyEdit(meas, IDC_MINUTES);
    mg->addWidget(m_pHours, 0, 1);
    mg->addWidget(new QLabel(zk::LoadString(oscs::IDS_HDR_HOURS), meas), 0, 2);
    mg->addWidget(m_pMinutes, 0, 3);
    mg->addWidget(new QLabel(zk::LoadString(oscs::IDS_HDR_MINUTES), meas), 0, 4);
    mg->addWidget(new QLabel(zk::LoadString(oscs::IDS_HDR_START_TIME), meas), 1, 0);
    m_pStart = ReadOnlyEdit(meas, IDC_START);
    mg->addWidget(m_pStart, 1, 1, 1, 4);
    mg->addWidget(new QLabel(zk::LoadString(oscs::IDS_HDR_END_TIME), meas), 2, 0);
    m_pEnd = ReadOnlyEdit(meas, IDC_END);
    mg->addWidget(m_pEnd, 2, 1, 1, 4);
    mg->addWidget(new QLabel(zk::LoadString(oscs::IDS_HDR_FRAME_COUNT), meas), 3, 0);
    m_pCountEdit = ReadOnlyEdit(meas, IDC_FRAMES);
    mg->addWidget(m_pCountEdit, 3, 1, 1, 4);
    mg->addWidget(new QLabel(zk::LoadString(oscs::IDS_HDR_DATA_FILE), meas), 4, 0);
    m_pDataFile = ReadOnlyEdit(meas, IDC_DATA_FILE);
    mg->addWidget(m_pDataFile, 4, 1, 1, 4);
    m_pOpenData = new QCheckBox(zk::LoadString(oscs::IDS_HDR_OPEN_DATA), meas);
    m_pOpenData->setObjectName(Id(IDC_OPEN_DATA));
    mg->addWidget(m_pOpenData, 5, 0, 1, 5);
    m_pParams = new QCheckBox(zk::LoadString(oscs::IDS_HDR_PARAMS_FROM_FILE), meas);
    m_pParams->setObjectName(Id(IDC_PARAMS_FROM_FILE));
    mg->addWidget(m_pParams, 6, 0, 1, 5);
    top->addWidget(meas, 1);

    auto* common = new QGroupBox(zk::LoadString(oscs::IDS_HDR_COMMON_GROUP), this);
    auto* cg = new QGridLayout(common);
    // This order (object, operator, reference, comment) is the index into m_pTexts that
    // OnInitDialog, ReadTexts and OnSave rely on.
    static constexpr int kTextIds[] = {IDC_OBJECT, IDC_OPERATOR, IDC_REFERENCE, IDC_COMMENT};
    static constexpr uint32_t kTextLabels[] = {oscs::IDS_HDR_OBJECT, oscs::IDS_HDR_OPERATOR, oscs::IDS_HDR_REFERENCE,
                                               oscs::IDS_HDR_COMMENT};
    for (int i = 0; i < 4; ++i) {
        // Label and edit share one column: text i has its label in row 2 * i and its edit below
        // it, so the comment takes rows 6 and 7.
        cg->addWidget(new QLabel(zk::LoadString(kTextLabels[i]), common), 2 * i, 0);
        m_pTexts[i] = new QPlainTextEdit(common);
        m_pTexts[i]->setObjectName(Id(kTextIds[i]));
        m_pTexts[i]->setMaximumHeight(i == 3 ? 80 : 40);
        cg->addWidget(m_pTexts[i], 2 * i + 1, 0);
    }
    top->addWidget(common, 1);

    auto* frames = new QGroupBox(zk::LoadString(oscs::IDS_HDR_FRAMES_GROUP), this);
    auto* fg = new QVBoxLayout(frames);
    m_pList = new QTableWidget(0, CSdoFrameRows::kColumns, frames);
    m_pList->setObjectName(Id(IDC_LIST));
    QStringList headers;
    static constexpr uint32_t kColumnTitles[CSdoFrameRows::kColumns] = {
        oscs::IDS_COLUMN_NUMBER,       oscs::IDS_COLUMN_TIME,         oscs::IDS_COLUMN_CHANNEL,
        oscs::IDS_COLUMN_WINDOW,       oscs::IDS_COLUMN_RATE,         oscs::IDS_COLUMN_POINTS,
        oscs::IDS_COLUMN_DURATION,     oscs::IDS_COLUMN_PRETRIGGER,   oscs::IDS_COLUMN_SYNC,
        oscs::IDS_COLUMN_THRESHOLD_DB, oscs::IDS_COLUMN_THRESHOLD_ADC};
    for (int c = 0; c < CSdoFrameRows::kColumns; ++c)
        headers << zk::LoadString(kColumnTitles[c]);
    m_pList->setHorizontalHeaderLabels(headers);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->verticalHeader()->hide();
    // Dragging a header changes only the visual order; items and sectionClicked keep using the
    // logical column, so filling, sorting and copying are unaffected.
    m_pList->horizontalHeader()->setSectionsMovable(true);
    m_pList->horizontalHeader()->setSectionsClickable(true);
    const QFontMetrics fm(font());
    // With a character width of 8 the time column's 122 becomes 122 * 8 * 3 / 8 = 366 pixels. The
    // number column gets 20 more for the colour swatch.
    const int unit = std::max(1, fm.averageCharWidth()) ;
    // No column narrower than its title needs (the list scrolls sideways when they do not fit).
    for (int c = 0; c < CSdoFrameRows::kColumns; ++c)
        m_pList->setColumnWidth(c, std::max(kColumnWidths[c] * unit * 3 / 8 + (c == 0 ? 20 : 0),
                                            m_pList->horizontalHeader()->sectionSizeHint(c)));
    // At least eight rows high, so that the dialog leaves room for its frame on a screen of 720 lines
    // (1080 at a scale of 1.5); it grows with the dialog.
    m_pList->setMinimumSize(820, 180);
    // Lets eventFilter handle the copy key before the table does.
    m_pList->installEventFilter(this);
    fg->addWidget(m_pList);
    auto* nav = new QHBoxLayout;
    nav->addWidget(new QLabel(zk::LoadString(oscs::IDS_HDR_CURRENT_FRAME), frames));
    m_pCur = ReadOnlyEdit(frames, IDC_CUR_FRAME);
    m_pCur->setMaximumWidth(90);
    nav->addWidget(m_pCur);
    m_pSpin = new QSpinBox(frames);
    m_pSpin->setObjectName(Id(IDC_SPIN));
    nav->addWidget(m_pSpin);
    nav->addStretch();
    m_pPrev = new QPushButton(zk::LoadString(oscs::IDS_HDR_PREV), frames);
    m_pPrev->setObjectName(Id(IDC_PREV));
    // A push button in a dialog is otherwise auto-default and would take the Enter key from OK
    // while it has the focus.
    m_pPrev->setAutoDefault(false);
    nav->addWidget(m_pPrev);
    nav->addWidget(new QLabel(zk::LoadString(oscs::IDS_HDR_PAGE), frames));
    m_pPageCombo = new QComboBox(frames);
    m_pPageCombo->setObjectName(Id(IDC_PAGE_COMBO));
    nav->addWidget(m_pPageCombo);
    m_pPages = ReadOnlyEdit(frames, IDC_PAGES);
    m_pPages->setMaximumWidth(60);
    nav->addWidget(m_pPages);
    m_pNext = new QPushButton(zk::LoadString(oscs::IDS_HDR_NEXT), frames);
    m_pNext->setObjectName(Id(IDC_NEXT));
    m_pNext->setAutoDefault(false);
    nav->addWidget(m_pNext);
    fg->addLayout(nav);
    root->addWidget(frames, 1);

    auto* buttons = new QHBoxLayout;
    m_pHardInfo = new QPushButton(zk::LoadString(oscs::IDS_HDR_HARD_INFO), this);
    m_pHardInfo->setObjectName(Id(IDC_HARD_INFO));
    m_pHardInfo->setAutoDefault(false);
    buttons->addWidget(m_pHardInfo);
    buttons->addStretch();
    m_pOk = new QPushButton(zk::LoadString(oscs::IDS_OK), this);
    m_pOk->setObjectName(Id(IDOK));
    m_pOk->setDefault(true);
    auto* cancel = new QPushButton(zk::LoadString(oscs::IDS_CANCEL), this);
    cancel->setObjectName(Id(IDCANCEL));
    cancel->setAutoDefault(false);
    m_pSave = new QPushButton(zk::LoadString(oscs::IDS_HDR_SAVE), this);
    m_pSave->setObjectName(Id(IDC_SAVE));
    m_pSave->setAutoDefault(false);
    buttons->addWidget(m_pOk);
    buttons->addWidget(cancel);
    buttons->addWidget(m_pSave);
    root->addLayout(buttons);
    resize(900, 640);

    // Accepts only when OnOk agrees: cancelling its question keeps the dialog open.
    connect(m_pOk, &QPushButton::clicked, this, [this] {
        if (OnOk())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pSave, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_pHardInfo, &QPushButton::clicked, this, [this] {
        if (m_fnHardInfo)
            m_fnHardInfo(m_strSysInfo);
    });
    // SetPage checks the range itself, so the step past either end is harmless.
    connect(m_pPrev, &QPushButton::clicked, this, [this] { SetPage(m_nPage - 1); });
    connect(m_pNext, &QPushButton::clicked, this, [this] { SetPage(m_nPage + 1); });
    // The activated signal comes from the operator's choice only, so setting the index in
    // UpdatePageControls does not load the page again.
    connect(m_pPageCombo, &QComboBox::activated, this, [this](int index) { SetPage(index); });
    // valueChanged also follows a setValue from the code; that is why the places that set the spin
    // box block its signals.
    connect(m_pSpin, &QSpinBox::valueChanged, this, [this](int row) { ChooseRow(row); });
    connect(m_pList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        const QTableWidgetItem* item = m_pList->item(row, 0);
        if (!item)
            return;
        // The frame number is read from the cell, because after sorting the row's position no
        // longer tells which frame it shows.
        m_nCurFrame = item->text().toInt();
        m_pCur->setText(QString::number(m_nCurFrame));
        // Unblocked, the new value would run ChooseRow, which sets the current frame from a row
        // position.
        const QSignalBlocker block(m_pSpin);
        m_pSpin->setValue((m_nCurFrame - 1) % m_nPageSize);
    });
    connect(m_pList->horizontalHeader(), &QHeaderView::sectionClicked, this, &CSdoMeasHdrShow::SortColumn);
    setWindowTitle(zk::LoadString(oscs::IDS_HDR_CAPTION));
}

CSdoMeasHdrShow::~CSdoMeasHdrShow() = default;

// Takes over the header's values as display texts; call it before DoModal, which puts them into
// the controls.
void CSdoMeasHdrShow::SetHeader(const TAG_MEAS_HEADER& h)
{
    // Without a time limit the hours and minutes keep the values they had.
    if (h.wLimitOn[LIMIT_TIME]) {
        m_nHours = h.dwMeasHours;
        m_nMinutes = h.dwMeasMinutes;
    }
    m_strObject = CopyAnsiToWide(h.szObject, 255);
    m_strOperator = CopyAnsiToWide(h.szOperator, 255);
    m_strReference = CopyAnsiToWide(h.szReference, 255);
    // The comment bytes count only when the flag is set; OnSave sets it to 0 for an empty comment.
    m_strComment = h.dwCommentFlag ? CopyAnsiToWide(h.szComment, 1000) : QString();
    m_strDataFile = h.dwNoData ? zk::LoadString(oscs::IDS_NOT_WRITTEN) : CopyAnsiToWide(h.szDataFile, 255);
    m_strStart = TimeText(h.dwStartTime);
    // A stop time of 0 means none is recorded and shows as a blank, not as a date in 1970.
    m_strEnd = h.dwStopTime ? TimeText(h.dwStopTime) : QStringLiteral(" ");
    // The whole header is kept: FillPage needs its start time, OnInitDialog its data file, and
    // OnSave writes it back with the new texts.
    m_Header = h;
}

void CSdoMeasHdrShow::SetOscCount(int n)
{
    // A negative count is treated as no frames, which still makes one empty page.
    m_nFrameCount = std::max(n, 0);
    m_nPageCount = CSdoFrameRows::PageCount(m_nFrameCount, m_nPageSize);
}

int CSdoMeasHdrShow::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Reads the channel names of the configuration once and returns a function that formats a label
// from them on each call. The function keeps a plain pointer to the kernel, so the kernel has to
// outlive it.
std::function<QString(uint32_t channel)> CSdoMeasHdrShow::FileLabels(CKernel& kernel, uint32_t channels,
                                                                      uint32_t devices)
{
    struct SNames {
        std::vector<UINT> chans, nums, lines;
        std::vector<WORD> radio;
        char sep[4] = {};
    };
    // Shared ownership, because the returned function and its copies use the names after this call
    // has returned.
    auto names = std::make_shared<SNames>();
    names->chans.assign(devices, 0);
    names->nums.assign(devices, 0);
    names->lines.assign(devices, 0);
    names->radio.assign(channels, 0);
    const bool read = channels > 0 &&
                      kernel.DoOpenConfigDataFilter(nullptr, nullptr, nullptr, nullptr, &names->chans, &names->nums,
                                                    &names->lines, nullptr, nullptr, nullptr, names->radio.data(),
                                                    names->sep, 1);
    // Ends the separator in any case, leaving room for at most three characters.
    names->sep[sizeof names->sep - 1] = 0;
    CKernel* k = &kernel;
    return [k, names, channels, read](uint32_t channel) {
        // Without names, or for a channel beyond the configuration, the label is the number
        // counted from 1: channel 4 gives "5".
        if (!read || channel >= channels)
            return QString::number(channel + 1);
        return k->H_GetFilterChanString(channel, &names->chans, &names->nums, &names->lines, names->sep) +
               k->AddRadioNum(channel, names->radio.data());
    };
}

QString CSdoMeasHdrShow::Label(uint32_t channel) const
{
    // Labels set by the caller go first, then the kernel's own, and the plain number when there is
    // neither.
    if (m_fnLabel)
        return m_fnLabel(channel);
    return m_pKernel ? m_pKernel->H_GetChanString(channel, 0, 1, -1) : QString::number(channel + 1);
}

// Fills the controls from the members. The frame count has to be final before the page, the page
// list and the rows are derived from it.
void CSdoMeasHdrShow::OnInitDialog()
{
    setWindowTitle(zk::LoadString(oscs::IDS_HDR_CAPTION_PATH) + m_strPath);
    for (QPlainTextEdit* e : m_pTexts)
        e->setReadOnly(m_bReadOnly != 0);
    m_pSave->setEnabled(!m_bReadOnly);
    m_pOpenData->setEnabled(!m_bOptionsLocked);
    m_pParams->setEnabled(!m_bOptionsLocked);
    // The data file of the oscillogram file, beside it or where it was written.
    const int found = CLinkedFile::Find(m_strPath, CopyAnsiToWide(m_Header.szDataFile, 255), &m_strDataPath);
    // Without a data file there is nothing to open, so the option is cleared and disabled even
    // when the options are not locked. This has to come before the check box takes its state from
    // m_bOpenDataFile.
    if (m_Header.dwNoData || found == 0) {
        m_bOpenDataFile = 0;
        m_pOpenData->setEnabled(false);
    }
    m_pHours->setText(QString::number(m_nHours));
    m_pMinutes->setText(QString::number(m_nMinutes));
    m_pStart->setText(m_strStart);
    m_pEnd->setText(m_strEnd);
    m_pDataFile->setText(m_strDataFile);
    m_pTexts[0]->setPlainText(m_strObject);
    m_pTexts[1]->setPlainText(m_strOperator);
    m_pTexts[2]->setPlainText(m_strReference);
    m_pTexts[3]->setPlainText(m_strComment);
    // The loaded texts count as unmodified, so that OnOk asks about saving only after an edit.
    for (QPlainTextEdit* e : m_pTexts)
        e->document()->setModified(false);
    m_pOpenData->setChecked(m_bOpenDataFile != 0);
    m_pParams->setChecked(m_bParamsFromFile != 0);
    m_pHardInfo->setEnabled(!m_strSysInfo.isEmpty());

    // Frames whose channel the file's configuration does not have end the list.
    const int bad = CSdoFrameRows::FirstBadChannel(m_pFrames, m_pFrames ? m_nFrameCount : 0, m_nChannels);
    if (bad >= 0) {
        platform::MessageBox(zk::LoadString(oscs::IDS_BAD_CHANNEL), zk::ModuleAppName(), MB_OK | MB_ICONWARNING);
        // The index of the first bad frame is the number of good ones before it: a bad frame at
        // index 40 leaves frames 0 to 39. SetOscCount renews the page count as well.
        SetOscCount(bad);
    }
    // FillPage indexes m_pFrames for each row, so without the array there must be no rows.
    if (!m_pFrames)
        SetOscCount(0);
    // Kept in a local because FillPage sets m_nCurFrame to the first frame of the page.
    // Out-of-range requests move to the nearest frame.
    const int wanted = m_nFrameCount ? std::clamp(m_nCurFrame, 1, m_nFrameCount) : 0;
    // Frame 250 with 100 per page opens page 249 / 100 = 2 and is then chosen as row 49.
    m_nPage = wanted ? (wanted - 1) / m_nPageSize : 0;
    m_pCountEdit->setText(QString::number(m_nFrameCount));
    {
        const QSignalBlocker block(m_pPageCombo);
        m_pPageCombo->clear();
        for (int p = 1; p <= m_nPageCount; ++p)
            m_pPageCombo->addItem(QString::number(p));
    }
    m_pPages->setText(QString::number(m_nPageCount));
    FillPage();
    if (wanted)
        ChooseRow((wanted - 1) % m_nPageSize);
    const bool any = m_nFrameCount > 0;
    // OK stands for a chosen frame, so without frames the dialog can only be cancelled.
    m_pOk->setEnabled(any);
    m_pSpin->setEnabled(any);
    m_pPageCombo->setEnabled(any);
    if (!any) {
        m_nCurFrame = 0;
        m_pCur->clear();
    }
    // ChooseRow does this too, but it is not run when there are no frames.
    UpdatePageControls();
}

// Loads page m_nPage into the table in frame order and makes its first frame the current one.
// Callers that want another row choose it afterwards.
void CSdoMeasHdrShow::FillPage()
{
    m_pList->setSortingEnabled(false);
    // Removes the old items, and with them any sorted order, before the new page is built.
    m_pList->setRowCount(0);
    m_nRows = CSdoFrameRows::RowsOnPage(m_nFrameCount, m_nPageSize, m_nPage);
    std::unique_ptr<CProgressDlg> progress;
    // Only long pages get a progress window; when it cannot be created the filling goes on without
    // it.
    if (m_nRows > 1000) {
        progress = std::make_unique<CProgressDlg>(oscs::IDS_FILLING);
        if (!progress->Create(this))
            progress.reset();
        else
            progress->SetRange(0, 100);
    }
    m_pList->setRowCount(m_nRows);
    const uint32_t start = m_Header.dwStartTime;
    const auto label = [this](uint32_t c) { return Label(c); };
    for (int r = 0; r < m_nRows; ++r) {
        // Row 5 of page 2 with 100 per page is frame index 205, shown as number 206.
        const int f = m_nPage * m_nPageSize + r;
        const QStringList texts = CSdoFrameRows::RowTexts(m_pFrames[f], f, start, label);
        for (int c = 0; c < CSdoFrameRows::kColumns; ++c) {
            auto* item = new QTableWidgetItem(texts.value(c));
            item->setTextAlignment(kColumnAlign[c] | Qt::AlignVCenter);
            if (c == 0) {
                // The frame index travels with the row, so that sorting by number can compare
                // indices instead of texts.
                item->setData(Qt::UserRole, f);
                item->setIcon(ColourSwatch(m_pFrames[f]));
            }
            // The table takes ownership of the item and deletes it when the rows are removed.
            m_pList->setItem(r, c, item);
        }
        // Updated every 256 rows to keep the cost low: row 512 of 2000 shows 25 percent.
        if (progress && r % 256 == 0)
            progress->SetPos(r * 100 / m_nRows);
    }
    if (progress)
        progress->DestroyWindow();
    // Every column as wide as its header and texts.
    m_pList->resizeColumnsToContents();
    // Setting the range and value would otherwise call ChooseRow in the middle of the refill.
    const QSignalBlocker block(m_pSpin);
    // An empty page gets the range 0 to 0, since -1 would be no row.
    m_pSpin->setRange(0, std::max(m_nRows - 1, 0));
    m_pSpin->setValue(0);
    if (m_nRows > 0) {
        m_nCurFrame = m_nPage * m_nPageSize + 1;
        m_pCur->setText(QString::number(m_nCurFrame));
        m_pList->selectRow(0);
    }
}

void CSdoMeasHdrShow::UpdatePageControls()
{
    // Of three pages, page 0 disables the previous button and page 2 the next one.
    m_pPrev->setEnabled(m_nPage > 0);
    m_pNext->setEnabled(m_nPage < m_nPageCount - 1);
    const QSignalBlocker block(m_pPageCombo);
    m_pPageCombo->setCurrentIndex(m_nPage);
}

void CSdoMeasHdrShow::SetPage(int page)
{
    // The frame count is tested too, because the page count is 1 even without frames.
    if (page < 0 || page >= m_nPageCount || m_nFrameCount == 0)
        return;
    m_nPage = page;
    FillPage();
    UpdatePageControls();
}

void CSdoMeasHdrShow::ChooseRow(int row)
{
    // Also covers an empty page, where the table has no item to scroll to.
    if (row < 0 || row >= m_nRows)
        return;
    {
        // Callers other than the spin box would otherwise come back here through valueChanged.
        const QSignalBlocker block(m_pSpin);
        m_pSpin->setValue(row);
    }
    m_pList->scrollToItem(m_pList->item(row, 0));
    m_pList->selectRow(row);
    m_nCurFrame = m_nPage * m_nPageSize + row + 1;
    m_pCur->setText(QString::number(m_nCurFrame));
    UpdatePageControls();
}

// Sorts the rows of the shown page only. The texts, index and icon of each row are copied out,
// sorted and written back into the existing items, which keep their alignment.
void CSdoMeasHdrShow::SortColumn(int column)
{
    if (column < 0 || column >= CSdoFrameRows::kColumns)
        return;
    // A second click on the same column reverses the order; a new column starts ascending.
    m_bAscending = column == m_nSortColumn ? !m_bAscending : true;
    m_nSortColumn = column;
    struct Row {
        QStringList texts;
        int index;
        QIcon icon;
    };
    std::vector<Row> rows;
    for (int r = 0; r < m_pList->rowCount(); ++r) {
        Row row;
        for (int c = 0; c < CSdoFrameRows::kColumns; ++c)
            row.texts << (m_pList->item(r, c) ? m_pList->item(r, c)->text() : QString());
        row.index = m_pList->item(r, 0) ? m_pList->item(r, 0)->data(Qt::UserRole).toInt() : r;
        row.icon = m_pList->item(r, 0) ? m_pList->item(r, 0)->icon() : QIcon();
        rows.push_back(row);
    }
    // Stable, so rows equal in this column keep the order of the previous sort. Testing for < 0
    // makes equal rows compare false in both directions, as the algorithm requires.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        return CSdoFrameRows::Compare(column, a.texts[column], b.texts[column], a.index, b.index, m_bAscending) < 0;
    });
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < CSdoFrameRows::kColumns; ++c) {
            QTableWidgetItem* item = m_pList->item(r, c);
            item->setText(rows[size_t(r)].texts[c]);
            if (c == 0) {
                // Index and icon have to move with the texts, or the next sort by number would use
                // those of another frame.
                item->setData(Qt::UserRole, rows[size_t(r)].index);
                item->setIcon(rows[size_t(r)].icon);
            }
        }
}

QString CSdoMeasHdrShow::CopyRows() const
{
    QList<QStringList> rows;
    QList<int> selected;
    for (const QModelIndex& i : m_pList->selectionModel()->selectedRows())
        selected << i.row();
    // The selection model does not promise list order, so the rows are sorted to be copied from
    // top to bottom.
    std::sort(selected.begin(), selected.end());
    for (int r : selected) {
        QStringList texts;
        for (int c = 0; c < CSdoFrameRows::kColumns; ++c)
            texts << (m_pList->item(r, c) ? m_pList->item(r, c)->text() : QString());
        rows << texts;
    }
    return CSdoFrameRows::ClipboardText(rows);
}

bool CSdoMeasHdrShow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pList && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->matches(QKeySequence::Copy)) {
            const QString text = CopyRows();
            // With no row selected the clipboard keeps its contents.
            if (!text.isEmpty())
                QApplication::clipboard()->setText(text);
            // Ends the event here; the table's own copy would replace the rows with the text of
            // the current cell.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Brings the edited texts and both options into the members, where the caller finds them after the
// dialog closes.
void CSdoMeasHdrShow::ReadTexts()
{
    m_strObject = m_pTexts[0]->toPlainText();
    m_strOperator = m_pTexts[1]->toPlainText();
    m_strReference = m_pTexts[2]->toPlainText();
    m_strComment = m_pTexts[3]->toPlainText();
    m_bOpenDataFile = m_pOpenData->isChecked() ? 1 : 0;
    m_bParamsFromFile = m_pParams->isChecked() ? 1 : 0;
}

// One edited text is enough; the flags are cleared after loading and after a successful save.
bool CSdoMeasHdrShow::TextsModified() const
{
    for (QPlainTextEdit* e : m_pTexts)
        if (e->document()->isModified())
            return true;
    return false;
}

// Puts the texts into the kept header and rewrites it in the file. Returns 1 on success, or 0
// after showing the error, with the texts still marked as modified.
int CSdoMeasHdrShow::OnSave()
{
    ReadTexts();
    CopyWideToAnsi(m_strComment, m_Header.szComment, 1000);
    // The length in UTF-16 bytes: 5 characters give 10, and an empty comment gives 0, which
    // SetHeader takes as no comment.
    m_Header.dwCommentFlag = uint32_t(2 * m_strComment.size());
    CopyWideToAnsi(m_strObject, m_Header.szObject, 255);
    CopyWideToAnsi(m_strOperator, m_Header.szOperator, 255);
    CopyWideToAnsi(m_strReference, m_Header.szReference, 255);
    QFile f(m_strPath);
    CFileException error;
    // Cleared so that a failed open does not report the code of an earlier error.
    errno = 0;
    // ExistingOnly makes a missing file an error instead of creating an empty one.
    bool ok = f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
    if (!ok)
        error = CFileException::FromFile(f, errno);
    else if (f.size() < SDO_CONFIG_OFFSET) {
        // A file that ends before the configuration offset is reported as cut short, and nothing
        // is written to it.
        error = CFileException(CFileException::endOfFile, -1, m_strPath);
        ok = false;
    } else {
        ok = CFileHeaders::RewriteMeasHeader(&f, m_Header, nullptr, &error) != 0;
    }
    if (!ok) {
        // A failure that left no cause still needs one for the message.
        if (error.m_cause == CFileException::none)
            error.m_cause = CFileException::genericException;
        if (m_pKernel)
            m_pKernel->ShowFileError(m_strPath, &error);
        return 0;
    }
    for (QPlainTextEdit* e : m_pTexts)
        e->document()->setModified(false);
    return 1;
}

bool CSdoMeasHdrShow::OnOk()
{
    // Read before the question, so the members hold the edited texts also when the answer is No
    // and the file stays as it was.
    ReadTexts();
    if (!m_bReadOnly && TextsModified()) {
        const int answer = platform::MessageBox(zk::LoadString(oscs::IDS_ASK_SAVE), zk::ModuleAppName(),
                                                MB_YESNOCANCEL | MB_ICONQUESTION);
        // Cancel returns to the dialog with the edits still in the controls.
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES)
            OnSave();
    }
    return true;
}
