// The calibration window, headless: its controls and layout, the tabs and grid of each mode, the
// panel's commands, the page states, refreshes from another thread, and printing to an image, to a
// PDF file and to a recording device that keeps the texts.
#include "CalibrFixture.h"

#include "CalibrWnd.h"
#include "TextRecorder.h"

#include "GridDlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace
{

// Tests reach the window's members directly and drive it without an event loop, except where a
// test pumps messages itself. env and params come from CalibrFixture. The window pointer is raw
// because its owner depends on whether creation worked.
class CalibrWndTest : public CalibrFixture
{
protected:
    // A fatal gtest assertion cannot be used in a constructor, so the result of Create is kept in
    // created and CreationMakesTheGridAndThePanel asserts it. Frame() is used here only after
    // creation succeeded.
    CalibrWndTest() : wnd(new CCalibrWnd(env))
    {
        area.resize(1000, 700);
        const QRect rc(0, 0, 600, 400);
        created = wnd->Create(QStringLiteral("Калибровка"), &area, 0, 33, &rc);
        area.show();
        if (created)
            wnd->Frame()->show();
    }
    // This body runs before the member area is destroyed, so deleting a created window here as
    // well would free it twice.
    ~CalibrWndTest() override
    {
        // A created window goes with its MDI area.
        if (!created)
            delete wnd;
    }

    // The run of channels 0..n-1 prepared and reset, shown in a mode.
    void Run(uint32_t n, uint32_t mode, int view)
    {
        // Both vectors hold 0..n-1, so n = 3 gives {0, 1, 2}: the map is the identity and every
        // channel takes part. The storages must exist before ResetForRun, and the mode is set
        // last. A failed ASSERT here leaves only this helper; the calling test goes on.
        std::vector<uint32_t> map(n), all(n);
        std::iota(map.begin(), map.end(), 0u);
        std::iota(all.begin(), all.end(), 0u);
        ASSERT_TRUE(wnd->PrepareStorages(n, map.data(), params, all));
        ASSERT_TRUE(wnd->ResetForRun());
        wnd->SetCalibrState(1, mode, view, 0);
    }
    // Builds one pack with the emitter's hit first and one hit per receiver after it, all of the
    // same amplitude. WndPack(0, {1, 2}) gives three hits. The result is AddPack's own, so callers
    // assert it to be sure that the pack was accepted.
    bool WndPack(uint16_t e, const std::vector<uint16_t>& receivers, double amp = 60.0)
    {
        std::vector<TAG_EV_DATA_OUT> hits{Hit(e, 100, 0, amp)};
        for (uint16_t r : receivers)
            hits.push_back(Hit(r, 100, 50, amp));
        return wnd->AddPack(hits.data(), uint32_t(hits.size()));
    }
    // Reading a cell moves the grid's current cell, and it stays there afterwards. Row 0 is the
    // heading and is not counted by rowCount(): a grid of 5 rows is read with rows 0 to 5. Columns
    // are counted with the label column, so 6 columns are 0 to 5.
    QString GridText(int row, int col) const
    {
        CGridCtrl& grid = wnd->m_pGridDlg->m_Grid;
        grid.SetCurRow(row);
        grid.SetCurCol(col);
        return grid.GetCurCellText();
    }
    QStringList TabTexts() const
    {
        QStringList out;
        for (int i = 0; i < wnd->m_Tabs->count(); ++i)
            out << wnd->m_Tabs->tabText(i);
        return out;
    }

    QMdiArea area;
    CCalibrWnd* wnd;
    // Decides who deletes wnd: the area when true, the destructor above when false.
    bool created = false;
};

TEST_F(CalibrWndTest, CreationMakesTheGridAndThePanel)
{
    ASSERT_TRUE(created);
    EXPECT_EQ(wnd->m_bNoGraph, 1);
    EXPECT_EQ(wnd->m_nWndType, 0);
    // The grid had no column yet: its column 0 reads 20.
    EXPECT_EQ(wnd->LabelWidth(), 72);
    EXPECT_EQ(wnd->ChannelWidth(), 48);
    const QFontMetrics fm(wnd->m_Tabs->font());
    EXPECT_EQ(wnd->m_Tabs->font().pixelSize(), 11);
    // The pixel size is fixed at 11, but the height of such a font still depends on the installed
    // fonts, so the expected value is computed from live metrics.
    EXPECT_EQ(wnd->TabHeight(), qRound(1.6 * fm.height()));
    EXPECT_EQ(wnd->m_grpStat->title(), QStringLiteral("Стат. хар.-ки"));
    EXPECT_EQ(wnd->m_radStat[0]->text(), QStringLiteral("Средн."));
    EXPECT_TRUE(wnd->m_radStat[1]->isChecked());
    EXPECT_EQ(wnd->m_btnRecompute->text(), QStringLiteral("Очистка"));
    EXPECT_TRUE(wnd->m_btnRecompute->isCheckable());
    EXPECT_FALSE(wnd->m_btnPanel->isEnabled());
    EXPECT_TRUE(wnd->m_btnDelete->isEnabled());
    // 17 bytes are four 32-bit rectangle edges and one byte for the show state; the PageStates
    // test takes such a record apart.
    EXPECT_EQ(wnd->GetStateSize(), 17);
    EXPECT_EQ(wnd->GetGraphStateSize(), 0);

    // The numbers below hold for a client area of 600 x 400. The size is set explicitly because
    // the subwindow's frame takes its share of the rectangle given to Create.
    wnd->resize(600, 400);
    const int h = wnd->TabHeight();
    // The tab bar takes the full width at the top, and the panel takes 95 pixels on the left of
    // what remains. The grid gets the rest: 600 - 95 = 505 wide and 400 - h high.
    EXPECT_EQ(wnd->m_pGridDlg->geometry(), QRect(95, h, 505, 400 - h));
    EXPECT_EQ(wnd->m_Tabs->geometry(), QRect(0, 0, 600, h));
    EXPECT_EQ(wnd->m_btnPanel->geometry(), QRect(0, h, 95, 400 - h));
    EXPECT_EQ(wnd->m_grpStat->geometry(), QRect(5, h + 4, 85, 100));
    // Each radio holds its caption inside the group box: 65 wide at 15, or wider and further left.
    for (int s = 0; s < 3; ++s) {
        const QRect r = wnd->m_radStat[s]->geometry();
        // The radios start at h + 25, h + 50 and h + 75. The last one ends at h + 96, inside the
        // group box, which ends at h + 104.
        EXPECT_EQ(r.top(), h + 25 * (s + 1)) << s;
        EXPECT_LE(r.left(), 15) << s;
        EXPECT_GT(r.left(), wnd->m_grpStat->geometry().left()) << s;
        EXPECT_EQ(r.height(), 21) << s;
        EXPECT_GE(r.width(), 65) << s;
        EXPECT_GE(r.width(), wnd->m_radStat[s]->sizeHint().width()) << s;
        // QRect::right() is left + width - 1, so the group box ends at 5 + 85 - 1 = 89 and a radio
        // may reach 88. At the usual 15 and 65 it ends at 79; a caption in a wider font uses up
        // the slack.
        EXPECT_LE(r.right(), wnd->m_grpStat->geometry().right() - 1) << s;
    }
    EXPECT_EQ(wnd->m_btnShow->geometry(), QRect(10, h + 166, 75, 21));
}

TEST_F(CalibrWndTest, NoiseTableOfTheTests)
{
    Run(3, 0, 0);
    EXPECT_EQ(TabTexts(), QStringList{"Статистика"});
    EXPECT_FALSE(wnd->m_btnRecompute->isEnabled());
    EXPECT_FALSE(wnd->m_btnDelete->isEnabled());
    EXPECT_FALSE(wnd->m_btnShow->isEnabled());
    EXPECT_FALSE(wnd->m_radStat[0]->isEnabled());
    CGridCtrl& grid = wnd->m_pGridDlg->m_Grid;
    EXPECT_EQ(grid.rowCount(), 5);
    // One label column, three channels and two closing columns make 6; the last of them is Nsigma.
    EXPECT_EQ(grid.columnCount(), 6);
    EXPECT_EQ(grid.GetColumnWidth(0), 72);
    EXPECT_EQ(grid.GetColumnWidth(4), 48);
    EXPECT_EQ(grid.GetColumnFormat(2), CGridCtrl::LVCFMT_CENTER);
    EXPECT_EQ(GridText(0, 0), QStringLiteral("канал"));
    EXPECT_EQ(GridText(0, 5), QStringLiteral("Nsigma"));
    EXPECT_EQ(GridText(1, 0), QStringLiteral("ASL, dB"));
    EXPECT_EQ(GridText(1, 1), QStringLiteral("0.00"));
    // Before any result arrives the level cells read 0.00 and the verdict row reads dots.
    EXPECT_EQ(GridText(5, 3), QStringLiteral("..."));
    // Noise results come with the engine's refresh.
    wnd->SetNoiseLevels(0, 22.5f, 1.5f, 10);
    wnd->SetNoiseVerdict(0, 0x803, 0.5f, 0.5f);
    // The cells are read after this refresh, which brings the stored values into the grid. Channel
    // 0 is shown in column 1, because column 0 holds the labels.
    wnd->Refresh(FALSE);
    EXPECT_EQ(GridText(1, 1), QStringLiteral("22.50"));
    EXPECT_EQ(GridText(5, 1), QStringLiteral("><Q"));
}

TEST_F(CalibrWndTest, CalibrationTabsMatricesAndStatistics)
{
    Run(3, 1, 0);
    ASSERT_EQ(wnd->m_Tabs->count(), 8);
    EXPECT_EQ(TabTexts()[0], QStringLiteral("Общ. сводка"));
    EXPECT_EQ(TabTexts()[7], QStringLiteral("Врнар. (мкс)"));
    CGridCtrl& grid = wnd->m_pGridDlg->m_Grid;
    EXPECT_EQ(grid.rowCount(), 8);
    EXPECT_EQ(grid.columnCount(), 5);
    // The summary's label column widens for its longest labels.
    const QFontMetrics fm(grid.font());
    for (const char* label : {"Врнар. (мкс)", "Общ. сводка"})
        EXPECT_GE(grid.GetColumnWidth(0), fm.horizontalAdvance(QString::fromUtf8(label))) << label;
    for (int p = 0; p < 4; ++p) {
        // Each round adds one pack from channel 0 and one from channel 1, so four rounds give the
        // 8 accepted packs below. Channel 2 does not emit. The value 45.678 also shows the
        // rounding to one decimal.
        ASSERT_TRUE(WndPack(0, {1, 2}, 45.678));
        ASSERT_TRUE(WndPack(1, {0}, 50));
    }
    EXPECT_EQ(wnd->Store().m_nAcceptedPacks, 8);
    wnd->m_Tabs->setCurrentIndex(3); // amplitude
    EXPECT_EQ(wnd->Store().CurTab(), 3);
    EXPECT_EQ(grid.rowCount(), 4);
    // Rows are emitters and columns are receivers, so cell (1, 2) is what channel 02 received from
    // channel 01.
    EXPECT_EQ(GridText(0, 2), QStringLiteral("-> 02"));
    EXPECT_EQ(GridText(1, 0), QStringLiteral("01 (!)->"));
    EXPECT_EQ(GridText(1, 2), QStringLiteral("_45.7_")); // threshold 40
    EXPECT_TRUE(wnd->m_radStat[0]->isEnabled());
    wnd->m_radStat[0]->click();
    EXPECT_EQ(wnd->Store().Statistic(), 0);
    // All four amplitudes of this pair are equal, so mean and median agree and the text stays the
    // same. That the click took effect is shown by Statistic() above, where 0 is the mean and 1
    // the median.
    EXPECT_EQ(GridText(1, 2), QStringLiteral("_45.7_"));
    // The reception tab takes the statistic back to the median.
    wnd->m_Tabs->setCurrentIndex(1);
    EXPECT_EQ(wnd->Store().Statistic(), 1);
    EXPECT_TRUE(wnd->m_radStat[1]->isChecked());
    EXPECT_FALSE(wnd->m_radStat[0]->isEnabled());
    // The diagonal holds the emitter's own count in parentheses, here the four packs of channel 0.
    // Its neighbour is a pair in which all four packs were received.
    EXPECT_EQ(GridText(1, 1), QStringLiteral("(4)"));
    EXPECT_EQ(GridText(1, 2), QStringLiteral("+"));
    // Switching to the tests and back restores the tab.
    wnd->SetCalibrState(-1, 0, 1, -1);
    // The test mode has a single tab, so index 1 cannot be read back from the tab bar; it has to
    // be remembered while the other mode is shown.
    EXPECT_EQ(TabTexts(), QStringList{"Статистика"});
    wnd->SetCalibrState(-1, 1, -1, -1);
    EXPECT_EQ(wnd->m_Tabs->currentIndex(), 1);
    // Parameters are counted without the summary tab: the amplitude is parameter 2 but tab 3.
    EXPECT_EQ(wnd->GetParamName(2), QStringLiteral("Ампл. (дБ)"));
    float* const* results = nullptr;
    EXPECT_TRUE(wnd->GetResultArrays(&results));
    // A fatal check, because the next line dereferences the pointer.
    ASSERT_NE(results, nullptr);
    EXPECT_GT(results[0][0], 0.0f);
}

TEST_F(CalibrWndTest, RecomputeButtonActsAndSpringsBack)
{
    Run(2, 1, 0);
    wnd->m_Tabs->setCurrentIndex(3);
    wnd->m_btnRecompute->setEnabled(true); // only before the first run in the program
    // click() does nothing on a disabled button, hence the enabling above. The button is
    // checkable, so the click alone would leave it down; the check below shows that the handler
    // releases it.
    wnd->m_btnRecompute->click();
    EXPECT_FALSE(wnd->m_btnRecompute->isChecked());
    wnd->OnCommand(CCalibrWnd::ID_DELETE); // no action
    wnd->OnCommand(CCalibrWnd::ID_SHOW);
    EXPECT_EQ(wnd->Store().CurTab(), 3);
}

TEST_F(CalibrWndTest, RefreshesFromAWorkerRunOnTheWindowsThread)
{
    Run(2, 1, 0);
    for (int p = 0; p < 3; ++p)
        ASSERT_TRUE(
            wnd->Store().AddPack(std::vector<TAG_EV_DATA_OUT>{Hit(0, 1, 0), Hit(1, 1, 10)}.data(), 2));
    // Set as the worker's last step, so the loop below keeps pumping until all four calls have
    // returned.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        wnd->SetCalibrState(-1, 1, -1, -1);
        wnd->Store().SelectTab(1);
        wnd->Refresh(TRUE);
        wnd->DisableEditButtons();
        done = true;
    });
    // This thread owns the window and must keep handling messages while the worker runs. A worker
    // call that waits for this thread would never return if the test went straight to join().
    while (!done)
        platform::PumpMessages();
    worker.join();
    // The worker gave the tab to the store alone, so index 1 on the tab bar shows that the choice
    // reached the widget.
    EXPECT_EQ(wnd->m_Tabs->currentIndex(), 1);
    EXPECT_EQ(GridText(1, 1), QStringLiteral("(3)"));
}

