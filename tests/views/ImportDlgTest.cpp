// The additional-line and imported-graphics dialogs, offscreen: which controls each state
// enables, the file read on OK with its summary, the refusals that keep the dialog open, and the
// kind found for a picture.
#include "../kernel/BoxRecorder.h"
#include "../kernel/DialogScript.h"

#include "views/ImportLine.h"
#include "views/ImportPicture.h"
#include "views/ViewRecords.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// ZK_SHOTS=<folder> keeps a picture of a dialog for a look.
void Shot(QWidget& w, const QString& name)
{
    // An unset variable reads as an empty string, so a normal run writes nothing. The result of
    // the save is not checked: a folder that does not exist gives no picture and no failure.
    const QString shots = qEnvironmentVariable("ZK_SHOTS");
    if (!shots.isEmpty()) {
        // The dialogs are never shown, so the widget is first brought to its preferred size;
        // grab() then draws it without a window on screen.
        w.adjustSize();
        w.grab().save(QStringLiteral("%1/%2.png").arg(shots, name));
    }
}

// The first three fields are put into the dialog, the others are the enabled flags expected after
// it starts. Two flags stand for a pair of controls: path also covers the browse button, and
// channels also covers the names.
struct LineState {
    int show, source, timeView;
    bool all, fromFile, fromInput, path, channels, colour;
};

TEST(ImportLineDlg, ControlsFollowTheShowFlagTheSourceAndTheTimeView)
{
    // Source 0 is the file, 1 an input, and -1 neither, which leaves both choices open but the
    // path and the channel controls off. In the fourth row the source stays 1, yet without a time
    // view the channel list is off as well.
    const LineState states[] = {
        {0, 0, 1, true, false, false, false, false, false},
        {1, 0, 1, true, true, true, true, false, true},
        {1, 1, 1, true, true, true, false, true, true},
        {1, 1, 0, false, true, false, false, false, true}, // not a time view: no input lines
        {1, -1, 1, true, true, true, false, false, true},
    };
    for (const LineState& s : states) {
        // Each row gets a new dialog, because the members must be set before OnInitDialog turns
        // them into control states.
        CImportLine dlg;
        dlg.m_bShow = s.show;
        dlg.m_nSource = s.source;
        dlg.m_bTimeView = s.timeView;
        dlg.OnInitDialog();
        // The same expectations run for every row, so this text tells which state failed, for
        // example "1/-1/1".
        const QString at = QStringLiteral("%1/%2/%3").arg(s.show).arg(s.source).arg(s.timeView);
        // The source is raised by one so that -1 puts no second minus into the file name: the last
        // row is kept as line-1-0-1.
        Shot(dlg, QStringLiteral("line-%1-%2-%3").arg(s.show).arg(s.source + 1).arg(s.timeView));
        EXPECT_EQ(dlg.Control(CImportLine::IDC_ALL_WINDOWS)->isEnabled(), s.all) << at.toStdString();
        EXPECT_EQ(dlg.Control(CImportLine::IDC_FROM_FILE)->isEnabled(), s.fromFile) << at.toStdString();
        EXPECT_EQ(dlg.Control(CImportLine::IDC_FROM_INPUT)->isEnabled(), s.fromInput) << at.toStdString();
        EXPECT_EQ(dlg.Control(CImportLine::IDC_PATH)->isEnabled(), s.path) << at.toStdString();
        EXPECT_EQ(dlg.Control(CImportLine::IDC_BROWSE)->isEnabled(), s.path) << at.toStdString();
        EXPECT_EQ(dlg.Control(CImportLine::IDC_CHANNELS)->isEnabled(), s.channels) << at.toStdString();
        EXPECT_EQ(dlg.Control(CImportLine::IDC_NAMES)->isEnabled(), s.channels) << at.toStdString();
        EXPECT_EQ(dlg.Control(CImportLine::IDC_COLOUR)->isEnabled(), s.colour) << at.toStdString();
    }
}

