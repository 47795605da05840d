// A scripted environment of the new-measurement dialog: remembered folders in memory, a file
// dialog that answers as told, volumes by folder.
#pragma once

#include "MeasSummModel.h"

#include "platform/Dialogs.h"

#include <QHash>
#include <QPair>
#include <QString>

#include <vector>

// Stands in for the dialog's surroundings: queries are answered from public fields a test sets
// beforehand, and what the dialog asks for or stores is kept in other fields to be checked
// afterwards. While the object lives, file prompts reach the lambda installed by the constructor.
// That lambda holds this, hence the deleted copies, and the destructor puts the earlier handler
// back, so nested environments must end in reverse order.
class FakeMeasSummEnv : public IMeasSummEnv
{
public:
    // The file dialog answers on the file-name seam while the environment lives.
    FakeMeasSummEnv()
    {
        m_previous =
            platform::SetFileNameHandler([this](const platform::FileNameRequest& r, QStringList* chosen) {
                promptOpen = r.mode == platform::FileNameRequest::saveFile ? FALSE : TRUE;
                promptFilter = r.filter;
                promptExt = r.defaultExt;
                promptFile = r.fileName;
                promptFolder = r.folder;
                ++prompts;
                // The request is recorded before the answer, so a declined prompt still counts and
                // its filter, name and folder can be checked.
                if (!promptAccept)
                    return false;
                *chosen = QStringList{promptPath};
                return true;
            });
    }
    ~FakeMeasSummEnv() override { platform::SetFileNameHandler(m_previous); }
    FakeMeasSummEnv(const FakeMeasSummEnv&) = delete;
    FakeMeasSummEnv& operator=(const FakeMeasSummEnv&) = delete;

    struct Stored {
        QString path;
        QString type;
        int mode;
    };

    int GetFastAbility() override { return fast; }
    BOOL SplitFilePath(const QString& path, QString* folder, QString* name) override
    {
        // The folder keeps its closing slash: "/data/a.zkd" gives "/data/" and "a.zkd". Without a
        // slash the index is -1, so the folder is empty and mid(0) takes the whole path as the
        // name.
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        *folder = slash < 0 ? QString() : path.left(slash + 1);
        *name = path.mid(slash + 1);
        return !folder->startsWith(QLatin1String("/missing")); // a folder that cannot be entered
    }
    QString GetFolder(const QString& type, int /*forSave*/, const QString& /*path*/) override
    {
        return folders.value(type);
    }
    void StoreFolder(const QString& path, const QString& type, int mode) override
    {
        stored.push_back({path, type, mode});
        // Mode 1 is only logged; another mode also replaces the folder GetFolder returns for that
        // type.
        if (mode != 1)
            folders[type] = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    }
    bool HasPreFilterEditor() override { return editor; }
    bool EditPreFilter(uint8_t* preFilter, int size) override
    {
        if (!editorAccept || size < 1)
            return false;
        preFilter[1] = 1;
        return true;
    }
    bool GetDiskFree(const QString& folder, double* bytes, QString* volume) override
    {
        // The key must match exactly, closing slash included; an unknown folder fails with both
        // outputs untouched.
        const auto it = disks.constFind(folder);
        if (it == disks.constEnd())
            return false;
        *bytes = it->first;
        *volume = it->second;
        return true;
    }

    int fast = 1;
    QHash<QString, QString> folders; // remembered saving folder by type
    std::vector<Stored> stored;
    bool promptAccept = false;
    QString promptPath;
    // Stays -1 until the first prompt, which tells "not asked" from both TRUE and FALSE.
    BOOL promptOpen = -1;
    QString promptFilter, promptExt, promptFile, promptFolder;
    int prompts = 0;
    bool editor = false;
    bool editorAccept = false;
    QHash<QString, QPair<double, QString>> disks; // folder -> (free bytes, volume root)

private:
    platform::FileNameHandler m_previous;
};
