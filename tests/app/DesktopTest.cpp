// The desktop kept in the configuration: windows of the factory, correlation and histogram
// windows, pages and the measurement settings record go into a settings file, with the blocks laid
// out as the record tables give them; a new frame started on that file shows the same desktop and
// the same measurement settings. Damaged blocks count as missing.
#include "BoxRecorder.h"
#include "FramePlacement.h"
#include "MainFrame.h"

#include "common/TextField.h"
#include "desk/AlarmList.h"
#include "desk/ProjectFile.h"
#include "desk/ProjectWnd.h"
#include "desk/SyncView.h"
#include "kernel/ConfigMan.h"
#include "kernel/AlarmRecord.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/Dialogs.h"
#include "location/setup/SetupEnv.h"
#include "views/2DView.h"
#include "views/GSetupDlg.h"
#include "views/ScaleSetupDlg.h"
#include "views/ScaleWnd.h"
#include "views/ViewStrings.h"
#include "views/ViewMessages.h"
#include "windows/DataWndFactory.h"
#include "windows/PostMan.h"
#include "windows/PostWnd.h"
#include "windows/TimeWnd.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace
{

class Desktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        m_cfg = m_dir.filePath(QStringLiteral("desk.cfg"));
    }
    void TearDown() override { QDir::setCurrent(m_saved); }

    // A kernel off-line on the settings file and a frame made on it.
    void Start()
    {
        frame.reset();
        kernel = std::make_unique<CKernel>();
        ASSERT_EQ(kernel->InitKernel(1, m_cfg, QString()), 1);
        frame = std::make_unique<CMainFrame>(*kernel);
        ASSERT_TRUE(frame->LoadFrame());
    }
    QByteArray Block(UINT id)
    {
        UINT len = 0;
        const void* p = kernel->GetBlockPtr_T(id, &len);
        return p ? QByteArray(static_cast<const char*>(p), int(len)) : QByteArray();
    }
    void Save()
    {
        frame->SaveState();
        ASSERT_TRUE(kernel->m_pConfigMan->SaveCfgFile(m_cfg));
    }

    BoxRecorder boxes;
    QTemporaryDir m_dir;
    QString m_saved;
    QString m_cfg;
    std::unique_ptr<CKernel> kernel;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(Desktop, ASettingsFileBringsBackTheDesktopAndTheMeasurementSettings)
{
    Start();
    // A configuration without desktop blocks: one page "Все окна", no data windows.
    EXPECT_TRUE(frame->m_arrWindows.empty());
    EXPECT_EQ(frame->Pages().Count(), 1u);

    // The operator's desktop: two time windows, a bar window, a correlation and a histogram window.
    EXPECT_EQ(frame->ShowWindowType(8, 1), 0);
    EXPECT_EQ(frame->ShowWindowType(20, 1), 0);
    EXPECT_EQ(frame->ShowWindowType(7, 1), 0);
    EXPECT_EQ(frame->ShowWindowType(8, 1), 1);
    EXPECT_EQ(kernel->m_bMaxAmpWnd, 1u);
    auto* w8 = qobject_cast<C2DView*>(frame->FindWindowByType(8));
    ASSERT_NE(w8, nullptr);
    EXPECT_EQ(w8->GetTitle(), QStringLiteral("Суммарный счет импульсов АЭ / Время (с)"));
    w8->m_pScaleY->m_State.crScale = 0x123456; // a setting of the window's axis
    CPostWin post;
    post.nX = 1;
    post.nY = 5;
    CHistWin hist;
    hist.nX = 13;
    hist.fStepX = 2.0f;
    hist.bSummed = 1;
    ASSERT_NE(frame->PostMan(), nullptr);
    frame->PostMan()->ApplyDescriptors({post}, {hist});
    // The measurement settings.
    CopyWideToAnsi(QStringLiteral("Сосуд 7"), frame->m_MeasData.szObject, 255);
    CopyWideToAnsi(QStringLiteral("Петров"), frame->m_MeasData.szOperator, 255);
    frame->m_MeasData.dwNoData = 0;
    frame->m_MeasData.dwNoSdo = 0;
    frame->m_MeasData.dwLimits[0] = 777;
    Save();

    // The blocks, byte for byte where the tables fix them.
    QByteArray pages(268, '\0');
    const uint32_t head[3] = {268, 1, 0};
    std::memcpy(pages.data(), head, 12);
    const char allWindows[] = "\xC2\xF1\xE5 \xEE\xEA\xED\xE0"; // "Все окна" in Windows-1251
    std::memcpy(pages.data() + 12, allWindows, sizeof allWindows - 1);
    EXPECT_EQ(Block(250), pages);
    EXPECT_EQ(Block(8).size(), 317);
    EXPECT_EQ(Block(20).size(), 317);
    EXPECT_EQ(Block(7).size(), 317);
    QByteArray b35(4 + 48, '\0');
    const int32_t d35[5] = {1, 1, 5, -1, 0};
    std::memcpy(b35.data(), d35, sizeof d35);
    EXPECT_EQ(Block(35).left(52), b35);
    EXPECT_EQ(Block(35).size(), 52 + 317);
    QByteArray b36(4 + 48, '\0');
    const int32_t n36 = 1, x36 = 13, y36 = -1, distr = 0, summed = 1;
    const float sx = 2.0f, sy = 10.0f;
    std::memcpy(b36.data(), &n36, 4);
    std::memcpy(b36.data() + 4, &x36, 4);
    std::memcpy(b36.data() + 8, &y36, 4);
    std::memcpy(b36.data() + 12, &sx, 4);
    std::memcpy(b36.data() + 16, &sy, 4);
    std::memcpy(b36.data() + 20, &distr, 4);
    std::memcpy(b36.data() + 24, &summed, 4);
    EXPECT_EQ(Block(36).left(52), b36);
    const QByteArray b25 = Block(25);
    ASSERT_EQ(b25.size(), 3864);
    EXPECT_EQ(b25.mid(8, 7), QByteArray("\xD1\xEE\xF1\xF3\xE4 7"));
    EXPECT_EQ(Block(3).size(), 60);
    EXPECT_EQ(Block(252).size(), 552);

    // A new start from the file: the same windows, settings and measurement record.
    Start();
    EXPECT_NE(frame->FindWindowByType(8), nullptr);
    EXPECT_NE(frame->FindWindowByType(20), nullptr);
    EXPECT_NE(frame->FindWindowByType(7), nullptr);
    EXPECT_EQ(frame->FindWindowByType(4), nullptr);
    w8 = qobject_cast<C2DView*>(frame->FindWindowByType(8));
    ASSERT_NE(w8, nullptr);
    // Fields of packed records are compared as values (unary plus): a reference to one may be misaligned.
    EXPECT_EQ(+w8->m_pScaleY->m_State.crScale, 0x123456u);
    ASSERT_EQ(frame->PostMan()->m_arrPostDesc.size(), 1u);
    EXPECT_EQ(frame->PostMan()->m_arrPostDesc[0].nX, 1);
    EXPECT_EQ(frame->PostMan()->m_arrPostWnd[0]->m_nYCode, 5);
    ASSERT_EQ(frame->PostMan()->m_arrHistDesc.size(), 1u);
    EXPECT_EQ(frame->PostMan()->m_arrHistDesc[0].bSummed, 1);
    EXPECT_EQ(CopyAnsiToWide(frame->m_MeasData.szObject, 255), QStringLiteral("Сосуд 7"));
    EXPECT_EQ(CopyAnsiToWide(frame->m_MeasData.szOperator, 255), QStringLiteral("Петров"));
    EXPECT_EQ(frame->m_MeasData.dwNoData, 0u);
    EXPECT_EQ(frame->m_MeasData.dwNoSdo, 0u);
    EXPECT_EQ(frame->m_MeasData.dwLimits[0], 777u);

    // Hiding a window removes its blocks: it does not come back at the next start.
    EXPECT_EQ(frame->ShowWindowType(20, 0), 1);
    EXPECT_EQ(kernel->m_bMaxAmpWnd, 0u);
    EXPECT_TRUE(Block(20).isEmpty());
    Save();
    Start();
    EXPECT_EQ(frame->FindWindowByType(20), nullptr);
    EXPECT_NE(frame->FindWindowByType(8), nullptr);
}

