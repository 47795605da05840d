#include "FuzzReaders.h"

namespace zkfuzz
{

const std::vector<SReader>& Readers()
{
    static const std::vector<SReader> readers{
        {"flt", FilterHistory}, {"vfg", VelocitySettings}, {"lfg", LocationSettings}, {"zkd", DataFile},
        {"zkp", ProjectFile},   {"cfg", Configuration},    {"clb", CalibrSettings},   {"alr", AlarmList},
        {"nag", LoadingLine},   {"crg", ZoneList},
    };
    return readers;
}

} // namespace zkfuzz
