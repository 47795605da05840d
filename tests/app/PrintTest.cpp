// Printing: the sheet geometry (margins, frame, cells, orientation), the frame's printing of data
// windows one, two and four to a sheet into a PDF file, and the test protocol (its text, its file
// and its printed page).
#include "../kernel/DialogScript.h"
#include "BoxRecorder.h"
#include "ExportFixture.h"
#include "MainFrame.h"
#include "PdfPrinter.h"
#include "PrintSheet.h"
#include "ProbeWnd.h"
#include "TestProtocol.h"
#include "files/FileHeaders.h"

#include "common/TextField.h"
#include "desk/PreviewDlg.h"
#include "desk/PrintSetupDlg.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "views/MyWnd.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace
{

// A data window that only notes where it was asked to print itself.
class CPrintProbe : public CProbeWnd
{
public:
    CPrintProbe(std::vector<QRect>& log, int noGraph) : CProbeWnd(noGraph), m_Log(log) {}

    int PrintView(QPainter* dc, const QRect& rect, int) override
    {
        m_Log.push_back(rect);
        dc->drawRect(rect.adjusted(2, 2, -2, -2));
        return 1;
    }

private:
    std::vector<QRect>& m_Log;
};

} // namespace

// ---- sheet geometry ----------------------------------------------------------------------------------

TEST(PrintSheet, MarginsCellsAndOrientation)
{
    // 2 pixels a millimetre on a 200 x 100 mm printable area.
    const CPrintSheet sheet(QSizeF(400, 200), QSizeF(200, 100));
    EXPECT_EQ(sheet.MmX(15), 30);
    const struct {
        int perSheet;
        QRect area;
        QPageLayout::Orientation orientation;
    } cases[] = {
        {1, QRect(QPoint(10, 30), QPoint(389, 189)), QPageLayout::Landscape},
        {2, QRect(QPoint(30, 10), QPoint(389, 189)), QPageLayout::Portrait},
        {4, QRect(QPoint(10, 30), QPoint(389, 189)), QPageLayout::Landscape},
        {3, QRect(QPoint(10, 30), QPoint(389, 189)), QPageLayout::Landscape}, // anything else prints one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perSheet);
        EXPECT_EQ(sheet.WindowsArea(c.perSheet), c.area);
        EXPECT_EQ(CPrintSheet::Orientation(c.perSheet), c.orientation);
    }
    EXPECT_EQ(sheet.ProtocolArea(), QRect(QPoint(30, 10), QPoint(389, 189)));

    const QRect frame = CPrintSheet::Framed(QRect(0, 0, 100, 60), 10, 3);
    EXPECT_EQ(frame, QRect(3, 10, 94, 40));
    const auto one = CPrintSheet::Cells(frame, 1);
    EXPECT_EQ(one[0], frame);
    EXPECT_TRUE(one[1].isNull());
    const auto two = CPrintSheet::Cells(frame, 2);
    EXPECT_EQ(two[0], QRect(QPoint(3, 10), QPoint(96, 30)));
    EXPECT_EQ(two[1], QRect(QPoint(3, 30), QPoint(96, 49)));
    const auto four = CPrintSheet::Cells(frame, 4);
    EXPECT_EQ(four[0], QRect(QPoint(3, 10), QPoint(50, 30)));
    EXPECT_EQ(four[1], QRect(QPoint(50, 10), QPoint(96, 30)));
    EXPECT_EQ(four[2], QRect(QPoint(3, 30), QPoint(50, 49)));
    EXPECT_EQ(four[3], QRect(QPoint(50, 30), QPoint(96, 49)));

    EXPECT_EQ(CPrintSheet::LegendStep(10), 13);
    EXPECT_EQ(CPrintSheet::LegendStep(5), 7); // 6.5 rounds away from zero
    EXPECT_EQ(CPrintSheet::SheetCount(5, 2), 3);
    EXPECT_EQ(CPrintSheet::SheetCount(3, 4), 1);
    EXPECT_EQ(CPrintSheet::SheetCount(0, 1), 0);
    // A device without a size in millimetres counts a pixel a millimetre.
    EXPECT_EQ(CPrintSheet(QSizeF(100, 100), QSizeF(0, 0)).MmX(5), 5);
}

