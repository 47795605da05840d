// CLGroupVol: location on a cylindrical vessel with optional elliptic heads (location type 2).
// The location map is the unrolled vessel: the shell a rectangle of length L by the circumference,
// each head a disc attached to its end (horizontally the axis along X; with a non-zero orientation
// along -Y). Triad and quad antennas are solved with the planar solvers; an antenna reaching into a
// head is solved in that head's frame, where the shell around the head is laid out in polar form
// around the head's centre, and the solution is taken back onto the map. With the arbitrary
// antenna every event is located on the vessel surface model.
#pragma once

#include "LGroup3.h"
#include "VesselModel.h"

class CLGroupVol : public CLGroup3
{
public:
    // Part codes in the image word of a sensor point.
    enum { PART_HEAD1 = 1, PART_HEAD2 = 2, PART_APEX1 = 3, PART_APEX2 = 4, PART_BOTH = 5 };

    CLGroupVol(CLocEnv& env, const QString& name, int number, int orientation);

    void CalculateAll() override;
    void PrepareModel() override;
    int LocateModel(int fromOscillograms, const uint32_t* channels, const uint32_t* hits,
                    uint32_t count) override;
    int SetupLocWindow(int reset, int role, int option) override;
    int SetupModelWindow() override;
    void GetTriadChannels(int32_t out[3], uint32_t i, int order) override;
    void GetQuadChannels(int32_t out[4], uint32_t i, int order) override;
    int LocateEvent(double d1, double d2, double d3, TAG_EV_DATA_OUT* h0, TAG_EV_DATA_OUT* h1,
                    TAG_EV_DATA_OUT* h2, TAG_EV_DATA_OUT* h3, uint32_t i0, uint32_t i1, uint32_t i2,
                    uint32_t i3, const int32_t* antenna, uint32_t antennaNumber) override;
    int CheckZone(const ZPOINT& p, uint32_t antenna) const override;

    void BuildHeadFrames();
    void ChooseFrame(uint32_t antenna);
    int IsOnShell(const ZPOINT& p) const;
    int Head1ToMap(ZPOINT* p, uint32_t antennaNumber);
    int Head2ToMap(ZPOINT* p, uint32_t antennaNumber);

    int32_t HeadLength1() const { return m_nH1; }
    int32_t HeadLength2() const { return m_nH2; }
    int FrameFlag() const { return m_bFrame1 ? 1 : (m_bFrame2 ? 2 : 0); }
    const CVesselModel& Model() const { return m_Model; }
    bool HasModel() const { return m_bModel; }

protected:
    ZPOINT RelativePosition(int32_t a, int32_t r) const override;

private:
    void ComputeHeadLengths();
    // The sensor point's part code.
    int32_t PartCode(int32_t point) const;
    bool HeadAntenna(uint32_t antenna) const;
    void WrapCirc(ZPOINT* p) const;
    int32_t m_bFrame1 = 0, m_bFrame2 = 0;
    int32_t m_nH1 = 0, m_nH2 = 0;
    std::vector<ZPOINT> m_Frame1, m_Frame2;       // per sensor
    std::vector<ZPOINT> m_Frame1Rel, m_Frame2Rel; // [i * N + j] = point i - point j
    int32_t m_nApex1 = -1, m_nApex2 = -1;
    double m_dRadius = 0, m_dShell = 0;
    int32_t m_bFramesBuilt = 0;
    CVesselModel m_Model;
    bool m_bModel = false;
    std::vector<CLocalPoint> m_ShownPoints;
};
