// The frame's printing: the chosen data windows one, two or four to a sheet with a frame, the
// header and footer lines, the system title and a channel legend; the printer set-up; and the
// test protocol (its preview, its file beside the data file and its printed page).
#include "MainFrame.h"

#include "ExportStrings.h"
#include "PrintSheet.h"
#include "TestProtocol.h"
#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "desk/PreviewDlg.h"
#include "desk/PrintData.h"
#include "desk/PrintSetupDlg.h"
#include "files/FileStrings.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "location/setup/SetupStrings.h"
#include "platform/Dialogs.h"
#include "views/ColorRef.h"
#include "views/MyWnd.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPointer>

#include <algorithm>
#include <functional>

namespace
{

constexpr int kProtocolWndType = 33; // the background picture window

// A modal run of a dialog of the printing (the dialog seam, which tests and batch runs answer).
int RunPrintModal(QDialog& dlg, const std::function<void()>& init = {})
{
    if (init)
        init();
    return platform::RunModal(dlg);
}

// The data window shown in an MDI child, if it is one.
CMyWnd* DataWindowOf(QMdiSubWindow* sub)
{
    return sub ? qobject_cast<CMyWnd*>(sub->widget()) : nullptr;
}

} // namespace

void CMainFrame::RegisterPrintCommands()
{
    OnCommand(cmd::ID_PRINT, [this] { OnPrint(); });
    OnCommand(cmd::ID_PRINT_SETUP, [this] { OnPrintSetup(); });
    OnCommand(cmd::ID_PRINT_PROTOCOL, [this] { OnPrintProtocol(); });
}

void CMainFrame::SPrinterDeleter::operator()(QPrinter* printer) const
{
    delete printer;
}

QPrinter* CMainFrame::Printer()
{
    if (!m_pPrinter)
        m_pPrinter.reset(new QPrinter(QPrinter::HighResolution));
    return m_pPrinter.get();
}

bool CMainFrame::PreparePrintTarget(QPrinter* printer, const QString& docName)
{
    const bool toFile = printer->outputFormat() == QPrinter::PdfFormat;
    if (toFile ? !printer->outputFileName().isEmpty() && !m_bAskPdfFile
               : !QPrinterInfo::printerInfo(printer->printerName()).isNull())
        return true;
    // Nowhere to print: a PDF file, named by the operator, in the folder of the last one.
    const QString type = QStringLiteral("PDF");
    QString name = docName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString folder = CZELKOR16RApp::GetFolder(type, 1, QString());
    QString path;
    if (!PromptSaveFileName(&path, FALSE, xtexts::Text(xtexts::kPdfFilter), QStringLiteral("pdf"),
                            name + QStringLiteral(".pdf"), folder))
        return false;
    CZELKOR16RApp::StoreFolder(path, type, 0);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    m_bAskPdfFile = true;
    return true;
}

bool CMainFrame::BeginPrint(QPainter* dc, QPrinter* printer)
{
    if (dc->begin(printer))
        return true;
    const bool toFile = printer->outputFormat() == QPrinter::PdfFormat;
    const QString where = toFile ? printer->outputFileName() : printer->printerName();
    CMsgMan::ErrMsg(QString::fromUtf8(toFile ? xtexts::kPrintFileFailed : xtexts::kPrinterFailed)
                        .replace(QLatin1String("%s"), where));
    return false;
}

int CMainFrame::PrintDialogOptions()
{
    return int(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize |
               QAbstractPrintDialog::PrintCollateCopies);
}

// ---- data windows ------------------------------------------------------------------------------