// ---- the frame's printing ------------------------------------------------------------------------------

class FramePrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = QDir(m_dir.path()).canonicalPath() + QLatin1Char('/');
        kernel = std::make_unique<CKernel>();
        ASSERT_EQ(kernel->InitKernel(1, m_root + QStringLiteral("none.cfg"), QString()), 1);
        frame = std::make_unique<CMainFrame>(*kernel);
        ASSERT_TRUE(frame->LoadFrame());
        boxes.Clear();
        QPrinter* printer = frame->Printer();
        PrintIntoPdf(printer);
        printer->setOutputFileName(Pdf());
        m_prevHook = platform::SetDialogHandler([this](QDialog& dlg) { return Answer(dlg); });
    }
    void TearDown() override
    {
        platform::SetDialogHandler(m_prevHook);
        for (CPrintProbe* w : windows)
            w->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame.reset();
        kernel.reset();
    }
    QString Pdf() const { return m_root + QStringLiteral("out.pdf"); }
    void AddWindows(int n, int noGraph = 1)
    {
        for (int i = 0; i < n; ++i) {
            auto* w = new CPrintProbe(printed, noGraph);
            ASSERT_EQ(w->Create(QStringLiteral("Окно %1").arg(windows.size() + 1), frame->m_pMdiArea, 0, 99),
                      1);
            windows.push_back(w);
        }
    }
    // The print settings dialog: every window chosen, the windows a sheet and copies asked for.
    int Answer(QDialog& dlg)
    {
        dialogs << QString::fromLatin1(dlg.metaObject()->className());
        if (auto* setup = qobject_cast<CPrintSetupDlg*>(&dlg)) {
            qobject_cast<QPushButton*>(setup->Control(CPrintSetupDlg::IDC_CHOOSE_ALL))->click();
            const int radio = perSheet == 2   ? CPrintSetupDlg::IDC_TWO
                              : perSheet == 4 ? CPrintSetupDlg::IDC_FOUR
                                              : CPrintSetupDlg::IDC_ONE;
            qobject_cast<QRadioButton*>(setup->Control(radio))->click();
            qobject_cast<QPushButton*>(setup->Control(IDOK))->click();
            return setup->result() == QDialog::Accepted ? IDOK : IDCANCEL;
        }
        if (qobject_cast<CPreviewDlg*>(&dlg))
            return previewAnswer;
        return printAnswer;
    }

    QTemporaryDir m_dir;
    QString m_root;
    BoxRecorder boxes;
    std::unique_ptr<CKernel> kernel;
    std::unique_ptr<CMainFrame> frame;
    std::vector<CPrintProbe*> windows;
    std::vector<QRect> printed;
    QStringList dialogs;
    int perSheet = 1;
    int previewAnswer = IDOK;
    int printAnswer = IDOK;
    platform::DialogHandler m_prevHook;
};