TEST_F(Desktop, DamagedBlocksCountAsMissing)
{
    Start();
    // A pages block too short for its own count, a window block of another length, a correlation
    // block whose count runs past its end.
    const uint32_t pages[3] = {12 + 256 * 3, 3, 0};
    kernel->UpdateConfigBlock(250, pages, sizeof pages);
    const char shortState[10] = {};
    kernel->UpdateConfigBlock(8, shortState, sizeof shortState);
    const uint32_t many = 1000;
    kernel->UpdateConfigBlock(35, &many, 4);
    ASSERT_TRUE(kernel->m_pConfigMan->SaveCfgFile(m_cfg));
    Start();
    EXPECT_EQ(frame->Pages().Count(), 1u);
    EXPECT_EQ(frame->Pages().Name(0), QStringLiteral("Все окна"));
    // The window exists (its block does) and is shown on the current page.
    CMyWnd* w = frame->FindWindowByType(8);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->IsOnPage(0), 1u);
    EXPECT_FALSE(frame->PostMan()->HasWindows());
}

// The frame's placement block holds any edges: a rectangle no window can have (edges beyond the
// largest window, or a width that leaves 32 bits) is not applied, the frame keeps the place it was
// made in.
TEST_F(Desktop, AFramePlacementBeyondAnyScreenIsNotApplied)
{
    Start();
    const QRect made = frame->geometry();
    for (const auto& [left, right] : {std::pair{2100000000, 2147000000}, std::pair{INT32_MIN, INT32_MAX}}) {
        TAGFramePlacement place{};
        place.left = left;
        place.right = right;
        place.top = 10;
        place.bottom = 500;
        place.wp.length = sizeof(TAGWindowPlacement);
        place.wp.showCmd = SW_SHOWNORMAL;
        kernel->UpdateConfigBlock(kFramePlacementBlock, &place, sizeof place);
        ASSERT_TRUE(kernel->m_pConfigMan->SaveCfgFile(m_cfg));
        Start();
        EXPECT_EQ(frame->geometry(), made) << left;
    }
}

