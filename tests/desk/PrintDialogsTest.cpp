// The print settings, page set-up and protocol preview dialogs: the choice of graphs and its
// preselection, the buttons' states, the record handed back, the texts of the controls. With
// ZK_SHOT_DIR set, each dialog is also saved there as a picture to be looked at.
#include "PageSetupDlg.h"
#include "PreviewDlg.h"
#include "PrintSetupDlg.h"
#include "PrintSetupModel.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// Windows stand in by their addresses only: the dialog never touches them.
CMyWnd* W(uintptr_t i)
{
    return reinterpret_cast<CMyWnd*>(i * 16);
}

TAGPrintData Record()
{
    TAGPrintData d;
    d.arrNames = {QStringLiteral("Амплитуда / Время"), QStringLiteral("Бар импульсов"),
                  QStringLiteral("Амплитуда / Время"), QStringLiteral("Локация")};
    d.arrWindows = {W(1), W(2), W(3), W(4)};
    d.arrChannels = {1, 1, 0};
    return d;
}

QStringList Texts(const std::vector<CPrintSetupModel::SItem>& items)
{
    QStringList t;
    for (const auto& i : items)
        t << i.strText;
    return t;
}

void Shot(QWidget& w, const char* name)
{
    const QString folder = qEnvironmentVariable("ZK_SHOT_DIR");
    if (folder.isEmpty())
        return;
    w.show();
    QTest::qWait(50);
    w.grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
}

} // namespace

TEST(PrintSetupModel, ChoiceOrderPreselectionAndTheRecordAfterOk)
{
    TAGPrintData d = Record();
    // Remembered names: one matches twice (only the first moves), one matches nothing.
    d.arrChosen = {QStringLiteral("Локация"), QStringLiteral("Амплитуда / Время"),
                   QStringLiteral("Закрытое окно")};
    CPrintSetupModel m;
    m.SetPrintData(d);
    EXPECT_EQ(Texts(m.Chosen()),
              QStringList({QStringLiteral("Локация"), QStringLiteral("Амплитуда / Время")}));
    EXPECT_EQ(Texts(m.Existing()),
              QStringList({QStringLiteral("Амплитуда / Время"), QStringLiteral("Бар импульсов")}));
    EXPECT_EQ(m.Chosen()[1].nIndex, 0);
    EXPECT_EQ(m.m_Data.arrLineStyles, std::vector<uint16_t>(3, 0));
    EXPECT_EQ(m.m_Data.arrLineValues.size(), 3u);

    // Moving one graph, and all of them; OK needs a chosen graph.
    ASSERT_TRUE(m.ChooseRow(1));
    EXPECT_EQ(Texts(m.Chosen()).back(), QStringLiteral("Бар импульсов"));
    EXPECT_FALSE(m.ChooseRow(5));
    m.UnchooseAll();
    EXPECT_FALSE(m.CanConfirm());
    EXPECT_FALSE(m.CanUnchoose());
    EXPECT_EQ(Texts(m.Existing()),
              QStringList({QStringLiteral("Амплитуда / Время"), QStringLiteral("Амплитуда / Время"),
                           QStringLiteral("Бар импульсов"), QStringLiteral("Локация")}));
    m.ChooseAll();
    EXPECT_FALSE(m.CanChoose());
    EXPECT_TRUE(m.CanConfirm());

    // The record: chosen names and windows in print order, the rest of the windows empty.
    m.UnchooseAll();
    ASSERT_TRUE(m.ChooseRow(3)); // Локация
    // Of two equal names the one moved back last stands second: the second "Амплитуда / Время"
    // is window 1's.
    ASSERT_TRUE(m.ChooseRow(1));
    const TAGPrintData r = m.Result(3, 0, QStringLiteral("Верх"), QStringLiteral("Низ"));
    EXPECT_EQ(r.bConfirmed, 1);
    EXPECT_EQ(r.nCopies, 3);
    EXPECT_EQ(r.strHeader, QStringLiteral("Верх"));
    EXPECT_EQ(r.arrChosen, QStringList({QStringLiteral("Локация"), QStringLiteral("Амплитуда / Время")}));
    EXPECT_EQ(r.arrWindows, std::vector<CMyWnd*>({W(4), W(1), nullptr, nullptr}));
}

