// One information answer of the driver (ZKD_Drv_M_GetInfo): the value at offset 8 and, from 12, a
// zero-ended 8-bit text (Windows-1251) or a second value.
#pragma once

#include "common/Cp1251.h"
#include "driver/ZKD_Drv_M.h"

#include <QString>

#include <cstdint>
#include <cstring>

struct SDriverInfo {
    uint8_t bytes[1024] = {};
    uint32_t length = 0;

    // Asks the driver; its result (0 on success). size: the buffer size the call announces.
    int32_t Ask(uint32_t input, uint32_t address, uint32_t code, uint32_t size = sizeof bytes)
    {
        std::memset(bytes, 0, sizeof bytes);
        length = 0;
        return ZKD_Drv_M_GetInfo(input, address, code, 0, bytes, size < sizeof bytes ? size : sizeof bytes,
                                 &length);
    }
    uint32_t Value() const
    {
        uint32_t v = 0;
        std::memcpy(&v, bytes + 8, sizeof v);
        return v;
    }
    uint32_t Second() const
    {
        uint32_t v = 0;
        std::memcpy(&v, bytes + zkdrv::INFO_TEXT_AT, sizeof v);
        return v;
    }
    QString Text() const
    {
        const char* text = reinterpret_cast<const char*>(bytes + zkdrv::INFO_TEXT_AT);
        return zk::Cp1251ToString(text, qsizetype(strnlen(text, sizeof bytes - zkdrv::INFO_TEXT_AT - 1)));
    }
};