// A placement stored on another screen comes back on this one, as the system's placement call
// brings a window back: larger than the screen's free area, it is made as large as that area;
// beyond an edge, it is moved inside; one that fits is kept exactly. So for the frame (block 3)
// and for the synchronised view (block 254), both placed when the program starts on the file, and
// for the project window placed as its project file keeps it.
TEST_F(Desktop, AStoredPlacementComesBackOnTheScreen)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect a = screen->availableGeometry();
    const int w = a.width(), h = a.height();
    const struct {
        const char* name;
        QRect stored, restored;
    } rows[] = {
        // As a frame 1728 pixels wide from a 1920-pixel screen on a 1280-pixel one.
        {"wider", QRect(a.topLeft(), QSize(w * 27 / 20, h * 9 / 10)), QRect(a.topLeft(), QSize(w, h * 9 / 10))},
        {"larger", QRect(a.topLeft() + QPoint(10, 10), a.size() + QSize(300, 200)), a},
        {"beyond the right edge", QRect(a.topRight() + QPoint(100, 20), a.size() * 3 / 4),
         QRect(QPoint(a.right() + 1 - w * 3 / 4, a.top() + 20), a.size() * 3 / 4)},
        {"above and left", QRect(a.topLeft() - QPoint(300, 200), a.size() * 3 / 4),
         QRect(a.topLeft(), a.size() * 3 / 4)},
        {"fitting", a.adjusted(30, 20, -40, -10), a.adjusted(30, 20, -40, -10)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Start();
        const QRect& r = row.stored;
        TAGFramePlacement place{};
        place.left = r.left();
        place.top = r.top();
        place.right = r.left() + r.width();
        place.bottom = r.top() + r.height();
        place.wp.length = sizeof(TAGWindowPlacement);
        place.wp.showCmd = SW_SHOWNORMAL;
        kernel->UpdateConfigBlock(kFramePlacementBlock, &place, sizeof place);
        const TAGSyncViewPlace view{place.left, place.top, place.right, place.bottom, 0};
        kernel->UpdateConfigBlock(CSyncView::PLACE_BLOCK, &view, sizeof view);
        ASSERT_TRUE(kernel->m_pConfigMan->SaveCfgFile(m_cfg));
        Start();
        EXPECT_EQ(frame->geometry(), row.restored);
        ASSERT_NE(frame->SyncView(), nullptr);
        EXPECT_TRUE(frame->SyncView()->isVisible());
        EXPECT_EQ(frame->SyncView()->geometry(), row.restored);

        TAGProjectData project{};
        CProjectFile::SetFolder(&project, m_dir.path());
        CProjectFile::SetName(&project, QStringLiteral("сосуд"));
        project.Placement.length = sizeof(TAGWindowPlacement);
        project.Placement.showCmd = SW_SHOWNORMAL;
        project.Placement.rcLeft = place.left;
        project.Placement.rcTop = place.top;
        project.Placement.rcRight = place.right;
        project.Placement.rcBottom = place.bottom;
        const QString file = m_dir.filePath(QStringLiteral("сосуд.zkp"));
        ASSERT_EQ(CProjectFile::Write(file, project, {CProjectFile::MakeRecord(QString(), CProjectWnd::CategoryText(0))},
                                      nullptr),
                  CProjectFile::kOk);
        ASSERT_EQ(frame->LoadProject(file), 1);
        CProjectWnd* wnd = frame->ProjectWnd();
        EXPECT_TRUE(wnd->isVisible());
        // The window system keeps the shown window's own border on the screen as well: at the
        // screen's left or top edge the window stands inside by the width of its border.
        QCoreApplication::processEvents();
        const QRect g = wnd->geometry();
        const QPoint border = g.topLeft() - wnd->frameGeometry().topLeft();
        QRect expected = row.restored;
        expected.moveTo(std::max(expected.left(), a.left() + border.x()),
                        std::max(expected.top(), a.top() + border.y()));
        EXPECT_EQ(g, expected);
    }
}

