#include "GLSurfaceCheck.h"

#include "common/ModuleStrings.h"
#include "platform/MsgBox.h"

#include <QOpenGLContext>
#include <QTimer>

namespace zk::gl
{
namespace
{
SurfaceProbe& Probe()
{
    static SurfaceProbe probe;
    return probe;
}
} // namespace

SurfaceFailure ProbeSurface(const QOpenGLContext* context)
{
    if (Probe())
        return Probe()(context);
    // The toolkit chooses and sets the pixel format of its own drawing buffer together with the
    // context: what it can fail to make is the context.
    if (!context || !context->isValid())
        return SurfaceFailure::CreateContext;
    return SurfaceFailure::None;
}

SurfaceProbe SetSurfaceProbe(SurfaceProbe probe)
{
    std::swap(Probe(), probe);
    return probe;
}

} // namespace zk::gl

bool CGLSurfaceCheck::Check(QWidget* owner, const QOpenGLContext* context)
{
    using zk::gl::SurfaceFailure;
    if (m_bChecked)
        return !Failed();
    m_bChecked = true;
    m_eFailure = zk::gl::ProbeSurface(context);
    if (m_eFailure == SurfaceFailure::None)
        return true;
    const uint32_t id = m_eFailure == SurfaceFailure::ChoosePixelFormat ? m_nIds[0]
                        : m_eFailure == SurfaceFailure::SetPixelFormat  ? m_nIds[1]
                                                                        : m_nIds[2];
    const QString text = zk::LoadString(id);
    QTimer::singleShot(0, owner, [text] { platform::MessageBox(text, QString(), MB_OK); });
    return false;
}