void CMainFrame::OnPrint()
{
    TAGPrintData data;
    data.strHeader = m_strPrintHeader;
    data.strFooter = m_strPrintFooter;
    data.nPerPage = m_nPrintPerPage;
    data.arrChosen = m_arrPrintGraphs;
    // Every data window of the MDI area, in window order, with its title. The frame serves its
    // notices while the dialog is open, and one may close windows meanwhile (a location or a
    // velocity measurement closed at a channel-count question): each is watched.
    std::vector<QPointer<CMyWnd>> offered;
    if (m_pMdiArea) {
        for (QMdiSubWindow* sub : m_pMdiArea->subWindowList(QMdiArea::CreationOrder)) {
            if (CMyWnd* wnd = DataWindowOf(sub)) {
                data.arrNames << wnd->GetTitle();
                data.arrWindows.push_back(wnd);
                offered.emplace_back(wnd);
            }
        }
    }
    const std::vector<CMyWnd*> listed = data.arrWindows;
    data.arrChannels.assign(m_nMaxChannel, 1);

    CPrintSetupDlg dlg(this);
    dlg.SetPrintData(data);
    if (RunPrintModal(dlg, [&] { dlg.OnInitDialog(); }) != IDOK)
        return;
    dlg.GetPrintData(&data);
    m_strPrintHeader = data.strHeader;
    m_strPrintFooter = data.strFooter;
    m_nPrintPerPage = data.nPerPage;
    m_arrPrintGraphs = data.arrChosen;
    // The chosen windows in print order, each as it was offered.
    std::vector<SPrintedWindow> chosen;
    for (CMyWnd* w : data.arrWindows) {
        const auto at = std::find(listed.begin(), listed.end(), w);
        if (w && at != listed.end()) {
            const size_t i = size_t(at - listed.begin());
            chosen.push_back({offered[i], data.arrNames.value(qsizetype(i))});
        }
    }
    if (chosen.empty())
        return;
    // The windows not printed are named once for the whole print, however many copies.
    QStringList notPrinted;
    for (int copy = 0; copy < std::max(data.nCopies, 1); ++copy)
        if (!PrintGraphs(data, chosen, &notPrinted))
            break;
    if (!notPrinted.isEmpty())
        CMsgMan::ErrMsg(xtexts::Text(xtexts::kPrintWindowsFailed)
                            .replace(QLatin1String("%s"), notPrinted.join(QLatin1Char('\n'))));
}

BOOL CMainFrame::PrintGraphs(const TAGPrintData& data, const std::vector<SPrintedWindow>& windows,
                             QStringList* notPrinted)
{
    QPrinter* printer = Printer();
    if (!printer->isValid()) {
        CMsgMan::ErrMsg(xids::IDS_PRINT_ERROR);
        return FALSE;
    }
    const int perSheet = CPrintSheet::PerSheet(data.nPerPage);
    printer->setPageOrientation(CPrintSheet::Orientation(perSheet));
    printer->setDocName(GetSystemTitle() + QStringLiteral("output"));
    if (!PreparePrintTarget(printer, printer->docName()))
        return FALSE;
    // The chosen windows that still exist, in print order: one closed since it was chosen (while
    // the print set-up or the file question was open) is named with those not printed.
    std::vector<CMyWnd*> chosen;
    for (const SPrintedWindow& w : windows) {
        if (w.pWnd)
            chosen.push_back(w.pWnd);
        else if (notPrinted && !notPrinted->contains(w.strTitle))
            *notPrinted << w.strTitle;
    }
    if (chosen.empty())
        return TRUE;

    QPainter dc;
    if (!BeginPrint(&dc, printer))
        return FALSE;
    std::array<QRect, 4> cells{};
    for (size_t count = 0; count < chosen.size(); ++count) {
        const int cell = int(count % size_t(perSheet));
        if (cell == 0) {
            if (count > 0)
                printer->newPage();
            // The legend when a window of this sheet has a plot.
            int legend = 0;
            for (size_t k = count; k < chosen.size() && k < count + size_t(perSheet); ++k)
                if (!chosen[k]->m_bNoGraph)
                    legend = 1;
            PrintPageFrame(data, &dc, &cells, legend);
        }
        dc.save();
        // A window that could not draw itself on its sheet (a 3-D picture without GL).
        if (!chosen[count]->PrintView(&dc, cells[size_t(cell)], 1) && notPrinted &&
            !notPrinted->contains(chosen[count]->GetTitle()))
            *notPrinted << chosen[count]->GetTitle();
        dc.restore();
    }
    dc.end();
    return TRUE;
}

