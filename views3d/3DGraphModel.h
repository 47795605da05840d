// The model of a 3-D plot window, without any drawing: per-channel rows of 3-D points
// (correlation clouds and histograms), located events with their density cells, sensor markers,
// an optional mesh, the model geometry of the vessel or box, the view state (angles, zoom, pan)
// and the rules that derive the axis ranges from the data. It also maps developed surface
// coordinates onto the model and screen points back onto the surface (picking). The GL window
// derives from it and draws what it holds.
#pragma once

#include "Views3DRecords.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class C3DScale;
class CKernel;
struct TAGLocCritData;

class C3DGraphModel
{
public:
    C3DGraphModel();
    virtual ~C3DGraphModel();
    C3DGraphModel(const C3DGraphModel&) = delete;
    C3DGraphModel& operator=(const C3DGraphModel&) = delete;

    // Redraw request; the window repaints, the plain model does nothing.
    virtual void Invalidate() {}

    // ---- Links -----------------------------------------------------------------------------
    CKernel* m_pKernel = nullptr;
    C3DScale* m_pScales[3] = {nullptr, nullptr, nullptr}; // owned by the view
    C3DCellSettings m_Cells;                              // the location display settings in force
    int32_t m_bLocationWnd = 0;                           // the owning view is a location window

    // ---- View state --------------------------------------------------------------------------
    int32_t m_rcClient[4] = {0, 0, 20, 20}; // left, top, right, bottom (pixels)
    double m_dZoom = 1.0;
    double m_dPanX = 0, m_dPanY = 0;
    int32_t m_nAxisFrame[3] = {1, 1, 1};
    int32_t m_bCellGrid = 0;
    int32_t m_nRotA = 0, m_nRotB = 0; // scroll-bar angles, degrees
    int32_t m_nGraphMode = GRAPH3D_NONE;
    int32_t m_nOrientation = 0;
    int32_t m_nPointStyle = POINT3D_CELLS;
    float m_a[6] = {0, 0, 0, 0, 0, 0}; // current/default about Y, X, Z (degrees)
    float m_fNear = 1.0f, m_fFar = 30.0f;
    float m_fExtent = 1.0f;       // model extent s
    double m_dScrollWidth = 17.0; // width of the rotation scroll bars (pixels)
    double m_dFieldOfView;        // degrees
    float m_fViewExtent = 1.0f;

    // ---- Located events and cells -------------------------------------------------------------
    int32_t m_bKept = 0;
    int32_t m_bRedrawPending = 0;
    std::vector<TAGPoint3D> m_arrPoints;
    std::vector<int32_t> m_arrSurface; // packed pairs (x, y): 2 entries per event
    uint32_t m_nLocated = 0, m_nKeptLocated = 0;
    uint32_t m_nTotal = 0, m_nKeptTotal = 0; // rows: the Y bin width
    uint32_t m_nMaxCell = 0, m_nKeptMax = 0; // rows: the X bin width
    std::vector<const TAGLocCritData*> m_arrLitZones; // zones of the location engine lit by alarms
    std::vector<TAGSensorMarker> m_arrMarkers;
    std::vector<std::array<int32_t, 3>> m_arrMarkerPlaces; // each marker's sensor as given (mm)
    double m_dMarkerSize = 0.01;
    int32_t m_nXMax = 0, m_nXMin = 0, m_nYMax = 0, m_nYMin = 0, m_nZMax = 0, m_nZMin = 0;
    int32_t m_nCellsX = 0, m_nCellsY = 0, m_nCellsZ = 0;
    std::vector<TAGLocal3DPixel> m_arrKeptPixels;
    std::vector<TAGLocal3DPixel> m_arrPixels;
    uint32_t m_crBack = 0x464646;
    float m_fBack[3];
    uint32_t m_crFrame = 0x787878;
    float m_fFrame[3];

    // ---- Model geometry -----------------------------------------------------------------------
    double m_dR = 1.0;                    // model radius
    double m_dK = 0, m_dK2 = 0, m_dG = 0; // sphere: quarter meridian, its half, sector width
    double m_dH1 = 0, m_dH2 = 0;          // head heights (cone: end radii, mm)
    float m_fD1 = 0, m_fD2 = 0;           // head depths (cone: d1 = axial height / slant)
    float m_fS1 = 0, m_fS2 = 0;           // head sphere radii (cone: end radii in model units)
    double m_dEX = 319.0, m_dEY = 319.0, m_dEZ = 319.0;
    float m_fLabelPos[3] = {0, 0, 0};
    double m_dClip[2][4] = {{0, 0, -1, 0}, {0, 0, 1, 0}};
    int32_t m_nX0 = 0, m_nY0 = 0;
    int32_t m_bReady = 0;
    int32_t m_nPickX = 0, m_nPickY = 0;