TEST(ImportLineDlg, OkReadsTheFileAndReportsWhatItRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("load.csv"));
    {
        // The inner scope closes the file, and so flushes it, before the dialog opens it by its
        // path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The line after "!" gives the name, the others are time;value. The later time stands
        // first to show the sorting. The longest fraction, -2.25, sets two decimals, so values are
        // kept as integers times 100: 1.5 becomes 150 and -2.25 becomes -225.
        f.write("!Load\n30;1.5\n10;-2.25\n");
    }
    BoxRecorder boxes;
    CImportLine dlg;
    dlg.m_bShow = 1;
    dlg.m_nSource = 0;
    dlg.m_nThickness = 2;
    dlg.m_strPath = path;
    dlg.OnInitDialog();
    // The handler is called directly, with no event loop; the outcome is read from result() and
    // from the members it filled.
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.m_strName.toStdString(), "Load");
    EXPECT_EQ(dlg.m_nPoints, 2);
    EXPECT_EQ(dlg.m_dDecimals, 2);
    // A fatal check, since the next lines index the points.
    ASSERT_EQ(dlg.m_arrPoints.size(), 2u);
    EXPECT_EQ(dlg.m_arrPoints[0].x, 10); // sorted by time
    EXPECT_EQ(dlg.m_arrPoints[0].y, -225);
    EXPECT_EQ(dlg.m_nMin, -225);
    EXPECT_EQ(dlg.m_nMax, 150);
    EXPECT_EQ(dlg.m_nThickness, 2);
    ASSERT_EQ(boxes.texts.size(), 1);
    // The summary turns the scaled limits back with the same two decimals: -225 is shown as -2.25
    // and 150 as 1.50.
    EXPECT_EQ(boxes.texts[0].toStdString(),
              "Название: Load\n2 строк данных считано из файла.\nМинимальное значение = -2.25,\n"
              "максимальное значение = 1.50.");
}

TEST(ImportLineDlg, RefusalsKeepTheDialogOpen)
{
    BoxRecorder boxes;
    {
        // A thickness outside 1 to 5: the range message.
        CImportLine dlg;
        dlg.m_bShow = 1;
        dlg.m_nSource = 0;
        // One above the upper bound. No path is given either, yet the range message is the only
        // one.
        dlg.m_nThickness = 6;
        dlg.OnInitDialog();
        dlg.OnOK();
        // A new QDialog has the result Rejected, so anything but Accepted here means that OnOK did
        // not close it with success.
        EXPECT_NE(dlg.result(), int(QDialog::Accepted));
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts[0].toStdString(), "Введите целое число в диапазоне от 1 до 5.");
    }
    {
        // A file that cannot be opened.
        CImportLine dlg;
        dlg.m_bShow = 1;
        dlg.m_nSource = 0;
        dlg.m_strPath = QStringLiteral("/nonexistent/folder/load.csv");
        dlg.OnInitDialog();
        dlg.OnOK();
        EXPECT_NE(dlg.result(), int(QDialog::Accepted));
        EXPECT_TRUE(dlg.m_arrPoints.empty());
    }
    {
        // Not shown, or from an input: closes at once with three decimals.
        CImportLine dlg;
        dlg.m_bShow = 0;
        dlg.m_nSource = 0;
        // The path that was refused above. Here the dialog accepts it because the show flag is 0:
        // with the source still the file, nothing else keeps the file from being read.
        dlg.m_strPath = QStringLiteral("/nonexistent/folder/load.csv");
        dlg.OnInitDialog();
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
        EXPECT_EQ(dlg.m_dDecimals, 3);
    }
}

TEST(ImportPictureDlg, ControlsFollowTheModeAndTheProportion)
{
    // As in LineState, one flag can stand for several controls: path covers the browse button, and
    // shift covers both shift fields and the proportion box.
    struct State {
        int show, picture, keep;
        bool path, shift, sizeH, sizeV;
    };
    const State states[] = {
        {0, 1, 0, false, false, false, false},
        {1, 1, 0, true, true, true, true},
        {1, 1, 1, true, true, true, false}, // the height follows the width
        {1, 0, 0, true, false, false, false}, // mesh mode: only the file
    };
    for (const State& s : states) {
        CImportPicture dlg;
        dlg.m_bShow = s.show;
        dlg.m_bPictureMode = s.picture;
        dlg.m_bKeepAspect = s.keep;
        dlg.m_nSizeH = dlg.m_nSizeV = 10;
        dlg.OnInitDialog();
        Shot(dlg, QStringLiteral("picture-%1-%2-%3").arg(s.show).arg(s.picture).arg(s.keep));
        EXPECT_EQ(dlg.Control(CImportPicture::IDC_PATH)->isEnabled(), s.path);
        EXPECT_EQ(dlg.Control(CImportPicture::IDC_BROWSE)->isEnabled(), s.path);
        EXPECT_EQ(dlg.Control(CImportPicture::IDC_SHIFT_X)->isEnabled(), s.shift);
        EXPECT_EQ(dlg.Control(CImportPicture::IDC_SHIFT_Y)->isEnabled(), s.shift);
        EXPECT_EQ(dlg.Control(CImportPicture::IDC_KEEP)->isEnabled(), s.shift);
        EXPECT_EQ(dlg.Control(CImportPicture::IDC_SIZE_H)->isEnabled(), s.sizeH);
        EXPECT_EQ(dlg.Control(CImportPicture::IDC_SIZE_V)->isEnabled(), s.sizeV);
    }
}

