// The channel tables of a workstation with one device of eight channels, as the discovery leaves
// them, for a kernel started off line: the stored files the tests write are made with it.
#pragma once

#include "kernel/hardware/ZelkorHard.h"

inline void SetUpOneBoardOfEightChannels(CZelkorHard& h)
{
    h.m_arChanPerDevice = {8};
    h.m_arDisplayNums = {1};
    h.m_arModulesPerLine = {0};
    h.m_arDevKinds = {0};
    h.m_arDeviceTable = {1};
    h.m_arDevFlags2 = {0};
    h.RebuildChannels(8);
}
