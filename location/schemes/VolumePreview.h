// The three-dimensional preview of the volumetric scheme dialog: the box with its coordinate grid,
// the cylindrical shell with flat or domed heads, or the sphere, with one coloured ball and one name
// per sensor, drawn with the fixed-function pipeline and GLU; the names and grid labels are written
// over the picture (Cyrillic names have no 8-bit glyphs). The scene's scale and the sensors' scene
// points are CVolumeScene's; the dialog turns the picture.
#pragma once

#include "SchemeStrings.h"
#include "VolumeScene.h"

#include "location/LocRecords.h"
#include "views/GLSurfaceCheck.h"

#include <QOpenGLWidget>
#include <QPointF>
#include <QString>

#include <functional>
#include <vector>

class CVolumePreview : public QOpenGLWidget
{
    Q_OBJECT
public:
    explicit CVolumePreview(QWidget* parent = nullptr);

    // Adds the turns (degrees) about X, Y and Z and draws again.
    void RenderScene(int dx, int dy, int dz);

    CVolumeScene m_Scene;
    const std::vector<CLocalPoint3D>* m_pPoints = nullptr;
    uint32_t m_crBackground = 0; // 0x00BBGGRR
    std::function<QString(int32_t channel)> m_fnName;
    std::function<QString(double mm)> m_fnLength; // a grid value in the current unit

    // A name or grid value written over the last picture: where (widget pixels, the text's baseline
    // start) and what. The names the shell or the sphere hides are not among them.
    struct SLabel {
        QPointF pos;
        QString text;
    };
    const std::vector<SLabel>& Labels() const { return m_arrLabels; }

protected:
    void initializeGL() override;
    void paintEvent(QPaintEvent* event) override;
    void paintGL() override;

private:
    void Projection(int w, int h);
    void DrawCylinder(void* quadric, double t, bool wire);
    double m_dFieldOfView;
    std::vector<SLabel> m_arrLabels;
    // The surface is checked when the preview first draws; without one it stays empty.
    CGLSurfaceCheck m_Surface{schemes::IDS_GL_NO_PIXEL_FORMAT, schemes::IDS_GL_PIXEL_FORMAT_NOT_SET,
                              schemes::IDS_GL_NO_CONTEXT};
};
