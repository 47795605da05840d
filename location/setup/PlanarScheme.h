// The planar scheme editor's model, without a window: the sensors on a rectangle of the scheme's
// width and height (planar plates, the unrolled wall of a vertical tank, flat pictures), the
// mapping between scheme millimetres and the drawing area's pixels, the reference points of typed
// offsets, typed moves with the tank-wall row steps, the default tank-wall layout, the import of
// sensor coordinates from a text file, and the zone editor over the zones the builder forms:
// browsing, deleting, the zones the operator may add and moving a zone's corner to another sensor.
#pragma once

#include "PlanarZoneBuilder.h"
#include "ZoneBasis.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CPlanarScheme : public CPlanarZoneBuilder
{
public:
    // ---- placement ----------------------------------------------------------------------------------
    // Pixels per millimetre for a drawing area of w by h pixels (the scheme leaves 10 pixels on the
    // left, 45 on the right, 25 on top and 30 at the bottom).
    void RecalcScale(int w, int h);
    // Pixel of a scheme point in the area, and the scheme point under a pixel of the area.
    QPoint ToScreen(int32_t x, int32_t y) const;
    ZPOINT FromScreen(int mx, int my) const;
    // The 10-pixel square round sensor i's marker holds the pixel (right and bottom edges excluded).
    bool HitsSensor(size_t i, QPoint mouse) const;
    // The first sensor (in point order) under the pixel; -1 for none.
    int SensorAt(QPoint mouse) const;
    // A pixel kept inside the scheme rectangle of an area of w by h pixels.
    static QPoint ClampToScheme(QPoint mouse, int w, int h);

    // ---- typed offsets ----------------------------------------------------------------------------
    // Reference r of the reference list: 0 the origin, 1..n the sensor at sensors[r - 1] (the channel
    // list's order of point positions), then the corners lower left, upper left, upper right, lower
    // right.
    ZPOINT ReferencePoint(int r, const std::vector<int>& sensors) const;
    enum EApply : int { APPLY_DONE = 0, APPLY_OUTSIDE = 1, APPLY_STEPS_OUTSIDE = 2 };
    // Sensor i to (x, y), then the tank-wall steps of every sensor (all x by m_nStepAll, y by
    // m_nUpperRow for odd channels and m_nLowerRow for even ones). APPLY_OUTSIDE: the position lies
    // off the rectangle and nothing moved; APPLY_STEPS_OUTSIDE: a step would leave the rectangle, so
    // the sensor took the position and the steps were undone.
    EApply ApplyPosition(size_t i, int32_t x, int32_t y);
    // The default layout of a tank wall without zones: even channels along the bottom, odd ones
    // along the top half a step further, the repeated first sensors one wall length further round.
    void TankWallLayout();

    // ---- import -------------------------------------------------------------------------------------
    struct SImport {
        bool opened = false;
        int taken = 0;
        QStringList skipped; // line numbers of refused lines, the header counted as 1
    };
    // ';' separates the fields of a ".csv" file, '|' those of others; the first line is a header.
    // Each line names a sensor ("5", "5(2)" channel 5 image 2, or its full name), then its x and y in
    // mm. Lines naming no sensor, with a field that is not a whole number, or placing the sensor off
    // the rectangle are skipped and reported; the sensors are not sorted and zones not rebuilt.
    SImport Import(const QString& path, const std::function<QString(int32_t channel, int32_t image)>& fullName);
    // The sensor a designation names among the points; -1 for none.
    static int FindSensor(const QString& field, const std::vector<CLocalPoint>& points,
                          const std::function<QString(int32_t channel, int32_t image)>& fullName);

    // ---- zone editor ------------------------------------------------------------------------------
    // Zones in the list of the current shape.
    uint32_t ZoneCount() const;
    // Point positions of zone z (3 or 4); empty when there is no such zone.
    std::vector<int32_t> ZonePoints(uint32_t z) const;
    // 1-based position of point p among the selected zone's points, 0 when it is none of them.
    int FindZoneCorner(int32_t p) const;
    void PrevZone();
    void NextZone();
    // Removes the selected zone; the one before it (the last after the first) is selected.
    void DeleteSelectedZone();
    // The selected zone's corner at point p goes to point j (sorted by channel again; a
    // quadrilateral's inner point found anew). False when j is already one of its points or no point.
    bool MoveCorner(int32_t p, int32_t j);
    // The selected zone's text: its points' names joined by "|".
    QString SelectedZoneText(const std::function<QString(int32_t channel, int32_t image)>& name) const;
    // The zones for the zone choice: those in use (candidates with the same points as a listed
    // zone) and the other candidates; generates the candidates when there are none.
    void SplitCandidates(std::vector<CTriad>* inUseT, std::vector<CTriad>* otherT, std::vector<CQuad>* inUseQ,
                         std::vector<CQuad>* otherQ);
    // The chosen zones back: the candidates with the same points as a chosen zone, listed by their
    // centres; the selected zone kept within the list.
    void TakeChosenZones(const std::vector<CTriad>& triads, const std::vector<CQuad>& quads);

    // ---- zones and the sensors they were made for -------------------------------------------------
    // The zones are made for the sensors as they stand now (the opening, new zones); so are the
    // zones chosen by hand (TakeChosenZones).
    void MarkZonesMade() { m_ZoneBasis.Take(m_aPoints, ZoneCount(), CZoneBasis::CornersOfZones(*this)); }
    // A corner of a zone of the current shape has moved since the zones were made.
    bool ZonesLeftBehind() const;

    uint32_t m_nChannels = 0;
    int32_t m_nSchemeWidth = 1000, m_nSchemeHeight = 1000;
    int32_t m_nLocType = 1; // 1 planar, 7 picture, 9 tank wall
    ZPOINT m_ptOrigin{0, 0};
    int32_t m_nStepAll = 0, m_nLowerRow = 0, m_nUpperRow = 0;
    uint32_t m_nSelZone = 0;
    double m_dScaleX = 1, m_dScaleY = 1;

private:
    CZoneBasis m_ZoneBasis;
};
