// The named pages of the desktop (configuration block 250): a 12-byte head (the record's length,
// the page count, the current page) followed by one 256-byte fixed 8-bit text field per page
// name. The main frame keeps it with the desktop and the page manager edits it; every data window
// keeps one state per page of it.
//
// A block read from a settings file or from a data file's configuration image is taken only when
// its length word, its real length and its count agree, the count lies within 1..kMaxPages and
// the current page is one of its pages; anything else counts as no block.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class CPagesRecord
{
public:
    static constexpr uint32_t kBlockId = 250;
    static constexpr uint32_t kHeadSize = 12;
    static constexpr uint32_t kNameSize = 256;
    // More pages than any desktop shows; each window keeps a few hundred bytes per page.
    static constexpr uint32_t kMaxPages = 1000;

    // One page named name, current page 0.
    void MakeDefault(const QString& name);
    // Takes a stored block; false (the record unchanged) for a block that does not hold together.
    bool Read(const void* data, uint32_t length);
    // The block as stored: its length word first.
    QByteArray Bytes() const;

    uint32_t Count() const { return uint32_t(m_arrNames.size()); }
    uint32_t Current() const { return m_nCurrent; }
    // The name of a page; empty beyond the count.
    QString Name(uint32_t page) const;
    void SetCurrent(uint32_t page);

private:
    uint32_t m_nCurrent = 0;
    std::vector<QByteArray> m_arrNames; // kNameSize bytes each
};
