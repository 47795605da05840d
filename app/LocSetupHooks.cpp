/*
 * Sets three callbacks of the set-up environment, which ask for the program's version and
 * attenuation table anew at each call.
 */
#include "LocSetupHooks.h"

#include "AppHelpers.h"
#include "ZELKOR16RApp.h"

#include "location/setup/SetupEnv.h"

#include <vector>

void InstallLocSetupHooks()
{
    CSetupEnv& env = SetupEnv();
    env.programVersion = [] { return GetProgramVersion(); };
    env.getAtten = [] {
        std::vector<TAGAttenPoint> table;
        if (CZELKOR16RApp* app = CZELKOR16RApp::GetApp()) {
            // A negative count becomes 0; converted to size_t directly, -1 would request an
            // enormous table.
            table.resize(size_t(std::max(app->GetAttenCount(), 0)));
            app->GetAttenTable(table.data(), int(table.size()));
        }
        return table;
    };
    env.setAtten = [](const std::vector<TAGAttenPoint>& table) {
        if (CZELKOR16RApp* app = CZELKOR16RApp::GetApp()) {
            app->SetAttenTable(table.data(), int(table.size()));
            app->SetAttenCount(int(table.size()));
        }
    };
}
