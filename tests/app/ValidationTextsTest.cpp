// The validation messages of the program's dialogs are Russian, from the program's own string
// table: every number field of each dialog is given a text that is no number and numbers far out
// of any range, OK is pressed, and every message the dialog shows must be Russian text, not an
// English one. The dialogs are those that check their number fields when OK is pressed.
#include "BoxRecorder.h"

#include "calibration/CalibrKernelEnv.h"
#include "calibration/CalibratDlg.h"
#include "calibration/VelocityDlg.h"
#include "datafiles/FilterDlg.h"
#include "datafiles/FilterDlgModel.h"
#include "datafiles/PackFilterDlg.h"
#include "kernel/Kernel.h"
#include "windows/ClassAmpDlg.h"
#include "windows/ClusterSetupDlg.h"
#include "windows/CritGbtDlg.h"
#include "windows/CritJbtDlg.h"
#include "windows/EntropyDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

struct SDialog {
    const char* name;
    std::function<std::unique_ptr<QDialog>(CKernel&)> open;
    // The dialog's OK, when not its OK button (one that stays disabled until a choice is made).
    std::function<void(QDialog&)> ok = {};
};

using FM = CFilterDlgModel;

// The filter dialog over a stored file, with its common-mode window and a formula of two parameters
// chosen, so that their number fields are open.
std::unique_ptr<QDialog> FilterWithFields()
{
    static const std::vector<UINT> list1{8}, list2{1}, list3{0};
    static const TAG_MEAS_HEADER header{};
    auto d = std::make_unique<CFilterDlg>();
    d->m_Data.SetDataInfo(FM::USE_FILE, &header, &list1, &list2, &list3, "", nullptr);
    d->m_Data.m_bHitsInFile = 1;
    d->OnInitDialog();
    static_cast<QAbstractButton*>(d->Control(FM::IDC_COMMON))->click();
    static_cast<QAbstractButton*>(d->Control(FM::IDC_FORMULA))->click();
    for (int id : {FM::IDC_P1, FM::IDC_P2}) {
        auto* c = static_cast<QComboBox*>(d->Control(id));
        const int i = c->findText(QStringLiteral("Выбросы"));
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    return d;
}

const SDialog kDialogs[] = {
    {"amplitude criterion", [](CKernel&) { return std::make_unique<CClassAmpDlg>(); }},
    {"GB/T criterion", [](CKernel&) { return std::make_unique<CCritGbtDlg>(); }},
    {"JB/T criterion", [](CKernel&) { return std::make_unique<CCritJbtDlg>(); }},
    {"cluster settings", [](CKernel&) { return std::make_unique<CClusterSetupDlg>(); }},
    {"statistics (entropy)",
     [](CKernel&) {
         static SEntropyDlgEnv env;
         env.channelNames = {QStringLiteral("1"), QStringLiteral("2")};
         return std::make_unique<CEntropyDlg>(env);
     }},
    {"filter", [](CKernel&) { return FilterWithFields(); }},
    {"burst filter",
     [](CKernel&) {
         auto d = std::make_unique<CPackFilterDlg>();
         d->OnInitDialog();
         return d;
     }},
    {"calibration settings",
     [](CKernel& k) {
         static std::unique_ptr<CCalibrKernelEnv> env;
         env = std::make_unique<CCalibrKernelEnv>(k);
         return std::make_unique<CCalibratDlg>(*env);
     },
     [](QDialog& d) { static_cast<CCalibratDlg&>(d).OnOK(); }},
    {"velocity",
     [](CKernel& k) {
         static std::unique_ptr<CCalibrKernelEnv> env;
         env = std::make_unique<CCalibrKernelEnv>(k);
         return std::make_unique<CVelocityDlg>(*env);
     }},
};

// The dialog's OK: the button with the OK command's id, else the one labelled OK.
QPushButton* OkButton(QDialog& dlg)
{
    if (auto* b = dlg.findChild<QPushButton*>(QStringLiteral("1")))
        return b;
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == QLatin1String("OK"))
            return b;
    return nullptr;
}

// An English word in a message: three Latin letters or more in a row. The program's Russian
// messages name a bound "Min" or "Max" (the fields' own labels) and nothing else in Latin letters.
bool HasEnglish(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        if (w != QLatin1String("Min") && w != QLatin1String("Max"))
            return true;
    }
    return false;
}

class ValidationTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(kernel.InitKernel(1, QDir(m_dir.path()).filePath(QStringLiteral("none.cfg")), QString()), 1);
        boxes.Clear();
    }
    BoxRecorder boxes;
    QTemporaryDir m_dir;
    CKernel kernel;
};

TEST_F(ValidationTexts, EveryNumberFieldsMessageIsRussian)
{
    static const QString kBad[] = {QStringLiteral("x"), QStringLiteral("99999999999"), QStringLiteral("-99999999999"),
                                   QStringLiteral("1e99")};
    int messages = 0;
    for (const SDialog& entry : kDialogs) {
        SCOPED_TRACE(entry.name);
        // The fields, by their order in a fresh dialog.
        int fields = 0;
        {
            std::unique_ptr<QDialog> dlg = entry.open(kernel);
            ASSERT_NE(OkButton(*dlg), nullptr);
            fields = int(dlg->findChildren<QLineEdit*>().size());
        }
        int said = 0;
        for (int f = 0; f < fields; ++f)
            for (const QString& bad : kBad) {
                std::unique_ptr<QDialog> dlg = entry.open(kernel);
                dlg->show();
                QLineEdit* edit = dlg->findChildren<QLineEdit*>()[f];
                if (!edit->isEnabled() || edit->isReadOnly()) // a field on a page not shown counts
                    continue;
                edit->setText(bad);
                boxes.Clear();
                if (entry.ok)
                    entry.ok(*dlg);
                else
                    OkButton(*dlg)->click();
                for (const QString& text : boxes.texts) {
                    ++said;
                    EXPECT_FALSE(HasEnglish(text)) << "field " << f << " = " << bad.toStdString() << ": "
                                                   << text.toStdString();
                    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("[А-Яа-я]"))))
                        << text.toStdString();
                }
            }
        EXPECT_GT(said, 0) << "no field of the dialog was refused";
        messages += said;
    }
    EXPECT_GT(messages, 0);
}

} // namespace
