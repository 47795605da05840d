// The check of a GL window's drawing surface, made once when the window first draws: the toolkit
// makes the pixel format and the context together, and a failure is told to the operator in the
// words of the step it stands for (no pixel format of the kind asked for, the format not set, no
// context). A window whose surface failed stays without a picture.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QOpenGLContext;

namespace zk::gl
{

enum class SurfaceFailure { None, ChoosePixelFormat, SetPixelFormat, CreateContext };

// What the toolkit made of a window's surface: CreateContext when it has no valid context.
SurfaceFailure ProbeSurface(const QOpenGLContext* context);

// Tests decide the outcome in place of the toolkit (an empty probe restores it); returns the previous.
using SurfaceProbe = std::function<SurfaceFailure(const QOpenGLContext* context)>;
SurfaceProbe SetSurfaceProbe(SurfaceProbe probe);

} // namespace zk::gl

class CGLSurfaceCheck
{
public:
    // The string ids of the three messages (no pixel format, format not set, no context).
    CGLSurfaceCheck(uint32_t choosePixelFormat, uint32_t setPixelFormat, uint32_t createContext)
        : m_nIds{choosePixelFormat, setPixelFormat, createContext}
    {
    }
    // The first call probes the surface of owner's context; a failure is shown in a box without a
    // caption once the current event is over (never from inside a paint). Later calls only repeat
    // the outcome. False when the surface failed.
    bool Check(QWidget* owner, const QOpenGLContext* context);
    bool Checked() const { return m_bChecked; }
    bool Failed() const { return m_eFailure != zk::gl::SurfaceFailure::None; }

private:
    uint32_t m_nIds[3];
    bool m_bChecked = false;
    zk::gl::SurfaceFailure m_eFailure = zk::gl::SurfaceFailure::None;
};
