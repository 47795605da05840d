// Message boxes: answered by an installed handler, shown on the GUI thread, or (without a GUI
// application) written to stderr with the default answer.
#include "MsgBox.h"
#include "GuiThread.h"
#include "LockWatch.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTextDocument>

#include <cstdio>
#include <mutex>
#include <vector>

namespace platform
{

namespace
{

constexpr UINT MB_TYPEMASK = 0x0F;
constexpr UINT MB_ICONMASK = 0xF0;

// The buttons of a box type, in the order they stand in the box.
std::vector<int> Buttons(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

QMessageBox::StandardButton StandardButton(int id)
{
    switch (id) {
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

struct HandlerSlot {
    std::mutex m;
    MessageBoxHandler handler;
};

// Never destroyed: a detached thread may still ask while the process exits.
HandlerSlot& slot()
{
    static auto* s = new HandlerSlot;
    return *s;
}

MessageBoxHandler CurrentHandler()
{
    std::lock_guard lk(slot().m);
    return slot().handler;
}

int DefaultAnswer(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
        return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

bool HasGuiApplication()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

int PrintAnswer(const MessageBoxRequest& req)
{
    std::fprintf(stderr, "%s: %s\n", req.caption.toUtf8().constData(), req.text.toUtf8().constData());
    std::fflush(stderr);
    return DefaultAnswer(req.type);
}

// Runs on the GUI thread.
int ShowBox(const MessageBoxRequest& req)
{
    QMessageBox::StandardButtons buttons;
    for (int id : Buttons(req.type))
        buttons |= StandardButton(id);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (req.type & MB_ICONMASK) {
    case MB_ICONERROR:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    case MB_ICONWARNING:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    QMessageBox box(icon, req.caption, BreakableText(req.text), buttons, QApplication::activeWindow());
    // The window frame draws the caption beside its icon and buttons, and the box is only as wide
    // as its text asks: a short text ("Ошибка ввода") would have its caption cut. The row of
    // buttons takes the room of the whole caption.
    if (auto* row = box.findChild<QDialogButtonBox*>())
        row->setMinimumWidth(CaptionRoom(req.caption));
    box.setDefaultButton(StandardButton(DefaultButton(req.type)));
    switch (box.exec()) {
    case QMessageBox::Retry:
        return IDRETRY;
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return DefaultAnswer(req.type);
    }
}

// On the GUI thread: a handler installed meanwhile still answers in place of the box.
int AnswerOnGuiThread(const MessageBoxRequest& req)
{
    // A box asked from another thread waits for the window thread, also when a handler answers it.
    CheckWaitForUi([&req] { return QStringLiteral("message box \"%1\"").arg(req.caption); });
    if (MessageBoxHandler handler = CurrentHandler())
        return handler(req);
    if (!HasGuiApplication())
        return PrintAnswer(req);
    return ShowBox(req);
}

} // namespace

int DefaultButton(UINT type)
{
    const std::vector<int> buttons = Buttons(type);
    return (type & MB_DEFBUTTON2) && buttons.size() > 1 ? buttons[1] : buttons[0];
}

int CaptionRoom(const QString& caption)
{
    QFont font = QApplication::font();
    font.setBold(true); // as window frames draw their captions
    const QFontMetrics fm(font);
    // The frame's icon and its three buttons beside the caption take about six lines' height.
    return fm.horizontalAdvance(caption) + 6 * fm.height();
}

QString BreakableText(const QString& text)
{
    // A label wraps only where a line may break; a path has no such place, and the part beyond
    // the box's edge is not shown.
    if (Qt::mightBeRichText(text))
        return text;
    constexpr QChar kBreak(0x200B);
    constexpr int kLongestRun = 24;
    QString out;
    out.reserve(text.size() + text.size() / 8);
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Never before a blank (a place to break already), between the halves of a surrogate
        // pair, or between a letter and its mark.
        if (run >= kLongestRun && !c.isSpace() && !c.isLowSurrogate() && !c.isMark()) {
            out += kBreak;
            run = 0;
        }
        out += c;
        if (c.isSpace() || c == kBreak) {
            run = 0;
        } else if ((c == u'/' || c == u'\\') && i + 1 < text.size() && !text[i + 1].isSpace()) {
            out += kBreak;
            run = 0;
        } else {
            ++run;
        }
    }
    return out;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard lk(slot().m);
    MessageBoxHandler previous = std::move(slot().handler);
    slot().handler = std::move(handler);
    return previous;
}

int MessageBox(const QString& text, const QString& caption, UINT type)
{
    MessageBoxRequest req;
    req.text = text;
    req.caption = caption;
    req.type = type;
    req.defaultButton = DefaultButton(type);
    // A box asked from another thread waits for the window thread, also when a handler answers it.
    CheckWaitForUi([&req] { return QStringLiteral("message box \"%1\"").arg(req.caption); });
    if (MessageBoxHandler handler = CurrentHandler())
        return handler(req);
    if (!HasGuiApplication())
        return PrintAnswer(req);
    if (detail::IsGuiThread())
        return ShowBox(req);
    // Through the platform's queue, so a GUI thread waiting in a message-serving wait shows it too.
    return int(detail::CallOnGuiThread([&req] { return LRESULT(AnswerOnGuiThread(req)); }, "message box"));
}

} // namespace platform