TEST_F(FramePrint, WindowsOneTwoAndFourToASheet)
{
    const struct {
        int perSheet;
        int windows;
        int sheets;
        QPageLayout::Orientation orientation;
    } cases[] = {
        {1, 2, 2, QPageLayout::Landscape},
        {4, 3, 1, QPageLayout::Landscape}, // one empty cell
        {2, 5, 3, QPageLayout::Portrait},
        {4, 5, 2, QPageLayout::Landscape}, // the fifth alone in the top left quarter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.perSheet << " a sheet, " << c.windows << " windows");
        AddWindows(c.windows - int(windows.size()));
        QFile::remove(Pdf());
        printed.clear();
        perSheet = c.perSheet;
        frame->OnPrint();
        ASSERT_EQ(printed.size(), size_t(c.windows));
        EXPECT_EQ(PdfPages(Pdf()), c.sheets);
        EXPECT_EQ(frame->Printer()->pageLayout().orientation(), c.orientation);

        // The cells within the margins (at 72 dpi a millimetre is 72 / 25.4 points), in their order.
        const QSize page = frame->Printer()->pageLayout().fullRectPoints().size();
        const double mm = 72 / 25.4;
        const double left = (c.perSheet == 2 ? 15 : 5) * mm, top = (c.perSheet == 2 ? 5 : 15) * mm;
        for (size_t i = 0; i < printed.size(); ++i) {
            const QRect& r = printed[i];
            EXPECT_GT(r.left(), left);
            if (c.perSheet != 4 || i % 2 == 0) { // the left column
                EXPECT_LT(r.left(), left + 10 * mm);
            }
            EXPECT_GT(r.top(), top);
            EXPECT_LT(r.right(), page.width() - 5 * mm);
            EXPECT_LT(r.bottom(), page.height() - 5 * mm);
            EXPECT_EQ(r, printed[i % size_t(c.perSheet)]) << "cell " << i;
        }
        if (c.perSheet == 2) {
            EXPECT_EQ(printed[0].bottom(), printed[1].top());
            EXPECT_EQ(printed[0].left(), printed[1].left());
        }
        if (c.perSheet == 4 && printed.size() >= 3) {
            EXPECT_EQ(printed[0].right(), printed[1].left());
            EXPECT_EQ(printed[0].top(), printed[1].top());
            EXPECT_EQ(printed[0].bottom(), printed[2].top());
            EXPECT_EQ(printed[0].left(), printed[2].left());
        }
    }
    // The settings are kept for the next print command.
    EXPECT_EQ(frame->m_nPrintPerPage, 4);
    EXPECT_EQ(frame->m_arrPrintGraphs.size(), 5);
}

namespace
{

// A window that prints its picture: an image of a size nothing else on a sheet has.
class CPictureProbe : public CProbeWnd
{
public:
    static constexpr int kWidth = 37, kHeight = 23;
    int PrintView(QPainter* dc, const QRect& rect, int) override
    {
        QImage picture(kWidth, kHeight, QImage::Format_RGB32);
        picture.fill(Qt::red);
        dc->drawImage(rect.adjusted(4, 4, -4, -4), picture);
        return 1;
    }
};

// The images placed on the pages of a PDF file written by Qt, as "width x height".
QStringList PdfImages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString pdf = QString::fromLatin1(f.readAll());
    QStringList out;
    static const QRegularExpression image(QStringLiteral("/Subtype /Image\\s*/Width (\\d+)\\s*/Height (\\d+)"));
    for (auto it = image.globalMatch(pdf); it.hasNext();) {
        const auto m = it.next();
        out << m.captured(1) + QLatin1Char('x') + m.captured(2);
    }
    return out;
}

} // namespace

// Without a printer to print on (none on the machine, no file chosen in the print dialog) the
// operator names a PDF file, at every print job; the file holds a page with the window's picture.
// A file that cannot be made is reported with its name; no file named prints nothing, silently.
TEST_F(FramePrint, WithoutAPrinterThePrintGoesIntoANamedPdf)
{
    auto* window = new CPictureProbe;
    ASSERT_EQ(window->Create(QStringLiteral("Картина"), frame->m_pMdiArea, 0, 99), 1);
    QPrinter* printer = frame->Printer();
    printer->setOutputFormat(QPrinter::PdfFormat); // what a machine without printers gives
    printer->setOutputFileName(QString());
    QStringList asked;
    QString answer = m_root + QStringLiteral("named.pdf");
    auto previous = platform::SetFileNameHandler(FileNameHandlerOf(
        [&](QString* path, bool open, const QString& filter, const QString& ext, const QString& name,
            const QString&) {
            EXPECT_FALSE(open);
            EXPECT_EQ(ext, QStringLiteral("pdf"));
            EXPECT_TRUE(filter.contains(QStringLiteral("*.pdf")));
            asked << name;
            if (answer.isEmpty())
                return false;
            *path = answer;
            return true;
        }));
    frame->OnPrint();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(PdfPages(answer), 1);
    EXPECT_EQ(PdfImages(answer), QStringList{QStringLiteral("37x23")});

    // The next print job asks again, as a file printer does.
    answer = m_root + QStringLiteral("second.pdf");
    frame->OnPrint();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(PdfPages(answer), 1);

    // A file that cannot be made: said, with its name.
    answer = m_root + QStringLiteral("missing/third.pdf");
    frame->OnPrint();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Ошибка печати"))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(answer));

    // No file named: nothing printed, nothing said.
    boxes.Clear();
    answer.clear();
    frame->OnPrint();
    EXPECT_EQ(asked.size(), 4);
    EXPECT_TRUE(boxes.texts.isEmpty());
    platform::SetFileNameHandler(previous);
    window->DestroyWindow();
}