TEST(PrintSetupDlg, ControlsButtonsAndTheRecordAfterOk)
{
    TAGPrintData d = Record();
    d.nPerPage = 4;
    d.nCopies = 7; // the copies field opens at 1 whatever was printed before
    d.strHeader = QStringLiteral("Испытание сосуда Р-12");
    d.arrChosen = {QStringLiteral("Бар импульсов")};
    CPrintSetupDlg dlg;
    dlg.SetPrintData(d);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Настройки печати"));
    EXPECT_EQ(qobject_cast<QGroupBox*>(dlg.Control(1163))->title(), QStringLiteral("Графиков на странице"));
    EXPECT_EQ(qobject_cast<QLabel*>(dlg.Control(28054))->text(), QStringLiteral("Существующие графики"));
    EXPECT_EQ(qobject_cast<QPushButton*>(dlg.Control(CPrintSetupDlg::IDC_CLEAR))->text(),
              QStringLiteral("Очистить"));
    EXPECT_TRUE(qobject_cast<QRadioButton*>(dlg.Control(CPrintSetupDlg::IDC_FOUR))->isChecked());
    EXPECT_EQ(qobject_cast<QSpinBox*>(dlg.Control(CPrintSetupDlg::IDC_COPIES))->value(), 1);
    auto* existing = qobject_cast<QListWidget*>(dlg.Control(CPrintSetupDlg::IDC_EXISTING));
    auto* chosen = qobject_cast<QListWidget*>(dlg.Control(CPrintSetupDlg::IDC_CHOSEN));
    auto* ok = qobject_cast<QPushButton*>(dlg.Control(IDOK));
    EXPECT_EQ(existing->count(), 3);
    EXPECT_EQ(chosen->count(), 1);
    EXPECT_TRUE(ok->isEnabled());
    Shot(dlg, "print_setup.png");

    // The last chosen graph moved back disables OK; ">>" enables it again and empties the left list.
    chosen->setCurrentRow(0);
    qobject_cast<QPushButton*>(dlg.Control(CPrintSetupDlg::IDC_UNCHOOSE))->click();
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(existing->count(), 4);
    qobject_cast<QPushButton*>(dlg.Control(CPrintSetupDlg::IDC_CHOOSE_ALL))->click();
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_FALSE(dlg.Control(CPrintSetupDlg::IDC_CHOOSE)->isEnabled());
    EXPECT_EQ(chosen->count(), 4);

    // Two per sheet, 2 copies, the lines cleared and a footer typed; the collate box changes
    // nothing.
    qobject_cast<QRadioButton*>(dlg.Control(CPrintSetupDlg::IDC_TWO))->click();
    qobject_cast<QSpinBox*>(dlg.Control(CPrintSetupDlg::IDC_COPIES))->setValue(2);
    qobject_cast<QCheckBox*>(dlg.Control(CPrintSetupDlg::IDC_COLLATE))->click();
    qobject_cast<QPushButton*>(dlg.Control(CPrintSetupDlg::IDC_CLEAR))->click();
    EXPECT_TRUE(qobject_cast<QLineEdit*>(dlg.Control(CPrintSetupDlg::IDC_HEADER))->text().isEmpty());
    qobject_cast<QLineEdit*>(dlg.Control(CPrintSetupDlg::IDC_FOOTER))->setText(QStringLiteral("Лист"));
    ok->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    TAGPrintData r;
    dlg.GetPrintData(&r);
    EXPECT_EQ(r.nPerPage, 2);
    EXPECT_EQ(r.nCopies, 2);
    EXPECT_TRUE(r.strHeader.isEmpty());
    EXPECT_EQ(r.strFooter, QStringLiteral("Лист"));
    EXPECT_EQ(r.arrChosen.size(), 4);
    EXPECT_EQ(r.arrWindows.size(), 4u);
    EXPECT_EQ(r.bConfirmed, 1);
}

TEST(PageSetupDlg, TheTwoLinesInAndOut)
{
    CPageSetupDlg dlg;
    dlg.m_strHeader = QStringLiteral("Верх");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Параметры страницы"));
    EXPECT_EQ(qobject_cast<QGroupBox*>(dlg.Control(28060))->title(), QStringLiteral("Колонтитулы"));
    auto* header = qobject_cast<QLineEdit*>(dlg.Control(CPageSetupDlg::IDC_HEADER));
    EXPECT_EQ(header->text(), QStringLiteral("Верх"));
    Shot(dlg, "page_setup.png");
    qobject_cast<QLineEdit*>(dlg.Control(CPageSetupDlg::IDC_FOOTER))->setText(QStringLiteral("Низ"));
    qobject_cast<QPushButton*>(dlg.Control(IDOK))->click();
    EXPECT_EQ(dlg.m_strFooter, QStringLiteral("Низ"));
    EXPECT_EQ(dlg.m_strHeader, QStringLiteral("Верх"));
}

TEST(PreviewDlg, ShowsTheProtocolReadOnly)
{
    CPreviewDlg dlg;
    dlg.m_strText =
        QStringLiteral("\t\t\tПРОТОКОЛ ИСПЫТАНИЯ\r\n\r\nОбъект контроля: Сосуд 100%\r\nКомментарий");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Печать протокола"));
    EXPECT_EQ(qobject_cast<QPushButton*>(dlg.Control(IDOK))->text(), QStringLiteral("Печать"));
    EXPECT_EQ(qobject_cast<QPushButton*>(dlg.Control(IDCANCEL))->text(), QStringLiteral("Закрыть"));
    auto* text = qobject_cast<QPlainTextEdit*>(dlg.Control(CPreviewDlg::IDC_TEXT));
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->toPlainText(),
              QStringLiteral("\t\t\tПРОТОКОЛ ИСПЫТАНИЯ\n\nОбъект контроля: Сосуд 100%\nКомментарий"));
    Shot(dlg, "protocol_preview.png");
}
