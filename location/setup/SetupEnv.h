// What the location set-up dialogs use of the kernel and of the application object: channel names
// and colours, the board rule, the parametric inputs, the program version and the program's
// current attenuation table. The program fills it once from its kernel and application object
// (FromKernel plus the table accessors); tests fill it with their own answers.
#pragma once

#include "common/AttenTable.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CFileException;
class CKernel;

struct CSetupEnv {
    // Display name of a channel, with "(suffix)" appended when suffix is not 0.
    std::function<QString(uint32_t channel, uint32_t suffix)> chanName;
    // The board-and-line form of the name whatever the numbering (how import files name sensors).
    std::function<QString(uint32_t channel, uint32_t suffix)> boardChanName;
    std::function<uint32_t(uint32_t channel)> chanColor; // 0x00BBGGRR
    std::function<bool(uint32_t a, uint32_t b)> isBoardEqual;
    std::function<uint32_t()> contrVersion;
    std::function<int()> systemType;
    std::function<bool(uint32_t channel)> isParametChan; // the channel has parametric inputs
    std::function<uint32_t()> maxChannel;
    std::function<uint32_t()> programVersion;
    std::function<void(const QString& place, uint64_t bytes)> memFailed;
    // A failed file operation, shown with the system's reason.
    std::function<void(const QString& path, const CFileException& e)> fileError;
    // The program's current attenuation table; without accessors the environment keeps its own.
    std::function<std::vector<TAGAttenPoint>()> getAtten;
    std::function<void(const std::vector<TAGAttenPoint>&)> setAtten;

    QString ChanName(uint32_t channel, uint32_t suffix = 0) const;
    // Without the kernel's answer, the display name.
    QString BoardChanName(uint32_t channel, uint32_t suffix = 0) const
    {
        return boardChanName ? boardChanName(channel, suffix) : ChanName(channel, suffix);
    }
    uint32_t ChanColor(uint32_t channel) const { return chanColor ? chanColor(channel) : 0; }
    bool IsBoardEqual(uint32_t a, uint32_t b) const { return !isBoardEqual || isBoardEqual(a, b); }
    uint32_t ContrVersion() const { return contrVersion ? contrVersion() : 0; }
    int SystemType() const { return systemType ? systemType() : 0; }
    bool IsParametChan(uint32_t channel) const { return isParametChan && isParametChan(channel); }
    uint32_t MaxChannel() const { return maxChannel ? maxChannel() : 0; }
    uint32_t ProgramVersion() const { return programVersion ? programVersion() : 0; }
    void MemFailed(const QString& place, uint64_t bytes) const;
    // Without the kernel the path alone is shown, under the input-error caption.
    void ShowFileError(const QString& path, const CFileException& e) const;
    std::vector<TAGAttenPoint> GetAtten() const { return getAtten ? getAtten() : m_OwnAtten; }
    void SetAtten(const std::vector<TAGAttenPoint>& table);

    // The kernel's answers (the attenuation accessors and the program version are left alone).
    void FromKernel(CKernel& kernel);
    // Drops the kernel's answers (the kernel goes): the plain defaults answer again.
    void ForgetKernel();

    // From this controller version on, one group may take channels of different lines.
    static constexpr uint32_t ANY_LINES_VERSION = 0x1006202;

private:
    std::vector<TAGAttenPoint> m_OwnAtten;
};

// The one environment of the set-up dialogs.
CSetupEnv& SetupEnv();
