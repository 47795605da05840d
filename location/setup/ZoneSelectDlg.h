// The location zones (antennas) of a scheme: the zones in use on the left, the other zones the
// scheme allows on the right, moved between them one at a time or all at once. Zones are named by
// their sensors' channels joined by " + ", with suffixes that tell the images of a channel apart
// by the scheme's rule. After OK the caller takes the zones in use back.
#pragma once

#include "IdDialog.h"

#include "location/LocRecords.h"

#include <functional>
#include <vector>

class QListWidget;

class CZoneSelectDlg : public CIdDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 198;

    explicit CZoneSelectDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnAdd();       // 1132: the selected allowed zone into use
    void OnRemove();    // 1134
    void OnAddAll();    // 1133: every allowed zone, in the list's (alphabetical) order
    void OnRemoveAll(); // 1135

    // The suffix of point k (image number c) in a zone's name; oneSide: the vessel scheme reports
    // that the zone lies on one side (kind 2 only).
    static int PointSuffix(int kind, bool triads, int k, int c, int boundary, int suffixRun, bool oneSide);
    QString TriadName(const CTriad& t) const;
    QString QuadName(const CQuad& q) const;

    std::vector<CLocalPoint> m_aPoints;
    std::vector<CTriad> m_aTriads;
    std::vector<CQuad> m_aQuads;
    std::vector<CTriad> m_aAllowedTriads;
    std::vector<CQuad> m_aAllowedQuads;
    int32_t m_nZones = 0;
    int32_t m_nAllowed = 0;
    int32_t m_nSchemeKind = 1; // 1 planar, 2 cylinder or cone, 3 sphere, 4 vessel head
    int32_t m_nBoundary = 0;
    int32_t m_nSuffixRun = 0;
    int32_t m_bTriads = 1;
    // Kind 2: whether a zone lies on one side of the vessel (the scheme dialog answers).
    std::function<bool(const CTriad&)> m_fnTriadOnOneSide;
    std::function<bool(const CQuad&)> m_fnQuadOnOneSide;
    QListWidget* m_pExistList = nullptr;   // 1105
    QListWidget* m_pAllowedList = nullptr; // 1106
    int32_t m_nExistSel = -1;
    int32_t m_nAllowedSel = -1;

private:
    QString PointName(int k, bool oneSide) const;
    void FillExist();
    void FillAllowed();
    template <typename Z> void MoveOne(QListWidget* list, std::vector<Z>& from, std::vector<Z>& to, bool toExist);
    template <typename Z> void MoveAll(QListWidget* list, std::vector<Z>& from, std::vector<Z>& to, bool toExist);
};
