// The file prompt the criterion and set-up dialogs open: the program's (files/FilePrompt.h,
// through the file-name seam that tests answer).
#pragma once

#include "platform/Win.h"

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

class CWndPrompts
{
public:
    // path in/out; open 0 asks for a file to save. filter in the "text|patterns|...||" form.
    static BOOL PromptFileName(QString* path, BOOL open, const QString& filter, const QString& defaultExt,
                               const QString& fileName, const QString& folder);
};
