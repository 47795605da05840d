// The stored-data view's window offscreen: the list, the page controls and the title as the model
// gives them, sorting by a header click, Delete and Ctrl+C in the list, the strip of channel
// colours, the filter command, and the MDI child window the frame gets.
#include "ViewFixture.h"

#include "datafiles/FilterDlg.h"
#include "datafiles/FilterPass.h"
#include "datafiles/FilterView.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace dftest;

namespace
{

QString WriteFile(CKernel& kernel, const QString& path)
{
    WriteDataFile(kernel, path, MeasRecord(path, QString()), [](CStream& s) {
        s.AddHit(Hit(0, 1000, 0));
        s.AddHit(Hit(5, 3000, 1000));
        s.AddHit(Hit(2, 2000, 2000));
        s.AddHit(Hit(7, 500, 3000));
        s.AddHit(Hit(1, 700, 4000));
    });
    return path;
}

QStringList Column(QTableView* list, int column)
{
    QStringList l;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        l << list->model()->index(r, column).data().toString();
    return l;
}

// The filter dialog answered as the operator keeps the hits of channels from 3 on.
int KeepChannelsFrom3(QDialog& d)
{
    auto* dlg = dynamic_cast<CFilterDlg*>(&d);
    if (!dlg)
        return IDCANCEL;
    EXPECT_EQ(dlg->m_Data.m_nUse, CFilterDlgModel::USE_FILE);
    EXPECT_EQ(dlg->m_Data.m_bHitsInFile, 1);
    auto* picker = static_cast<QComboBox*>(dlg->Control(1172));
    picker->setCurrentIndex(picker->findText(QStringLiteral("Канал")));
    emit picker->activated(picker->currentIndex());
    static_cast<QLineEdit*>(dlg->Control(1173))->setText(QStringLiteral("3"));
    dlg->findChild<QPushButton*>(QStringLiteral("1"))->click();
    return dlg->result() == QDialog::Accepted ? IDOK : IDCANCEL;
}

} // namespace

TEST_F(ViewTest, TheWindowShowsThePageAndTakesTheOperatorsCommands)
{
    const QString path = WriteFile(env.kernel, Path(QStringLiteral("w.zkd")));
    CFilterView view(path, 2, 1, 0);
    ASSERT_TRUE(view.OnInitDialog());
    view.show();
    QTableView* list = view.List();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("3. w.zkd"));
    EXPECT_EQ(list->model()->rowCount(), 4);
    EXPECT_EQ(list->model()->columnCount(), view.m_Model.ColumnCount());
    EXPECT_EQ(list->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Канал"));
    EXPECT_EQ(Column(list, 4), (QStringList{"01", "06", "03", "08"}));
    auto* page = static_cast<QComboBox*>(view.Control(CFilterView::IDC_PAGE));
    EXPECT_EQ(page->count(), 2);
    EXPECT_EQ(page->currentText(), QStringLiteral("1"));
    EXPECT_EQ(static_cast<QLineEdit*>(view.Control(CFilterView::IDC_PAGES))->text(), QStringLiteral("2"));
    EXPECT_FALSE(view.Control(CFilterView::IDC_PREV)->isEnabled());
    EXPECT_TRUE(view.Control(CFilterView::IDC_NEXT)->isEnabled());
    EXPECT_TRUE(view.Control(CFilterView::IDC_FILTER)->isEnabled());

    // A click on the amplitude header sorts ascending, a second one descending.
    QHeaderView* header = list->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(5) + 5, 5));
    EXPECT_EQ(Column(list, 5), (QStringList{"500", "1000", "2000", "3000"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(5) + 5, 5));
    EXPECT_EQ(Column(list, 5), (QStringList{"3000", "2000", "1000", "500"}));

    // The strip paints each row in its channel's colour (channel 6 first now).
    const QImage strip = view.Control(CFilterView::IDC_STRIP)->grab().toImage();
    const int y = view.Control(CFilterView::IDC_STRIP)->mapFromGlobal(list->viewport()->mapToGlobal(QPoint(0, 0))).y() +
                  list->rowViewportPosition(0) + list->rowHeight(0) / 2;
    const uint32_t c6 = 0x010203 * 6;
    EXPECT_EQ(strip.pixelColor(strip.width() / 2, y),
              QColor(int(c6 & 0xFF), int((c6 >> 8) & 0xFF), int((c6 >> 16) & 0xFF)));

    // Ctrl+C copies the selected rows with tabs; Delete takes them out of the list.
    view.SelectRow(1);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), view.m_Model.CopyText({1}, false));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(Column(list, 5), (QStringList{"3000", "1000", "500"}));
    EXPECT_EQ(view.SelectedRows(), std::vector<int>{1});
    EXPECT_EQ(view.m_Model.m_bUnsaved, 1);

    // Next page, after the question about the deletion.
    boxes.answers = {IDOK};
    static_cast<QPushButton*>(view.Control(CFilterView::IDC_NEXT))->click();
    EXPECT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(page->currentText(), QStringLiteral("2"));
    EXPECT_TRUE(view.Control(CFilterView::IDC_PREV)->isEnabled());
    EXPECT_FALSE(view.Control(CFilterView::IDC_NEXT)->isEnabled());
}

