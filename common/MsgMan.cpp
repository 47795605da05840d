/*
 * Shows message boxes: the overloads taking an id load the text and pass it to their text
 * overloads, which add the buttons and icon and open the box through one shared helper.
 */
#include "MsgMan.h"

#include "ModuleStrings.h"
#include "platform/MsgBox.h"

namespace
{

int Show(const QString& text, const QString& caption, UINT type)
{
    return platform::MessageBox(text, caption.isEmpty() ? zk::ModuleAppName() : caption, type);
}

} // namespace

int CMsgMan::ErrMsg(UINT id)
{
    return ErrMsg(zk::LoadString(id));
}

int CMsgMan::ErrMsg(const QString& text, const QString& caption)
{
    Show(text, caption, MB_OK | MB_ICONERROR);
    return 0;
}

int CMsgMan::InfoMsg(UINT id)
{
    return InfoMsg(zk::LoadString(id));
}

int CMsgMan::InfoMsg(const QString& text, const QString& caption)
{
    return Show(text, caption, MB_OK | MB_ICONINFORMATION);
}

UINT CMsgMan::YesNoMsg(UINT id)
{
    return YesNoMsg(zk::LoadString(id));
}

UINT CMsgMan::YesNoMsg(const QString& text, const QString& caption)
{
    // Any result other than IDYES counts as No, so a box that could not be answered never
    // confirms.
    return Show(text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
}