void CMainFrame::PrintPageFrame(const TAGPrintData& data, QPainter* dc, std::array<QRect, 4>* rects,
                                int legend)
{
    const CPrintSheet sheet = CPrintSheet::OfDevice(dc->device());
    const int perSheet = CPrintSheet::PerSheet(data.nPerPage);
    QRect area = sheet.WindowsArea(perSheet);
    dc->save();
    dc->setFont(m_GDIContainer.m_fontUser[3]);
    dc->setPen(Qt::black);
    const QFontMetrics fm(dc->font(), dc->device());
    const int textHeight = fm.height();

    // The channel legend: the names of the channels shown, each with a square of its colour, in
    // a column at the left; the windows move right of it.
    if (legend && !m_Kernel.H_IsRMSOff()) {
        const int step = CPrintSheet::LegendStep(textHeight);
        const int column = 4 * textHeight;
        int y = area.top() + textHeight;
        for (UINT ch = 0; ch < m_nMaxChannel; ++ch) {
            if (!m_Kernel.H_IsShowedChannel(int(ch)))
                continue;
            const QRect nameRect(area.left(), y, column - textHeight, textHeight);
            dc->drawText(nameRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         m_Kernel.H_GetChanString(ch, 0, 1, -1));
            dc->fillRect(QRect(area.left() + column - textHeight, y, textHeight, textHeight),
                         ColorFromRef(m_Kernel.H_GetChannelColor(ch)));
            y += step;
        }
        area.setLeft(area.left() + column);
    }

    dc->drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, data.strHeader);
    dc->drawText(area, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, data.strFooter);
    dc->drawText(area, Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine, GetSystemTitle());

    const QRect frame = CPrintSheet::Framed(area, textHeight, fm.averageCharWidth());
    dc->setBrush(Qt::NoBrush);
    dc->drawRect(frame);
    const int midY = frame.top() + frame.height() / 2;
    const int midX = frame.left() + frame.width() / 2;
    if (perSheet >= 2)
        dc->drawLine(frame.left(), midY, frame.right(), midY);
    if (perSheet == 4)
        dc->drawLine(midX, frame.top(), midX, frame.bottom());
    dc->restore();
    if (rects)
        *rects = CPrintSheet::Cells(frame, perSheet);
}

void CMainFrame::OnPrintSetup()
{
    // The printer chosen here is the one the next print command uses.
    QPrinter* printer = Printer();
    QPrintDialog dlg(printer, this);
    dlg.setOptions(QAbstractPrintDialog::PrintDialogOptions(PrintDialogOptions()));
    if (RunPrintModal(dlg) == IDOK) {
        m_bPrintDefaults = 0;
        m_bAskPdfFile = false; // a printer, or the file named in the dialog
    }
}

// ---- the test protocol ---------------------------------------------------------------------------

QString CMainFrame::ProtocolDataFile() const
{
    // The protocol is that of the measurement record the frame holds: while a stored file is open,
    // the file as it was opened (its record may name the folder it was measured in); otherwise the
    // file the last measurement wrote, not a file opened before it.
    if (m_Kernel.m_bFileLoaded && !m_strDataFile.isEmpty())
        return m_strDataFile;
    return CopyAnsiToWide(m_MeasData.szDataFile, sizeof(m_MeasData.szDataFile));
}

void CMainFrame::OnPrintProtocol()
{
    const QString text = CTestProtocol::Text(m_MeasData, LocationReport(1), QDateTime::currentDateTimeUtc());
    CPreviewDlg preview(this);
    preview.m_strText = text;
    if (RunPrintModal(preview, [&] { preview.OnInitDialog(); }) != IDOK)
        return;

    const QString dataFile = ProtocolDataFile();
    const QString path = CTestProtocol::FileName(dataFile);
    // An existing file is replaced only when the operator agrees; a file that cannot be written
    // is reported. Printing is offered either way.
    bool write = true;
    if (QFileInfo::exists(path)) {
        QString question = zk::LoadString(filestr::IDS_FILE_EXISTS);
        question.replace(question.indexOf(QLatin1String("%s")), 2, path);
        write = CMsgMan::YesNoMsg(question) != 0;
    }
    if (write) {
        CFileException error;
        if (!CTestProtocol::Save(path, text, dataFile, &error))
            m_Kernel.ShowFileError(path, &error);
    }

    QPrinter* printer = Printer();
    QPrintDialog dlg(printer, this);
    dlg.setOptions(QAbstractPrintDialog::PrintDialogOptions(PrintDialogOptions()));
    if (RunPrintModal(dlg) != IDOK)
        return;
    m_bAskPdfFile = false; // a printer, or the file named in the dialog
    PrintProtocolDoc(printer);
}