TEST_F(ViewTest, TheFilterCommandFiltersTheFileWithTheDialogsFilter)
{
    const QString path = WriteFile(env.kernel, Path(QStringLiteral("f.zkd")));
    env.modal = KeepChannelsFrom3;
    env.files = {Path(QStringLiteral("out.zkd"))};
    CFilterView view(path, 0, 1, 0);
    ASSERT_TRUE(view.OnInitDialog());
    EXPECT_TRUE(view.Control(CFilterView::IDC_FILTER)->isEnabled());
    boxes.answers = {IDYES}; // load the result
    static_cast<QPushButton*>(view.Control(CFilterView::IDC_FILTER))->click();
    // Channels from 3 on are kept (the dialog keeps the matching hits); the proposal named them.
    ASSERT_EQ(env.prompts.size(), 1);
    EXPECT_TRUE(env.prompts[0].endsWith(QStringLiteral("|f_flt+Chan(3..)"))) << env.prompts[0].toStdString();
    EXPECT_EQ(view.m_pFilter->m_nRead, 5u);
    EXPECT_EQ(view.m_pFilter->m_nSaved, 3u);
    EXPECT_EQ(env.history.Count(), 1);
    EXPECT_EQ(view.m_Model.m_strDataPath, Path(QStringLiteral("out.zkd")));
    EXPECT_EQ(Column(view.List(), 4), (QStringList{"06", "03", "08"}));
}

TEST_F(ViewTest, TheFrameGetsAnMdiChildThatReportsItsClosing)
{
    const QString path = WriteFile(env.kernel, Path(QStringLiteral("m.zkd")));
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    CFilterView* view = CFilterView::Open(&area, path, 4, 1, 0);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(area.subWindowList().size(), 1);
    QMdiSubWindow* sub = area.subWindowList().front();
    EXPECT_EQ(sub->widget(), view);
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("5. m.zkd"));
    EXPECT_EQ(env.viewNotices, std::vector<int>{40});
    sub->close();
    EXPECT_EQ(env.viewNotices, (std::vector<int>{40, 41}));
    // A file that cannot be loaded leaves no window behind.
    boxes.Clear();
    EXPECT_EQ(CFilterView::Open(&area, Path(QStringLiteral("none.zkd")), 5, 1, 0), nullptr);
    EXPECT_EQ(boxes.texts.size(), 1);
    QCoreApplication::processEvents();
    EXPECT_LE(area.subWindowList().size(), 1);
}

// Escape in the progress window while the file loads asks whether to end the load, with No as
// the box's default: Return keeps the load, which goes on to show the page.
TEST_F(ViewTest, ReturnAtTheLoadsCancelQuestionKeepsTheLoad)
{
    const QString path = WriteFile(env.kernel, Path(QStringLiteral("c.zkd")));
    CFilterView view(path, 0, 1, 0);
    boxes.Clear();
    boxes.answers = {BoxRecorder::RETURN};
    CancelTheNextProgress();
    ASSERT_TRUE(view.OnInitDialog());
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Завершить операцию?")});
    EXPECT_EQ(boxes.defaults, std::deque<int>{IDNO});
    EXPECT_EQ(view.List()->model()->rowCount(), 4);
    EXPECT_EQ(view.m_Model.PageCount(), 2);
}

// Escape in the progress window while the filter pass runs asks whether to end the pass, with No
// as the box's default: Return keeps the pass, which writes its whole result.
TEST_F(ViewTest, ReturnAtTheFilterPassCancelQuestionKeepsThePass)
{
    const QString path = WriteFile(env.kernel, Path(QStringLiteral("p.zkd")));
    env.modal = KeepChannelsFrom3;
    env.files = {Path(QStringLiteral("kept.zkd"))};
    CFilterView view(path, 0, 1, 0);
    ASSERT_TRUE(view.OnInitDialog());
    boxes.Clear();
    boxes.answers = {BoxRecorder::RETURN, IDYES}; // the pass kept; its result loaded
    CancelTheNextProgress();
    static_cast<QPushButton*>(view.Control(CFilterView::IDC_FILTER))->click();
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Завершить операцию?"));
    EXPECT_EQ(boxes.defaults[0], IDNO);
    EXPECT_FALSE(view.m_pFilter->m_bCancelled);
    EXPECT_EQ(view.m_pFilter->m_nRead, 5u);
    EXPECT_EQ(view.m_pFilter->m_nSaved, 3u);
    EXPECT_EQ(view.m_Model.m_strDataPath, Path(QStringLiteral("kept.zkd")));
    EXPECT_EQ(Column(view.List(), 4), (QStringList{"06", "03", "08"}));
}
