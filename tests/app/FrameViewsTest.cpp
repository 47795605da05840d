// The program's way to the stored-data views and the filter dialogs: the main frame opens a view
// of a data file in an MDI child window (once per file, at most five), takes it out of its list
// when it closes, and its environment runs the filtering dialog for the measurement pre-filter.
#include "../datafiles/DataFileMaker.h"
#include "../datafiles/FilterFixture.h"

#include "app/MainFrame.h"
#include "datafiles/FilterDlg.h"
#include "datafiles/FilterView.h"
#include "datafiles/PreFilterEdit.h"
#include "platform/Win.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace dftest;

namespace
{

class FrameViews : public FilterTest
{
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        m_saved = QDir::currentPath();
        QDir::setCurrent(dir.path());
        offline = std::make_unique<CKernel>();
        ASSERT_EQ(offline->InitKernel(1, Path(QStringLiteral("none.cfg")), QString()), 1);
        frame = std::make_unique<CMainFrame>(*offline);
        ASSERT_TRUE(frame->LoadFrame());
        boxes.Clear();
    }
    void TearDown() override
    {
        frame.reset();
        offline.reset();
        QDir::setCurrent(m_saved);
        FilterTest::TearDown();
    }
    // Serves the frame's posted messages.
    static void Serve()
    {
        for (int i = 0; i < 5; ++i) {
            platform::PumpMessages();
            QCoreApplication::processEvents();
        }
    }

    std::unique_ptr<CKernel> offline;
    std::unique_ptr<CMainFrame> frame;
    QString m_saved;
};

} // namespace

TEST_F(FrameViews, TheFrameOpensAViewPerFileAndForgetsItWhenItCloses)
{
    // The file is written with the channels of the test's own kernel; the frame's kernel reads them
    // from the file.
    const QString path = Path(QStringLiteral("frame.zkd"));
    WriteDataFile(env.kernel, path, MeasRecord(path, QString()), [](CStream& s) {
        s.AddHit(Hit(0, 1000, 0));
        s.AddHit(Hit(1, 2000, 1000));
    });
    ASSERT_NE(IFilterEnv::Get(), &env); // the frame's environment is the program's now
    ASSERT_EQ(frame->OpenFilterView(path, QString(), QString(), QString()), 1)
        << boxes.texts.join(QStringLiteral("|")).toStdString();
    ASSERT_EQ(frame->m_pMdiArea->subWindowList().size(), 1);
    QMdiSubWindow* sub = frame->m_pMdiArea->subWindowList().front();
    auto* view = qobject_cast<CFilterView*>(sub->widget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("1. frame.zkd"));
    EXPECT_EQ(view->m_Model.RowCount(), 2);
    EXPECT_EQ(frame->m_nFilterViews, 1);
    // The same file again: the view is shown, no second one.
    EXPECT_EQ(frame->OpenFilterView(path, QString(), QString(), QString()), 1);
    EXPECT_EQ(frame->m_pMdiArea->subWindowList().size(), 1);
    // A file that does not load: no view.
    EXPECT_EQ(frame->OpenFilterView(Path(QStringLiteral("none.zkd")), QString(), QString(), QString()), 0);
    EXPECT_EQ(frame->m_nFilterViews, 1);
    Serve();
    // Closing the window: the frame takes the view out of its list.
    sub->close();
    Serve();
    EXPECT_EQ(frame->m_nFilterViews, 0);
    EXPECT_TRUE(frame->m_pMdiArea->subWindowList().isEmpty());
}

TEST_F(FrameViews, ThePreFilterEditorRunsThroughTheProgram)
{
    TAGPreFilterData f;
    std::memset(&f, 0, sizeof f);
    f.nAction = 1; // keep the matching hits
    // The operator picks the amplitude in dB from 45 and presses OK.
    env.modal = [](QDialog& dialog) {
        auto* d = qobject_cast<CFilterDlg*>(&dialog);
        EXPECT_NE(d, nullptr);
        if (!d)
            return int(IDCANCEL);
        auto* picker = static_cast<QComboBox*>(d->Control(1172));
        picker->setCurrentIndex(picker->findText(QStringLiteral("Амплитуда (дБ)")));
        emit picker->activated(picker->currentIndex());
        static_cast<QLineEdit*>(d->Control(1173))->setText(QStringLiteral("45"));
        d->findChild<QPushButton*>(QStringLiteral("1"))->click();
        return d->result() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL);
    };
    ASSERT_EQ(CPreFilterEdit::Edit(frame.get(), &f), 1);
    EXPECT_EQ(f.Cond[0].nParam, 5);
    EXPECT_EQ(f.Cond[0].bUse, 1);
    EXPECT_EQ(f.Cond[0].dMin[0], 45.0);
    EXPECT_EQ(f.Cond[0].nBounds[0], 1);
    EXPECT_EQ(f.nAction, 1u); // as the dialog opened
    EXPECT_EQ(f.nFileFlag, 0x100u);
}