// The data windows of a desktop stored with a larger frame come back inside the window area of the
// frame as it was restored (the area has no scroll bars): beyond an edge, a window is moved inside;
// larger than the area, it is made as large as the area where it is larger; one that fits keeps its
// stored rectangle exactly. Saved again, each window's page state holds where it now stands.
TEST_F(Desktop, StoredDataWindowsComeBackInsideTheWindowArea)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect a = screen->availableGeometry();
    // The frame smaller than the one the program makes on a first start, so that the area the
    // windows are kept in is the restored frame's.
    const QRect framePlace(a.topLeft() + QPoint(20, 20), a.size() * 3 / 4);
    const auto edges = [](const QRect& r) {
        return std::array<int32_t, 4>{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    };
    // Each row is one window of the factory (time, bar and sum windows); the expected rectangle
    // follows from the size of the window area the shown frame has.
    const struct {
        const char* name;
        int type;
        QRect stored;
        QRect (*restored)(const QSize& area);
    } rows[] = {
        {"fitting", 8, QRect(10, 20, 200, 150), [](const QSize&) { return QRect(10, 20, 200, 150); }},
        {"beyond the right and bottom edges", 9, QRect(5000, 4000, 300, 200),
         [](const QSize& s) { return QRect(s.width() - 300, s.height() - 200, 300, 200); }},
        {"above and left", 7, QRect(-400, -300, 250, 200), [](const QSize&) { return QRect(0, 0, 250, 200); }},
        {"wider than the area", 20, QRect(30, 40, 5000, 150),
         [](const QSize& s) { return QRect(0, 40, s.width(), 150); }},
        {"larger than the area", 26, QRect(-20, 30, 5000, 4000),
         [](const QSize& s) { return QRect(QPoint(0, 0), s); }},
    };

    // The windows as the operator opens them, their page states then given the stored rectangles.
    Start();
    for (const auto& row : rows)
        ASSERT_EQ(frame->ShowWindowType(row.type, 1), 0) << row.name;
    frame->SaveState();
    for (const auto& row : rows) {
        QByteArray state = Block(UINT(row.type));
        ASSERT_EQ(state.size(), 317) << row.name;
        const auto e = edges(row.stored);
        std::memcpy(state.data() + 300, e.data(), 16);
        kernel->UpdateConfigBlock(UINT(row.type), state.constData(), UINT(state.size()));
    }
    TAGFramePlacement place{};
    const auto f = edges(framePlace);
    place.left = f[0];
    place.top = f[1];
    place.right = f[2];
    place.bottom = f[3];
    place.wp.length = sizeof(TAGWindowPlacement);
    place.wp.showCmd = SW_SHOWNORMAL;
    kernel->UpdateConfigBlock(kFramePlacementBlock, &place, sizeof place);
    ASSERT_TRUE(kernel->m_pConfigMan->SaveCfgFile(m_cfg));

    Start();
    ASSERT_EQ(frame->geometry(), framePlace);
    frame->show();
    const QSize area = frame->findChild<QMdiArea*>()->viewport()->size();
    ASSERT_LT(area.width(), framePlace.width());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CMyWnd* w = frame->FindWindowByType(row.type);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->Frame(), nullptr);
        EXPECT_TRUE(w->Frame()->isVisible());
        EXPECT_EQ(w->Frame()->geometry(), row.restored(area));
    }

    Save();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray state = Block(UINT(row.type));
        ASSERT_EQ(state.size(), 317);
        std::array<int32_t, 4> stored{};
        std::memcpy(stored.data(), state.constData() + 300, 16);
        EXPECT_EQ(stored, edges(row.restored(area)));
        EXPECT_EQ(state.at(316), 0);
    }
}

