#include "WndPrompts.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace
{

CWndPrompts::FilePrompt& FileHook()
{
    static CWndPrompts::FilePrompt hook;
    return hook;
}

CWndPrompts::ColorPrompt& ColorHook()
{
    static CWndPrompts::ColorPrompt hook;
    return hook;
}

} // namespace

CWndPrompts::FilePrompt CWndPrompts::SetFilePrompt(FilePrompt prompt)
{
    std::swap(FileHook(), prompt);
    return prompt;
}

CWndPrompts::ColorPrompt CWndPrompts::SetColorPrompt(ColorPrompt prompt)
{
    std::swap(ColorHook(), prompt);
    return prompt;
}

QString CWndPrompts::QtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The pattern list shown in the text is the one that counts.
        QString name = parts[i];
        const qsizetype open = name.indexOf(QLatin1Char('('));
        if (open >= 0)
            name = name.left(open).trimmed();
        out << QStringLiteral("%1 (%2)").arg(name, patterns);
    }
    return out.join(QStringLiteral(";;"));
}

BOOL CWndPrompts::PromptFileName(QString* path, BOOL open, const QString& filter, const QString& defaultExt,
                                 const QString& fileName, const QString& folder)
{
    if (FileHook())
        return FileHook()(path, open, filter, defaultExt, fileName, folder);
    const QString start = QDir(folder.isEmpty() ? QDir::currentPath() : folder)
                              .filePath(fileName.contains(QLatin1Char('*')) ? QString() : fileName);
    QFileDialog dlg(nullptr, QString(), start, QtFilter(filter));
    dlg.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dlg.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    QString ext = defaultExt;
    ext.remove(QLatin1Char('*')).remove(QLatin1Char('.'));
    dlg.setDefaultSuffix(ext);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return FALSE;
    *path = dlg.selectedFiles().first();
    return TRUE;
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
