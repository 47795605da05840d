// A temporary folder that a test makes the program's current folder, and the previous one made
// current again at its end.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

class CWorkFolder
{
public:
    CWorkFolder() = default;
    CWorkFolder(const CWorkFolder&) = delete;
    CWorkFolder& operator=(const CWorkFolder&) = delete;
    ~CWorkFolder() { Leave(); }

    // Makes the folder current: its path with a closing slash, empty when it could not be made.
    QString Enter()
    {
        if (!m_dir.isValid())
            return QString();
        m_saved = QDir::currentPath();
        const QString root = QDir(m_dir.path()).canonicalPath() + QLatin1Char('/');
        QDir::setCurrent(root);
        return root;
    }
    // The folder current before Enter is current again.
    void Leave()
    {
        if (!m_saved.isEmpty())
            QDir::setCurrent(m_saved);
        m_saved.clear();
    }

private:
    QTemporaryDir m_dir;
    QString m_saved;
};
