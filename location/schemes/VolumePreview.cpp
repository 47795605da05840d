/*
 * Draws sensor balls on a box grid, a cylinder or a sphere with fixed-function OpenGL, then writes
 * their names over the picture. A frame runs through paintGL: it sets the projection, draws the
 * balls while collecting label positions in scene coordinates, draws the surface filled and as
 * wire, and uses a depth-only pass to drop hidden labels. Scale, turn and sensor positions are
 * read from m_Scene in each frame, so RenderScene only has to change the turn and ask for a
 * repaint. The order within a frame matters, because the labels are projected with the matrices
 * that placed the balls, and the painter comes last.
 */
#include "VolumePreview.h"

#include "common/TextField.h"

#include <QPainter>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

CVolumePreview::CVolumePreview(QWidget* parent) : QOpenGLWidget(parent)
{
    // A sphere of radius 1.1 seen from distance 20 fills the view.
    m_dFieldOfView = 2 * std::atan2(1.1, 20.0) * 180 / M_PI;
    setMinimumSize(200, 160);
}

// The turns add up without wrapping, which glRotatef accepts. update() only schedules a paint, so
// several calls before the next frame give one picture with their sum.
void CVolumePreview::RenderScene(int dx, int dy, int dz)
{
    m_Scene.m_fRotX += float(dx);
    m_Scene.m_fRotY += float(dy);
    m_Scene.m_fRotZ += float(dz);
    update();
}

void CVolumePreview::initializeGL()
{
    // A true result ends the setup here, and paintGL then shows plain black instead of drawing.
    if (!m_Surface.Check(this, context()))
        return;
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_FLAT);
    glEnable(GL_CULL_FACE);
    glEnable(GL_POINT_SMOOTH);
}

void CVolumePreview::Projection(int w, int h)
{
    const CVolumeScene& s = m_Scene;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (s.m_nType == CVolumeScene::SCENE_VOLUME) {
        const int m = std::min(w, h);
        glViewport((w - m) / 2, (h - m) / 2, m, m);
        // Equal margins centre the box face in a square as wide as the diagonal plus 1, so the box
        // keeps its scale however it is turned. With L = 300, W = 400, H = 0, D is 501 and ex is
        // 100.5, so x runs from -100.5 to 400.5.
        const double D = s.m_fSceneSize, ex = (D - s.m_nD1) / 2, ey = (D - s.m_nD2) / 2;
        glOrtho(-ex, D - ex, -ey, D - ey, -1.5 * D, 2.5 * D);
    } else if (s.m_nType == CVolumeScene::SCENE_CYLINDER) {
        glViewport(0, 0, w, h);
        const double h0 = s.m_dOrtho;
        // The vessel's axis gets the half-size h0 and the other direction is scaled by the
        // window's aspect, so the circles stay round.
        if (!s.m_bVertical)
            glOrtho(-h0, h0, -double(h) * h0 / w, double(h) * h0 / w, -h0, h0);
        else
            glOrtho(-double(w) * h0 / h, double(w) * h0 / h, -h0, h0, -h0, h0);
    } else {
        glViewport(0, 0, w, h);
        gluPerspective(m_dFieldOfView, double(w) / h, 1.0, 30.0);
    }
    glMatrixMode(GL_MODELVIEW);
}

// Draws shell and heads along z, each pulled in by t so that the wire and the filled surface lie
// at different depths. The matrix is back at the vessel's centre on return.
void CVolumePreview::DrawCylinder(void* quadric, double t, bool wire)
{
    GLUquadric* q = static_cast<GLUquadric*>(quadric);
    const CVolumeScene& s = m_Scene;
    const double Ls = s.m_fSceneSize, Rs = s.m_dSceneRadius;
    const GLdouble left[4] = {0, 0, -1, t - Ls / 2}, right[4] = {0, 0, 1, t - Ls / 2};
    const float dL = s.m_fDepthLeft, dR = s.m_fDepthRight, rhoL = s.m_fSphereLeft, rhoR = s.m_fSphereRight;
    // A shallow dome is a small cap of a large sphere, so the stacks grow with rho / d to leave
    // enough of them inside the cap: a hemisphere gets 12, rho / d = 5 gets 60.
    auto stacks = [](float rho, float d) { return std::clamp(int(rho / d) * 12, 12, 600); };
    glTranslated(0, 0, t - Ls / 2);
    gluCylinder(q, Rs - t, Rs - t, Ls - 2 * t, 50, 50);
    glTranslated(0, 0, Ls / 2 - t); // the centre
    // The filled pass always closes both ends; the wire pass leaves out an end that has no arc.
    const bool drawLeft = !wire || s.m_nArcLeft != 0, drawRight = !wire || s.m_nArcRight != 0;
    if (drawLeft) {
        if (dL > 0) {
            // OpenGL fixes a clip plane with the matrix current at this call, so it has to be set
            // at the centre, before the move to the sphere. It keeps z <= t - Ls / 2, the part
            // beyond the shell's left end.
            glClipPlane(GL_CLIP_PLANE0, left);
            glEnable(GL_CLIP_PLANE0);
            // Puts the sphere's outermost point at -(Ls / 2 + dL), so the cap rises exactly dL
            // above the shell's end.
            const double zc = rhoL - (Ls / 2 + dL);
            glTranslated(0, 0, zc);
            gluSphere(q, rhoL - t, 50, stacks(rhoL, dL));
            glTranslated(0, 0, -zc);
            glDisable(GL_CLIP_PLANE0);
        } else {
            // gluDisk faces +z, but this end must face -z. Without the inside orientation, face
            // culling would drop the filled disk when seen from outside.
            glTranslated(0, 0, t - Ls / 2);
            if (!wire)
                gluQuadricOrientation(q, GLU_INSIDE);
            gluDisk(q, 0, Rs - t, 50, 12);
            gluQuadricOrientation(q, GLU_OUTSIDE);
            glTranslated(0, 0, Ls / 2 - t);
        }
    }
    if (drawRight) {
        if (dR > 0) {
            glClipPlane(GL_CLIP_PLANE1, right);
            glEnable(GL_CLIP_PLANE1);
            const double zc = (Ls / 2 + dR) - rhoR;
            glTranslated(0, 0, zc);
            gluSphere(q, rhoR - t, 50, stacks(rhoR, dR));
            glTranslated(0, 0, -zc);
            glDisable(GL_CLIP_PLANE1);
        } else {
            glTranslated(0, 0, Ls / 2 - t);
            gluDisk(q, 0, Rs - t, 50, 12);
            glTranslated(0, 0, t - Ls / 2);
        }
    }
}

