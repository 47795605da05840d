// The file and colour prompts the criterion dialogs open: the file prompt is the program's
// (files/FilePrompt.h, through the file-name seam that tests answer); the colour prompt is the
// standard Qt dialog unless a hook is installed.
#pragma once

#include "platform/Win.h"

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

class CWndPrompts
{
public:
    // colour in/out as 0x00BBGGRR; true when a colour was chosen.
    using ColorPrompt = std::function<bool(uint32_t* colour, QWidget* parent)>;

    static ColorPrompt SetColorPrompt(ColorPrompt prompt);

    // path in/out; open 0 asks for a file to save. filter in the "text|patterns|...||" form.
    static BOOL PromptFileName(QString* path, BOOL open, const QString& filter, const QString& defaultExt,
                               const QString& fileName, const QString& folder);
    static bool ChooseColor(uint32_t* colour, QWidget* parent);
};
