#include "WndPrompts.h"

#include "files/FilePrompt.h"

#include <QColorDialog>
#include <QStringList>

namespace
{

CWndPrompts::ColorPrompt& ColorHook()
{
    static CWndPrompts::ColorPrompt hook;
    return hook;
}

} // namespace

CWndPrompts::ColorPrompt CWndPrompts::SetColorPrompt(ColorPrompt prompt)
{
    std::swap(ColorHook(), prompt);
    return prompt;
}

BOOL CWndPrompts::PromptFileName(QString* path, BOOL open, const QString& filter, const QString& defaultExt,
                                 const QString& fileName, const QString& folder)
{
    return CFilePrompt::Ask(path, open != FALSE, filter, defaultExt, fileName, folder) ? TRUE : FALSE;
}

bool CWndPrompts::ChooseColor(uint32_t* colour, QWidget* parent)
{
    if (ColorHook())
        return ColorHook()(colour, parent);
    const uint32_t c = *colour;
    const QColor chosen =
        QColorDialog::getColor(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)), parent);
    if (!chosen.isValid())
        return false;
    *colour = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
    return true;
}