// The print dialogs always offer printing into a file (on a machine without printers, the only
// choice they have).
TEST_F(FramePrint, ThePrintDialogsOfferAFile)
{
    int options = 0;
    auto keep = platform::SetDialogHandler([&](QDialog& dlg) {
        if (auto* print = qobject_cast<QPrintDialog*>(&dlg))
            options = int(print->options());
        return IDCANCEL;
    });
    frame->OnPrintSetup();
    platform::SetDialogHandler(keep);
    EXPECT_TRUE(options & QAbstractPrintDialog::PrintToFile);
    EXPECT_TRUE(options & QAbstractPrintDialog::PrintShowPageSize);
}

TEST_F(FramePrint, LegendCopiesAndCancel)
{
    // A sheet of tables has no channel legend; one with a plot moves the windows right of it.
    AddWindows(1, 1);
    frame->OnPrint();
    ASSERT_EQ(printed.size(), 1u);
    const QRect tables = printed[0];
    windows[0]->m_bNoGraph = 0;
    printed.clear();
    frame->OnPrint();
    ASSERT_EQ(printed.size(), 1u);
    if (kernel->H_IsRMSOff())
        EXPECT_EQ(printed[0], tables);
    else
        EXPECT_GT(printed[0].left(), tables.left());

    // Cancel prints nothing.
    printed.clear();
    dialogs.clear();
    auto keep = platform::SetDialogHandler([](QDialog&) { return IDCANCEL; });
    frame->OnPrint();
    platform::SetDialogHandler(keep);
    EXPECT_TRUE(printed.empty());
}

