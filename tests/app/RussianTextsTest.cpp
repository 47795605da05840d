// Qt's own texts in Russian: a standard question box of the program shows "Да" and "Нет"; the
// file dialog's filters show their patterns once.
#include "ZELKOR16RApp.h"

#include "common/MsgMan.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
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

// Qt formats the file dialogs' sizes and dates by the system's locale: where the system names none,
// the program names Russian for Qt; a locale the operator chose stays.
TEST(RussianTexts, QtFormatsInRussianWhereTheSystemNamesNoLocale)
{
    const struct {
        const char* lcAll;
        const char* lang;
        const char* set;
    } cases[] = {
        {"", "", "ru_RU.UTF-8"},          {"", "C", "ru_RU.UTF-8"},
        {"", "POSIX", "ru_RU.UTF-8"},     {"", "C.UTF-8", "ru_RU.UTF-8"},
        {"", "de_DE.UTF-8", ""},          {"", "ru_RU.UTF-8", ""},
        {"en_GB.UTF-8", "C", ""},         {"C", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CZELKOR16RApp::LocaleForQt(c.lcAll, c.lang), QByteArray(c.set)) << c.lcAll << "/" << c.lang;
    // What Qt then shows: Russian months and the decimal comma in sizes.
    const QLocale russian(QString::fromLatin1(CZELKOR16RApp::LocaleForQt("", "")));
    EXPECT_EQ(russian.language(), QLocale::Russian);
    EXPECT_TRUE(russian.formattedDataSize(2048).startsWith(QStringLiteral("2,0")));
    EXPECT_NE(russian.monthName(12, QLocale::ShortFormat), QStringLiteral("Dec"));
}
