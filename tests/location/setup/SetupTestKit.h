// What the set-up tests share: scripted message boxes, a scripted modal runner (each dialog class
// gets its script, run instead of the dialog's event loop), scripted file and colour prompts, a
// length unit of the test's choice, a fresh set-up environment, the fixture of the dialog tests,
// the check of an import's reports and a recorder of the progress windows shown.
#pragma once

#include "../../kernel/BoxRecorder.h"
#include "../../kernel/DialogScript.h"

#include "IdDialog.h"
#include "SetupEnv.h"

#include "common/ProgressDlg.h"
#include "views/LengthUnits.h"
#include "windows/WndPrompts.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <typeinfo>

namespace setuptest
{

// Runs each dialog by its class: the script answers IDOK or IDCANCEL (a dialog without a script is
// cancelled).
class ModalScript
{
public:
    ModalScript()
    {
        m_previous = platform::SetDialogHandler(platform::DialogHandlerFor<CIdDialog>([this](CIdDialog& d) {
            const auto it = scripts.find(typeid(d).name());
            ++runs[typeid(d).name()];
            if (it == scripts.end())
                return int(IDCANCEL);
            return it->second(d);
        }));
    }
    ~ModalScript() { platform::SetDialogHandler(m_previous); }
    template <typename D> void On(std::function<int(D&)> script)
    {
        scripts[typeid(D).name()] = [script](CIdDialog& d) { return script(static_cast<D&>(d)); };
    }
    template <typename D> int Runs() const
    {
        const auto it = runs.find(typeid(D).name());
        return it == runs.end() ? 0 : it->second;
    }
    std::map<std::string, std::function<int(CIdDialog&)>> scripts;
    std::map<std::string, int> runs;

private:
    platform::DialogHandler m_previous;
};

// OK pressed on the dialog (its own checks run): IDOK when it closed.
inline int PressOk(CIdDialog& d)
{
    d.OnOK();
    return d.Result();
}

// The length unit for the life of the object (0 mm, 1 cm, 2 dm, 3 m).
class UnitScope
{
public:
    explicit UnitScope(int unit) : m_previous(CLengthUnits::s_fnUnitSource)
    {
        CLengthUnits::s_fnUnitSource = [unit] { return unit; };
    }
    ~UnitScope() { CLengthUnits::s_fnUnitSource = m_previous; }

private:
    std::function<int()> m_previous;
};

// The file prompts answer with the given path (empty: cancelled).
class PromptScope
{
public:
    explicit PromptScope(QString path)
    {
        m_previous = platform::SetFileNameHandler(FileNameHandlerOf(
            [this](QString* p, BOOL, const QString&, const QString&, const QString&, const QString&) -> BOOL {
                if (answer.isEmpty())
                    return FALSE;
                *p = answer;
                return TRUE;
            }));
        answer = std::move(path);
    }
    ~PromptScope() { platform::SetFileNameHandler(m_previous); }
    QString answer;

private:
    platform::FileNameHandler m_previous;
};

// A fresh environment for the test: channel i on board i / 4, colour 0x10000 * i + 1.
class EnvScope
{
public:
    EnvScope()
    {
        m_saved = SetupEnv();
        SetupEnv() = CSetupEnv{};
        SetupEnv().chanColor = [](uint32_t ch) { return 0x10000u * ch + 1; };
        SetupEnv().isBoardEqual = [](uint32_t a, uint32_t b) { return a / 4 == b / 4; };
        SetupEnv().maxChannel = [] { return 8u; };
    }
    ~EnvScope() { SetupEnv() = m_saved; }

private:
    CSetupEnv m_saved;
};

// The fixture of the dialog tests: a fresh environment, recorded message boxes and scripted modal
// runs, for the life of each test.
class DialogTest : public ::testing::Test
{
protected:
    EnvScope env;
    BoxRecorder boxes;
    ModalScript script;
};

// An import that left out the sensors of lines 3 and 4 was reported in one box naming them; then
// importMissing (a file that does not exist) is reported in one box as a file not opened.
inline void ExpectImportReports(BoxRecorder& boxes, const std::function<void()>& importMissing)
{
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].endsWith(QStringLiteral(": 3, 4"))) << boxes.texts[0].toStdString();
    boxes.Clear();
    importMissing();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Не удалось открыть файл")));
}

// The progress windows shown while the object lives: each one's caption and owner, taken when it
// closes (its caption is complete by then).
class ProgressRecorder : public QObject
{
public:
    ProgressRecorder() { qApp->installEventFilter(this); }
    ~ProgressRecorder() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            if (auto* p = qobject_cast<CProgressDlg*>(watched)) {
                captions << p->windowTitle();
                owners.push_back(p->m_pOwner);
            }
        return false;
    }
    QStringList captions;
    std::vector<QPointer<QWidget>> owners;
};

} // namespace setuptest