BOOL CMainFrame::PrintProtocolDoc(QPrinter* printer)
{
    if (!printer || !printer->isValid()) {
        CMsgMan::ErrMsg(xids::IDS_PRINT_ERROR);
        return FALSE;
    }
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setDocName(GetModelName() + zk::LoadString(xids::IDS_PROT_DOC_NAME));
    if (!PreparePrintTarget(printer, printer->docName()))
        return FALSE;
    QPainter dc;
    if (!BeginPrint(&dc, printer))
        return FALSE;
    QRect page;
    if (!DrawProtocolPage(&dc, &page, 0)) {
        printer->newPage();
        DrawProtocolPage(&dc, &page, 1);
    }
    dc.end();
    return TRUE;
}

BOOL CMainFrame::DrawProtocolPage(QPainter* dc, QRect* page, int pictureOnly)
{
    const CPrintSheet sheet = CPrintSheet::OfDevice(dc->device());
    const QRect area = sheet.ProtocolArea();
    if (page)
        *page = area;
    dc->save();
    dc->setFont(m_GDIContainer.m_fontUser[3]);
    dc->setPen(Qt::black);
    const QFontMetrics fm(dc->font(), dc->device());
    const int textHeight = fm.height();
    int top = area.top();
    // Draws a text from the current top, returns the height it took.
    auto text = [&](const QString& s, int flags) {
        QRect drawn;
        dc->drawText(QRect(area.left(), top, area.width(), std::max(area.bottom() - top, 0)), flags, s,
                     &drawn);
        return drawn.height();
    };
    if (!pictureOnly) {
        auto field = [](const char* f, int n) { return CopyAnsiToWide(f, n); };
        text(zk::LoadString(xids::IDS_PAGE_TITLE), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine);
        top += 2 * textHeight;
        top += text(zk::LoadString(xids::IDS_PAGE_OBJECT) +
                        field(m_MeasData.szObject, sizeof(m_MeasData.szObject)),
                    Qt::AlignLeft | Qt::TextWordWrap);
        top += text(field(m_MeasData.szComment, sizeof(m_MeasData.szComment)),
                    Qt::AlignLeft | Qt::TextWordWrap) +
               textHeight;
        top += text(zk::LoadString(xids::IDS_PAGE_OPERATOR) +
                        field(m_MeasData.szOperator, sizeof(m_MeasData.szOperator)),
                    Qt::AlignLeft | Qt::TextWordWrap) +
               textHeight;
        top += text(zk::LoadString(xids::IDS_PAGE_RESULTS) + LocationReport(0),
                    Qt::AlignLeft | Qt::TextWordWrap);
        const QDateTime start = QDateTime::fromSecsSinceEpoch(m_MeasData.dwStartTime).toLocalTime();
        text(zk::FormatString<xids::IDS_PAGE_TEST_DATE>(start.date().day(), start.date().month(), start.date().year(),
                               start.time().hour(), start.time().minute(), start.time().second()),
             Qt::AlignLeft | Qt::TextSingleLine);
        top += textHeight;
        const QDate today = QDateTime::currentDateTimeUtc().date(); // as the protocol's text has it
        text(zk::FormatString<xids::IDS_PAGE_DATE>(today.day(),
                               today.month(), today.year()),
             Qt::AlignLeft | Qt::TextSingleLine);
        top += 2 * textHeight;
    }
    dc->restore();

    // The picture window, as wide as the page and as high as its proportions ask.
    CMyWnd* picture = nullptr;
    if (m_pMdiArea)
        for (QMdiSubWindow* sub : m_pMdiArea->subWindowList(QMdiArea::CreationOrder))
            if (CMyWnd* wnd = DataWindowOf(sub); wnd && wnd->m_nWndType == kProtocolWndType) {
                picture = wnd;
                break;
            }
    if (!picture)
        return TRUE;
    const QSize client = picture->size();
    const int height =
        client.width() > 0 ? RoundToInt(double(area.width()) * client.height() / client.width()) : 0;
    if (top + height > area.bottom())
        return FALSE;
    dc->save();
    picture->PrintView(dc, QRect(area.left(), top, area.width(), height), 1);
    dc->restore();
    return TRUE;
}