// Closing one window with its close box shows the page again as it now stands: the other window
// of the page keeps what the operator did to it since the page was last shown (moved, its X range
// set by hand in its parameters' «Шкала X», its Y strip hidden), also when the frame was made
// smaller than the window meanwhile and large again; the next save stores it so.
TEST_F(Desktop, ClosingAWindowKeepsTheOthersAsTheOperatorLeftThem)
{
    const struct {
        const char* name;
        QSize meanwhile; // the frame's size while the other window is closed
    } rows[] = {
        {"the frame as it stands", QSize(1200, 800)},
        {"the frame made small meanwhile", QSize(700, 500)},
    };
    const QRect place(380, 280, 600, 400);
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_cfg = m_dir.filePath(QStringLiteral("%1.cfg").arg(row.meanwhile.width()));
        Start();
        frame->resize(1200, 800);
        frame->show();
        ASSERT_EQ(frame->ShowWindowType(8, 1), 0);
        ASSERT_EQ(frame->ShowWindowType(7, 1), 0);
        settle();
        auto* kept = qobject_cast<C2DView*>(frame->FindWindowByType(8));
        CMyWnd* closed = frame->FindWindowByType(7);
        ASSERT_TRUE(kept && closed && kept->m_pScaleX && kept->m_pScaleY);
        ASSERT_TRUE(closed->Frame()->isVisible());

        kept->Frame()->setGeometry(place);
        frame->m_pMdiArea->setActiveSubWindow(kept->Frame());
        settle();
        const auto previous = platform::SetDialogHandler([](QDialog& d) -> int {
            if (auto* parameters = dynamic_cast<CGSetupDlg*>(&d)) {
                qobject_cast<QPushButton*>(parameters->Control(CGSetupDlg::IDC_SCALE_X))->click();
                return IDCANCEL; // the axis settings stay
            }
            if (auto* axis = dynamic_cast<CScaleSetupDlg*>(&d)) {
                auto* automatic = qobject_cast<QCheckBox*>(axis->Control(CScaleSetupDlg::IDC_AUTO));
                if (automatic->isChecked())
                    automatic->click();
                // Typed, as the operator does (a time axis takes what is typed in).
                for (auto [id, text] : {std::pair{int(CScaleSetupDlg::IDC_FROM), "10"},
                                        std::pair{int(CScaleSetupDlg::IDC_TO), "70"}}) {
                    auto* edit = qobject_cast<QLineEdit*>(axis->Control(id));
                    edit->selectAll();
                    edit->insert(QString::fromLatin1(text));
                }
                qobject_cast<QPushButton*>(axis->Control(IDOK))->click();
                return d.result() == QDialog::Accepted ? IDOK : IDCANCEL;
            }
            return IDCANCEL;
        });
        frame->UpdateCommandStates();
        frame->Action(viewcmd::ID_VIEW_GRAPH_PROPERTIES)->trigger();
        platform::SetDialogHandler(previous);
        frame->UpdateCommandStates();
        frame->Action(viewcmd::ID_VIEW_SCALE_Y)->trigger();
        settle();
        const TAGScaleData x = kept->m_pScaleX->m_State;
        ASSERT_EQ(x.bAuto, 0);
        ASSERT_EQ(x.nFrom, 10);
        ASSERT_EQ(x.nTo, 70);
        ASSERT_EQ(kept->m_pScaleY->m_State.bVisible, 0);
        ASSERT_EQ(kept->Frame()->geometry(), place);

        frame->resize(row.meanwhile);
        settle();
        closed->Frame()->close();
        settle();
        frame->resize(1200, 800);
        settle();
        EXPECT_FALSE(closed->Frame()->isVisible());
        EXPECT_TRUE(kept->Frame()->isVisible());
        EXPECT_EQ(kept->Frame()->geometry(), place);
        EXPECT_EQ(kept->m_pScaleX->m_State.nFrom, x.nFrom);
        EXPECT_EQ(kept->m_pScaleX->m_State.nTo, x.nTo);
        EXPECT_EQ(kept->m_pScaleX->m_State.bAuto, 0);
        EXPECT_EQ(kept->m_pScaleY->m_State.bVisible, 0);
        EXPECT_TRUE(kept->m_pScaleY->isHidden());

        Save();
        const QByteArray state = Block(8);
        ASSERT_EQ(state.size(), 317);
        TAGScaleData storedX{}, storedY{};
        std::memcpy(&storedX, state.constData(), sizeof storedX);
        std::memcpy(&storedY, state.constData() + 124, sizeof storedY);
        EXPECT_EQ(storedX.nFrom, x.nFrom);
        EXPECT_EQ(storedX.nTo, x.nTo);
        EXPECT_EQ(storedX.bAuto, 0);
        EXPECT_EQ(storedY.bVisible, 0);
        std::array<int32_t, 4> rect{};
        std::memcpy(rect.data(), state.constData() + 300, 16);
        EXPECT_EQ(rect, (std::array<int32_t, 4>{380, 280, 980, 680}));
        EXPECT_EQ(state.at(316), 0);
        EXPECT_EQ(Block(7).at(316), 3); // the closed window is not on the page
    }
}