TEST_F(CalibrWndTest, PageStates)
{
    uint8_t record[17];
    std::memset(record, 0xAB, sizeof(record));
    // One byte less than the 17 needed is refused, and the 0xAB fill shows that nothing was
    // written before the refusal.
    EXPECT_FALSE(wnd->GetPageState(record, 16, 0));
    EXPECT_EQ(record[0], 0xAB);
    wnd->Frame()->setGeometry(10, 20, 300, 200);
    ASSERT_TRUE(wnd->GetPageState(record, 17, 0));
    int32_t rc[4];
    std::memcpy(rc, record, 16);
    EXPECT_EQ(rc[0], 10);
    EXPECT_EQ(rc[1], 20);
    // The record keeps edges, not sizes: 10 + 300 = 310 and 20 + 200 = 220. These lie one past the
    // last pixel, unlike QRect::right(), which would give 309.
    EXPECT_EQ(rc[2], 310);
    EXPECT_EQ(rc[3], 220);
    EXPECT_EQ(record[16], 0);
    wnd->Frame()->showMaximized();
    ASSERT_TRUE(wnd->GetPageState(record, 17, 0));
    EXPECT_EQ(record[16], 2);
    wnd->Frame()->showNormal();
    wnd->Frame()->hide();
    ASSERT_TRUE(wnd->GetPageState(record, 17, 0));
    // A hidden window is stored with the same 0 as a normal one.
    EXPECT_EQ(record[16], 0);

    // A stored state goes back onto a page.
    const int32_t stored[4] = {5, 6, 405, 306};
    std::memcpy(record, stored, 16);
    record[16] = 2;
    EXPECT_FALSE(wnd->SetPageState(record, 16, 0, 0));
    ASSERT_TRUE(wnd->SetPageState(record, 17, 0, 0));
    // The state byte becomes a show command for the page: 2 maximizes, 1 minimizes and 3 hides.
    EXPECT_EQ(wnd->m_pPlacements[0].showCmd, SW_SHOWMAXIMIZED);
    EXPECT_EQ(wnd->m_pPlacements[0].rcRight, 405);
    record[16] = 1;
    ASSERT_TRUE(wnd->SetPageState(record, 17, 0, 1));
    EXPECT_EQ(wnd->m_pPlacements[0].showCmd, SW_MINIMIZE);
    record[16] = 3;
    ASSERT_TRUE(wnd->SetPageState(record, 17, 0, 0));
    EXPECT_EQ(wnd->m_pPlacements[0].showCmd, SW_HIDE);

    // Remapping keeps the rectangles but leaves the window on no page.
    record[16] = 0;
    ASSERT_TRUE(wnd->SetPageState(record, 17, 0, 0));
    const int32_t pairs[2] = {0, 2};
    // Three new pages and one pair (from, to): the rectangle of page 0 moves to page 2, and its
    // show command is cleared like those of the other pages.
    ASSERT_TRUE(wnd->RemapPages(3, 1, pairs));
    ASSERT_EQ(wnd->m_pPlacements.size(), 3u);
    EXPECT_EQ(wnd->m_pPlacements[2].rcRight, 405);
    for (const TAGWindowPlacement& wp : wnd->m_pPlacements)
        EXPECT_EQ(wp.showCmd, 0u);
    const int32_t bad[2] = {7, -1};
    // Page 7 does not exist and -1 is no target. The pair is passed over, yet the call succeeds
    // and the list still gets its new size of 2.
    EXPECT_TRUE(wnd->RemapPages(2, 1, bad));
    EXPECT_EQ(wnd->m_pPlacements.size(), 2u);
}

