// The message boxes of the deliverable: errors, information and yes/no questions, by string id
// (the deliverable's own string table) or by text. Without a caption the deliverable's name is
// the caption. Boxes go through platform::MessageBox, so tests and batch runs can answer them.
#pragma once

#include "platform/Win.h"

#include <QString>

class CMsgMan
{
public:
    // Error box (OK); always 0, so that an operation can show its error and fail in one step.
    static int ErrMsg(UINT id);
    static int ErrMsg(const QString& text, const QString& caption = QString());
    // Information box (OK); the button chosen.
    static int InfoMsg(UINT id);
    static int InfoMsg(const QString& text, const QString& caption = QString());
    // Yes/No question; 1 when Yes was chosen, else 0.
    static UINT YesNoMsg(UINT id);
    static UINT YesNoMsg(const QString& text, const QString& caption = QString());
};
