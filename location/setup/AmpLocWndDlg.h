// The additional location options of one group ("Дополнительные опции локации"), or of the
// channel calibration in a reduced form: the additional windows and their modes, the arrival-time
// reference, the quadrilateral- and arbitrary-antenna options, the attenuation mode, burst
// filtering, the location criterion with its zones and the E-f clustering. The caller writes the
// members and the availability flags, runs the dialog and reads the members back after OK; the
// zone array may have been replaced during the run, and the caller then owns the new one.
#pragma once

#include "EfClusterWords.h"
#include "IdDialog.h"

#include "datafiles/FilterRecords.h"
#include "location/LocCritData.h"
#include "views/LengthUnits.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CAmpLocWndDlg : public CIdDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 217;

    explicit CAmpLocWndDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    bool DoDataExchange(bool save);
    void UpdateControls();
    // Arrows of 1022, 1025, 1027: the value minus the proposed change (the upper arrow: -1).
    void OnDeltaPos(int arrowsId, int delta);
    void OnQuadCheck();
    void OnVelocityFit();
    void OnSilentCheck();
    void OnPackFilter();
    void OnLocCriterion();
    void OnEfClusters();
    void OnPackParams();
    void OnZones();
    void OnEfParams();
    void OnAttenTable();

    double m_dAttenuation = 0;
    int32_t m_bAmpWindow = 0;
    int32_t m_bModelWindow = 0;
    int32_t m_bLinearTimeWindow = 0;
    int32_t m_bAccumWindow = 0;
    int32_t m_bPackFilter = 0;
    int32_t m_bLocCriterion = 0;
    int32_t m_bEfClusters = 0;
    int32_t m_bKeepShape = 0;
    int32_t m_bKeepOutside = 0;
    int32_t m_nAccumMode = 1;
    int32_t m_nAmpWindowMode = 0;
    int32_t m_nLocTimeRef = 0;
    int32_t m_nAttenMode = 0;
    int32_t m_bQuadCheck = 0;
    uint32_t m_nQuadResidual = 1;
    int32_t m_bVelocityFit = 0;
    uint32_t m_nVelocityFitHigh = 0;
    uint32_t m_nVelocityFitLow = 0;
    uint32_t m_nCellSize = 10;
    uint32_t m_nMaxRegion = 10000;
    int32_t m_nMinBurstHits = 3;
    int32_t m_nMaxUsedHits = 3;
    int32_t m_bSilentCheck = 0;
    int32_t m_nMaxSilent = 0;
    int32_t m_bOfferModelWindow = 0;
    int32_t m_bOfferKeepShape = 0;
    int32_t m_bOfferQuad = 0;
    int32_t m_bOfferArbitrary = 0;
    int32_t m_bOfferPackFilter = 1;
    int32_t m_bCalibration = 0;
    int32_t m_bCalibAtLeastTwo = 0;
    int32_t m_bOfferKeepOutside = 0;
    int32_t m_bOfferLinearTime = 0;
    TAGPackFilterData m_PackFilter = {};
    int32_t m_nMaxDistance = 0;
    const QStringList* m_pGroupNames = nullptr;
    const std::vector<uint32_t>* m_pGroupIds = nullptr;
    std::vector<TAGLocCritData> m_pZoneRecs; // the zones (count = size)
    CEfClusterWords::Words m_EfClusters = {};
    CLengthUnits m_Units;

    uint32_t ZoneCount() const { return uint32_t(m_pZoneRecs.size()); }

private:
    int32_t MinBurstFloor() const;
};
