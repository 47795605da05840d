// A scripted environment of the new-measurement dialog: remembered folders in memory, a file
// dialog that answers as told, volumes by folder.
#pragma once

#include "MeasSummModel.h"

#include <QHash>
#include <QPair>
#include <QString>

#include <vector>

class FakeMeasSummEnv : public IMeasSummEnv
{
public:
    struct Stored {
        QString path;
        QString type;
        int mode;
    };

    int GetFastAbility() override { return fast; }
    BOOL SplitFilePath(const QString& path, QString* folder, QString* name) override
    {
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
        if (mode != 1)
            folders[type] = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    }
    BOOL PromptFileName(QString* path, BOOL open, const QString& filter, const QString& defaultExt,
                        const QString& fileName, const QString& initialFolder) override
    {
        promptOpen = open;
        promptFilter = filter;
        promptExt = defaultExt;
        promptFile = fileName;
        promptFolder = initialFolder;
        ++prompts;
        if (!promptAccept)
            return FALSE;
        *path = promptPath;
        return TRUE;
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
    BOOL promptOpen = -1;
    QString promptFilter, promptExt, promptFile, promptFolder;
    int prompts = 0;
    bool editor = false;
    bool editorAccept = false;
    QHash<QString, QPair<double, QString>> disks; // folder -> (free bytes, volume root)
};
