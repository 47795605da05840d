// Answers modal dialogs and file-name prompts in place of a person (platform/Dialogs.h) and keeps
// what was asked; the previous handlers come back when the script ends.
#pragma once

#include "platform/Dialogs.h"
#include "platform/MsgBox.h"

#include <QColorDialog>
#include <QDialog>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

// Every modal run: answer(dialog) when given, else IDCANCEL.
class DialogScript
{
public:
    explicit DialogScript(std::function<int(QDialog&)> answer = {}) : answer(std::move(answer))
    {
        m_previous = platform::SetDialogHandler([this](QDialog& d) {
            runs << QString::fromLatin1(d.metaObject()->className());
            return this->answer ? this->answer(d) : IDCANCEL;
        });
    }
    ~DialogScript() { platform::SetDialogHandler(m_previous); }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    std::function<int(QDialog&)> answer;
    QStringList runs; // the class of each dialog run, in order

private:
    platform::DialogHandler m_previous;
};

// Every file-name prompt: the next of answers (an empty list cancels; none left cancels too).
class FileNameScript
{
public:
    FileNameScript()
    {
        m_previous =
            platform::SetFileNameHandler([this](const platform::FileNameRequest& r, QStringList* chosen) {
                requests.push_back(r);
                if (answers.empty())
                    return false;
                *chosen = answers.front();
                answers.pop_front();
                return !chosen->isEmpty();
            });
    }
    ~FileNameScript() { platform::SetFileNameHandler(m_previous); }
    FileNameScript(const FileNameScript&) = delete;
    FileNameScript& operator=(const FileNameScript&) = delete;

    void Answer(const QString& path)
    {
        answers.push_back(path.isEmpty() ? QStringList() : QStringList{path});
    }

    std::deque<QStringList> answers;
    std::vector<platform::FileNameRequest> requests;

private:
    platform::FileNameHandler m_previous;
};

// A handler from a function of the older prompt form: path in and out, open or save, filter,
// default extension, proposed name, folder.
inline platform::FileNameHandler
FileNameHandlerOf(std::function<bool(QString* path, bool open, const QString& filter, const QString& ext,
                                     const QString& name, const QString& folder)>
                      fn)
{
    return [fn](const platform::FileNameRequest& r, QStringList* chosen) {
        QString path = r.fileName;
        if (!fn(&path, r.mode != platform::FileNameRequest::saveFile, r.filter, r.defaultExt, r.fileName,
                r.folder))
            return false;
        *chosen = QStringList{path};
        return true;
    };
}

// A handler that answers the colour dialog (platform::ChooseColour) with colour, 0x00BBGGRR;
// other dialogs are cancelled.
inline platform::DialogHandler ColourAnswer(uint32_t colour)
{
    return platform::DialogHandlerFor<QColorDialog>([colour](QColorDialog& d) {
        d.setCurrentColor(QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
        return int(IDOK);
    });
}
