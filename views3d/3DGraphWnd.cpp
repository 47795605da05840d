/*
 * Renders a turnable 3D plot with fixed-function OpenGL into a framebuffer, reads it back as an
 * image and paints that in the window. paintEvent calls paintGL when the picture is out of date;
 * paintGL draws the whole scene or adds new cloud points over the kept colour and depth. Scene
 * code queues texts as projected positions, which QPainter writes over the image. Scroll bars,
 * dragging, a timer and dialogs change shared angles and options, then mark the scene dirty. Copy
 * and print reuse the scene code and label list, so RenderImage ends by forcing a fresh window
 * picture.
 */
#include "3DGraphWnd.h"

#include "3DScale.h"
#include "Views3DStrings.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "files/FilePrompt.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "platform/Dialogs.h"
#include "views/GLSurfaceCheck.h"
#include "views/GSetupDlg.h"
#include "views/LengthUnits.h"
#include "views/ViewFrame.h"
#include "views/ViewStrings.h"
#include "views/WindowDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QSurfaceFormat>
#include <QTimer>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cerrno>
#include <cmath>

namespace
{

// Unpacks a colour with red in the low byte, then green, then blue; the top byte is ignored and
// alpha is fixed at 1. For 0xFF8000 this gives red 0, green 0.5 and blue 1, a blue tone and not an
// orange one.
void Floats(uint32_t c, float out[4])
{
    out[0] = float(c & 0xFF) / 255.0f;
    out[1] = float((c >> 8) & 0xFF) / 255.0f;
    out[2] = float((c >> 16) & 0xFF) / 255.0f;
    out[3] = 1.0f;
}

// Colours of channels without a kernel (tests, previews).
uint32_t FallbackChannelColour(unsigned i)
{
    // Red sits in the low byte, so 0xFFFF00 is cyan and 0x0080FF is orange.
    static const uint32_t kColours[] = {0x00FF00, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x0080FF, 0xFF8000};
    // The palette repeats: index 6 gets the colour of index 0 again.
    return kColours[i % std::size(kColours)];
}

} // namespace

C3DGraphWnd::C3DGraphWnd(QWidget* parent) : C3DClientWnd(parent)
{
    // The drawing code uses glBegin, the matrix stacks, fixed lighting and GLU quadrics, which a
    // core profile lacks, hence the compatibility profile. The format is set here, ahead of the
    // CreateContext() calls made when painting or copying.
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    setFormat(format);
    // The scroll bars' thickness, which the layout also uses for the corner button and paintGL
    // hands to the projection. Without a style it falls back to 17.
    m_dScrollWidth =
        QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 17;
}

C3DGraphWnd::~C3DGraphWnd()
{
    // Stopped first so that no tick turns or redraws a window that is being taken down.
    if (m_pTimer)
        m_pTimer->stop();
    // The framebuffer's GL objects belong to this window's context, so it is released here with
    // the context current and not left to the member's own destructor.
    makeCurrent();
    m_pScene.reset();
    doneCurrent();
}

// Marks the whole scene as out of date and schedules a paint. update() only posts the request, so
// several calls before the next paint cost one render; a repaint without the flag reuses the kept
// image.
void C3DGraphWnd::Invalidate()
{
    m_bSceneDirty = true;
    update();
}

// Asks for a cheap pass that adds the points which arrived since the last drawing, where the style
// allows it. The caller need not know which way is taken.
void C3DGraphWnd::DrawNewPoints()
{
    // Bars are drawn whole; clouds over the kept picture.
    if (!m_arrRows.empty() && m_nPointStyle != POINT3D_CLOUD) {
        Invalidate();
        return;
    }
    // Only a request: if the scene is dirty as well by the time of the paint, paintGL renders it
    // whole and drops this flag.
    m_bNewPoints = true;
    update();
}

// Builds the child controls and the default colours. Until it has run, the bar and button pointers
// are unset, which is why UpdateLayout and SyncBars test for them.
bool C3DGraphWnd::Create(QWidget* parent, const QRect* rect, uint32_t backColour)
{
    if (parent)
        setParent(parent);
    // A missing rectangle gives a 20 x 20 placeholder; UpdateLayout later fits the window to its
    // parent.
    setGeometry(rect ? *rect : QRect(0, 0, 20, 20));
    m_rcClient[0] = 0;
    m_rcClient[1] = 0;
    m_rcClient[2] = width();
    m_rcClient[3] = height();
    m_pHScroll = new QScrollBar(Qt::Horizontal, this);
    m_pVScroll = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {m_pHScroll, m_pVScroll}) {
        // The bars work in degrees, so their range is one full turn.
        bar->setRange(0, 360);
        bar->setPageStep(10);
    }
    // The horizontal bar stands for m_nRotB and the vertical one for m_nRotA. This pairing is
    // repeated in SyncBars and ScrollAction and has to stay the same in all three.
    m_pHScroll->setValue(m_nRotB);
    m_pVScroll->setValue(m_nRotA);
    // actionTriggered reports the operator's steps and drags but not setValue(), so positions set
    // by the program do not come back as turns.
    connect(m_pHScroll, &QScrollBar::actionTriggered, this, [this](int a) { ScrollAction(false, a); });
    connect(m_pVScroll, &QScrollBar::actionTriggered, this, [this](int a) { ScrollAction(true, a); });
    m_pToggle = new QPushButton(QStringLiteral(">"), this);
    m_pToggle->setCheckable(true);
    connect(m_pToggle, &QPushButton::clicked, this, [this] { ToggleAutoRotation(); });
    // Zero means "use the default grey", so a black background cannot be asked for through this
    // argument; SetBackColor has to be called for that.
    SetBackColor(backColour ? backColour : 0x464646);
    // The default frame colour follows the mode and orientation held at this moment, so changing
    // them after Create does not change it here.
    SetFrameColor(m_nGraphMode == GRAPH3D_VOLUME && m_nOrientation == 1 ? 0x242424 : 0x787878);
    show();
    return true;
}

// Stores how the ticks of the three axes are framed, as DrawAxisTick reads it: 0 draws no lines, 1
// draws two edges of the cross-section, other values draw the full rectangle. It does not ask for
// a redraw; the caller does.
void C3DGraphWnd::SetAxisFrameModes(int x, int y, int z)
{
    m_nAxisFrame[0] = x;
    m_nAxisFrame[1] = y;
    m_nAxisFrame[2] = z;
}

// ---- Layout ------------------------------------------------------------------------------------

void C3DGraphWnd::UpdateLayout()
{
    // Before the plot is ready there is nothing to lay out, and the geometry stays as Create left
    // it.
    if (!m_bReady)
        return;
    if (QWidget* p = parentWidget())
        setGeometry(p->contentsRect());
    const int W = width(), H = height();
    const int oldW = m_rcClient[2] - m_rcClient[0], oldH = m_rcClient[3] - m_rcClient[1];
    m_rcClient[0] = m_rcClient[1] = 0;
    m_rcClient[2] = W;
    m_rcClient[3] = H;
    // t and r are what remains of the width and height beside the bars. With 800 x 600 and bars of
    // 17, t is 783 and r is 583: the horizontal bar takes 783 x 17 at the bottom, the vertical one
    // 17 x 583 at the right, and the button the 17 x 17 corner.
    const int t = RoundToInt(W - m_dScrollWidth), r = RoundToInt(H - m_dScrollWidth);
    // Create makes the two bars and the button together, so testing one pointer covers the three.
    // The max() calls keep sizes from going negative in a window smaller than a bar.
    if (m_pHScroll) {
        m_pHScroll->setGeometry(0, r, std::max(0, t), std::max(0, H - r));
        m_pVScroll->setGeometry(t, 0, std::max(0, W - t), std::max(0, r));
        m_pToggle->setGeometry(t, r, std::max(0, W - t), std::max(0, H - r));
    }
    if (r >= 1 && m_bRubberBand && oldW > 0 && oldH > 0) {
        const double w = m_dScrollWidth;
        const bool byHeight = m_nGraphMode == GRAPH3D_SPHERE || m_nOrientation == 1;
        const double f = m_nGraphMode == GRAPH3D_VOLUME ? 1
                         : byHeight                     ? (H - w) / (oldH - w)
                                                        : (W - w) / (oldW - w);
        const int ocx = (m_rcBand[0] + m_rcBand[2]) / 2, ocy = (m_rcBand[1] + m_rcBand[3]) / 2;
        const int ncx = ocx * W / std::max(1, oldW), ncy = ocy * H / std::max(1, oldH);
        for (int i = 0; i < 4; i += 2) {
            m_rcBand[i] = RoundToInt((m_rcBand[i] - ocx + w / 2) * f + ncx - w / 2);
            m_rcBand[i + 1] = RoundToInt((m_rcBand[i + 1] - ocy + w / 2) * f + ncy - w / 2);
        }
    }
    Invalidate();
}

void C3DGraphWnd::resizeEvent(QResizeEvent* event)
{
    C3DClientWnd::resizeEvent(event);
    // A window squeezed to nothing keeps its last client rectangle, so no later step divides by or
    // lays out a zero size.
    if (width() <= 0 || height() <= 0)
        return;
    m_rcClient[2] = width();
    m_rcClient[3] = height();
    if (m_bReady)
        UpdateLayout();
}

// Refreshes the kept image if needed, then composes the window with QPainter: image, texts, rubber
// band. Uncovering the window or moving the band repaints from the kept image without a GL render.
void C3DGraphWnd::paintEvent(QPaintEvent*)
{
    ++m_nPaints;
    // The context is made when the window first paints; a surface that failed is told here, once.
    m_Surface.Check(this, CreateContext());
    // The framebuffer is sized in device pixels so that the picture is sharp on scaled screens:
    // 801 logical pixels at a ratio of 1.25 give 1001.
    const double dpr = devicePixelRatioF();
    const QSize fbSize(int(std::lround(width() * dpr)), int(std::lround(height() * dpr)));
    // The size test catches a resize or a move to a screen with another ratio even when neither
    // flag is set; paintGL then makes a new framebuffer and renders the scene whole.
    if (m_bSceneDirty || m_bNewPoints || m_imgScene.size() != fbSize)
        paintGL(fbSize);
    QPainter painter(this);
    // With no picture the window still shows its background colour; paintGL has emptied the label
    // list in that case, so no texts float over it.
    if (m_imgScene.isNull())
        painter.fillRect(rect(), QColor::fromRgbF(m_fBack[0], m_fBack[1], m_fBack[2]));
    else
        painter.drawImage(QPointF(0, 0), m_imgScene);
    // Label positions count from the bottom of the framebuffer, so its height is passed along to
    // turn them into window positions.
    DrawLabels(painter, fbSize.height());
    if (m_bRubberBand) {
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(RubberBand());
    }
    m_bRedrawPending = 0;
}

