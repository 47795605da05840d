// The check of the common 96-byte header (TAG_FILE_HEADER) that every file of this system starts
// with: the magic, the file kind, the version and sub-version each accepted by a rule of its own,
// and an upper bound of the file's size. Each kind of file states its rule once, with the message
// each refusal shows (its own texts: another kind of file, another version); the settings files
// (location .lfg, velocity .vfg, calibration .clb, alarms .alr, projects .zkp, filter history .flt)
// and the measured-data and oscillogram heads all go through it.
#pragma once

#include "FileHeaders.h"
#include "FileStrings.h"

#include <cstdint>

class QFileDevice;

// A version or sub-version accepted: any, exactly the value, or at most the value.
struct SVersionRule {
    enum Kind : uint8_t { any, equal, atMost };
    Kind kind = any;
    uint32_t value = 0;

    constexpr bool Accepts(uint32_t v) const
    {
        return kind == any || (kind == equal ? v == value : v <= value);
    }
};

struct SHeadRule {
    uint32_t kind = 0; // FILE_KIND_*
    SVersionRule version{};
    SVersionRule subVersion{};
    int64_t maxFileSize = 0; // bytes the whole file may have; 0: no bound
    // The text each refusal shows (string ids); 0: nothing is shown, the caller reports it.
    uint32_t shortText = 0; // fewer than 96 bytes
    uint32_t magicText = filestr::IDS_WRONG_FILE_TYPE;
    uint32_t kindText = filestr::IDS_WRONG_FILE_TYPE;
    uint32_t versionText = filestr::IDS_BAD_FILE_VERSION;
    uint32_t sizeText = 0; // larger than maxFileSize
};

class CHeadReader
{
public:
    // What was found, in the order of the checks.
    enum Verdict : int {
        kOk = 0,
        kReadFailed, // the read failed (the operating system's error in *osError)
        kShort,      // the file ends before the 96 bytes
        kWrongMagic,
        kWrongKind,
        kWrongVersion, // the version or the sub-version
        kTooLarge,
    };

    // Checks a header in memory; fileSize is the whole file's length (used only for the bound).
    static Verdict Check(const TAG_FILE_HEADER& head, int64_t fileSize, const SHeadRule& rule);
    // Reads 96 bytes at the file's position into *head and checks them. *osError (when given)
    // receives errno after a failed read.
    static Verdict Read(QFileDevice& file, const SHeadRule& rule, TAG_FILE_HEADER* head,
                        int* osError = nullptr);
    // Shows the rule's text for the verdict, when it has one; always 0 (the readers' "not loaded").
    static int Refuse(Verdict verdict, const SHeadRule& rule);
    // The rule's text for the verdict (0: none, the caller reports it).
    static uint32_t Text(Verdict verdict, const SHeadRule& rule);
};
