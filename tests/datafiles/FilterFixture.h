// A program environment for the stored-data view and the filter dialogs: a kernel with a block
// store and a hardware manager holding one device of 8 channels (no driver, no acquisition), the
// frame's filter history, a scripted file dialog, a scripted answer to every modal dialog and the
// message boxes answered by a recorder.
#pragma once

#include "BoxRecorder.h"

#include "datafiles/FilterEnv.h"
#include "datafiles/FilterHistory.h"
#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/Dialogs.h"

#include <QDialog>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

class CFakeFilterEnv : public IFilterEnv
{
public:
    CFakeFilterEnv()
    {
        kernel.m_pConfigMan = new CConfigMan(&kernel);
        kernel.m_pHard = new CZelkorHard(&kernel);
        SetDevices({8}, {1});
        // The dialogs' file prompts and modal runs, answered on the dialog seams.
        m_previousFiles =
            platform::SetFileNameHandler([this](const platform::FileNameRequest& r, QStringList* out) {
                QString path;
                if (r.mode == platform::FileNameRequest::openFiles) {
                    if (several.empty()) {
                        if (!PromptFileName(&path, TRUE, r.filter, r.defaultExt, QString()))
                            return false;
                        *out = QStringList{path};
                        return true;
                    }
                    prompts << QStringLiteral("several|%1|%2").arg(r.filter, r.defaultExt);
                    *out = several.front();
                    several.pop_front();
                    return !out->isEmpty();
                }
                const BOOL open = r.mode == platform::FileNameRequest::saveFile ? FALSE : TRUE;
                if (!PromptFileName(&path, open, r.filter, r.defaultExt, r.fileName))
                    return false;
                *out = QStringList{path};
                return true;
            });
        m_previousDialogs = platform::SetDialogHandler([this](QDialog& d) {
            ++modalRuns;
            return modal ? modal(d) : IDCANCEL;
        });
    }
    ~CFakeFilterEnv() override
    {
        platform::SetDialogHandler(m_previousDialogs);
        platform::SetFileNameHandler(m_previousFiles);
        delete kernel.m_pHard;
        kernel.m_pHard = nullptr;
    }
    CFakeFilterEnv(const CFakeFilterEnv&) = delete;
    CFakeFilterEnv& operator=(const CFakeFilterEnv&) = delete;

    // Devices as the discovery leaves them (kind 0, device numbers 1, 2, ... on input 0).
    void SetDevices(const std::vector<uint32_t>& channels, const std::vector<uint32_t>& displays)
    {
        CZelkorHard& h = *kernel.m_pHard;
        h.m_arChanPerDevice = channels;
        h.m_arDisplayNums = displays;
        h.m_arModulesPerLine.assign(channels.size(), 0);
        h.m_arDevKinds.assign(channels.size(), 0);
        h.m_arDeviceTable.clear();
        h.m_arDevFlags2.assign(channels.size(), 0);
        uint32_t total = 0;
        for (size_t d = 0; d < channels.size(); ++d) {
            h.m_arDeviceTable.push_back(uint32_t(d + 1));
            total += channels[d];
        }
        h.RebuildChannels(total);
    }

    CKernel* Kernel() override { return pKernel; }
    // One file: the next of files, the prompt kept as "open|filter|ext|name".
    BOOL PromptFileName(QString* path, BOOL open, const QString& filter, const QString& ext,
                        const QString& name)
    {
        prompts << QStringLiteral("%1|%2|%3|%4").arg(open ? 1 : 0).arg(filter, ext, name);
        if (files.empty())
            return FALSE;
        *path = files.front();
        files.pop_front();
        return TRUE;
    }
    CFilterHistory& FilterHistory() override { return history; }
    void PumpMessages() override {}
    QString RegionWindowTitle() override { return regionWindow; }
    int DataFileOpen(const QString& path) override
    {
        opened << path;
        return 1;
    }
    int LoadNumOSC(const QString& sdo, int frame) override
    {
        oscShown << QStringLiteral("%1#%2").arg(sdo).arg(frame);
        return 1;
    }
    int ShowHeader(SHeaderRequest& r) override
    {
        headers << r.strPath;
        return header ? header(r) : IDOK;
    }
    void AddProjectFile(const QString& file, const QString& source) override
    {
        projectFiles << file + QStringLiteral(" <- ") + source;
    }
    void FilterViewClosed(int number, int final) override { viewNotices.push_back(number * 10 + final); }

    CKernel kernel;
    CKernel* pKernel = &kernel; // the kernel the program's parts see
    CFilterHistory history;
    std::deque<QString> files; // answers of the file dialog in order; then Cancel
    std::deque<QStringList> several; // answers of the dialog for several files; then one of files
    QStringList prompts;       // "open|filter|ext|name" of every file dialog
    std::function<int(QDialog&)> modal;
    std::function<int(SHeaderRequest&)> header;
    int modalRuns = 0;
    QString regionWindow;
    QStringList opened, oscShown, headers, projectFiles;
    std::vector<int> viewNotices;

private:
    platform::FileNameHandler m_previousFiles;
    platform::DialogHandler m_previousDialogs;
};

// Installs the environment for one test and a recorder for its message boxes.
class FilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        m_previous = IFilterEnv::Set(&env);
    }
    void TearDown() override { IFilterEnv::Set(m_previous); }

    QString Path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    BoxRecorder boxes;
    CFakeFilterEnv env;

private:
    IFilterEnv* m_previous = nullptr;
};
