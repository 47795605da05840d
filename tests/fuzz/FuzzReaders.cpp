/*
 * Keeps one shared table that ties a harness name to its input folder and function, for the replay
 * test to take its parameters from.
 */
#include "FuzzReaders.h"

namespace zkfuzz
{

const std::vector<SReader>& Readers()
{
    static const std::vector<SReader> readers{
        {"flt", "flt", FilterHistory},     {"vfg", "vfg", VelocitySettings},
        {"lfg", "lfg", LocationSettings},  {"zkd", "zkd", DataFile},
        {"zkp", "zkp", ProjectFile},       {"cfg", "cfg", Configuration},
        {"cfgq", "cfg", ConfigurationKept}, {"clb", "clb", CalibrSettings},
        {"alr", "alr", AlarmList},         {"nag", "nag", LoadingLine},
        {"crg", "crg", ZoneList},
    };
    return readers;
}

} // namespace zkfuzz
