// The channel selection of the linear, planar, picture and tank-wall groups: every channel of the
// system is available and may be chosen more than once (each further use is a further image of the
// channel); the selected list shows each chosen channel once with its count. OK rebuilds the
// sensor points in channel order, each keeping the coordinates of the old point with the same
// channel and image number. For a picture the second radio switches to 3-D points.
#pragma once

#include "IdDialog.h"

#include "location/LocRecords.h"

#include <cstdint>
#include <vector>

class QListWidget;

class CSensorSelectDlg : public CIdDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 183;

    explicit CSensorSelectDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    void OnAdd();       // 1132: one more use of each highlighted available channel
    void OnRemove();    // 1134: one use less of each highlighted selected channel
    void OnAddAll();    // 1133
    void OnRemoveAll(); // 1135

    // The points OK makes from the counts (channel order, image numbers 0, 1, ...), with the
    // coordinates of the old points of the same channel and image.
    static std::vector<CLocalPoint> BuildPoints(const std::vector<int32_t>& counts, uint32_t channels,
                                                const std::vector<CLocalPoint>& old);
    static std::vector<CLocalPoint3D> BuildPoints3D(const std::vector<int32_t>& counts, uint32_t channels,
                                                    const std::vector<CLocalPoint3D>& old);

    std::vector<int32_t> m_pCounts; // uses per channel
    uint32_t m_nChannels = 0;
    uint32_t m_nPoints = 0;
    std::vector<CLocalPoint> m_aPoints;
    std::vector<CLocalPoint3D> m_aPoints3D;
    int32_t m_nType = 1;
    int32_t m_nAntennaChoice = 0;
    QListWidget* m_pSelList = nullptr;   // 1105
    QListWidget* m_pAvailList = nullptr; // 1106

    bool Uses3D() const { return m_nType == 7 && m_nAntennaChoice == 1; }

private:
    void FillSelected();
    void Change(QListWidget* list, bool selectedOnly, int by);
};