// A settings file opened while the program runs brings its whole desktop: the windows its blocks
// name are made and the others closed, its pages, alarms and measurement record are taken, and the
// next save writes nothing of the desktop that stood before into it.
TEST_F(Desktop, OpeningASettingsFileReplacesTheWholeDesktop)
{
    // File B: two pages ("Первая", "Вторая", the second current), a total-counts window and one
    // alarm.
    const QString fileA = m_cfg, fileB = m_dir.filePath(QStringLiteral("other.cfg"));
    m_cfg = fileB;
    Start();
    QByteArray pages(12 + 256 * 2, '\0');
    const uint32_t head[3] = {12 + 256 * 2, 2, 1};
    std::memcpy(pages.data(), head, sizeof head);
    CopyWideToAnsi(QStringLiteral("Первая"), pages.data() + 12, 256);
    CopyWideToAnsi(QStringLiteral("Вторая"), pages.data() + 12 + 256, 256);
    kernel->UpdateConfigBlock(250, pages.constData(), UINT(pages.size()));
    TAGAlarmData alarm{};
    CopyWideToAnsi(QStringLiteral("Давление"), alarm.szName, 80);
    alarm.bEnabled = 1;
    kernel->UpdateConfigBlock(12, &alarm, sizeof alarm);
    frame->RestoreState();
    ASSERT_EQ(frame->Pages().Count(), 2u);
    ASSERT_EQ(frame->Alarms().GetCount(), 1u);
    EXPECT_EQ(frame->ShowWindowType(8, 1), 0);
    CopyWideToAnsi(QStringLiteral("Объект Б"), frame->m_MeasData.szObject, 255);
    Save();
    const QByteArray alarmsOfB = Block(12);

    // File A, the one the program starts on: one page, two other windows, no alarm.
    m_cfg = fileA;
    Start();
    EXPECT_EQ(frame->ShowWindowType(20, 1), 0);
    EXPECT_EQ(frame->ShowWindowType(7, 1), 0);
    CopyWideToAnsi(QStringLiteral("Объект А"), frame->m_MeasData.szObject, 255);
    Save();
    Start();
    ASSERT_NE(frame->FindWindowByType(20), nullptr);
    ASSERT_EQ(frame->Pages().Count(), 1u);
    auto* tabs = frame->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);

    // Not while a data file is being read: nothing changes.
    kernel->m_bReadingFile = 1;
    EXPECT_EQ(frame->ConfigFileOpen(fileB), 0);
    kernel->m_bReadingFile = 0;
    EXPECT_NE(frame->FindWindowByType(20), nullptr);
    EXPECT_EQ(frame->Pages().Count(), 1u);

    // Open B from the File menu's command.
    ASSERT_EQ(frame->ConfigFileOpen(fileB), 1) << qPrintable(boxes.texts.join('|'));
    EXPECT_EQ(frame->FindWindowByType(20), nullptr);
    EXPECT_EQ(frame->FindWindowByType(7), nullptr);
    EXPECT_EQ(kernel->m_bMaxAmpWnd, 0u);
    ASSERT_NE(frame->FindWindowByType(8), nullptr);
    EXPECT_EQ(frame->m_arrWindows.size(), 1u);
    ASSERT_EQ(frame->Pages().Count(), 2u);
    EXPECT_EQ(frame->Pages().Current(), 1u);
    EXPECT_EQ(frame->Pages().Name(0), QStringLiteral("Первая"));
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Вторая"));
    ASSERT_EQ(frame->Alarms().GetCount(), 1u);
    EXPECT_EQ(CopyAnsiToWide(frame->Alarms().Record(0).szName, 80), QStringLiteral("Давление"));
    EXPECT_EQ(CopyAnsiToWide(frame->m_MeasData.szObject, 255), QStringLiteral("Объект Б"));
    EXPECT_EQ(CopyAnsiToWide(frame->m_MeasData.szConfigFile, 255), fileB);

    // Saved as it stands (the exit does this): B keeps its own desktop.
    frame->SaveState();
    ASSERT_TRUE(kernel->m_pConfigMan->SaveCfgFile(fileB));
    EXPECT_TRUE(Block(20).isEmpty());
    EXPECT_TRUE(Block(7).isEmpty());
    EXPECT_FALSE(Block(8).isEmpty());
    EXPECT_EQ(Block(12), alarmsOfB);
    EXPECT_EQ(Block(250).size(), 12 + 256 * 2);

    // And back to A: its windows again, one page, no alarm.
    ASSERT_EQ(frame->ConfigFileOpen(fileA), 1);
    EXPECT_EQ(frame->FindWindowByType(8), nullptr);
    EXPECT_NE(frame->FindWindowByType(20), nullptr);
    EXPECT_NE(frame->FindWindowByType(7), nullptr);
    EXPECT_EQ(frame->Pages().Count(), 1u);
    EXPECT_EQ(frame->Alarms().GetCount(), 0u);
    EXPECT_EQ(tabs->count(), 1);
}