// Sets viewport and projection for the current mode and records the viewport for label projection
// and depth reads. Offscreen pictures show the whole model, without the window's pan and zoom in
// the orthographic vessel modes. It has to run before the scene is drawn, with the context
// current.
void C3DGraphWnd::SetupProjection(int width, int height, bool offscreen, int bottom)
{
    const double dpr = offscreen ? 1.0 : devicePixelRatioF();
    // Half the side of the orthographic view volume; the volume reaches from -h to h in depth too.
    const double h = m_fViewExtent;
    int vp[4] = {0, 0, width, height};
    const bool ortho =
        m_nGraphMode == GRAPH3D_CYLINDER || m_nGraphMode == GRAPH3D_BOTTOM || m_nGraphMode == GRAPH3D_CONE;
    if (offscreen) {
        const int W = width, H = height;
        // The offscreen orthographic volume is a cube, so its viewport must be square to keep
        // proportions. In an 800 x 600 picture, orientation 1 gets a 600 square that starts at x =
        // 100; otherwise an 800 square starts 100 below the bottom offset, and what falls outside
        // the picture is cut.
        if (ortho) {
            if (m_nOrientation == 1) {
                vp[0] = (W - H) / 2;
                vp[1] = bottom;
                vp[2] = vp[3] = H;
            } else {
                vp[0] = 0;
                vp[1] = (H - W) / 2 + bottom;
                vp[2] = vp[3] = W;
            }
        } else if (m_nGraphMode == GRAPH3D_SPHERE) {
            vp[0] = 0;
            vp[1] = bottom;
            vp[2] = W;
            vp[3] = H;
        } else {
            // The volume mode's window is a square too, so the largest centred square is used.
            const int s = std::min(W, H);
            vp[0] = (W - s) / 2;
            vp[1] = bottom + (H - s) / 2;
            vp[2] = vp[3] = s;
        }
    } else if (!ViewportFor(width, height, vp)) {
        // No usable viewport for this size: the matrices and m_nViewport stay as they were.
        return;
    }
    // The viewport is worked out in logical pixels and scaled here to the framebuffer's; offscreen
    // the factor is 1.
    for (int& v : vp)
        v = int(std::lround(v * dpr));
    glViewport(vp[0], vp[1], vp[2], vp[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Here t is the viewport's width and r its height, both held to at least 1 because they are
    // divided by below.
    const double t = std::max(1, vp[2]), r = std::max(1, vp[3]);
    switch (m_nGraphMode) {
    case GRAPH3D_CYLINDER:
    case GRAPH3D_BOTTOM:
    case GRAPH3D_CONE:
        if (offscreen) {
            glOrtho(-h, h, -h, h, -h, h);
        } else {
            // m_dZoom is the visible share, not a magnification: 0.5 halves the half-extent F and
            // so doubles the model on the screen. Orientation 0 fits F to the width, the other to
            // the height, and the remaining side follows the viewport's aspect. Depth keeps the
            // unzoomed h, so zooming in cuts nothing off in front or behind.
            const double F = h * m_dZoom, cx = m_dPanX, cy = m_dPanY;
            if (m_nOrientation == 0)
                glOrtho(cx - F, cx + F, cy - F * r / t, cy + F * r / t, -h, h);
            else
                glOrtho(cx - F * t / r, cx + F * t / r, cy - F, cy + F, -h, h);
        }
        break;
    case GRAPH3D_SPHERE:
        // The angle is the vertical opening in degrees; the sphere is seen from 20 units away, as
        // PlaceScene sets it.
        gluPerspective(m_dFieldOfView, t / r, m_fNear, m_fFar);
        break;
    case GRAPH3D_VOLUME: {
        // Centres the box in a square window of side m. With m = 100 and m_dEX = 60, c is 20, so
        // the window runs from -20 to 80 and the box's 0 to 60 lies in the middle. The depth range
        // is wider than the box so that its corners are not cut as it turns.
        const double m = m_fExtent, c = (m - m_dEX) / 2, d = (m - m_dEY) / 2;
        glOrtho(-c, m - c, -d, m - d, -1.5 * m, 2.5 * m);
        break;
    }
    default:
        break;
    }
    glMatrixMode(GL_MODELVIEW);
    // Read back after the scaling above: AddLabel and HideLabelsBehindModel need the viewport in
    // the framebuffer's own pixels.
    glGetIntegerv(GL_VIEWPORT, m_nViewport);
}

// ---- Painting ----------------------------------------------------------------------------------

void C3DGraphWnd::paintGL(const QSize& fbSize)
{
    // Brings m_imgScene up to date. A plot that is not ready still gets a picture, which is the
    // plain background.
    const bool ready = m_bReady && m_nGraphMode != GRAPH3D_NONE;
    // No picture this time: the next pass that has one draws the scene whole, with its texts.
    auto none = [this] {
        m_imgScene = QImage();
        m_arrLabels.clear();
        m_bNewPoints = false;
        m_bSceneDirty = true;
    };
    // A window whose surface failed stays without a picture.
    if (m_Surface.Failed() || fbSize.isEmpty() || !makeCurrent()) {
        none();
        return;
    }
    // A new framebuffer holds neither the old colours nor the old depth, so new points cannot be
    // added to it and the scene is marked for a whole render. The old one is dropped first, while
    // the context is current.
    if (!m_pScene || m_pScene->size() != fbSize) {
        m_pScene.reset();
        if (QOpenGLFramebufferObject::hasOpenGLFramebufferObjects())
            m_pScene = std::make_unique<QOpenGLFramebufferObject>(fbSize,
                                                                  QOpenGLFramebufferObject::CombinedDepthStencil);
        m_bSceneDirty = true;
    }
    // The failure path gives the context back as well; none() leaves the dirty flag set so that a
    // later paint tries again.
    if (!m_pScene || !m_pScene->isValid() || !m_pScene->bind()) {
        none();
        doneCurrent();
        return;
    }
    // A dirty scene takes precedence: a whole render includes the new points anyway. Otherwise
    // they are drawn over the colour and depth still held in the framebuffer.
    if (m_bSceneDirty) {
        // RenderScene clears for itself; this clear is what gives the background when the plot is
        // not ready.
        glClearColor(m_fBack[0], m_fBack[1], m_fBack[2], 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Rendering appends to the label list, so old entries must go first or the texts would
        // pile up. The branch for new points leaves the list alone, since it adds no texts.
        m_arrLabels.clear();
        if (ready) {
            SetupProjection(width(), height(), false, int(m_dScrollWidth));
            RenderScene(false);
            ++m_nSceneRenders;
        }
        m_bSceneDirty = false;
    } else if (m_bNewPoints && ready) {
        SetupProjection(width(), height(), false, int(m_dScrollWidth));
        DrawNewPointsGL();
        ++m_nPointDraws;
    }
    m_bNewPoints = false;
    // The next pass (new points, a copy, a print) starts from the plain fixed-function state.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    const float black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glViewport(0, 0, fbSize.width(), fbSize.height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    // The picture is opaque: whatever the scene left in the alpha channel is no transparency.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    // Only the colour buffer is cleared, with just alpha writable. The depth has to survive,
    // because DrawNewPointsGL tests new points against it in a later paint.
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_imgScene = m_pScene->toImage().convertToFormat(QImage::Format_RGB32);
    // With the ratio set, drawing the image at the origin covers the window's logical size
    // exactly.
    m_imgScene.setDevicePixelRatio(devicePixelRatioF());
    m_pScene->release();
    doneCurrent();
}

// Writes the queued texts with QPainter. GL positions are in framebuffer pixels counted from the
// bottom: at a ratio of 2 and a height of 1200, a label at (400, 200) lands at (200, 500) in the
// window.
void C3DGraphWnd::DrawLabels(QPainter& painter, int fbHeight)
{
    // A copy or print paints into an image rendered at ratio 1, so its positions are not scaled.
    const double dpr = painter.device() == this ? devicePixelRatioF() : 1.0;
    QFont font = painter.font();
    if (m_nGraphMode == GRAPH3D_BOTTOM)
        font.setPointSizeF(7.8);
    painter.setFont(font);
    for (const SLabel& l : m_arrLabels) {
        painter.setPen(l.colour);
        const QPointF p(l.pos.x() / dpr, (fbHeight - l.pos.y()) / dpr);
        painter.drawText(p, l.text);
    }
}

// Queues a text at a point of the scene by projecting it with the matrices in force now. So it
// must be called after SetupProjection, with the wanted placement on the modelview stack, and
// outside glBegin and glEnd, where the matrices cannot be read.
void C3DGraphWnd::AddLabel(double x, double y, double z, const QString& text, const float rgb[3])
{
    if (text.isEmpty())
        return;
    double model[16], projection[16], wx, wy, wz;
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // A point that cannot be projected gets no label.
    if (gluProject(x, y, z, model, projection, m_nViewport, &wx, &wy, &wz) != GL_TRUE)
        return;
    // The colour is clamped because QColor::fromRgbF accepts only 0 to 1. The window depth wz is
    // kept for HideLabelsBehindModel, which compares it with the model's surface.
    m_arrLabels.push_back({QPointF(wx, wy), text.left(255),
                           QColor::fromRgbF(std::clamp(rgb[0], 0.f, 1.f), std::clamp(rgb[1], 0.f, 1.f),
                                            std::clamp(rgb[2], 0.f, 1.f)),
                           wz});
}

void C3DGraphWnd::AddLabel(double x, double y, double z, const QString& text, uint32_t colour)
{
    float f[4];
    Floats(colour, f);
    AddLabel(x, y, z, text, f);
}

// With lighting on, glColor is ignored unless colour material is enabled, so plain colours are
// shown as emission, which no light or normal alters. The setting persists, so drawing code goes
// back to black when done; otherwise the next shape would be tinted.
void C3DGraphWnd::SetEmission(const float rgb[3])
{
    const float c[4] = {rgb[0], rgb[1], rgb[2], 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
}

// Draws the whole scene into the bound framebuffer, with SetupProjection already done and
// m_arrLabels emptied by the caller. Offscreen pictures get a white background in place of the
// window's colour.
void C3DGraphWnd::RenderScene(bool offscreen)
{
    glClearColor(offscreen ? 1.0f : m_fBack[0], offscreen ? 1.0f : m_fBack[1], offscreen ? 1.0f : m_fBack[2],
                 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_FLAT);
    glEnable(GL_CULL_FACE);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LIGHTING);
    // The vessel models are shaded by light 0. In volume mode the light stays off, so colours
    // there come from the emission.
    if (m_nGraphMode != GRAPH3D_VOLUME)
        glEnable(GL_LIGHT0);
    else
        glDisable(GL_LIGHT0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
    const float black[3] = {0, 0, 0};
    SetEmission(black);

    // Located points against the kept ones: 120 located and 120 kept reads "(120)", 150 located
    // with 120 kept reads "30(150)", and with none kept just "150".
    if (m_nGraphMode == GRAPH3D_VOLUME && m_nLocated) {
        const uint32_t n = m_nLocated, k = m_nKeptLocated;
        const QString text = n == k ? QStringLiteral("(%1)").arg(n)
                             : k    ? QStringLiteral("%1(%2)").arg(n - k).arg(n)
                                    : QString::number(n);
        // Queued before PlaceScene, while the modelview matrix is still the identity, so this text
        // stays in place when the model turns.
        AddLabel(m_fLabelPos[0], m_fLabelPos[1], m_fLabelPos[2], text, m_fFrame);
    }
    PlaceScene();
    if (m_nGraphMode == GRAPH3D_BOTTOM)
        DrawBottomAxes();
    if (m_nGraphMode == GRAPH3D_VOLUME && m_nOrientation == 0)
        DrawBoxAxes();
    // The emission is set here and not in DrawMesh, which is also called with colour writes off
    // just to fill the depth buffer.
    if (HasMesh()) {
        SetEmission(m_fFrame);
        DrawMesh();
        SetEmission(black);
    }
    // Sensor markers with the channel names just outside them.
    GLUquadric* quadric = gluNewQuadric();
    gluQuadricDrawStyle(quadric, GLU_FILL);
    for (const TAGSensorMarker& m : m_arrMarkers) {
        const float c[3] = {m.r, m.g, m.b};
        SetEmission(c);
        glTranslatef(m.x, m.y, m.z);
        // Scaled by m_dZoom as the orthographic half-extent is, so in those modes a marker keeps
        // its size on the screen when the operator zooms in.
        gluSphere(quadric, m_dMarkerSize * m_dZoom, 10, 10);
        // Undoes the shift for the next marker and for the label, whose position is given in the
        // model's coordinates.
        glTranslatef(-m.x, -m.y, -m.z);
        SetEmission(black);
        // Markers number channels from 1, the kernel call from 0. Without a kernel the number
        // itself is shown.
        const QString name = m_pKernel ? m_pKernel->H_GetChanString(UINT(m.nChannel - 1), 0, 1, -1)
                                       : QString::number(m.nChannel);
        // The name stands 6 percent farther from the origin than the marker: a marker at x = 100
        // gets its text at 106.
        AddLabel(1.06 * m.x, 1.06 * m.y, 1.06 * m.z, name, c);
    }
    gluDeleteQuadric(quadric);
    DrawData();
    if (m_nGraphMode != GRAPH3D_VOLUME)
        DrawModel();
    DrawLitZones();
    // Comes last because it can clear the depth buffer the drawing above depends on, and before
    // glPopMatrix because it redraws the model with the same placement.
    HideLabelsBehindModel();
    glPopMatrix();
    glFinish();
}

bool C3DGraphWnd::HasMesh() const
{
    return m_bMesh && !m_arrFaces.empty();
}

// Draws the mesh triangles in the current emission colour, with vertices in the box's coordinates.
// Also serves as the depth-only pass that decides which labels are hidden.
void C3DGraphWnd::DrawMesh()
{
    // The faces are seen from either side; a face that names a vertex the mesh lacks is left out.
    glDisable(GL_CULL_FACE);
    glBegin(GL_TRIANGLES);
    // Vertices are packed as x, y, z triples: 30 floats make 10 vertices, and face indices 0 to 9
    // are valid.
    const size_t nv = m_arrVertices.size() / 3;
    for (const TAGMeshFace& f : m_arrFaces) {
        if (f.a < 0 || f.b < 0 || f.c < 0 || size_t(f.a) >= nv || size_t(f.b) >= nv || size_t(f.c) >= nv)
            continue;
        glVertex3fv(&m_arrVertices[size_t(f.a) * 3]);
        glVertex3fv(&m_arrVertices[size_t(f.b) * 3]);
        glVertex3fv(&m_arrVertices[size_t(f.c) * 3]);
    }
    glEnd();
    // Callers draw their next shapes with culling on, so it is switched back.
    glEnable(GL_CULL_FACE);
}

// Removes labels whose anchor lies behind the model, by redrawing the model into an empty depth
// buffer and comparing depths at each anchor. The visible picture is not changed, but its depth
// content is replaced.
void C3DGraphWnd::HideLabelsBehindModel()
{
    // The vessel models hide what lies behind them; in the box and the mesh view the mesh does.
    const bool vessel = m_nGraphMode == GRAPH3D_CYLINDER || m_nGraphMode == GRAPH3D_SPHERE ||
                        m_nGraphMode == GRAPH3D_BOTTOM || m_nGraphMode == GRAPH3D_CONE;
    const bool mesh = m_nGraphMode == GRAPH3D_VOLUME && HasMesh();
    if (m_arrLabels.empty() || (!vessel && !mesh))
        return;
    // The model's surface (or the mesh) alone in the depth buffer: the sensor markers and the data,
    // drawn there too, stand on the surface and must not hide their own names.
    glClear(GL_DEPTH_BUFFER_BIT);
    // With colour writes off, the second drawing of the model fills only the depth buffer.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    if (vessel)
        DrawModel(true);
    else
        DrawMesh();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    double projection[16];
    // Unprojecting with the real projection and an identity modelview gives eye coordinates, so
    // the margin can be stated in model units. Raw depth values would not do: under the sphere's
    // perspective they are not proportional to distance.
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    static const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The distance from the eye of a window point, along the line of sight (the eye looks along -z).
    auto eyeZ = [&](double wx, double wy, double depth) {
        double ex = 0, ey = 0, ez = 0;
        gluUnProject(wx, wy, depth, identity, projection, m_nViewport, &ex, &ey, &ez);
        return ez;
    };
    // A text lies behind the model when the surface stands before its anchor by more than a hair
    // (a text on the surface, a lit zone's name, stays): a hundredth of the model's radius, or of
    // the box's diagonal.
    const double margin = 0.01 * (m_nGraphMode == GRAPH3D_SPHERE   ? 1.0
                                  : m_nGraphMode == GRAPH3D_VOLUME ? double(m_fExtent)
                                                                   : m_dR);
    std::erase_if(m_arrLabels, [&](const SLabel& l) {
        const int px = int(std::floor(l.pos.x())), py = int(std::floor(l.pos.y()));
        // An anchor outside the viewport, or at or beyond the depth limits, cannot be compared, so
        // its label is kept.
        if (px < m_nViewport[0] || py < m_nViewport[1] || px >= m_nViewport[0] + m_nViewport[2] ||
            py >= m_nViewport[1] + m_nViewport[3] || l.depth <= 0 || l.depth >= 1)
            return false;
        GLfloat surface = 1;
        glReadPixels(px, py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &surface);
        // 1 is the cleared value: the model does not cover this pixel and hides nothing.
        if (surface >= 1)
            return false;
        // Eye z grows towards the viewer. For the sphere, with its front near -19 and a margin of
        // 0.01, a label behind it at -21 is removed, as -19 is greater than -20.99; one in front
        // at -18.94 stays.
        return eyeZ(px + 0.5, py + 0.5, surface) > eyeZ(px + 0.5, py + 0.5, l.depth) + margin;
    });
}

void C3DGraphWnd::DrawLitZones()
{
    const float black[3] = {0, 0, 0};
    // A zone is seen from either side, whichever way round the operator gave its points.
    glDisable(GL_CULL_FACE);
    SLitZone shape;
    for (const TAGLocCritData* zone : m_arrLitZones) {
        // An empty entry or a zone without a shape in this mode is passed over.
        if (!zone || !LitZoneShape(*zone, shape))
            continue;
        float rgb[4];
        Floats(shape.crColour, rgb);
        SetEmission(rgb);
        // The points come four to a quad. A zone with no quads still gets its text.
        if (!shape.quads.empty()) {
            glBegin(GL_QUADS);
            for (const auto& p : shape.quads)
                glVertex3dv(p.data());
            glEnd();
        }
        AddLabel(shape.label[0], shape.label[1], shape.label[2], shape.strLabel, rgb);
    }
    SetEmission(black);
    glEnable(GL_CULL_FACE);
}

// Puts the model in place for drawing. RenderScene and DrawNewPointsGL share it, so points added
// later land exactly where a whole render would put them.
void C3DGraphWnd::PlaceScene()
{
    if (m_nGraphMode == GRAPH3D_SPHERE) {
        // UpdateZoom works out the sphere's opening angle for this distance of 20; change one and
        // the other has to follow.
        glTranslated(0, 0, -20);
    } else if (m_nGraphMode == GRAPH3D_VOLUME) {
        // GL applies the last call first: the box is moved so that its middle is at the origin,
        // turned there, and moved back to its middle, where SetupProjection centres the window.
        // Otherwise it would swing about its corner.
        glTranslated(m_dEX / 2, m_dEY / 2, m_dEZ / 2);
        glTranslated(0, 0, -20);
    }
    // The angles are in degrees. Reordering these three calls would change what each angle means
    // on the screen.
    glRotated(m_a[2], 1, 0, 0);
    glRotated(m_a[0], 0, 1, 0);
    glRotated(m_a[4], 0, 0, 1);
    // The box spans [0, EX] x [0, EY] x [0, EZ].
    if (m_nGraphMode == GRAPH3D_VOLUME)
        glTranslated(-m_dEX / 2, -m_dEY / 2, -m_dEZ / 2);
}

// Draws one tick as a cross-section of the box through four corners, and its value at p[0], the
// corner on the axis. With frame mode 0 no line is drawn, but the value can still be shown.
void C3DGraphWnd::DrawAxisTick(const double p[4][3], double value, int frameMode, int axis, bool labelled)
{
    // Two edges only, from p[3] over p[0] to p[1]. The loop passes p[0] again on its way back, so
    // closing it retraces the edges and does not draw the diagonal from p[1] to p[3].
    if (frameMode == 1) {
        glBegin(GL_LINE_LOOP);
        glVertex3dv(p[3]);
        glVertex3dv(p[0]);
        glVertex3dv(p[1]);
        glVertex3dv(p[0]);
        glEnd();
    } else if (frameMode != 0) {
        glBegin(GL_LINE_LOOP);
        for (int i = 0; i < 4; ++i)
            glVertex3dv(p[i]);
        glEnd();
    }
    const C3DScale* s = m_pScales[axis];
    if (!labelled || !s || !s->IsShown())
        return;
    QString text;
    // Lengths are written in the units the program is set to; other axes show the value times the
    // scale's own factor.
    if (s->m_bLengthAxis) {
        CLengthUnits units;
        units.Update();
        text = units.FormatLength(value, 0);
    } else {
        const double P = s->m_dValueScale * value;
        if (std::fabs(P) < 1000000) {
            text = QString::number(P, 'f', std::max(0, s->m_nDecimals));
        } else {
            // From a million on, the text uses powers of a thousand to stay short: 25000000 gives
            // k = 2 and reads "25.E6".
            const int k = int(std::log10(std::fabs(P)) / 3);
            text = QString::asprintf("%.0f.E%d", P / std::pow(10.0, 3 * k), 3 * k);
        }
    }
    // Moves the text half a percent of the box's extent away from the corner so that it does not
    // sit on the line.
    const double e = 0.005 * m_fExtent;
    float rgb[4];
    Floats(s->m_Data.crScale, rgb);
    AddLabel(p[0][0] - e, p[0][1] - e, p[0][2] - e, text, rgb);
}

// Draws ticks, values and titles for the three box axes, then the cell grid if wanted. Tick
// positions use the same mapping as MapPoint, so a point and the tick of the same value meet; a
// change to one has to be made in the other.
void C3DGraphWnd::DrawBoxAxes()
{
    // Refreshes the unpacked frame colour, which the grid below and the mesh drawn afterwards use.
    Floats(m_crFrame, m_fFrame);
    const double E[3] = {m_dEX, m_dEY, m_dEZ};
    const double s = m_fExtent;
    for (int a = 0; a < 3; ++a) {
        const C3DScale* sc = m_pScales[a];
        // An axis without a scale is drawn grey with six divisions and no values.
        float colour[4] = {0.5f, 0.5f, 0.5f, 1};
        if (sc)
            Floats(sc->m_Data.crScale, colour);
        SetEmission(colour);
        auto tickPoints = [&](double q, double p[4][3]) {
            const double X = E[0], Y = E[1], Z = E[2];
            // The cross-section at distance q along axis a. Its first corner lies on the axis
            // itself, which is where DrawAxisTick puts the value and where the title is measured
            // from.
            const double pts[3][4][3] = {{{q, 0, 0}, {q, Y, 0}, {q, Y, Z}, {q, 0, Z}},
                                         {{0, q, 0}, {X, q, 0}, {X, q, Z}, {0, q, Z}},
                                         {{0, 0, q}, {0, Y, q}, {X, Y, q}, {X, 0, q}}};
            std::memcpy(p, pts[a], sizeof(double) * 12);
        };
        double p[4][3];
        double last[3] = {0, 0, 0};
        const int n = sc ? std::max(1, sc->m_Data.nDivisions) : 6;
        // Logarithmic ticks need a range that starts at 1 or more and is not empty; otherwise the
        // even divisions below are used.
        if (sc && sc->IsLog() && sc->m_Data.nFrom >= 1 && sc->m_Data.nTo > sc->m_Data.nFrom) {
            const int mn = sc->m_Data.nFrom, mx = sc->m_Data.nTo;
            // The range is widened to whole decades: 5 to 2000 gives 1 to 10000, four decades.
            // Multiples outside the set range are then skipped, which leaves 5 to 9, 10 to 90, 100
            // to 900, 1000 and 2000.
            const int b0 = RoundToInt(std::pow(10.0, std::floor(std::log10(double(mn)))));
            const int t0 = RoundToInt(std::pow(10.0, std::ceil(std::log10(double(mx)))));
            const int decades = RoundToInt(std::log10(double(t0 / std::max(1, b0))));
            double base = b0;
            for (int d = 0; d < decades; ++d, base *= 10) {
                for (int mult = 1; mult <= 9; ++mult) {
                    const double v = mult * base;
                    if (RoundToInt(v) < mn || RoundToInt(v) > mx)
                        continue;
                    const double q =
                        (std::log10(v) * sc->m_dLogA + sc->m_dLogB - m_nAxisMin[a]) * m_fScale[a];
                    tickPoints(q, p);
                    // Only the decade values carry a number (10, 100 and 1000 for the range 5 to
                    // 2000); the ticks between are bare lines.
                    DrawAxisTick(p, v, m_nAxisFrame[a], a, mult == 1);
                    std::memcpy(last, p[0], sizeof(last));
                }
            }
        } else {
            // The set divisions, each tick labelled with its value.
            for (int j = 0; j <= n; ++j) {
                // Evenly spaced positions, and the value found by running the data mapping
                // backwards. With a length of 200, a scale of 2, a minimum of 50 and four
                // divisions, tick 1 is at 50 and stands for 75.
                const double q = j * E[a] / n;
                const double v = j * E[a] / m_fScale[a] / n + m_nAxisMin[a];
                tickPoints(q, p);
                DrawAxisTick(p, v, m_nAxisFrame[a], a, true);
                std::memcpy(last, p[0], sizeof(last));
            }
        }
        if (sc && sc->IsShown()) {
            static const char* const kTitles[3] = {"X", "Y", "Z"};
            // The title goes 2 percent of the extent beyond the last tick along its own axis and
            // slightly outwards on the other two.
            double off[3] = {-0.005 * s, -0.005 * s, -0.005 * s};
            off[a] = 0.02 * s;
            AddLabel(last[0] + off[0], last[1] + off[1], last[2] + off[2], QString::fromLatin1(kTitles[a]),
                     colour);
        }
    }
    // The grid belongs to located points; with rows of points or bars it is left out.
    if (m_bCellGrid && m_arrRows.empty()) {
        SetEmission(m_fFrame);
        const int nC[3] = {m_nCellsX, m_nCellsY, std::max(1, m_nCellsZ)};
        for (int a = 0; a < 3; ++a) {
            for (int j = 0; j <= nC[a]; ++j) {
                const double q = j * E[a] / std::max(1, nC[a]);
                double p[4][3];
                const double X = E[0], Y = E[1], Z = E[2];
                const double pts[3][4][3] = {{{q, 0, 0}, {q, Y, 0}, {q, Y, Z}, {q, 0, Z}},
                                             {{0, q, 0}, {X, q, 0}, {X, q, Z}, {0, q, Z}},
                                             {{0, 0, q}, {0, Y, q}, {X, Y, q}, {X, 0, q}}};
                std::memcpy(p, pts[a], sizeof(p));
                // Frame mode 2 draws the full rectangle. The value is not shown, so 0 is passed.
                DrawAxisTick(p, 0, 2, a, false);
            }
        }
    }
    const float black[3] = {0, 0, 0};
    SetEmission(black);
}

// Draws the axes around the vessel head: counts along z, positions in x and y on the plane at half
// the extent. Each axis appears only if it has a scale.
void C3DGraphWnd::DrawBottomAxes()
{
    // V is the lower end of the count axis, at two thirds of the radius below the centre.
    const double R = m_dR, u = m_fExtent / 2, V = -R / 1.5;
    auto loop = [](const double v[4][3]) {
        glBegin(GL_LINE_LOOP);
        for (int i = 0; i < 4; ++i)
            glVertex3dv(v[i]);
        glEnd();
    };
    float colour[4];
    // Count axis.
    if (const C3DScale* sz = m_pScales[2]) {
        Floats(sz->m_Data.crScale, colour);
        SetEmission(colour);
        const int n = std::max(1, sz->m_Data.nDivisions);
        // The count axis runs downwards from u, where the count is 0, to -R / 1.5, where it is
        // nTo. With R = 150, u = 5 and five divisions the ticks are 21 apart: 5, -16, -37 and so
        // on to -100.
        const double M = (R / 1.5 + u) / n, N = double(sz->m_Data.nTo) / n;
        double w = u;
        for (int j = 0; j <= n; ++j) {
            w = u - j * M;
            // The second and fourth points are the same, so the loop draws two edges and retraces
            // them; this is how DrawAxisTick's mode 1 does it.
            const double v[4][3] = {{-R, -R, w}, {-R, R, w}, {R, R, w}, {-R, R, w}};
            loop(v);
            if (j > 0 && sz->IsShown())
                AddLabel(1.125 * R, R, w, QString::number(RoundToInt(j * N)), colour);
        }
        // After the loop w is the last tick, so the title stands one step below it.
        if (sz->IsShown())
            AddLabel(1.25 * R, R, w - M, zk::LoadString(v3dstr::IDS_EVENTS_AXIS), colour);
    }
    // The diameter of a circle whose half circumference is m_dEZ: 314.16 gives 200. With four
    // divisions the texts read 100, 50, 0, -50 and -100.
    const double D = 2 * m_dEZ / M_PI;
    if (const C3DScale* sy = m_pScales[1]) {
        Floats(sy->m_Data.crScale, colour);
        SetEmission(colour);
        const int n = std::max(1, sy->m_Data.nDivisions);
        for (int k = 0; k <= n; ++k) {
            const double y = R - k * 2 * R / n;
            const double v[4][3] = {{-R, y, V}, {-R, y, u}, {R, y, u}, {-R, y, u}};
            loop(v);
            if (sy->IsShown())
                AddLabel(R + R / 6, y, u, QString::number(RoundToInt((n / 2.0 - k) * D / n)), colour);
        }
        if (sy->IsShown())
            AddLabel(R + R / 3, 0, u, zk::LoadString(v3dstr::IDS_Y_MM), colour);
    }
    if (const C3DScale* sx = m_pScales[0]) {
        Floats(sx->m_Data.crScale, colour);
        SetEmission(colour);
        const int n = std::max(1, sx->m_Data.nDivisions);
        for (int l = 0; l <= n; ++l) {
            // x runs from -R to R while the numbers run from plus to minus half the diameter, so
            // the positive side is at negative x.
            const double x = -R + l * 2 * R / n;
            const double v[4][3] = {{x, R, V}, {x, R, u}, {x, -R, u}, {x, R, u}};
            loop(v);
            if (sx->IsShown())
                AddLabel(x, -R - R / 10, u, QString::number(RoundToInt((n / 2.0 - l) * D / n)), colour);
        }
        if (sx->IsShown())
            AddLabel(0, -R - R / 6, u, zk::LoadString(v3dstr::IDS_X_MM), colour);
    }
    const float black[3] = {0, 0, 0};
    SetEmission(black);
}

// Draws what was measured, in one of three forms: rows as bars, rows as a point cloud, or located
// points without rows. The vessel head adds a bar for each visible, filled cell.
void C3DGraphWnd::DrawData()
{
    const bool bars = !m_arrRows.empty() && m_nPointStyle != POINT3D_CLOUD;
    // Located points up to m_nKeptLocated are not drawn, so with nothing newer there is nothing to
    // do, except on the vessel head, which has its cell bars.
    if (m_arrRows.empty() && m_nLocated == m_nKeptLocated && !(m_nGraphMode == GRAPH3D_BOTTOM))
        return;
    bool pointsBegun = false;
    if (!bars && (!m_arrRows.empty() || m_nLocated != m_nKeptLocated)) {
        // Lets glColor set the emission for each point between glBegin and glEnd. The property is
        // chosen before the switch is enabled, because enabling copies the current colour into
        // whatever property is chosen then.
        glColorMaterial(GL_FRONT_AND_BACK, GL_EMISSION);
        glEnable(GL_COLOR_MATERIAL);
        const int thickness = m_pKernel ? m_pKernel->H_GetLineThickness() : 1;
        // Must precede glBegin, where the size cannot be changed. A line thickness of 1 gives
        // 3.375, one of 8 gives 6.
        glPointSize(float((thickness * 0.125 + 1) * 3));
        glBegin(GL_POINTS);
        pointsBegun = true;
    }
    const double E[3] = {m_dEX, m_dEY, m_dEZ};
    if (!m_arrRows.empty()) {
        // A whole picture starts with no place taken, or DrawCloudPoint would drop points drawn in
        // the previous one.
        if (!m_arrVolume.empty())
            std::fill(m_arrVolume.begin(), m_arrVolume.end(), 0);
        glDisable(GL_CULL_FACE);
        for (size_t r = 0; r < m_arrRows.size(); ++r) {
            C3DPointRow& row = m_arrRows[r];
            // A row is drawn if it is shown or is the sum; empty rows are skipped before the
            // kernel is asked for a colour.
            if (row.pPoints.empty() || row.nCount == 0 || (!row.bShown && !row.bSummed))
                continue;
            // The row's index is its channel for the kernel. Without a kernel the sum is red,
            // since red is the low byte.
            const uint32_t colour = row.bSummed ? (m_pKernel ? m_pKernel->H_GetTotalColor() : 0x0000FF)
                                                : (m_pKernel ? m_pKernel->H_GetChannelColor(UINT(r))
                                                             : FallbackChannelColour(unsigned(r)));
            float c[4];
            Floats(colour, c);
            if (bars)
                SetEmission(c);
            else
                glColor3f(c[0], c[1], c[2]);
            // The first nHidden points of the row are left out.
            for (uint32_t j = row.nHidden; j < row.nCount; ++j) {
                double g[3];
                if (!MapPoint(row, row.pPoints[j], bars, g))
                    continue;
                if (bars) {
                    double x = g[0] * m_fScale[0];
                    // For bars, m_nMaxCell and m_nTotal hold the width and depth of a bar's base
                    // in axis units. The floor of 0.05 keeps a bar from vanishing at small scales.
                    double w = std::max(double(m_nMaxCell) * m_fScale[0], 0.05);
                    double hgt = std::max(double(m_nTotal) * m_fScale[1], 0.05);
                    double y = std::clamp(g[1] * m_fScale[1], 0.0, E[1]);
                    // MapPoint lets a bar's height pass even beyond the box, so it is held to the
                    // box here: a height of 250 in a box of 200 is drawn as 200.
                    const double h = std::min(E[2], std::max(0.0, g[2] * m_fScale[2]));
                    // A cumulative bar starts at the axes and ends where the plain bar would: x =
                    // 30 with a width of 5 becomes 0 to 35.
                    if (row.bCumulative) {
                        w += x;
                        x = 0;
                        hgt += y;
                        y = 0;
                    }
                    // The strip runs around the bar over four faces, top, far side, bottom and
                    // near side; the two quads after it close the ends in x.
                    glBegin(GL_QUAD_STRIP);
                    glVertex3d(x, y, h);
                    glVertex3d(x + w, y, h);
                    glVertex3d(x, y + hgt, h);
                    glVertex3d(x + w, y + hgt, h);
                    glVertex3d(x, y + hgt, 0);
                    glVertex3d(x + w, y + hgt, 0);
                    glVertex3d(x, y, 0);
                    glVertex3d(x + w, y, 0);
                    glVertex3d(x, y, h);
                    glVertex3d(x + w, y, h);
                    glEnd();
                    glBegin(GL_QUADS);
                    glVertex3d(x + w, y + hgt, h);
                    glVertex3d(x + w, y, h);
                    glVertex3d(x + w, y, 0);
                    glVertex3d(x + w, y + hgt, 0);
                    glVertex3d(x, y, h);
                    glVertex3d(x, y + hgt, h);
                    glVertex3d(x, y + hgt, 0);
                    glVertex3d(x, y, 0);
                    glEnd();
                } else {
                    DrawCloudPoint(g);
                }
            }
            // Remembers how far this row is in the picture; DrawNewPointsGL goes on from here.
            row.nDrawn = row.nCount;
        }
        glEnable(GL_CULL_FACE);
    } else if (m_nLocated != m_nKeptLocated) {
        for (uint32_t i = m_nKeptLocated; i < m_nLocated && i < m_arrPoints.size(); ++i) {
            const TAGPoint3D& p = m_arrPoints[i];
            uint32_t colour;
            if (m_nGraphMode == GRAPH3D_VOLUME) {
                colour = GetVolumeCellColor(i);
            } else {
                // On the vessel head, points at or above the plane at half the extent are not
                // drawn.
                if (m_nGraphMode == GRAPH3D_BOTTOM && p.z >= m_fExtent / 2)
                    continue;
                colour = GetSurfaceCellColor(i);
            }
            float c[4];
            Floats(colour, c);
            glColor3f(c[0], c[1], c[2]);
            glVertex3f(p.x, p.y, p.z);
        }
    }
    if (pointsBegun)
        glEnd();
    if (m_arrRows.empty() && m_nGraphMode == GRAPH3D_BOTTOM) {
        // Scales a cell's count to a depth, with the fullest cell at -R / 1.5: for R = 150 and a
        // maximum of 50 a count of 25 reaches -50. The fallback of 1 avoids dividing by zero when
        // no cell has a count.
        const double U = m_nMaxCell ? m_dR / -1.5 / m_nMaxCell : 1;
        const double top = m_fExtent / 2 + m_fS1;
        // The points above may have left the emission following glColor: the bars set it.
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_CULL_FACE);
        for (const TAGLocal3DPixel& px : m_arrPixels) {
            // In density mode the raw count sets the length of the bar; the colour below follows
            // nValue in both modes.
            const uint32_t value = m_Cells.nDensityMode ? px.nRaw : px.nValue;
            if (!value || !px.bVisible)
                continue;
            float c[4];
            Floats(LevelColor(px.nValue), c);
            // Lighting stays on for the model: the bar's colour is its emission, as for the
            // histogram bars, so it does not depend on normals or the colour-material switch.
            SetEmission(c);
            const double w = value * U;
            const double x1 = px.x1, y1 = px.y1, x2 = px.x2, y2 = px.y2;
            glBegin(GL_QUAD_STRIP);
            glVertex3d(x1, y1, w);
            glVertex3d(x2, y1, w);
            glVertex3d(x1, y2, w);
            glVertex3d(x2, y2, w);
            glVertex3d(x1, y2, top);
            glVertex3d(x2, y2, top);
            glVertex3d(x1, y1, top);
            glVertex3d(x2, y1, top);
            glVertex3d(x1, y1, w);
            glVertex3d(x2, y1, w);
            glEnd();
        }
        glEnable(GL_CULL_FACE);
    }
    if (pointsBegun)
        glDisable(GL_COLOR_MATERIAL);
    const float black[3] = {0, 0, 0};
    SetEmission(black);
}

// Turns a point into axis units counted from each axis minimum; the caller still multiplies by
// m_fScale. Returns false for a point that is not to be drawn, and then g may be partly converted.
bool C3DGraphWnd::MapPoint(const C3DPointRow& row, const TAGPoint3D& pt, bool bars, double g[3]) const
{
    const double E[3] = {m_dEX, m_dEY, m_dEZ};
    g[0] = pt.x;
    g[1] = pt.y;
    g[2] = pt.z;
    for (int a = 0; a < 3; ++a) {
        const C3DScale* s = m_pScales[a];
        double v = g[a];
        if (s && s->IsLog()) {
            // The test is on the value itself, before any normalising: anything under 1 has no
            // place on a logarithmic axis.
            if (v < 1)
                return false;
            // Normalising concerns only z and comes before the logarithm, since dZScale multiplies
            // the value and not its position on the axis.
            if (a == 2 && s->IsNormalised())
                v *= row.dZScale;
            v = std::log10(v) * s->m_dLogA + s->m_dLogB - m_nAxisMin[a];
        } else {
            if (a == 2 && s && s->IsNormalised())
                v *= row.dZScale;
            v -= m_nAxisMin[a];
        }
        // A bar above the box is drawn up to its top; a point there is not drawn.
        if (v < 0 && !(bars && a == 2))
            return false;
        g[a] = v;
        // The upper edge belongs to the box. With a minimum of 50, a scale of 2 and a length of
        // 200, a value of 150 maps to exactly 200 and is kept, while 160 maps to 220 and is
        // refused.
        if ((a < 2 || !bars) && v * m_fScale[a] > E[a])
            return false;
    }
    return true;
}

// Emits one cloud point, rounded to whole units of the box, unless its place is already taken.
// Runs between glBegin and glEnd, so no other GL calls belong in it.
void C3DGraphWnd::DrawCloudPoint(const double g[3])
{
    const int ix = RoundToInt(g[0] * m_fScale[0]), iy = RoundToInt(g[1] * m_fScale[1]);
    const int iz = RoundToInt(g[2] * m_fScale[2]);
    if (!m_arrVolume.empty() && ix >= 0 && ix < 320 && iy >= 0 && iy < 320 && iz >= 0 && iz < 320) {
        // One bit per place in a cube of 320 a side: 40 bytes per line in x, 12800 per layer in z,
        // so a non-empty buffer must hold 4096000 bytes. The place (10, 2, 1) is bit 2 of byte
        // 12881.
        uint8_t& byte = m_arrVolume[size_t(iy) * 40 + size_t(iz) * 12800 + size_t(ix) / 8];
        const uint8_t bit = uint8_t(1u << (ix % 8));
        if (byte & bit)
            return;
        byte |= bit;
    }
    glVertex3i(ix, iy, iz);
}

// Adds the points that arrived since the last drawing to the kept framebuffer, without clearing
// it. Used for clouds only, as DrawNewPoints sends bars to a whole render.
void C3DGraphWnd::DrawNewPointsGL()
{
    // The state and placement of a whole picture, so that the new points meet the kept picture's
    // depth exactly as they would in it.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_FLAT);
    glEnable(GL_CULL_FACE);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LIGHTING);
    if (m_nGraphMode != GRAPH3D_VOLUME)
        glEnable(GL_LIGHT0);
    else
        glDisable(GL_LIGHT0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
    const float black[3] = {0, 0, 0};
    SetEmission(black);
    PlaceScene();
    glColorMaterial(GL_FRONT_AND_BACK, GL_EMISSION);
    glEnable(GL_COLOR_MATERIAL);
    const int thickness = m_pKernel ? m_pKernel->H_GetLineThickness() : 1;
    glPointSize(float((thickness * 0.125 + 1) * 3));
    glBegin(GL_POINTS);
    // The buffer drops repeats among the new points; one on an old point's place loses the depth
    // test against it, as it would have been dropped in a whole picture.
    if (!m_arrVolume.empty())
        std::fill(m_arrVolume.begin(), m_arrVolume.end(), 0);
    for (size_t r = 0; r < m_arrRows.size(); ++r) {
        C3DPointRow& row = m_arrRows[r];
        // Rows that have gained nothing since they were last drawn are passed over.
        if (row.pPoints.empty() || row.nCount == 0 || (!row.bShown && !row.bSummed) ||
            row.nDrawn >= row.nCount)
            continue;
        const uint32_t colour = row.bSummed ? (m_pKernel ? m_pKernel->H_GetTotalColor() : 0x0000FF)
                                            : (m_pKernel ? m_pKernel->H_GetChannelColor(UINT(r))
                                                         : FallbackChannelColour(unsigned(r)));
        float c[4];
        Floats(colour, c);
        glColor3f(c[0], c[1], c[2]);
        // Starts after the points already in the picture, or after the hidden ones if that is
        // later: with 100 drawn, 110 hidden and 120 in all, points 110 to 119 are added.
        for (uint32_t j = std::max(row.nDrawn, row.nHidden); j < row.nCount; ++j) {
            double g[3];
            if (MapPoint(row, row.pPoints[j], false, g))
                DrawCloudPoint(g);
        }
        row.nDrawn = row.nCount;
    }
    glEnd();
    // Switched off before the emission is reset: while colour material tracks the emission,
    // glMaterial cannot change it.
    glDisable(GL_COLOR_MATERIAL);
    SetEmission(black);
    glPopMatrix();
    glFinish();
}

// Draws the vessel in two passes, a filled surface and a dark wire net over it. With surfaceOnly
// the net is left out, which is what the label test needs for a depth image of the surface.
void C3DGraphWnd::DrawModel(bool surfaceOnly)
{
    const float black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    const float frame[4] = {m_fFrame[0], m_fFrame[1], m_fFrame[2], 1};
    // The vessel head is shown in its plain colour through the emission; the others take theirs as
    // diffuse colour and are shaded by the light.
    glMaterialfv(GL_FRONT, m_nGraphMode == GRAPH3D_BOTTOM ? GL_EMISSION : GL_DIFFUSE, frame);
    GLUquadric* q = gluNewQuadric();
    const double L = m_fExtent, R = m_dR, d1 = m_fD1, d2 = m_fD2, r1 = m_fS1, r2 = m_fS2;
    for (int pass = 0; pass < 2; ++pass) {
        const bool wire = pass == 1;
        if (wire && surfaceOnly)
            break;
        if (wire) {
            const float dark[4] = {0.1f, 0.1f, 0.1f, 1};
            glMaterialfv(GL_FRONT, GL_DIFFUSE, dark);
            // Leaves the loop of passes: the head has no wire net.
            if (m_nGraphMode == GRAPH3D_BOTTOM)
                break;
        }
        gluQuadricDrawStyle(q, wire ? GLU_LINE : GLU_FILL);
        // The filled surface is drawn in by 0.004 and the net by 0.002 (at zoom 1), so the net
        // lies just outside it and wins the depth test. Both shrink with m_dZoom, which keeps the
        // gap steady on the screen.
        const double o = m_dZoom * (wire ? 0.002 : 0.004);
        // The distance term of both clip planes, moved with the offset so that the heads are cut
        // where this pass's shell ends.
        m_dClip[0][3] = m_dClip[1][3] = o - L / 2;
        switch (m_nGraphMode) {
        case GRAPH3D_CYLINDER: {
            glPushMatrix();
            glTranslated(0, 0, o - L / 2);
            gluCylinder(q, R - o, R - o, L - 2 * o, 50, 50);
            glPopMatrix();
            // Head 1 at the bottom, head 2 at the top. A dished head is the cap of its sphere
            // beyond the shell's end: the planes (given here, about the model's centre) cut the
            // rest of the sphere away, which would stand out around the shell.
            if (d1 > 0) {
                // glClipPlane uses the modelview matrix at the time of the call, so it has to come
                // before the shift to the sphere's centre.
                glClipPlane(GL_CLIP_PLANE0, m_dClip[0]);
                glEnable(GL_CLIP_PLANE0);
                glPushMatrix();
                // Places the sphere so that it reaches d1 beyond the end of the shell. With L =
                // 1000, r1 = 500 and d1 = 100 its centre is at about -100 and its lowest point at
                // about -600, while the shell ends at -500.
                glTranslated(0, 0, o - L / 2 + r1 - d1);
                // A flat head is a small piece of a large sphere, so it needs more rings to look
                // round: a radius five times the depth gives 60 rings, and 12 is the least.
                gluSphere(q, r1 - o, 50, std::max(12, int(r1 / d1) * 12));
                glPopMatrix();
                glDisable(GL_CLIP_PLANE0);
            } else if (!wire || m_dH1 != 0) {
                glPushMatrix();
                glTranslated(0, 0, o - L / 2);
                // The flat bottom faces outwards (the wire overlay has no sides).
                if (!wire)
                    gluQuadricOrientation(q, GLU_INSIDE);
                gluDisk(q, 0, R - o, 50, 12);
                // The quadric is shared by the shapes that follow, so its orientation is put back.
                gluQuadricOrientation(q, GLU_OUTSIDE);
                glPopMatrix();
            }
            if (d2 > 0) {
                glClipPlane(GL_CLIP_PLANE0, m_dClip[1]);
                glEnable(GL_CLIP_PLANE0);
                glPushMatrix();
                // The mirror image of head 1: the sphere reaches d2 above the shell's upper end.
                glTranslated(0, 0, L / 2 - o + d2 - r2);
                gluSphere(q, r2 - o, 50, std::max(12, int(r2 / d2) * 12));
                glPopMatrix();
                glDisable(GL_CLIP_PLANE0);
            } else if (!wire || m_dH2 != 0) {
                glPushMatrix();
                glTranslated(0, 0, L / 2 - o);
                gluDisk(q, 0, R - o, 50, 12);
                glPopMatrix();
            }
            break;
        }
        case GRAPH3D_SPHERE:
            // The sphere has radius 1 whatever the vessel's size; the fill is a little smaller so
            // that the net shows on top.
            gluSphere(q, wire ? 1.0 : 0.996, wire ? 50 : 100, wire ? 50 : 100);
            break;
        case GRAPH3D_BOTTOM:
            glPushMatrix();
            glTranslated(0, 0, -L / 2);
            // The head is open to view from both sides. With culling on, each shape is drawn
            // twice, once facing inwards and once outwards.
            gluQuadricOrientation(q, GLU_INSIDE);
            gluCylinder(q, R, R, L, 100, 100);
            gluQuadricOrientation(q, GLU_OUTSIDE);
            gluCylinder(q, R, R, L, 100, 100);
            glTranslated(0, 0, L);
            gluQuadricOrientation(q, GLU_INSIDE);
            // The disk is wider than the shell by r1, which forms the rim.
            gluDisk(q, 0, r1 + R, 50, 12);
            gluQuadricOrientation(q, GLU_OUTSIDE);
            gluDisk(q, 0, r1 + R, 50, 12);
            glPopMatrix();
            break;
        case GRAPH3D_CONE: {
            glPushMatrix();
            glTranslated(0, 0, o - L / 2);
            // End radii less the offset, without going below zero. A pointed end (radius 0) stays
            // a point in the fill and gets the radius o in the net, so that the net remains
            // outside.
            const double e1 = r1 > o ? r1 - o : (wire ? o : 0), e2 = r2 > o ? r2 - o : (wire ? o : 0);
            gluCylinder(q, e1, e2, L - 2 * o, 50, 50);
            if (!wire) {
                gluQuadricOrientation(q, GLU_INSIDE);
                gluDisk(q, 0, e1, 50, 12);
                gluQuadricOrientation(q, GLU_OUTSIDE);
                glTranslated(0, 0, L - 2 * o);
                gluDisk(q, 0, e2, 50, 12);
            }
            glPopMatrix();
            break;
        }
        default:
            break;
        }
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    gluDeleteQuadric(q);
}

// ---- Copy, print, export ---------------------------------------------------------------------------

QImage C3DGraphWnd::RenderImage(int width, int height)
{
    // The width is rounded up to a multiple of four, so 801 becomes 804; the image returned can be
    // wider than asked.
    const int W = (width + 3) / 4 * 4, H = std::max(1, height);
    // A window that has not painted yet (hidden on another page, say) has no context: the copy or
    // print makes the one the paint uses, and a surface that fails is told as at the first paint.
    if (!m_Surface.Check(this, CreateContext()) || !makeCurrent())
        return {};
    QOpenGLFramebufferObject fbo(W, H, QOpenGLFramebufferObject::CombinedDepthStencil);
    if (!fbo.isValid() || !fbo.bind()) {
        doneCurrent();
        return {};
    }
    // The label list is shared with the window. It is filled for this picture, used, and emptied
    // again.
    m_arrLabels.clear();
    if (m_bReady && m_nGraphMode != GRAPH3D_NONE) {
        SetupProjection(W, H, true, int(m_dScrollWidth));
        RenderScene(true);
    } else {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    QImage image = fbo.toImage().convertToFormat(QImage::Format_RGB32);
    fbo.release();
    doneCurrent();
    // The texts are added by QPainter after GL is finished, as in the window.
    QPainter painter(&image);
    DrawLabels(painter, H);
    painter.end();
    m_arrLabels.clear();
    // The window needs a whole render now: its labels are gone, and RenderScene has marked the
    // rows as drawn although their new points went into this image and not into the window's
    // framebuffer.
    Invalidate();
    return image;
}

// Copies the plot at the window's logical size. If rendering fails, the clipboard keeps its
// content.
void C3DGraphWnd::CopyToClipboard()
{
    const QImage image = RenderImage(width(), height());
    if (!image.isNull())
        QApplication::clipboard()->setImage(image);
}

// Renders at up to twice the window's width in the proportions of the target rectangle and draws
// the result at its top left corner. Returns false if there is nothing to draw on or no picture
// could be made.
bool C3DGraphWnd::PrintGraph(QPainter* painter, const QRect& rect)
{
    if (!painter || rect.width() <= 0 || rect.height() <= 0)
        return false;
    int g = 2 * std::max(1, width());
    int l = RoundToInt(double(rect.height()) * g / rect.width());
    // Halves both sides until three bytes per pixel fit in 4 MB. A window 1000 wide and a
    // rectangle of 2000 x 1500 start at 2000 x 1500 (9000000 bytes) and end at 1000 x 750. The
    // 64-bit product cannot overflow as an int could.
    while (int64_t(g) * l * 3 > 0x400000 && g > 1) {
        g /= 2;
        l /= 2;
    }
    const QImage image = RenderImage(g, std::max(1, l));
    if (image.isNull())
        return false;
    // The picture keeps its proportions inside the rectangle (printing leaves the clipboard alone).
    const QSize size = image.size().scaled(rect.size(), Qt::KeepAspectRatio);
    painter->drawImage(QRect(rect.topLeft(), size), image);
    return true;
}

// Returns the chosen path, or an empty string if the operator gave none. After the prompt closes
// it uses no member, since the plot may be gone by then.
QString C3DGraphWnd::PromptExportPath()
{
    // The program's file prompt (it asks before it replaces a file), owned by the top-level
    // window: the plot may go while it is open (a notice served in its loop).
    QString path;
    if (!CFilePrompt::Ask(&path, false, zk::LoadString(viewstr::IDS_EXPORT_FILTER),
                          zk::LoadString(viewstr::IDS_EXPORT_EXT), QString(), QString(), WindowDialogOwner(this)))
        return QString();
    // A name without an extension becomes a .csv file; one that has an extension keeps it.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    return path;
}

void C3DGraphWnd::ExportGraph()
{
    // The prompt runs its own event loop, in which this window can be deleted; self is then null
    // and no member may be touched.
    const QPointer<C3DGraphWnd> self(this);
    const QString path = PromptExportPath();
    if (self && !path.isEmpty())
        ExportGraphTo(path);
}

void C3DGraphWnd::ExportMarkerTable()
{
    if (m_arrMarkers.empty())
        return;
    const QPointer<C3DGraphWnd> self(this);
    const QString path = PromptExportPath();
    if (self && !path.isEmpty())
        ExportMarkersTo(path);
}

// ---- Turning -----------------------------------------------------------------------------------

void C3DGraphWnd::SyncBars()
{
    if (!m_pHScroll)
        return;
    // The bars only follow the angles here, so their signals are held back and nobody takes the
    // new position for a scroll by the operator.
    const QSignalBlocker bh(m_pHScroll), bv(m_pVScroll);
    m_pHScroll->setValue(m_nRotB);
    m_pVScroll->setValue(m_nRotA);
}

void C3DGraphWnd::TurnAndRender(int dx, int dy, int dz)
{
    ApplyRotation(dx, dy, dz);
    Invalidate();
}

// Translates a Qt slider action into the scroll code that OnScroll works with, then arranges a
// single end of scroll for a run of steps.
void C3DGraphWnd::ScrollAction(bool vertical, int action)
{
    QScrollBar* bar = vertical ? m_pVScroll : m_pHScroll;
    int code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        code = SB_LINELEFT;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        code = SB_LINERIGHT;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = SB_PAGELEFT;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = SB_PAGERIGHT;
        break;
    case QAbstractSlider::SliderMove:
        code = SB_THUMBTRACK;
        break;
    default:
        return;
    }
    int turn[3];
    // Qt has already moved the slider position but not yet the value when this runs, so the
    // position can be read here and replaced below.
    OnScroll(vertical, code, bar->sliderPosition(), turn);
    // The bar shows the position the notification gave (the slider's own step is replaced).
    bar->setSliderPosition(vertical ? m_nRotA : m_nRotB);
    // The model turns once at the end of the scroll, by the sum of its steps.
    if (!m_bEndPosted[vertical]) {
        // One flag per bar (index 0 horizontal, 1 vertical) allows one pending end at a time, so a
        // burst of steps does not queue several. The zero timer fires when control returns to the
        // event loop, and not at all if the window is gone.
        m_bEndPosted[vertical] = true;
        QTimer::singleShot(0, this, [this, vertical] {
            m_bEndPosted[vertical] = false;
            if ((vertical ? m_pVScroll : m_pHScroll)->isSliderDown())
                return;
            int t[3];
            OnScroll(vertical, SB_ENDSCROLL, 0, t);
            Invalidate();
        });
    }
}

// Starts or stops the continuous turning. The timer is made on first use, belongs to the window
// and is kept for the next time.
void C3DGraphWnd::ToggleAutoRotation()
{
    m_bAutoRotate = !m_bAutoRotate;
    if (m_bAutoRotate) {
        if (!m_pTimer) {
            m_pTimer = new QTimer(this);
            m_pTimer->setInterval(5);
            connect(m_pTimer, &QTimer::timeout, this, [this] {
                int turn[3];
                AutoRotateStep(turn);
                Invalidate();
            });
        }
        m_pTimer->start();
    } else {
        if (m_pTimer)
            m_pTimer->stop();
        // The timer's ticks do not set the bars, so they are brought up to date when the turning
        // stops.
        SyncBars();
    }
    // A click has already flipped the button; this matters when the change comes from elsewhere.
    // setChecked does not emit clicked, so it cannot call back into this method.
    if (m_pToggle)
        m_pToggle->setChecked(m_bAutoRotate);
}

// Axis 0 is X, 1 is Y and 2 is Z; an index out of range or an axis without a scale changes
// nothing.
void C3DGraphWnd::ToggleAxis(int axis)
{
    if (axis >= 0 && axis < 3 && m_pScales[axis])
        m_pScales[axis]->m_Data.bVisible = !m_pScales[axis]->m_Data.bVisible;
    Invalidate();
}

void C3DGraphWnd::UpdateZoom(bool reset)
{
    if (reset) {
        m_dPanX = m_dPanY = 0;
        m_dZoom = 1;
        // The angle, about 6.3 degrees, that shows 1.1 units above and below the centre from 20
        // units away. The sphere has radius 1, so this leaves a small border around it.
        m_dFieldOfView = std::atan2(1.1, 20) * 360 / M_PI;
    } else {
        // The box has no zoom by rubber band, so the band is ignored there.
        if (m_nGraphMode == GRAPH3D_VOLUME || m_nGraphMode == GRAPH3D_NONE)
            return;
        // The band may have been pulled in any direction; a drag from (300, 200) to (100, 50) is
        // passed on as 100, 50, 300, 200.
        ZoomRect(std::min(m_rcBand[0], m_rcBand[2]), std::min(m_rcBand[1], m_rcBand[3]),
                 std::max(m_rcBand[0], m_rcBand[2]), std::max(m_rcBand[1], m_rcBand[3]));
    }
    UpdateLayout();
    SyncBars();
    Invalidate();
}

// Records where a drag starts, in units that depend on the mode: surface coordinates for cylinder
// and cone, degrees for the sphere, mouse pixels for the vessel head and the box. DragToPoint
// reads them the same way. A miss returns false and leaves the old anchor.
bool C3DGraphWnd::PickPoint(QPoint point)
{
    int32_t x = 0, y = 0;
    switch (m_nGraphMode) {
    case GRAPH3D_CYLINDER:
        // The pick functions give y before x, so the arguments are in that order on purpose.
        if (!PickCylinder(point.x(), point.y(), y, x, 0))
            return false;
        m_nPickX = x;
        m_nPickY = y;
        return true;
    case GRAPH3D_CONE:
        if (!PickCone(point.x(), point.y(), y, x, 0))
            return false;
        m_nPickX = x;
        m_nPickY = y;
        return true;
    case GRAPH3D_SPHERE: {
        double lat, lon;
        if (!PickSphere(point.x(), point.y(), lat, lon))
            return false;
        // Longitude is stored with its sign turned, as DragToPoint does: 0.5 radians becomes -29.
        m_nPickX = RoundToInt(lon * -180 / M_PI);
        m_nPickY = RoundToInt(lat * 180 / M_PI);
        return true;
    }
    case GRAPH3D_BOTTOM:
        if (!PickBottom(point.x(), point.y(), y, x, 0))
            return false;
        // The pick only checks that the mouse is on the head; the drag itself works by mouse
        // distance, so the pixels are stored.
        m_nPickX = point.x();
        m_nPickY = point.y();
        return true;
    case GRAPH3D_VOLUME:
        m_nPickX = point.x();
        m_nPickY = point.y();
        return true;
    default:
        return false;
    }
}

// Turns the model to follow the mouse from the anchor set by PickPoint. Box and head turn by mouse
// distance, the sphere by the angle between two places on it, cylinder and cone around their axis
// by arc length and then in small tilting steps.
void C3DGraphWnd::DragToPoint(QPoint point)
{
    const double w = m_dScrollWidth;
    auto wrapBars = [this] {
        // The remainder keeps the sign of a negative number in C++, hence the second step: -30
        // becomes 330 and 370 becomes 10, which the bars can show.
        m_nRotA = ((m_nRotA % 360) + 360) % 360;
        m_nRotB = ((m_nRotB % 360) + 360) % 360;
        SyncBars();
    };
    switch (m_nGraphMode) {
    case GRAPH3D_VOLUME:
    case GRAPH3D_BOTTOM: {
        const int dX = RoundToInt((point.y() - m_nPickY) * 360.0 / std::max(1.0, m_rcClient[2] - w));
        const int dZ = RoundToInt((point.x() - m_nPickX) * 360.0 / std::max(1.0, m_rcClient[3] - w));
        m_nRotA += dX;
        m_nRotB += dZ;
        ApplyRotation(dX, 0, dZ);
        // The anchor moves along, so the next call turns only by the distance covered since this
        // one.
        m_nPickX = point.x();
        m_nPickY = point.y();
        wrapBars();
        Invalidate();
        break;
    }
    case GRAPH3D_SPHERE: {
        double lat, lon;
        if (!PickSphere(point.x(), point.y(), lat, lon))
            return;
        const int d = RoundToInt(lat * 180 / M_PI), c = RoundToInt(lon * -180 / M_PI);
        // The anchor stays here, unlike in the box: it names a place on the sphere, and the turn
        // is what separates it from the place now under the mouse.
        m_nRotA += m_nPickY - d;
        m_nRotB += m_nPickX - c;
        ApplyRotation(m_nPickY - d, 0, m_nPickX - c);
        wrapBars();
        Invalidate();
        break;
    }
    case GRAPH3D_CYLINDER:
    case GRAPH3D_CONE: {
        int32_t x, y;
        auto pick = [&](int32_t& px, int32_t& py) {
            return m_nGraphMode == GRAPH3D_CYLINDER ? PickCylinder(point.x(), point.y(), py, px, 0)
                                                    : PickCone(point.x(), point.y(), py, px, 0);
        };
        if (!pick(x, y))
            return;
        const double L = m_dEX, h1 = m_dH1, h2 = m_dH2;
        const bool cyl = m_nGraphMode == GRAPH3D_CYLINDER;
        if (m_nOrientation == 1) {
            // The drag works only on the middle part, with both the anchor and the new place
            // strictly inside. With L = 1000, both head lengths 100 and no offset, a cylinder
            // accepts y between -800 and -200; a cone has no heads to leave out.
            const double lo = cyl ? 2 * h2 - L - m_nY0 : -L - m_nY0, hi = cyl ? -2 * h1 - m_nY0 : -m_nY0;
            if (!(m_nPickY > lo && m_nPickY < hi && y > lo && y < hi))
                return;
            const int rel = RoundToInt(m_a[2] - m_a[3]);
            // Past a quarter turn the model is seen from its other side and a tilt moves the
            // surface the other way, so the step changes sign: a difference of 30 gives 1, one of
            // 180 gives -1.
            const int u = (rel > 90 && rel < 270) || (rel < -90 && rel > -270) ? -1 : 1;
            // m_dEZ is the arc length of half a turn: with m_dEZ = 314, a distance of 157 turns
            // the vessel by 90 degrees.
            const int D = RoundToInt((m_nPickX - x) * 180.0 / m_dEZ);
            m_nRotB += D;
            ApplyRotation(0, 0, D);
            // The tilt is found by trial: turn one degree, pick again, and stop when the place
            // under the mouse reaches or passes the anchor, or when the mouse leaves the model.
            // The guard ends the search after a full turn.
            for (int guard = 0; guard < 360 && m_nPickY != y; ++guard) {
                const int step = m_nPickY < y ? -u : u;
                const bool below = m_nPickY < y;
                // The bar angle and the model are changed by the same step, so they stay together
                // wherever the search stops.
                m_nRotA += step;
                ApplyRotation(step, 0, 0);
                if (!pick(x, y) || (below ? m_nPickY >= y : m_nPickY <= y))
                    break;
            }
            // Whole degrees seldom hit the anchor exactly; taking the place reached as the new
            // anchor keeps the remainder from building up over the drag.
            m_nPickY = y;
        } else {
            const double lo = cyl ? 2 * h1 - m_nX0 : -m_nX0, hi = cyl ? L - 2 * h2 - m_nX0 : L - m_nX0;
            if (!(m_nPickX > lo && m_nPickX < hi && x > lo && x < hi))
                return;
            const int rel = RoundToInt(m_a[0] - m_a[1]);
            const int u = (rel > 90 && rel < 270) || (rel < -90 && rel > -270) ? -1 : 1;
            const int D = RoundToInt((m_nPickY - y) * 180.0 / m_dEZ);
            // In this orientation the two angles swap roles: m_nRotA counts the turn around the
            // axis and m_nRotB the tilt.
            m_nRotA += D;
            ApplyRotation(0, 0, D);
            for (int guard = 0; guard < 360 && m_nPickX != x; ++guard) {
                const int step = m_nPickX < x ? u : -u;
                const bool below = m_nPickX < x;
                m_nRotB += step;
                ApplyRotation(0, step, 0);
                if (!pick(x, y) || (below ? m_nPickX >= x : m_nPickX <= x))
                    break;
            }
            m_nPickX = x;
        }
        wrapBars();
        Invalidate();
        break;
    }
    default:
        break;
    }
}

// ---- Read-out and context menu -----------------------------------------------------------------

QString C3DGraphWnd::FormatCoordText(const QString& prefix, double value)
{
    CLengthUnits units;
    units.Update();
    return prefix + units.FormatLength(value, 0) + QLatin1Char(' ') + units.GetUnitLabel();
}

QString C3DGraphWnd::FormatCellInfo(int32_t x, int32_t y, int relative)
{
    // Cell sizes are held to at least 1 because they are divided by. x and y must not lie below
    // the minimum, since the differences are cast to unsigned; ReadOut checks this.
    const uint32_t wx = uint32_t(std::max(1, m_Cells.nCellX)), wy = uint32_t(std::max(1, m_Cells.nCellY));
    const uint32_t column = uint32_t(x - m_nXMin) / wx, rowIndex = uint32_t(y - m_nYMin) / wy;
    // Cells are stored column by column. With a minimum of 0 and -100, cells of 50 x 20 and 10
    // cells per column, the place (120, -35) is column 2, row 3, so cell 23, with the ranges 100
    // to 150 and -40 to -20.
    const size_t cell = size_t(column) * uint32_t(m_nCellsY) + rowIndex;
    // An index beyond the array is reported as an empty cell.
    const TAGLocal3DPixel px = cell < m_arrPixels.size() ? m_arrPixels[cell] : TAGLocal3DPixel{};
    QString text = relative ? QStringLiteral("N = %1 (%2%)").arg(px.nRaw).arg(px.nValue)
                            : QStringLiteral("N = %1").arg(px.nValue);
    CLengthUnits units;
    units.Update();
    const double x0 = double(column) * wx + m_nXMin, y0 = double(rowIndex) * wy + m_nYMin;
    text += QStringLiteral(" (%1-%2)").arg(units.FormatLength(x0, 0), units.FormatLength(x0 + wx, 0));
    text += QStringLiteral(" x (%1-%2) %3")
                .arg(units.FormatLength(y0, 0), units.FormatLength(y0 + wy, 0), units.GetUnitLabel());
    return text;
}

// Fills the three status texts for a mouse position: x, y and the count there. They are cleared
// first, so leaving the model or using the box blanks the read-out.
void C3DGraphWnd::ReadOut(QPoint point, QString out[3])
{
    out[0].clear();
    out[1].clear();
    out[2].clear();
    int32_t x = 0, y = 0;
    bool hit = false;
    double lat = 0;
    switch (m_nGraphMode) {
    case GRAPH3D_CYLINDER:
        hit = PickCylinder(point.x(), point.y(), y, x, 0);
        break;
    case GRAPH3D_CONE:
        hit = PickCone(point.x(), point.y(), y, x, 0);
        break;
    case GRAPH3D_BOTTOM:
        hit = PickBottom(point.x(), point.y(), y, x, 0);
        break;
    case GRAPH3D_SPHERE: {
        double lon;
        hit = PickSphere(point.x(), point.y(), lat, lon);
        // Angles in radians times the radius give arc lengths: a latitude of 0.5 on a radius of
        // 400 reads as 200.
        x = RoundToInt(lon * m_dR);
        y = RoundToInt(lat * m_dR);
        break;
    }
    default:
        return;
    }
    if (!hit)
        return;
    out[0] = FormatCoordText(QStringLiteral("x = "), x);
    out[1] = FormatCoordText(QStringLiteral("y = "), y);
    const bool relative = m_Cells.nDensityMode != 0;
    // With single points shown, the count belongs to a point near the mouse; in the other styles,
    // and on the vessel head, it belongs to the cell under it.
    if (m_nPointStyle == POINT3D_POINTS && m_nGraphMode != GRAPH3D_BOTTOM) {
        out[2] = relative ? QStringLiteral("N = 0 (0%)") : QStringLiteral("N = 0");
        for (uint32_t i = 0; i < m_nLocated && size_t(i) * 2 + 1 < m_arrSurface.size(); ++i) {
            const double px = m_arrSurface[size_t(i) * 2], py = m_arrSurface[size_t(i) * 2 + 1];
            // Squared distance on the surface. On the sphere the longitude part is shortened by
            // the cosine of the latitude, since meridians draw together: 100 units of longitude at
            // 60 degrees count as 50.
            double d;
            if (m_nGraphMode == GRAPH3D_CYLINDER && m_nOrientation == 0)
                d = (px - x) * (px - x) + (py - y) * (py - y);
            else if (m_nGraphMode == GRAPH3D_SPHERE)
                d = std::pow(std::cos(lat) * (px - x), 2) + (py - y) * (py - y);
            else
                d = (py - x) * (py - x) + (px - y) * (px - y);
            // m_nZMax is compared with the squared distance, so it acts as a squared radius here.
            // The first point within it is taken, which need not be the nearest. m_arrPixels is
            // indexed by point in this style.
            if (RoundToInt(d) < m_nZMax && i < m_arrPixels.size()) {
                const TAGLocal3DPixel& p = m_arrPixels[i];
                out[2] = relative ? QStringLiteral("N = %1 (%2%)").arg(p.nRaw).arg(p.nValue)
                                  : QStringLiteral("N = %1").arg(p.nValue);
                break;
            }
        }
    } else if (x >= m_nXMin && x <= m_nXMax && y >= m_nYMin && y <= m_nYMax) {
        // The range test above keeps the unsigned differences in FormatCellInfo from wrapping.
        out[2] = FormatCellInfo(x, y, relative);
    }
}

void C3DGraphWnd::mouseMoveEvent(QMouseEvent* event)
{
    // The read-out goes to the frame's status bar, as that of the 2-D plot areas does.
    CViewFrame* frame = GetViewFrame();
    if (frame && m_bReady) {
        QString texts[3];
        ReadOut(event->position().toPoint(), texts);
        // The texts go to fields 1 to 3. Empty ones are sent as well, which removes the old values
        // once the mouse is off the model.
        for (int i = 0; i < 3; ++i)
            frame->SetStatusText(i + 1, texts[i]);
    }
    C3DClientWnd::mouseMoveEvent(event);
}

void C3DGraphWnd::contextMenuEvent(QContextMenuEvent* event)
{
    // Not a child of the plot: the window may go while the menu waits (a notice of the kernel
    // served in the menu's loop closes it); its items act on the plot only while it is there.
    QMenu menu;
    FillContextMenu(menu);
    menu.exec(event->globalPos());
}

// Builds the menu from the plot's present state. The actions are connected with the plot as
// context, so they are disconnected by themselves if it is deleted while the menu is open.
void C3DGraphWnd::FillContextMenu(QMenu& menu)
{
    auto add = [&](UINT id, uint32_t text, auto slot) {
        QAction* a = menu.addAction(zk::LoadString(text), this, slot);
        // The command number travels with the action, so an entry can be found by number and not
        // by its translated text.
        a->setData(int(id));
        return a;
    };
    add(viewcmd::ID_GRAPH_PROPERTIES, viewstr::IDS_MENU_PROPERTIES, [this] { ShowProperties(); });
    // An entry with no function in this plot is shown greyed and has an empty handler.
    add(viewcmd::ID_GRAPH_SHOW_PULSES, viewstr::IDS_MENU_PULSES, [] {})->setEnabled(false);
    const bool disabled = AxisTogglesDisabled();
    const UINT axisIds[3] = {viewcmd::ID_VIEW_SCALE_X, viewcmd::ID_VIEW_SCALE_Y, viewcmd::ID_GRAPH_SCALE_Z};
    const uint32_t axisTexts[3] = {viewstr::IDS_MENU_SCALE_X, viewstr::IDS_MENU_SCALE_Y,
                                   viewstr::IDS_MENU_SCALE_Z};
    for (int a = 0; a < 3; ++a) {
        // The index is captured by value, because the loop variable is gone by the time the entry
        // is chosen.
        QAction* act = add(axisIds[a], axisTexts[a], [this, a] { ToggleAxis(a); });
        act->setCheckable(true);
        act->setChecked(!disabled && m_pScales[a] && m_pScales[a]->IsShown());
        act->setEnabled(!disabled);
    }
    add(viewcmd::ID_GRAPH_SCALE_Y2, viewstr::IDS_MENU_SCALE_Y2, [] {})->setEnabled(false);
    add(viewcmd::ID_GRAPH_EXPORT, viewstr::IDS_MENU_EXPORT, [this] { ExportGraph(); })->setEnabled(!disabled);
    // The markers of a 3-D plot are its sensors (the histogram and correlation plots have none).
    add(viewcmd::ID_GRAPH_EXPORT_MARKERS, viewstr::IDS_MENU_EXPORT_MARKERS, [this] {
        ExportMarkerTable();
    })->setEnabled(!m_arrMarkers.empty());
    add(viewcmd::ID_GRAPH_COPY, viewstr::IDS_MENU_COPY, [this] { CopyToClipboard(); });
}

void C3DGraphWnd::ShowProperties()
{
    // The dialog is no child of the plot and ends when the window goes while it is open; nothing
    // of the plot is touched then.
    const QPointer<C3DGraphWnd> self(this);
    // The values go into the dialog before it runs and come back only on OK; its clear, restore
    // and axis buttons act at once.
    CGSetupDlg dlg(this, m_nGraphMode, m_nOrientation, int(m_arrRows.size()));
    FillSetupDialog(dlg);
    const int answer = platform::RunModal(dlg);
    if (!self || answer != IDOK)
        return;
    ApplySetupDialog(dlg);
}

void C3DGraphWnd::FillSetupDialog(CGSetupDlg& dlg)
{
    dlg.m_nLinesOrPoints = -1;
    // The volume box (orientation 0) and the vessel head show their own axis frames and cell grid;
    // the other models have fixed ones.
    if ((m_nGraphMode == GRAPH3D_VOLUME && m_nOrientation == 0) || m_nGraphMode == GRAPH3D_BOTTOM) {
        dlg.m_bGridX = m_nAxisFrame[0];
        dlg.m_bGridY = m_nAxisFrame[1];
        dlg.m_bGridZ = m_nAxisFrame[2];
        // The cell grid is drawn only without rows, so with rows the dialog shows it as off.
        dlg.m_bShapes = m_arrRows.empty() ? m_bCellGrid : 0;
    } else {
        dlg.m_bGridX = dlg.m_bGridY = m_nGraphMode != GRAPH3D_VOLUME ? 1 : 0;
        dlg.m_bGridZ = 0;
        dlg.m_bShapes = 0;
    }
    dlg.m_clrBack = m_crBack;
    dlg.m_clrLine = m_crFrame;
    // The dialog's picture fields carry the mesh file here: shown means a mesh is loaded, and the
    // path is its name.
    dlg.m_Picture.bShow = m_strMesh.isEmpty() ? 0 : 1;
    // The target is a fixed buffer, so its size in bytes is passed along.
    CopyWideToAnsi(m_strMesh, dlg.m_Picture.szPath, int(sizeof(dlg.m_Picture.szPath)));
    dlg.m_b3DCleared = m_bKept;
    // These calls run while the dialog is still open and take effect on the plot even if it is
    // then cancelled. They hold a plain pointer to the plot.
    dlg.m_fn3DClear = [this] { return ClearLocation() ? 1 : 0; };
    dlg.m_fn3DRestore = [this] { RestoreLocation(); };
    dlg.m_fn3DAxis = [this](int axis) {
        // An axis without a scale has no settings to show, so the request is ignored.
        if (axis >= 0 && axis < 3 && m_pScales[axis])
            m_pScales[axis]->ShowSetupDialog(this);
    };
}

// Takes over the accepted values, touching just what differs from the present state, and asks for
// one redraw at the end.
void C3DGraphWnd::ApplySetupDialog(const CGSetupDlg& dlg)
{
    if (dlg.m_clrBack != m_crBack)
        SetBackColor(dlg.m_clrBack);
    if (dlg.m_clrLine != m_crFrame)
        SetFrameColor(dlg.m_clrLine);
    if (dlg.m_bGridX != m_nAxisFrame[0] || dlg.m_bGridY != m_nAxisFrame[1] || dlg.m_bGridZ != m_nAxisFrame[2])
        SetAxisFrameModes(dlg.m_bGridX, dlg.m_bGridY, dlg.m_bGridZ);
    if (dlg.m_bShapes != m_bCellGrid)
        SetCellGrid(dlg.m_bShapes);
    if (dlg.m_Picture.bShow) {
        const QString name = CopyAnsiToWide(dlg.m_Picture.szPath, int(sizeof(dlg.m_Picture.szPath)));
        // Loading is skipped when the name is the one already loaded, so OK does not read the same
        // file again.
        if (m_strMesh.isEmpty() || name != m_strMesh)
            LoadMesh(name);
    } else if (!m_strMesh.isEmpty()) {
        // Switching the picture off drops the loaded mesh.
        FreeMesh();
    }
    Invalidate();
}