TEST(ImportPictureDlg, BrowseAsksForThePictureOrMeshFile)
{
    // Answers are queued before the calls and each OnBrowse takes one; requests keeps what the
    // dialog asked for. An empty name stands for a cancelled choice.
    FileNameScript files;
    CImportPicture dlg;
    dlg.m_bShow = 1;
    dlg.m_bPictureMode = 0;
    dlg.m_strPath = QStringLiteral("/old/mesh.ase");
    dlg.OnInitDialog();
    files.Answer(QStringLiteral("/new/tank.ase"));
    files.Answer(QString()); // then cancelled
    dlg.OnBrowse();
    dlg.OnBrowse();
    ASSERT_EQ(files.requests.size(), 2u);
    EXPECT_EQ(files.requests[0].mode, platform::FileNameRequest::openFile);
    // Picture mode 0 asks for mesh files. The filter is made of description and pattern pairs
    // parted by "|" and ended by "||".
    EXPECT_EQ(files.requests[0].filter, QStringLiteral("Файлы 3D-графики (*.ase)|*.ase|Все файлы ( *.* )|*.*||"));
    EXPECT_EQ(files.requests[0].fileName, QStringLiteral("/old/mesh.ase"));
    // The second request starts from the first answer, so the new path was taken over at once. The
    // cancelled request then changes neither the member nor the edit field.
    EXPECT_EQ(files.requests[1].fileName, QStringLiteral("/new/tank.ase"));
    EXPECT_EQ(dlg.m_strPath, QStringLiteral("/new/tank.ase"));
    EXPECT_EQ(static_cast<QLineEdit*>(dlg.Control(CImportPicture::IDC_PATH))->text(), QStringLiteral("/new/tank.ase"));
}

TEST(ImportPictureDlg, OkFindsThePicturesKindOrRefusesTheFile)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("scheme.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    // The name ends like a picture's but the content is plain text, so a kind judged by the
    // extension alone would let it pass.
    const QString text = dir.filePath(QStringLiteral("scheme.emf"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no picture at all");
    }
    BoxRecorder boxes;
    CImportPicture dlg;
    dlg.m_bShow = 1;
    dlg.m_bPictureMode = 1;
    dlg.m_nSizeH = 100;
    dlg.m_nSizeV = 50;
    dlg.m_nShiftX = -20;
    dlg.m_strPath = text;
    dlg.OnInitDialog();
    dlg.OnOK();
    EXPECT_NE(dlg.result(), int(QDialog::Accepted));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0].toStdString(), "Неверный тип файла!\nЧтение невозможно.");

    // The same dialog goes on after the refusal. The path is typed into the field, not the member,
    // so OnOK has to fetch it from the control, as the check of m_strPath below confirms.
    static_cast<QLineEdit*>(dlg.Control(CImportPicture::IDC_PATH))->setText(png);
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.m_nKind, PICTURE_RASTER);
    // A negative shift is allowed, and it survives the refused attempt as well as the accepted
    // one.
    EXPECT_EQ(dlg.m_nShiftX, -20);
    EXPECT_EQ(dlg.m_strPath, png);

    // Sizes must lie in 1 to 10^9.
    CImportPicture zero;
    zero.m_bShow = 1;
    zero.m_bPictureMode = 1;
    // Just below the lower bound. The other size and the file are good, so only this value can
    // cause the refusal.
    zero.m_nSizeH = 0;
    zero.m_nSizeV = 5;
    zero.m_strPath = png;
    zero.OnInitDialog();
    // Drops the message of the first refusal; otherwise the count of one below would not hold.
    boxes.Clear();
    zero.OnOK();
    EXPECT_NE(zero.result(), int(QDialog::Accepted));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0].toStdString(), "Введите целое число в диапазоне от 1 до 1000000000.");
}

} // namespace