TEST_F(CalibrWndTest, PrintedTextsOfTheNoiseTable)
{
    Run(3, 0, 0);
    TextRecorder device;
    QPainter p(&device);
    ASSERT_EQ(wnd->PrintView(&p, QRect(0, 0, 1000, 600), 1), 1);
    p.end();
    EXPECT_TRUE(device.All().startsWith(QStringLiteral("Калибровка: Тест шума")));
    for (const char* t :
         {"канал", "01", "03", "Средн.", "Nsigma", "ASL, dB", "STD, dB", "Общ.", "0.00", "..."})
        EXPECT_TRUE(device.Has(QString::fromUtf8(t))) << t;
    // Checks the left and bottom limits of the text positions; the right edge is not checked.
    for (const TextRecorder::Item& i : device.Items()) {
        EXPECT_GE(i.at.x(), 0);
        EXPECT_LE(i.at.y(), 600);
    }
    // Without a painter there is nothing to print on, and the result is 0 instead of 1.
    EXPECT_EQ(wnd->PrintView(nullptr, QRect(0, 0, 10, 10), 1), 0);
}

TEST_F(CalibrWndTest, PrintedMatrixShowsMissingPairsAndItsTitle)
{
    Run(3, 3, 0);
    // Channel 0 is the only emitter and channel 1 its only receiver, so the other pairs of the
    // three channels have no data and print as dashes.
    for (int p = 0; p < 4; ++p)
        ASSERT_TRUE(WndPack(0, {1}));
    wnd->m_Tabs->setCurrentIndex(3);
    // Switches from the median to the mean, which the title then shows around the parameter's
    // name. The summary tab printed further down has no statistic in its title.
    wnd->m_radStat[0]->click();
    TextRecorder device;
    QPainter p(&device);
    ASSERT_EQ(wnd->PrintView(&p, QRect(0, 0, 1000, 600), 1), 1);
    p.end();
    EXPECT_TRUE(device.All().startsWith(QStringLiteral("Калибровка: Средн.( Ампл. (дБ) ) : A<->B")));
    EXPECT_TRUE(device.Has(QStringLiteral("--")));
    EXPECT_TRUE(device.Has(QStringLiteral("(60.0)")));
    EXPECT_TRUE(device.Has(QStringLiteral("-> 02")));
    EXPECT_TRUE(device.Has(QStringLiteral("кач-во")));

    wnd->m_Tabs->setCurrentIndex(0);
    // A fresh recorder, because All() would otherwise still begin with the title of the first
    // print.
    TextRecorder summary;
    QPainter q(&summary);
    wnd->PrintView(&q, QRect(0, 0, 1000, 600), 1);
    q.end();
    EXPECT_TRUE(summary.All().startsWith(QStringLiteral("Калибровка: Общ. сводка")));
}