void CVolumePreview::paintEvent(QPaintEvent* event)
{
    QOpenGLWidget::paintEvent(event);
    // Without a context the toolkit never initialises the surface: the failure is told here.
    m_Surface.Check(this, context());
}

void CVolumePreview::paintGL()
{
    if (m_Surface.Failed()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    const int w = int(width() * dpr), h = int(height() * dpr);
    // Projection divides by both w and h, so an empty widget has to leave before it.
    if (h < 1 || w < 1)
        return;
    Projection(w, h);
    const CVolumeScene& s = m_Scene;
    const bool volume = s.m_nType == CVolumeScene::SCENE_VOLUME, sphere = s.m_nType == CVolumeScene::SCENE_SPHERE;
    const uint32_t bg = m_crBackground;
    glClearColor(float(bg & 0xFF) / 255, float((bg >> 8) & 0xFF) / 255, float((bg >> 16) & 0xFF) / 255, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Depth test, lighting and culling are switched on again in each frame because the end of the
    // previous one switched them off for the painter.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHT1);
    // Light 1 has no diffuse or specular light by default, unlike light 0, so the box picture
    // shows practically by its emission alone.
    glEnable(volume ? GL_LIGHT1 : GL_LIGHT0);
    glEnable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
    GLUquadric* q = gluNewQuadric();
    gluQuadricDrawStyle(q, GLU_FILL);
    if (sphere) {
        glTranslatef(0, 0, -20);
    } else if (volume) {
        glTranslated(s.m_nD1 / 2.0, s.m_nD2 / 2.0, s.m_nD3 / 2.0);
        glTranslatef(0, 0, -20);
    }
    // OpenGL applies the last call to the points first: they turn about Z, then Y, then X.
    glRotatef(s.m_fRotX, 1, 0, 0);
    glRotatef(s.m_fRotY, 0, 1, 0);
    glRotatef(s.m_fRotZ, 0, 0, 1);

    struct SPending {
        double x, y, z;
        QString text;
    };
    std::vector<SPending> labels;
    const float grey3[4] = {0.3f, 0.3f, 0.3f, 1}, none[4] = {0, 0, 0, 1};
    const float* emission = volume ? grey3 : none;
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    if (volume) {
        // The box turns about its centre; a grid of five planes on each axis.
        const double L = s.m_nD1, W = s.m_nD2, H = s.m_nD3, D = s.m_fSceneSize, e = -0.005 * D;
        glTranslated(-L / 2, -W / 2, -H / 2);
        auto loop = [&](const int v[4][3], double value) {
            // The first corner of each loop carries its label, moved slightly out of the box. With
            // L = 1000 the planes stand at x = 0, 250, 500, 750 and 1000.
            glBegin(GL_LINE_LOOP);
            for (int k = 0; k < 4; ++k)
                glVertex3i(v[k][0], v[k][1], v[k][2]);
            glEnd();
            labels.push_back({v[0][0] + e, v[0][1] + e, v[0][2] + e, m_fnLength ? m_fnLength(value) : QString()});
        };
        for (int i = 0; i <= 4; ++i) {
            const int x = RoundToInt(L * i / 4), y = RoundToInt(W * i / 4), z = RoundToInt(H * i / 4);
            const int iw = int(W), ih = int(H), il = int(L);
            const int vx[4][3] = {{x, 0, 0}, {x, iw, 0}, {x, iw, ih}, {x, 0, ih}};
            const int vy[4][3] = {{0, y, 0}, {il, y, 0}, {il, y, ih}, {0, y, ih}};
            const int vz[4][3] = {{0, 0, z}, {0, iw, z}, {il, iw, z}, {il, 0, z}};
            loop(vx, x);
            loop(vy, y);
            loop(vz, z);
        }
    }
    // The sensors, glowing in their channels' colours.
    if (m_pPoints)
        for (const CLocalPoint3D& p : *m_pPoints) {
            const CVolumeScene::SPoint P = s.ScenePoint(p.nX, p.nY, p.nZ);
            glTranslated(P.x, P.y, P.z);
            const float c[4] = {float(p.nColor & 0xFF) / 255, float((p.nColor >> 8) & 0xFF) / 255,
                                float((p.nColor >> 16) & 0xFF) / 255, 1};
            glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
            gluSphere(q, s.m_dBallRadius, 10, 10);
            // Each move is undone, so the matrix read after the loop is the one in which the
            // stored label positions are given.
            glTranslated(-P.x, -P.y, -P.z);
            const QString name = m_fnName ? m_fnName(p.nChannel) : QString();
            if (sphere)
                labels.push_back({1.06 * P.x - 0.01, 1.06 * P.y - 0.01, 1.06 * P.z - 0.01, name});
            else
                labels.push_back({P.x + 0.01, P.y + 0.01, P.z + 0.01, name});
        }
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    GLdouble model[16], proj[16];
    GLint view[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, view);
    // The surface: filled, then its wire.
    auto surface = [&](bool wire) {
        // The wire lies just outside the filled surface (radius 0.998 against 0.996), so the depth
        // test does not let the fill swallow it.
        gluQuadricDrawStyle(q, wire ? GLU_LINE : GLU_FILL);
        if (sphere) {
            gluSphere(q, wire ? 0.998 : 0.996, wire ? 50 : 100, wire ? 50 : 100);
        } else {
            glPushMatrix();
            DrawCylinder(q, wire ? 0.002 : 0.004, wire);
            glPopMatrix();
        }
    };
    if (!volume) {
        const float diffuse[4] = {0.4f, 0.4f, 0.4f, 1}, dark[4] = {0.1f, 0.1f, 0.1f, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        surface(false);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, dark);
        surface(true);
    }
    // The names the shell or the sphere hides are not written: the filled surface alone goes into
    // the depth buffer (the balls must not hide their own names), and a name whose place lies
    // behind it as seen is left out. The box hides nothing.
    m_arrLabels.clear();
    if (!volume) {
        glClear(GL_DEPTH_BUFFER_BIT);
        // Only depth is wanted here, so the colours already drawn stay. The mask must be opened
        // again afterwards, or the painter could write nothing.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        surface(false);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    static const GLdouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // With an identity model matrix the result is in eye space, where a larger z is nearer. Window
    // depth is not linear in perspective, so a margin in scene units could not be added to it.
    auto eyeZ = [&](double wx, double wy, double depth) {
        GLdouble ex = 0, ey = 0, ez = 0;
        gluUnProject(wx, wy, depth, identity, proj, view, &ex, &ey, &ez);
        return ez;
    };
    // A name stands up to a ball's offset inside the surface it lies on.
    const double margin = 0.05;
    for (const SPending& l : labels) {
        GLdouble wx, wy, wz;
        if (gluProject(l.x, l.y, l.z, model, proj, view, &wx, &wy, &wz) != GL_TRUE)
            continue;
        const int px = int(std::floor(wx)), py = int(std::floor(wy));
        // A label outside the viewport has no depth pixel to read and is kept untested.
        if (!volume && px >= view[0] && py >= view[1] && px < view[0] + view[2] && py < view[1] + view[3]) {
            GLfloat surface = 1;
            glReadPixels(px, py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &surface);
            // Depth 1 means no surface at this pixel. For a sphere at distance 20 the filled front
            // lies at about -19.004: a name on the far side at -21 is dropped, while one in front
            // at -18.95 stays.
            if (surface < 1 && eyeZ(px + 0.5, py + 0.5, surface) > eyeZ(px + 0.5, py + 0.5, wz) + margin)
                continue;
        }
        // OpenGL counts y from the bottom in device pixels, the painter from the top in widget
        // pixels. With h = 600, dpr = 2 and wy = 150, y becomes 225.
        m_arrLabels.push_back({QPointF(wx / dpr, (h - wy) / dpr), l.text});
    }
    gluDeleteQuadric(q);
    glPopMatrix();
    glFinish();
    // The names and grid values at their projected places, written by the painter, which needs the
    // fixed-function state of the picture switched off.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    QPainter painter(this);
    painter.setPen(volume ? QColor(200, 200, 200) : QColor(128, 128, 128));
    for (const SLabel& l : m_arrLabels)
        painter.drawText(l.pos, l.text);
}
