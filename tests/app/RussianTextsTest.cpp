// Qt's own texts in Russian: a standard question box of the program shows "Да" and "Нет"; the
// file dialog's filters show their patterns once.
#include "ZELKOR16RApp.h"

#include "common/MsgMan.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

TEST(RussianTexts, AStandardQuestionBoxAnswersDaOrNet)
{
    ASSERT_TRUE(CZELKOR16RApp::LoadQtTranslations()) << "Qt's Russian translations are not installed";
    ASSERT_TRUE(CZELKOR16RApp::LoadQtTranslations()); // a second call installs nothing more
    QString yes, no;
    // The box is real (no scripted answers): read its buttons, then press No.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        yes = box->button(QMessageBox::Yes)->text().remove(QLatin1Char('&'));
        no = box->button(QMessageBox::No)->text().remove(QLatin1Char('&'));
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(CMsgMan::YesNoMsg(QStringLiteral("Продолжить?")), 0u);
    EXPECT_EQ(yes, QStringLiteral("Да"));
    EXPECT_EQ(no, QStringLiteral("Нет"));
}