// An oscillogram window of a configuration without channels (no legend entry) is painted, tiled
// with the other windows.
TEST_F(Desktop, OscillogramWindowsWithoutChannelsArePaintedTiled)
{
    Start();
    ASSERT_EQ(kernel->H_GetMaxChannel(), 0u);
    ASSERT_NE(frame->CreateDataWindow(101), nullptr);
    ASSERT_NE(frame->CreateDataWindow(151), nullptr);
    ASSERT_NE(frame->CreateDataWindow(8), nullptr);
    frame->show();
    frame->findChild<QMdiArea*>()->tileSubWindows();
    for (CMyWnd* w : frame->m_arrWindows)
        EXPECT_FALSE(w->grab().isNull());
}

// The marker text of an alarm names the parametric input as the operator named it, per-cent signs
// and digits included.
TEST_F(Desktop, AnAlarmsMarkerTextKeepsTheInputsNameAsTyped)
{
    Start();
    ASSERT_NE(kernel->GetHardPtr(), nullptr);
    CopyWideToAnsi(QStringLiteral("Давление %1"), kernel->GetHardPtr()->m_General.szParName[0],
                   int(sizeof kernel->GetHardPtr()->m_General.szParName[0]));
    TAGAlarmData alarm{};
    CopyWideToAnsi(QStringLiteral("Рост"), alarm.szName, 80);
    kernel->UpdateConfigBlock(12, &alarm, sizeof alarm);
    frame->InitAlarms();
    ASSERT_EQ(frame->Alarms().GetCount(), 1u);
    frame->OnAlarmMarker({0, 4, 1001, 7});
    ASSERT_EQ(frame->m_arrMarkerText.size(), 1);
    EXPECT_EQ(frame->m_arrMarkerText[0], QStringLiteral("Рост\nДавление %1: 7"));
}

