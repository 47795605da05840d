#include "SphereView.h"

#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QVector3D>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

CSphereView::CSphereView(QWidget* parent) : QOpenGLWidget(parent)
{
    // A sphere of radius 1.1 seen from distance 20 fills the view.
    m_dFieldOfView = std::atan2(1.1, 20.0) * 360 / M_PI;
    m_Timer.setInterval(5);
    connect(&m_Timer, &QTimer::timeout, this, [this] {
        if (m_fnTick)
            m_fnTick();
        Render(0, 0, 1);
    });
    setMinimumSize(200, 200);
}

CSphereView::~CSphereView()
{
    m_Timer.stop();
    if (m_nTexture && context()) {
        makeCurrent();
        glDeleteTextures(1, &m_nTexture);
        doneCurrent();
    }
}

void CSphereView::SetAutoRotation(bool on)
{
    if (on)
        m_Timer.start();
    else
        m_Timer.stop();
}

void CSphereView::Render(float dx, float dy, float dz)
{
    m_fAngleX += dx;
    m_fAngleY += dy;
    m_fAngleZ += dz;
    update();
}

void CSphereView::initializeGL()
{
    if (!m_Surface.Check(this, context()))
        return;
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glDepthFunc(GL_LEQUAL);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_CULL_FACE);
    glEnable(GL_POINT_SMOOTH);
    glGenTextures(1, &m_nTexture);
    glBindTexture(GL_TEXTURE_2D, m_nTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, CZoneTexture::kWidth, CZoneTexture::kHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    m_bTextureDirty = true;
}

void CSphereView::resizeGL(int w, int h)
{
    if (h < 1)
        return;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(m_dFieldOfView, double(w) / h, 1.0, 30.0);
    glMatrixMode(GL_MODELVIEW);
}

void CSphereView::paintEvent(QPaintEvent* event)
{
    QOpenGLWidget::paintEvent(event);
    // Without a context the toolkit never initialises the surface: the failure is told here.
    m_Surface.Check(this, context());
}

void CSphereView::paintGL()
{
    if (m_Surface.Failed()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    resizeGL(int(width() * dpr), int(height() * dpr));
    if (m_bTextureDirty) {
        glBindTexture(GL_TEXTURE_2D, m_nTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, CZoneTexture::kWidth, CZoneTexture::kHeight, GL_RGBA,
                        GL_UNSIGNED_BYTE, m_Texture.Bits());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4); // the names' glyph uploads read rows padded to 4 bytes
        m_bTextureDirty = false;
    }
    glClearColor(float(m_Background.redF()), float(m_Background.greenF()), float(m_Background.blueF()), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The names' painter of the last frame left its own state behind.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GLUquadric* q = gluNewQuadric();
    gluQuadricDrawStyle(q, GLU_FILL);
    glTranslatef(0, 0, -20);
    glRotatef(m_fAngleX, 1, 0, 0);
    glRotatef(m_fAngleY, 0, 1, 0);
    glRotatef(m_fAngleZ, 0, 0, 1);

    // The sensors, glowing in their channels' colours.
    std::vector<std::pair<QVector3D, QString>> labels;
    const double R = std::max(m_nRadius, 1);
    if (m_pPoints)
        for (const CLocalPoint& p : *m_pPoints) {
            const double s = std::sin(p.nY / R), m = std::sqrt(1 - std::min(s * s, 1.0));
            const float P[3] = {float(std::cos(p.nX / R) * m), float(std::sin(p.nX / R) * m), float(s)};
            glPushMatrix();
            glTranslatef(P[0], P[1], P[2]);
            const float c[4] = {float(p.nColor & 0xFF) / 255, float((p.nColor >> 8) & 0xFF) / 255,
                                float((p.nColor >> 16) & 0xFF) / 255, 1};
            glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
            gluSphere(q, m_dMarkerRadius, 10, 10);
            glPopMatrix();
            labels.emplace_back(QVector3D(P[0], P[1], P[2]) * 1.06f, m_fnName ? m_fnName(p.nChannel) : QString());
        }
    // The sphere with the zone texture, column 0 on longitude 0.
    const float none[4] = {0, 0, 0, 1}, grey[4] = {0.4f, 0.4f, 0.4f, 1}, dark[4] = {0.1f, 0.1f, 0.1f, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
    gluQuadricTexture(q, GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_nTexture);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.25f, 0, 0);
    glMatrixMode(GL_MODELVIEW);
    gluSphere(q, 0.996, 50, 50);
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_2D);
    // The grid.
    glMaterialfv(GL_FRONT, GL_DIFFUSE, dark);
    gluQuadricTexture(q, GL_FALSE);
    gluQuadricDrawStyle(q, GLU_LINE);
    gluSphere(q, 0.998, 50, 50);
    gluDeleteQuadric(q);

    // The names beside the sensors, at their projected places; those behind the sphere are hidden
    // by it, as the sensors are.
    GLdouble model[16], proj[16];
    GLint view[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, view);
    m_arrLabels.clear();
    for (const auto& [pos, name] : labels) {
        GLdouble wx, wy, wz;
        if (name.isEmpty() || Hidden(model, pos) ||
            gluProject(pos.x(), pos.y(), pos.z(), model, proj, view, &wx, &wy, &wz) != GL_TRUE)
            continue;
        m_arrLabels.push_back({QPointF(wx / dpr, (view[3] - wy) / dpr), name});
    }
    // The names are painted into the frame itself: a painter on the widget would, while the
    // dialog is grabbed (printed, copied), paint on the grab's surface and be covered by the frame.
    QOpenGLPaintDevice device(QSize(view[2], view[3]));
    device.setDevicePixelRatio(dpr);
    device.setDotsPerMeterX(logicalDpiX() / 0.0254); // the names as large as the dialog's texts
    device.setDotsPerMeterY(logicalDpiY() / 0.0254);
    QPainter painter(&device);
    painter.setFont(font());
    painter.setPen(QColor(128, 128, 128));
    for (const SLabel& l : m_arrLabels)
        painter.drawText(l.pos, l.text);
}

bool CSphereView::Hidden(const double model[16], const QVector3D& p)
{
    // The point in eye space, and the sphere's centre there; the eye sits at the origin.
    auto eye = [model](double x, double y, double z, int k) {
        return model[k] * x + model[4 + k] * y + model[8 + k] * z + model[12 + k];
    };
    const double q[3] = {eye(p.x(), p.y(), p.z(), 0), eye(p.x(), p.y(), p.z(), 1),
                         eye(p.x(), p.y(), p.z(), 2)};
    const double c[3] = {eye(0, 0, 0, 0), eye(0, 0, 0, 1), eye(0, 0, 0, 2)};
    const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    if (len <= 0)
        return false;
    // Where the line of sight to the point first meets the sphere, if it does before the point.
    const double b = (q[0] * c[0] + q[1] * c[1] + q[2] * c[2]) / len;
    const double disc = b * b - (c[0] * c[0] + c[1] * c[1] + c[2] * c[2] - 0.996 * 0.996);
    return disc >= 0 && b - std::sqrt(disc) < len;
}
