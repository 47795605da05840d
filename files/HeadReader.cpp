/*
 * Turns a 96-byte head into one verdict and a refusal into a message. Read gathers the bytes and
 * passes them to Check, which needs no file; Text maps the verdict to the rule's string id and
 * Refuse shows it.
 */
#include "HeadReader.h"

#include "common/MsgMan.h"

#include <QFileDevice>

#include <cerrno>

CHeadReader::Verdict CHeadReader::Check(const TAG_FILE_HEADER& head, int64_t fileSize, const SHeadRule& rule)
{
    // The first failed check decides: a head with both a foreign kind and a wrong version gives
    // kWrongKind.
    if (head.dwMagic != ZK_FILE_MAGIC)
        return kWrongMagic;
    if (head.dwKind != rule.kind)
        return kWrongKind;
    if (!rule.version.Accepts(head.dwVersion) || !rule.subVersion.Accepts(head.dwSubVersion))
        return kWrongVersion;
    if (rule.maxFileSize > 0 && fileSize > rule.maxFileSize)
        return kTooLarge;
    return kOk;
}

CHeadReader::Verdict CHeadReader::Read(QFileDevice& file, const SHeadRule& rule, TAG_FILE_HEADER* head,
                                       int* osError)
{
    TAG_FILE_HEADER h{};
    char* p = reinterpret_cast<char*>(&h);
    qint64 done = 0;
    while (done < qint64(sizeof h)) {
        // Cleared so that a failed read does not report an error left by an earlier call.
        errno = 0;
        const qint64 n = file.read(p + done, qint64(sizeof h) - done);
        if (n < 0) {
            if (osError)
                *osError = errno;
            return kReadFailed;
        }
        if (n == 0)
            return kShort;
        done += n;
    }
    // The caller gets the head even when Check then refuses it; a short or failed read leaves
    // *head alone.
    if (head)
        *head = h;
    return Check(h, file.size(), rule);
}

uint32_t CHeadReader::Text(Verdict verdict, const SHeadRule& rule)
{
    switch (verdict) {
    case kOk:
    case kReadFailed:
        return 0;
    case kShort:
        return rule.shortText;
    case kWrongMagic:
        return rule.magicText;
    case kWrongKind:
        return rule.kindText;
    case kWrongVersion:
        return rule.versionText;
    case kTooLarge:
        return rule.sizeText;
    }
    return 0;
}

int CHeadReader::Refuse(Verdict verdict, const SHeadRule& rule)
{
    if (const uint32_t text = Text(verdict, rule))
        CMsgMan::ErrMsg(text);
    return 0;
}