// The location set-up dialogs ask the frame's kernel; when the frame goes they no longer do (the
// kernel may go next), and answer with their plain defaults.
TEST_F(Desktop, TheSetupDialogsForgetTheKernelWithTheFrame)
{
    Start();
    EXPECT_TRUE(bool(SetupEnv().systemType));
    frame.reset();
    EXPECT_FALSE(bool(SetupEnv().systemType));
    EXPECT_FALSE(bool(SetupEnv().chanName));
    kernel.reset();
    EXPECT_EQ(SetupEnv().SystemType(), 0);
    EXPECT_EQ(SetupEnv().ChanName(0), QStringLiteral("01"));
}

TEST_F(Desktop, TheFactoryRefusesTypesItHasNoWindowFor)
{
    Start();
    boxes.texts.clear();
    EXPECT_EQ(frame->CreateDataWindow(12), nullptr);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("12")));
    // The frame's oscillogram and spectrum windows are registered with the factory.
    ASSERT_TRUE(CDataWndFactory::CanCreate(101));
    ASSERT_TRUE(CDataWndFactory::CanCreate(199));
    CMyWnd* osc = frame->CreateDataWindow(101);
    ASSERT_NE(osc, nullptr);
    EXPECT_EQ(osc->GetTitle(), QStringLiteral("1. Осциллограмма (ед.АЦП)/Время (мкс)"));
    EXPECT_EQ(frame->FindWindowByType(101), osc);
    CMyWnd* spectrum = frame->CreateDataWindow(152);
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->GetTitle(), QStringLiteral("2. Спектральная плотность (мкВ/МГц) / Частота (кГц)"));
    // A range registered later wins over the earlier one, and taking it away leaves no maker.
    CDataWndFactory::RegisterMaker(101, 149, WM_VIEW_DATA,
                                   [](int type, const QString& title, QMdiArea* area, const QRect*) -> CMyWnd* {
                                       auto* w = new CTimeWnd;
                                       if (!w->Create(title, area, 4, type)) {
                                           delete w;
                                           return nullptr;
                                       }
                                       return w;
                                   },
                                   [](int type) { return QStringLiteral("%1. Осциллограмма").arg(type - 100); });
    EXPECT_EQ(CDataWndFactory::Title(102, kernel.get()), QStringLiteral("2. Осциллограмма"));
    CDataWndFactory::UnregisterMaker(101, 149);
    EXPECT_FALSE(CDataWndFactory::CanCreate(101));
    // The titles of the table.
    EXPECT_EQ(CDataWndFactory::Title(9, kernel.get()), QStringLiteral("Суммарная активность АЭ / Время (с)"));
    EXPECT_EQ(CDataWndFactory::TypeInfo(9)->nClassIndex, 1);
    EXPECT_EQ(CDataWndFactory::TypeInfo(20)->nClassIndex, 5);
}

} // namespace