TEST_F(FramePrint, ProtocolTextFilePageAndQuestions)
{
    // A measurement record: the object stored as raw UTF-16 (it does not fit the code page) with
    // a "%" in it, the data file in the temporary folder.
    TAG_MEAS_HEADER& m = frame->m_MeasData;
    CopyWideToAnsi(QStringLiteral("Сосуд Ø 100%s"), m.szObject, sizeof(m.szObject));
    CopyWideToAnsi(QStringLiteral("Гидроиспытание"), m.szComment, sizeof(m.szComment));
    CopyWideToAnsi(QStringLiteral("Иванов И.И."), m.szOperator, sizeof(m.szOperator));
    m.dwStartTime = 1700000000; // 14.11.2023 22:13:20 UTC
    const QString data = m_root + QStringLiteral("test.zkd");
    CopyWideToAnsi(data, m.szDataFile, sizeof(m.szDataFile));

    const QString text = CTestProtocol::Text(m, QStringLiteral("Течь не обнаружена."),
                                             QDateTime(QDate(2026, 3, 4), QTime(1, 2, 3), QTimeZone::utc()));
    EXPECT_EQ(text, QStringLiteral(
                        "\t\t\tПРОТОКОЛ ИСПЫТАНИЯ\r\n\r\nОбъект контроля: Сосуд Ø 100%s\r\nГидроиспытание"
                        "\r\n\r\nФИО оператора: Иванов И.И.\r\n\r\nРезультаты контроля: \r\n"
                        "Течь не обнаружена.\r\nДата проведения контроля: 14.11.2023  -  22:13:20"
                        "\r\nДата составления протокола: 04.03.2026            Подпись:"));

    // Print: the file beside the data file, then one page.
    frame->OnPrintProtocol();
    const QString file = m_root + QStringLiteral("test.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
    const QString saved = xtest::ReadUtf16(file);
    EXPECT_TRUE(
        saved.startsWith(QStringLiteral("\t\t\tПРОТОКОЛ ИСПЫТАНИЯ\r\n\r\nОбъект контроля: Сосуд Ø 100%s")));
    EXPECT_TRUE(saved.endsWith(QStringLiteral("Подпись:\r\n\r\nФайл данных: ") + data));
    EXPECT_EQ(PdfPages(Pdf()), 1);
    EXPECT_EQ(frame->Printer()->pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();

    // A second time the file exists: No keeps it and still prints; Yes replaces it.
    QFile::remove(Pdf());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    frame->OnPrintProtocol();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(file));
    EXPECT_EQ(QFileInfo(file).size(), 3);
    EXPECT_EQ(PdfPages(Pdf()), 1);
    boxes.answers.push_back(IDYES);
    frame->OnPrintProtocol();
    EXPECT_TRUE(xtest::ReadUtf16(file).endsWith(data));

    // Close in the preview writes and prints nothing; Cancel in the print dialog prints nothing.
    QFile::remove(file);
    QFile::remove(Pdf());
    previewAnswer = IDCANCEL;
    frame->OnPrintProtocol();
    EXPECT_FALSE(QFileInfo::exists(file));
    previewAnswer = IDOK;
    printAnswer = IDCANCEL;
    frame->OnPrintProtocol();
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(Pdf()));

    // A protocol file that cannot be made is reported.
    boxes.Clear();
    CopyWideToAnsi(m_root + QStringLiteral("missing/test.zkd"), m.szDataFile, sizeof(m.szDataFile));
    frame->OnPrintProtocol();
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(m_root + QStringLiteral("missing/test.txt")));
}

// The protocol is that of the measurement the frame holds: after a stored file was opened and a
// measurement ran, it is named after the measurement's data file, not the file opened before; while
// a stored file is open, after that file as it was opened.
TEST_F(FramePrint, ProtocolNamesTheCurrentMeasurementsFile)
{
    TAG_MEAS_HEADER& m = frame->m_MeasData;
    m.dwStartTime = 1700000000;
    const QString measured = m_root + QStringLiteral("measured.zkd");
    CopyWideToAnsi(measured, m.szDataFile, sizeof(m.szDataFile));
    frame->m_strDataFile = m_root + QStringLiteral("opened.zkd"); // opened earlier
    kernel->m_bFileLoaded = 0;                                   // a measurement ran since
    frame->OnPrintProtocol();
    EXPECT_FALSE(QFileInfo::exists(m_root + QStringLiteral("opened.txt")));
    ASSERT_TRUE(QFileInfo::exists(m_root + QStringLiteral("measured.txt")));
    EXPECT_TRUE(xtest::ReadUtf16(m_root + QStringLiteral("measured.txt")).endsWith(measured));

    // The stored file open again: its protocol beside it, as opened.
    kernel->m_bFileLoaded = 1;
    frame->OnPrintProtocol();
    ASSERT_TRUE(QFileInfo::exists(m_root + QStringLiteral("opened.txt")));
    EXPECT_TRUE(xtest::ReadUtf16(m_root + QStringLiteral("opened.txt")).endsWith(QStringLiteral("opened.zkd")));
    kernel->m_bFileLoaded = 0;
}

TEST(TestProtocol, FileNames)
{
    const struct {
        const char* data;
        QString file;
    } cases[] = {
        {"/data/vessel.zkd", QStringLiteral("/data/vessel.txt")},
        {"/data/v.1/vessel", QStringLiteral("/data/v.1/vessel.txt")},
        {"/data/vessel.a.zkd", QStringLiteral("/data/vessel.a.txt")},
        {"", QDir::current().filePath(QStringLiteral(".txt"))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTestProtocol::FileName(QString::fromUtf8(c.data)), c.file) << c.data;
}
