// Answers message boxes in place of a person and keeps what they said.
#pragma once

#include "platform/MsgBox.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <mutex>
#include <utility>

class BoxRecorder
{
public:
    BoxRecorder()
    {
        m_previous = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
            // Boxes may come from the kernel's and the frame's worker threads at once.
            std::lock_guard lock(m_Lock);
            texts << r.text;
            captions << r.caption;
            types.push_back(r.type);
            defaults.push_back(r.defaultButton);
            if (!answers.empty()) {
                const int a = answers.front();
                answers.pop_front();
                return a == RETURN ? r.defaultButton : a;
            }
            return (r.type & 0xF) == MB_YESNO ? IDNO : IDOK;
        });
    }
    ~BoxRecorder() { platform::SetMessageBoxHandler(m_previous); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    void Clear()
    {
        std::lock_guard lock(m_Lock);
        texts.clear();
        captions.clear();
        types.clear();
        defaults.clear();
    }

    // The answers of the boxes to come, in place of those left; under the recorder's lock, as a
    // worker's box may take one meanwhile.
    void SetAnswers(std::deque<int> given)
    {
        std::lock_guard lock(m_Lock);
        answers = std::move(given);
    }

    // An answer that presses the box's default button, as Return does.
    static constexpr int RETURN = 0;

    QStringList texts;
    QStringList captions;
    std::deque<UINT> types;
    std::deque<int> defaults; // each box's default button
    std::deque<int> answers;  // given in order (RETURN: the default button); then OK, or No for yes/no boxes

private:
    platform::MessageBoxHandler m_previous;
    std::mutex m_Lock;
};
