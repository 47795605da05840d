// CNetSetupData: the values of the network connections page: the device list (the page's own copy)
// with its row texts and the add, change and delete operations, and the time-outs and counters of
// the network protocol with the temperature and serial-port words. A device address travels packed
// as the address control gives it: the first octet in the highest byte.
#pragma once

#include "kernel/hardware/HardBlocks.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CNetSetupData
{
public:
    std::vector<TAGNetDevice> m_Devices;
    uint32_t m_nNetTimeout = 10000;
    uint32_t m_nNetAttempts = 3;
    uint32_t m_nCmdTimeout = 5000;
    uint32_t m_nCmdAttempts = 3;
    uint32_t m_nInfoTimeout = 1000;
    uint32_t m_nStartTimeout = 1000;
    int32_t m_bTempMonitor = 0;
    int32_t m_bAlarmCts = 0;
    int32_t m_nCtsPort = 0;

    void FromRecord(const TAGGeneralCfg& g, const std::vector<TAGNetDevice>& devices);
    // The time-outs and counters back as their low 16 bits, the three words as they are.
    void ToRecord(TAGGeneralCfg& g) const;

    static uint32_t Packed(const TAGNetDevice& d);
    static QString AddressText(uint32_t packed);
    // The three columns of row i: number, address, "line(identifier);" of every line with both set.
    QStringList RowTexts(size_t i) const;

    // A new device with the address; false (nothing changes) when a device has that address.
    bool Add(uint32_t packed);
    // The device of a row gets the address (duplicates allowed); its line fields stay.
    void Change(size_t row, uint32_t packed);
    // The devices of the given rows go; the others keep their order.
    void Delete(const std::vector<size_t>& rows);
};