TEST_F(CalibrWndTest, PrintsIntoAnImageClippedToItsRectangle)
{
    Run(4, 0, 0);
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const QRect rect(100, 100, 200, 80); // smaller than the table needs
    ASSERT_EQ(wnd->PrintView(&p, rect, 1), 1);
    p.end();
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Both values carry a full alpha byte, as the image is Format_RGB32 and qRgb() sets
            // it, so the whole pixels can be compared.
            const bool drawn = image.pixel(x, y) != qRgb(255, 255, 255);
            // The heading is centred on the rectangle and may be wider than it.
            const bool headingBand = y >= rect.top() && y < rect.top() + 3 + 20;
            // The heading band covers rows 100 to 122 over the full image width; ink there but
            // outside the rectangle is counted in neither total.
            if (rect.contains(x, y))
                inside += drawn;
            else if (!headingBand)
                outside += drawn;
        }
    // Guards the next check, which would also pass if nothing had been drawn at all.
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(CalibrWndTest, PrintsToPdf)
{
    Run(3, 1, 0);
    for (int p = 0; p < 4; ++p)
        ASSERT_TRUE(WndPack(0, {1, 2}));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calibr.pdf"));
    {
        QPdfWriter pdf(path);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        // Declared after the writer, so it is destroyed first and ends the document. Both are gone
        // at the closing brace, before the file is opened for reading.
        QPainter p(&pdf);
        ASSERT_EQ(wnd->PrintView(&p, QRect(0, 0, pdf.width(), pdf.height() / 2), 1), 1);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    EXPECT_GT(f.size(), 1000);
}

} // namespace
