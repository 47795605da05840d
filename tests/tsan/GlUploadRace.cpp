// A race on the program's own vertex array whose other side is the window thread's upload of it
// with glBufferData: a worker fills the array while the window thread hands it to the driver, which
// copies it inside the GL library. Nothing orders the two (the flag is relaxed), so the
// ThreadSanitizer build must report the race with the project's suppressions linked in: they may
// drop races with the threads the GL library starts for itself, never one between the program's
// own threads that meet inside it. Runs under an X server.
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <atomic>
#include <cstdio>
#include <thread>

namespace
{

float g_aVertices[3 * 1024];

// The window thread's upload of the array into a buffer object.
void UploadWithGlBufferData(QOpenGLFunctions& gl)
{
    GLuint buffer = 0;
    gl.glGenBuffers(1, &buffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof g_aVertices, g_aVertices, GL_STATIC_DRAW);
    gl.glFinish();
    gl.glDeleteBuffers(1, &buffer);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) {
        std::fprintf(stderr, "no OpenGL context\n");
        return 2;
    }

    std::atomic<int> filled{0};
    std::thread worker([&] {
        for (float& v : g_aVertices)
            v = 1.0f;
        filled.store(1, std::memory_order_relaxed);
    });
    while (filled.load(std::memory_order_relaxed) == 0)
        std::this_thread::yield();
    UploadWithGlBufferData(*context.functions());
    worker.join();
    context.doneCurrent();
    std::printf("uploaded %d bytes\n", int(sizeof g_aVertices));
    return 0;
}
