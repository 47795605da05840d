#include "LocSetupHooks.h"

#include "AppHelpers.h"
#include "SchemeHooks.h"
#include "ZELKOR16RApp.h"

#include "calibration/CalibratDlg.h"
#include "location/setup/AmpLocWndDlg.h"
#include "location/setup/LocFilterDlg.h"
#include "location/setup/SetupEnv.h"

#include <vector>

void InstallLocSetupHooks(CKernel& kernel)
{
    CSetupEnv& env = SetupEnv();
    env.FromKernel(kernel);
    InstallSchemeHooks();
    env.programVersion = [] { return GetProgramVersion(); };
    env.getAtten = [] {
        std::vector<TAGAttenPoint> table;
        if (CZELKOR16RApp* app = CZELKOR16RApp::GetApp()) {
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

    // The calibration's location filter: no coordinates, the events kept.
    CCalibratDlg::SetLocFilterPrompt([](QWidget* parent, SClbLocFilter& v) {
        CLocFilterDlg dlg(parent);
        dlg.m_nAxes = 0;
        dlg.m_nCoordAction = 1;
        dlg.m_nChannels = v.nChannels;
        dlg.m_bSaveFiltered = v.bSaveToFile;
        dlg.m_bKeepUnlocated = v.bKeepUnlocated;
        dlg.m_strFilteredFile = v.strResultFile;
        dlg.m_bAmpCriterion = v.bAmpCritOn;
        dlg.m_nAmpCriterionTol = v.nAmpCritResidual;
        dlg.m_bTimeDifference = v.bMinDtOn;
        dlg.m_nTimeDifference = uint32_t(v.nMinDt);
        dlg.m_bDeadTime = v.bDeadTimeOn;
        dlg.m_nDeadTime = uint32_t(v.nDeadTime);
        dlg.m_bParamGate = v.bGateOn;
        dlg.m_nGateMode = v.nGateMode;
        dlg.m_nGateFrom = v.nGateLow;
        dlg.m_nGateTo = v.nGateHigh;
        dlg.m_nGateInput = v.nGateInput;
        dlg.m_nGateChannel = v.nGateChannel;
        if (dlg.DoModal() != IDOK)
            return false;
        v.bSaveToFile = dlg.m_bSaveFiltered;
        v.bKeepUnlocated = dlg.m_bKeepUnlocated;
        v.strResultFile = dlg.m_strFilteredFile;
        v.bAmpCritOn = dlg.m_bAmpCriterion;
        v.nAmpCritResidual = dlg.m_nAmpCriterionTol;
        v.bMinDtOn = dlg.m_bTimeDifference;
        v.nMinDt = int32_t(dlg.m_nTimeDifference);
        v.bDeadTimeOn = dlg.m_bDeadTime;
        v.nDeadTime = int32_t(std::min<uint32_t>(dlg.m_nDeadTime, 0x7FFFFFFF));
        v.bGateOn = dlg.m_bParamGate;
        v.nGateMode = dlg.m_nGateMode;
        v.nGateLow = dlg.m_nGateFrom;
        v.nGateHigh = dlg.m_nGateTo;
        v.nGateInput = dlg.m_nGateInput;
        v.nGateChannel = dlg.m_nGateChannel;
        return true;
    });

    // The calibration's additional options: the reduced dialog, burst filtering always on.
    CCalibratDlg::SetLocOptionsPrompt([](QWidget* parent, SClbLocOptions& v) {
        CAmpLocWndDlg dlg(parent);
        dlg.m_bCalibration = 1;
        dlg.m_bCalibAtLeastTwo = v.bManualEmission;
        dlg.m_bPackFilter = 1;
        dlg.m_bOfferPackFilter = 0;
        dlg.m_bAmpWindow = 0;
        dlg.m_bEfClusters = 0;
        dlg.m_nMaxDistance = 1;
        dlg.m_bAccumWindow = v.bShowAccum;
        dlg.m_nLocTimeRef = v.nByPeakTime;
        dlg.m_nMinBurstHits = v.nMinHits;
        dlg.m_PackFilter.nStartAmp = v.nPackStartAmp;
        dlg.m_PackFilter.nMemberMode = v.nPackHits;
        dlg.m_PackFilter.nDuration = v.nMaxSensorDist;
        dlg.m_PackFilter.nDeadTime = v.nDeadTime;
        if (dlg.DoModal() != IDOK)
            return false;
        v.bShowAccum = dlg.m_bAccumWindow;
        v.nByPeakTime = dlg.m_nLocTimeRef;
        v.nMinHits = dlg.m_nMinBurstHits;
        v.nPackStartAmp = dlg.m_PackFilter.nStartAmp;
        v.nPackHits = dlg.m_PackFilter.nMemberMode;
        v.nMaxSensorDist = dlg.m_PackFilter.nDuration;
        v.nDeadTime = dlg.m_PackFilter.nDeadTime;
        return true;
    });
}
