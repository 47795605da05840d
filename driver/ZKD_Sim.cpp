// The exported simulation control (ZKD_Sim_*): each forwards to the one driver object.
#include "ZKD_Drv_M.h"

#include "Driver.h"

using zkdrv::CDriver;

namespace
{
// The unnamed namespace keeps this helper local, so it does not clash at link time with the D() of
// the acquisition exports. Both return the same object, which is how a scenario or clock set here
// reaches the acquisition calls.
CDriver& D()
{
    return CDriver::Instance();
}
} // namespace

ZKD_API int32_t ZKD_Sim_SetScenarioFile(const char* path)
{
    return D().SimSetScenarioFile(path);
}
ZKD_API int32_t ZKD_Sim_SetScenarioText(const char* text)
{
    return D().SimSetScenarioText(text);
}
ZKD_API int32_t ZKD_Sim_SetSeed(uint32_t seed)
{
    return D().SimSetSeed(seed);
}
// A factor of 2 turns ten real seconds into twenty simulated ones.
ZKD_API int32_t ZKD_Sim_SetSpeed(double factor)
{
    return D().SimSetSpeed(factor);
}
// The 32-bit argument limits one step to 4294967295 us, about 71 minutes; a longer jump takes
// several calls.
ZKD_API int32_t ZKD_Sim_Advance(uint32_t microseconds)
{
    return D().SimAdvance(microseconds);
}
ZKD_API int32_t ZKD_Sim_GetTime(uint64_t* microseconds)
{
    return D().SimGetTime(microseconds);
}
ZKD_API int32_t ZKD_Sim_SetStress(int32_t on)
{
    return D().SimSetStress(on);
}
// Address 0x00020000 silences device 2 as a whole, 0x00020003 just its channel 3.
ZKD_API int32_t ZKD_Sim_SetSilent(uint32_t input, uint32_t address, int32_t silent)
{
    return D().SimSetSilent(input, address, silent);
}
ZKD_API int32_t ZKD_Sim_RenameController(uint32_t input, uint32_t address, uint32_t name)
{
    return D().SimRenameController(input, address, name);
}
ZKD_API int32_t ZKD_Sim_GetSourceCount(uint32_t* count)
{
    return D().SimGetSourceCount(count);
}
ZKD_API int32_t ZKD_Sim_GetSource(uint32_t index, ZKD_SIM_SOURCE* source)
{
    return D().SimGetSource(index, source);
}
ZKD_API int32_t ZKD_Sim_GetSensorCount(uint32_t* count)
{
    return D().SimGetSensorCount(count);
}
ZKD_API int32_t ZKD_Sim_GetSensor(uint32_t index, ZKD_SIM_SENSOR* sensor)
{
    return D().SimGetSensor(index, sensor);
}
ZKD_API int32_t ZKD_Sim_GetDistance(const double* a, const double* b, double* metres)
{
    return D().SimGetDistance(a, b, metres);
}
ZKD_API int32_t ZKD_Sim_GetLastRegs(uint32_t* input, uint32_t* address, void* descriptor, void* block)
{
    return D().SimGetLastRegs(input, address, descriptor, block);
}
ZKD_API int32_t ZKD_Sim_SetHitLog(int32_t on)
{
    return D().SimSetHitLog(on);
}
// Long logs can be read in pages by raising first by *count: with 2500 hits and max 1000, starts
// of 0, 1000 and 2000 yield 1000, 1000 and 500.
ZKD_API int32_t ZKD_Sim_GetHitLog(uint32_t first, ZKD_SIM_HIT* hits, uint32_t max, uint32_t* count)
{
    return D().SimGetHitLog(first, hits, max, count);
}
ZKD_API int32_t ZKD_Sim_GetReads(uint32_t input, uint32_t* pending, uint32_t* emptyReads)
{
    return D().SimGetReads(input, pending, emptyReads);
}

ZKD_API int32_t ZKD_Sim_Shutdown()
{
    return D().SimShutdown();
}
