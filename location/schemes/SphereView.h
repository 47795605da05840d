// The rotating view of the combined sphere dialog: a shaded unit sphere with the sensors as small
// coloured spheres and their names, a wire grid, and (in the zone editor) the zones painted into
// an equirectangular texture wrapped round it. It turns by itself one degree per tick or by the
// turns the dialog hands it; it draws with the fixed-function pipeline and GLU.
#pragma once

#include "SchemeStrings.h"
#include "ZoneTexture.h"

#include "location/LocRecords.h"
#include "views/GLSurfaceCheck.h"

#include <QOpenGLWidget>
#include <QPointF>
#include <QTimer>

#include <functional>
#include <vector>

class QVector3D;

class CSphereView : public QOpenGLWidget
{
    Q_OBJECT
public:
    explicit CSphereView(QWidget* parent = nullptr);
    ~CSphereView() override;

    // Adds the turns (degrees) to the angles about X, Y and Z and draws again.
    void Render(float dx, float dy, float dz);
    // The texture changed (sensors, zones or the editor): uploaded before the next drawing.
    void TextureChanged() { m_bTextureDirty = true; update(); }
    void SetAutoRotation(bool on);
    bool AutoRotation() const { return m_Timer.isActive(); }

    float m_fAngleX = -90, m_fAngleY = 0, m_fAngleZ = -90;
    double m_dMarkerRadius = 0.012;
    int32_t m_nRadius = 1000;
    const std::vector<CLocalPoint>* m_pPoints = nullptr;
    std::function<QString(int32_t channel)> m_fnName;
    CZoneTexture m_Texture;
    QColor m_Background = Qt::black;
    // Ticks of the automatic rotation (each turns the view one degree about Z).
    std::function<void()> m_fnTick;

    // A sensor's name as the last frame wrote it: where its text starts (widget pixels) and the text.
    struct SLabel {
        QPointF pos;
        QString text;
    };
    // The names of the sensors on the near side of the sphere in the last frame.
    const std::vector<SLabel>& Labels() const { return m_arrLabels; }

protected:
    void initializeGL() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    // Whether the sphere hides point p (model coordinates) from the eye.
    static bool Hidden(const double model[16], const QVector3D& p);

    QTimer m_Timer;
    unsigned int m_nTexture = 0;
    bool m_bTextureDirty = true;
    double m_dFieldOfView;
    std::vector<SLabel> m_arrLabels;
    // The surface is checked when the preview first draws; without one it stays empty.
    CGLSurfaceCheck m_Surface{schemes::IDS_GL_NO_PIXEL_FORMAT, schemes::IDS_GL_PIXEL_FORMAT_NOT_SET,
                              schemes::IDS_GL_NO_CONTEXT};
};
