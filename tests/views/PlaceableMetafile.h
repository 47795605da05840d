// A small placeable Windows metafile for the picture tests, made byte by byte.
#pragma once

#include "views/PictureOverlay.h"

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <initializer_list>

// A placeable Windows metafile of a filled rectangle over the whole 100 x 50 picture: the 22-byte
// head, the 18-byte metafile header, a solid red brush selected, the rectangle and the end record.
// At 1440 units an inch the picture is a few points wide; fewer units an inch make it larger.
inline QByteArray PlaceableMetafile(uint16_t unitsPerInch = 1440)
{
    QByteArray body;
    auto word = [&](uint16_t v) { body.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto dword = [&](uint32_t v) {
        word(uint16_t(v));
        word(uint16_t(v >> 16));
    };
    auto record = [&](uint16_t function, std::initializer_list<uint16_t> params) {
        dword(uint32_t(3 + params.size()));
        word(function);
        for (uint16_t p : params)
            word(p);
    };
    // Header: type 1, 9 words, version 0x300, size (filled below), 1 object, largest record, 0.
    word(1);
    word(9);
    word(0x300);
    dword(0);
    word(1);
    dword(7);
    word(0);
    record(0x020B, {0, 0});                 // SetWindowOrg
    record(0x020C, {50, 100});              // SetWindowExt (y, x)
    record(0x02FC, {0, 0x00FF, 0x0000, 0}); // CreateBrushIndirect: solid, red
    record(0x012D, {0});                    // SelectObject
    record(0x041B, {50, 100, 0, 0});        // Rectangle (bottom, right, top, left)
    record(0x0000, {});                     // EOF
    const uint32_t words = uint32_t(body.size() / 2);
    qToLittleEndian<uint32_t>(words, body.data() + 6);

    QByteArray head(22, '\0');
    qToLittleEndian<uint32_t>(CPictureOverlay::kPlaceableKey, head.data());
    qToLittleEndian<int16_t>(0, head.data() + 6);
    qToLittleEndian<int16_t>(0, head.data() + 8);
    qToLittleEndian<int16_t>(100, head.data() + 10);
    qToLittleEndian<int16_t>(50, head.data() + 12);
    qToLittleEndian<uint16_t>(unitsPerInch, head.data() + 14);
    uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= qFromLittleEndian<uint16_t>(head.constData() + i);
    qToLittleEndian<uint16_t>(sum, head.data() + 20);
    return head + body;
}
