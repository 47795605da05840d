// The 3-D plot window: the surface that draws the plot model with the fixed-function pipeline
// (box axes with ticks, point clouds, histogram bars, located events and cells, sensor markers,
// the vessel model and a mesh), its two rotation scroll bars and the auto-rotation button, the
// mouse read-out, the context menu, copy, print and export. Texts over the picture are drawn with
// a painter after the GL pass, so Cyrillic captions show as they are.
#pragma once

#include "3DClientWnd.h"
#include "3DGraphModel.h"
#include "Views3DStrings.h"

#include "views/GLSurfaceCheck.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CGSetupDlg;
class QMenu;
class QOpenGLFramebufferObject;
class QPainter;
class QPushButton;
class QScrollBar;
class QTimer;

class C3DGraphWnd : public C3DClientWnd, public C3DGraphModel
{
    Q_OBJECT
public:
    explicit C3DGraphWnd(QWidget* parent = nullptr);
    ~C3DGraphWnd() override;

    // Background colour 0 gives the default 0x464646.
    bool Create(QWidget* parent, const QRect* rect, uint32_t backColour);

    // The scene is drawn again at the next paint.
    void Invalidate() override;
    // The points added to the point-cloud rows since the last picture are drawn over that
    // picture at the next paint, without drawing the scene again; without a kept picture (or with
    // bars) the scene is drawn whole.
    void DrawNewPoints();
    // Whole pictures drawn, point batches drawn over a kept picture, and paints of the window (a
    // whole picture, a batch, or the kept picture copied again).
    int m_nSceneRenders = 0;
    int m_nPointDraws = 0;
    int m_nPaints = 0;
    void UpdateLayout() override;
    void SetAxisFrameModes(int x, int y, int z);
    void SetCellGrid(int flag) { m_bCellGrid = flag; }

    // The picture as the copy command makes it: width rounded up to 4, white background; drawn
    // whether or not the window has painted yet. Null when GL cannot draw it.
    QImage RenderImage(int width, int height);
    // Copies the picture to the clipboard.
    void CopyToClipboard();
    // Prints the picture into a rectangle of a printer (or image) painter; false when it could not
    // be drawn.
    bool PrintGraph(QPainter* painter, const QRect& rect);
    // Asks for a file and writes the table (the sensor markers); a file that cannot be written is
    // reported.
    void ExportGraph();
    void ExportMarkerTable();
    // The items of the context menu, each with its command id as its data.
    void FillContextMenu(QMenu& menu);
    void ToggleAutoRotation();
    void ToggleAxis(int axis);
    // The window-parameters dialog: filled from the plot, run, and its results applied.
    void ShowProperties();
    void FillSetupDialog(CGSetupDlg& dlg);
    void ApplySetupDialog(const CGSetupDlg& dlg);
    bool AutoRotating() const { return m_bAutoRotate != 0; }

    // The texts under a client point: x, y and N (the frame's status-bar panes 1 to 3).
    void ReadOut(QPoint point, QString out[3]);
    QString FormatCoordText(const QString& prefix, double value);
    QString FormatCellInfo(int32_t x, int32_t y, int relative);

    // A text drawn over the picture: its anchor in framebuffer pixels (origin at the bottom left,
    // the text's baseline start), the text and its colour.
    struct SLabel {
        QPointF pos;
        QString text;
        QColor colour;
        double depth = 0; // window depth of the anchor (0 near, 1 far)
    };
    // The texts of the last painted picture.
    const std::vector<SLabel>& Labels() const { return m_arrLabels; }

    QScrollBar* m_pHScroll = nullptr;
    QScrollBar* m_pVScroll = nullptr;
    QPushButton* m_pToggle = nullptr;
    int m_bAutoRotate = 0;

    void UpdateZoom(bool reset) override;
    void DragToPoint(QPoint point) override;
    bool PickPoint(QPoint point) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Brings the kept picture of the scene (fbSize device pixels) up to date in the window's
    // context: the scene drawn whole when it changed, else the new points drawn over it; then
    // read back for the paint. Without a context or a picture the paint shows the background.
    void paintGL(const QSize& fbSize);
    // Viewport and projection for a target of the given size (copy/print: unzoomed).
    void SetupProjection(int width, int height, bool offscreen, int bottom);
    void RenderScene(bool offscreen);
    // The model-view placement of the scene: the sphere and the box moved back, the rotation by
    // the current angles, the box's origin at its corner.
    void PlaceScene();
    // A row's point in box units (g, f, e before the scale factors); false when it is not drawn.
    bool MapPoint(const C3DPointRow& row, const TAGPoint3D& pt, bool bars, double g[3]) const;
    // Draws a cloud point at its whole position unless the volume buffer has one there already.
    void DrawCloudPoint(const double g[3]);
    // The new points of the cloud rows over the kept picture (the scene's state set up as for a
    // whole picture).
    void DrawNewPointsGL();
    void DrawLabels(QPainter& painter, int height);
    QString PromptExportPath();
    void AddLabel(double x, double y, double z, const QString& text, const float rgb[3]);
    void AddLabel(double x, double y, double z, const QString& text, uint32_t colour);
    void DrawAxisTick(const double p[4][3], double value, int frameMode, int axis, bool labelled);
    void DrawBoxAxes();
    void DrawBottomAxes();
    void DrawData();
    // The vessel model, filled and with its wire overlay; only its filled surface with surfaceOnly.
    void DrawModel(bool surfaceOnly = false);
    // A mesh is loaded with faces to draw; DrawMesh draws its faces (in the emission set).
    bool HasMesh() const;
    void DrawMesh();
    // Takes away the texts that the model hides (those whose anchor lies behind its surface as
    // seen), as it hides the sensors behind it: the vessel's surface, or in the box and the mesh
    // view the mesh. Leaves only that surface in the depth buffer.
    void HideLabelsBehindModel();
    // The zones lit by alarms, each in the colour of its level, with its label.
    void DrawLitZones();
    void SetEmission(const float rgb[3]);
    void ScrollAction(bool vertical, int action);
    void SyncBars();
    void TurnAndRender(int dx, int dy, int dz);

    std::vector<SLabel> m_arrLabels;
    CGLSurfaceCheck m_Surface{v3dstr::IDS_GL_NO_PIXEL_FORMAT, v3dstr::IDS_GL_PIXEL_FORMAT_NOT_SET,
                              v3dstr::IDS_GL_NO_CONTEXT};
    // The picture of the scene without its texts, kept between paints with its depth so that new
    // points can be drawn over it; the paint copies it to the window and paints the texts over.
    std::unique_ptr<QOpenGLFramebufferObject> m_pScene;
    // The kept picture as the paint draws it (null while there is none).
    QImage m_imgScene;
    bool m_bSceneDirty = true;
    bool m_bNewPoints = false;
    int m_nViewport[4] = {0, 0, 0, 0};
    double m_dModel[16];
    double m_dProjection[16];
    QTimer* m_pTimer = nullptr;
    bool m_bEndPosted[2] = {false, false};
    int m_nPickedX = 0, m_nPickedY = 0;
};
