// The reader harnesses: each takes one input as the file its reader opens and goes on as the
// program goes on with what it read (shows it, builds from it, runs data through it). libFuzzer
// runs them under the sanitizers (ZK_FUZZ); the replay test runs them over the stored inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zkfuzz
{

using Harness = int (*)(const uint8_t* data, size_t size);

int FilterHistory(const uint8_t* data, size_t size);    // .flt (FuzzFilter.cpp)
int VelocitySettings(const uint8_t* data, size_t size); // .vfg (FuzzVelocity.cpp)
int LocationSettings(const uint8_t* data, size_t size); // .lfg (FuzzLocation.cpp)
int DataFile(const uint8_t* data, size_t size);         // .zkd (FuzzDataFile.cpp)
int DataFileOneWay(const uint8_t* data, size_t size);   // .zkd read once, replayed or not by its length
int ProjectFile(const uint8_t* data, size_t size);      // .zkp (FuzzProject.cpp)
int Configuration(const uint8_t* data, size_t size);    // .cfg with the desktop (FuzzDesktop.cpp)
int ConfigurationKept(const uint8_t* data, size_t size); // .cfg into the windows the input before left
int CalibrSettings(const uint8_t* data, size_t size);   // .clb (FuzzCalibr.cpp)
int AlarmList(const uint8_t* data, size_t size);        // .alr (FuzzSettings.cpp)
int LoadingLine(const uint8_t* data, size_t size);      // .nag (FuzzSettings.cpp)
int ZoneList(const uint8_t* data, size_t size);         // .crg (FuzzSettings.cpp)

struct SReader {
    const char* name;   // the harness
    const char* folder; // the folder of its stored inputs
    Harness run;
};
// Every harness, by name.
const std::vector<SReader>& Readers();

} // namespace zkfuzz
