// A kernel for the export, recovery and printing tests: a block store and a hardware manager with
// one device of 8 channels (no driver, no acquisition) whose channel records the tests set; small
// measured-data and oscillogram files written the way the program writes them (the shared makers
// of the stored-data tests); UTF-16 text read back; a strict CSV reader.
#pragma once

#include "BoxRecorder.h"

#include "../datafiles/DataFileMaker.h"

#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/Channel.h"
#include "kernel/hardware/HardBlocks.h"
#include "kernel/hardware/ZelkorHard.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace xtest
{

class CExportKernel
{
public:
    explicit CExportKernel(uint32_t channels = 8)
    {
        kernel.m_pConfigMan = new CConfigMan(&kernel);
        kernel.m_pHard = new CZelkorHard(&kernel);
        CZelkorHard& h = *kernel.m_pHard;
        h.m_arChanPerDevice = {channels};
        h.m_arDisplayNums = {1};
        h.m_arModulesPerLine = {0};
        h.m_arDevKinds = {0};
        h.m_arDeviceTable = {1};
        h.m_arDevFlags2 = {0};
        h.RebuildChannels(channels);
        // ADC step 0.5 uV per count, gain 20 dB, 2000 kHz; the channels' own numbers.
        for (uint32_t c = 0; c < channels; ++c)
            for (uint32_t p = 0; p < h.GetChannel(c)->GetProfileCount(); ++p) {
                TAGChanRecord& r = h.GetChannel(c)->Rec(p);
                r.fAdcStep = 0.5f;
                r.nGain = 20;
                r.nBaseRate = 2000;
                r.nThreshADC = 100;
            }
    }
    ~CExportKernel()
    {
        delete kernel.m_pHard;
        kernel.m_pHard = nullptr;
    }
    CExportKernel(const CExportKernel&) = delete;
    CExportKernel& operator=(const CExportKernel&) = delete;

    TAGExportData& Export() { return *kernel.m_pHard->GetExportInfo(); }
    TAGChanRecord& Rec(uint32_t channel) { return kernel.m_pHard->GetChannel(channel)->Rec(); }
    // Every export page off except those given, all their items on.
    void Pages(std::initializer_list<int> on)
    {
        for (int p = 0; p < 5; ++p) {
            TAGExportPage& page = Export().Page[p];
            page.bOn = 0;
            for (int32_t& item : page.bItem)
                item = 1;
        }
        for (int p : on)
            Export().Page[p].bOn = 1;
    }

    CKernel kernel;
};

// The text of a UTF-16 file with its byte-order mark; "<no BOM>" when the mark is missing.
inline QString ReadUtf16(const QString& path)
{
    const QByteArray b = dftest::ReadAll(path);
    if (b.size() < 2 || uchar(b[0]) != 0xFF || uchar(b[1]) != 0xFE)
        return QStringLiteral("<no BOM>");
    return QString(reinterpret_cast<const QChar*>(b.constData() + 2), (b.size() - 2) / 2);
}

// The lines of a text, each without its CR LF.
inline QStringList Lines(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.pop_back();
    return lines;
}

// The items of an export line: split at ';', each trimmed, the empty field after the last ';' left
// out.
inline QStringList Items(const QString& line)
{
    QStringList items = line.split(QLatin1Char(';'));
    if (!items.isEmpty() && items.back().isEmpty())
        items.pop_back();
    for (QString& s : items)
        s = s.trimmed();
    return items;
}

// A strict reader of CSV text (RFC 4180 with ';' as the separator and CR LF between records):
// quoted fields may hold separators, doubled quotes and line breaks. False on a malformed text.
inline bool ReadCsv(const QString& text, std::vector<QStringList>* rows)
{
    rows->clear();
    QStringList row;
    QString field;
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            if (!field.isEmpty() || wasQuoted)
                return false; // a quote inside an unquoted field
            quoted = wasQuoted = true;
        } else if (c == QLatin1Char(';')) {
            row << field;
            field.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('\r')) {
            if (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n'))
                return false;
            ++i;
            row << field;
            rows->push_back(row);
            row.clear();
            field.clear();
            wasQuoted = false;
        } else {
            if (wasQuoted)
                return false; // text after a closing quote
            field += c;
        }
    }
    if (quoted)
        return false;
    if (!field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows->push_back(row);
    }
    return true;
}

} // namespace xtest