    // ---- Mesh ---------------------------------------------------------------------------------
    int32_t m_bMesh = 0;
    std::vector<float> m_arrVertices; // x, y, z per vertex
    std::vector<TAGMeshFace> m_arrFaces;
    QString m_strMesh;

    // ---- Rows ---------------------------------------------------------------------------------
    std::vector<C3DPointRow> m_arrRows;
    float m_fScale[3] = {1, 1, 1};
    int32_t m_nAxisMin[3] = {0, 0, 0};
    std::vector<uint8_t> m_arrVolume; // 320^3 bits while a volume cloud is shown

    // ---- Data operations ----------------------------------------------------------------------
    // Adds a point to a cloud row; true when a range bound of that row moved.
    bool AddPoint(unsigned row, double x, double y, double z);
    // Counts a value pair into a histogram row.
    void AddHistValue(unsigned row, int32_t x, int32_t y);
    // Counts a located event on a surface model (developed x, y in mm) / in a volume.
    void AddLocatedPixel(int32_t x, int32_t y, int redraw);
    void AddVolumePoint(int32_t x, int32_t y, int32_t z);
    void AddLitZone(const TAGLocCritData* zone);
    bool UpdateCloudRanges(C3DPointRow& row, double x, double y, double z);
    void UpdateHistRanges(C3DPointRow& row, double x, double y, double z);
    void UpdateAxisRanges();
    void SetAxisRange(int axis, int recompute, int32_t minimum, int32_t maximum);
    void CountPixel(uint32_t index);
    void RestoreLocation();
    void SetBackColor(uint32_t colour);
    void SetFrameColor(uint32_t colour);
    void ApplyGraphState(const TAG3DGraphState& state);
    void GetGraphState(TAG3DGraphState& state) const;
    void UpdateChannelColors();
    void UpdateShownChannels();
    void InvalidateIfPending();
    double Extent(int axis) const { return axis == 0 ? m_dEX : axis == 1 ? m_dEY : m_dEZ; }
    uint32_t RowCount() const { return uint32_t(m_arrRows.size()); }

    // ---- View angles and layout ----------------------------------------------------------------
    void SetGraphMode(int mode, int orientation);
    bool AxisTogglesDisabled() const { return !(m_nGraphMode == GRAPH3D_VOLUME && m_nOrientation == 0); }
    // Viewport (x from the left, y from the bottom, width, height) for a client of w x h pixels;
    // false when there is no room below the scroll bars.
    bool ViewportFor(int width, int height, int vp[4]) const;

    // ---- Projection and picking (3DGraphProject.cpp) ----------------------------------------
    void ProjectCylinder(TAGPoint3D& out, double x, double y) const;
    void ProjectSphere(TAGPoint3D& out, double x, double y) const;
    bool ProjectBottom(TAGPoint3D& out, double x, double y, int noClamp) const;
    void ProjectCone(TAGPoint3D& out, double x, double y) const;
    // The model point of developed (x, y) (origin offsets added) for the current graph mode.
    bool ProjectSurface(TAGPoint3D& out, int32_t x, int32_t y) const;
    bool PickCylinder(int qx, int qy, int32_t& outY, int32_t& outX, int center);
    bool PickBottom(int qx, int qy, int32_t& outY, int32_t& outX, int center);
    bool PickCone(int qx, int qy, int32_t& outY, int32_t& outX, int center);
    bool PickSphere(int qx, int qy, double& latitude, double& longitude);
    bool SphereHit(double a, double b, double radius, double* sinLongitude, double& sinLatitude) const;
    bool ZoomRect(int left, int top, int right, int bottom);
    // Where the renderer puts a model point in client pixels (x right, y down), for the
    // current angles, zoom and pan; false for a mode without a projection.
    // depth (when given) is positive on the side that faces the viewer.
    bool ModelToClient(const TAGPoint3D& p, double& qx, double& qy, double* depth = nullptr) const;

