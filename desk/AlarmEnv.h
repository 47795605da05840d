// What the alarm editor and the alarm manager need of the program around them: the parameter
// names, the channel texts, the sound output, the location groups and their sections. The main
// frame gives the real one; tests give their own. (They run the editor and ask for files through
// the dialog seams, platform/Dialogs.h.)
#pragma once

#include "AlarmList.h"

#include <QString>

#include <cstdint>

class IAlarmEnv
{
public:
    virtual ~IAlarmEnv() = default;

    virtual int SystemType() = 0;
    // The text of a parameter as the editor's lists show it ("---Ничего---" for 1000).
    virtual QString ParamName(int code) = 0;
    // A channel's display text from its 1-based number, and back (0 when the text names none).
    virtual QString ChannelText(uint32_t channel) = 0;
    virtual uint32_t ParseChannel(const QString& text) = 0;

    virtual bool FileExists(const QString& path) = 0;
    virtual bool HasAudioOutput() = 0;
    virtual void PlaySound(const QString& path) = 0;

    virtual uint32_t GroupCount() = 0;
    virtual QString GroupName(uint32_t group) = 0;
    virtual bool IsPictureGroup(uint32_t group) = 0;
    // A section of a group: its name and the picture group that shows it; false when not found.
    virtual bool SectionInfo(uint32_t group, int32_t section, QString* name, uint32_t* pictureGroup) = 0;
    // The operator picks a section of the group; false when nothing was chosen.
    virtual bool SelectSection(uint32_t group, int32_t* section, uint32_t* pictureGroup) = 0;

    // What the manager's rows need of the above.
    CAlarmList::SRowEnv RowEnv()
    {
        CAlarmList::SRowEnv env;
        env.fileExists = [this](const QString& p) { return FileExists(p); };
        env.bAudioOutput = HasAudioOutput();
        env.nGroups = GroupCount();
        env.groupName = [this](uint32_t g) { return GroupName(g); };
        env.section = [this](uint32_t g, int32_t s, QString* n, uint32_t* p) { return SectionInfo(g, s, n, p); };
        return env;
    }
};