    // ---- Turning and export (3DGraphInteract.cpp) ---------------------------------------------
    // Scroll-bar notifications (the class library's codes).
    enum {
        SB_LINELEFT = 0,
        SB_LINERIGHT = 1,
        SB_PAGELEFT = 2,
        SB_PAGERIGHT = 3,
        SB_THUMBPOSITION = 4,
        SB_THUMBTRACK = 5,
        SB_ENDSCROLL = 8
    };
    // The new position of a bar (range 0..360) at position q after a notification.
    static int ScrollPosition(int code, int q, int given);
    // A notification of the vertical (A) or horizontal (B) bar; fills the turn (about X, Y, Z)
    // the model makes now, all 0 until the end of the scroll.
    void OnScroll(bool vertical, int code, int given, int turn[3]);
    // The increments about X, Y, Z that one degree on the vertical or horizontal bar means.
    void BarAxes(bool vertical, int turn[3], int degrees) const;
    // Adds rotation increments to the current angles, each kept in 0..360.
    void ApplyRotation(int dx, int dy, int dz);
    // One step of the auto-rotation: A and B advance by 1 and the model turns about both axes.
    void AutoRotateStep(int turn[3]);
    // Writes the rows (or the cells of a volume) as a UTF-16 table; ";" and unpadded fields
    // for a .csv name, tabs and 20-character fields otherwise. False when the file cannot be
    // written; then *osError (when given) holds the system's error of the failed step and
    // *error the file's own, for the caller's report. Nothing is left under the name then.
    bool ExportTable(const QString& path, int* osError = nullptr, int* error = nullptr) const;
    // Writes the sensor markers as a table of the same form: the channel, then X, Y and Z of the
    // sensor as the location group gave it (mm; developed coordinates and Z 0 on a vessel). False
    // when the file cannot be written (the errors as ExportTable gives them).
    bool ExportMarkers(const QString& path, int* osError = nullptr, int* error = nullptr) const;
    // The export commands' work on a chosen name: the table, a failure shown with the file error
    // of the step that failed. True when written.
    bool ExportGraphTo(const QString& path) const;
    bool ExportMarkersTo(const QString& path) const;
    int32_t m_nPendA = 0, m_nPendB = 0;

    // ---- Rows and mesh (3DGraphRows.cpp) -----------------------------------------------------
    void ResetPlot(int pointStyle);
    bool CreateFullLines(unsigned count, uint32_t binX, uint32_t binY, int cumulative, int summed);
    bool CreateLinesDiff(unsigned count, uint32_t capacity);
    void FreeRows();
    void ClearAccumulation(int hide);
    // Reads an ASE mesh; false when the file cannot be opened or is refused (a message is shown).
    bool LoadMesh(const QString& fileName);
    void FreeMesh();

    // ---- Location model and cells (3DGraphCells.cpp) ---------------------------------------
    bool PreparePixel(int32_t a, int32_t b, int32_t c, uint32_t n, const TAGSurfaceSensor* surface,
                      size_t surfaceCount, const TAGVolumeSensor* volume, size_t volumeCount, double e,
                      int32_t x0, int32_t y0, int32_t f, int32_t g, int32_t h1, int32_t h2, int32_t m);
    bool UpdateCellPercents();
    bool ClearLocation();
    void RemoveLitZone(const TAGLocCritData* zone);
    // What a lit zone shows, in model coordinates: the colour of its highest exceeded level (of its
    // first level when none is exceeded), its name formatted with its event count, where that
    // label stands, and its shape in that colour as quadrilaterals (four vertices each). The box
    // and the surface models have a shape; the others show nothing (false).
    struct SLitZone {
        uint32_t crColour = 0;
        QString strLabel;
        std::array<double, 3> label = {0, 0, 0};
        std::vector<std::array<double, 3>> quads;
    };
    bool LitZoneShape(const TAGLocCritData& zone, SLitZone& out) const;
    // Level (0..4) of a cell value and its colour.
    int CellLevel(uint32_t value) const;
    uint32_t LevelColor(uint32_t value) const { return m_Cells.crLevels[CellLevel(value)]; }
    uint32_t GetVolumeCellColor(uint32_t index) const;
    uint32_t GetSurfaceCellColor(uint32_t index) const;

protected:
    // Lays the plot out again (the window moves its controls and sets its projection).
    virtual void UpdateLayout() {}
    // Out of memory for a working table: the kernel's message.
    void MemFailed(const char* place, uint64_t bytes);
    bool ShownChannel(unsigned i) const;
    double AxisValueScale(int axis) const;
    void InitRowBounds(C3DPointRow& row) const;
    bool PickHeads(double t, double l, double o, int O, double G, int center, int32_t& outY, int32_t& outX,
                   double axial, double s);
    bool ZoomRectRecursive(int left, int top, int right, int bottom, int depth);
    bool PickAny(int qx, int qy, int32_t& outY, int32_t& outX, int center);
    // Writes a table as UTF-16 with its byte-order mark, replacing the file only when all of it
    // was written; a failure's system and file errors into *osError and *error (when given).
    static bool WriteUtf16Table(const QString& path, const QString& text, int* osError, int* error);
    // A failed export told with the error of its failed step (the name is not touched again).
    void ReportExportFailure(const QString& path, int osError, int error) const;
    // Screen offsets of a client point (already multiplied by the zoom).
    void ScreenOffsets(int qx, int qy, double& u, double& v) const;
};
