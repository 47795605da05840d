/*
 * Loads a picture either as a QImage or, for metafiles, as SVG text handed to a QSvgRenderer, and
 * paints whichever one is held. Load resolves the path, chooses the loader from the record's kind
 * and keeps the height to width ratio. The two metafile loaders check the file head before a
 * conversion library sees the bytes, and report failure as an empty array, which DetectKind uses
 * to try one format after another.
 */
#include "PictureOverlay.h"

#include "common/TextField.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
}

namespace
{

// Metafiles larger than this are not pictures an operator lays under a plot.
constexpr qint64 kMaxMetafile = 64ll << 20;

QByteArray ReadSmallFile(const QString& path)
{
    QFile f(path);
    // A file over 64 MiB gives the same empty result as one that cannot be opened, so the callers'
    // head checks reject both.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxMetafile)
        return {};
    return f.readAll();
}

double AspectOf(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // A zero width would divide by zero, so it counts as square. Bounds 0, 0, 200, 100 give 0.5,
    // and swapped edges give the same because both differences are absolute.
    if (right == left)
        return 1.0;
    return std::fabs(double(top) - bottom) / std::fabs(double(right) - left);
}

// The enhanced metafile's header: record type 1 with the " EMF" signature at byte 40.
bool IsEnhancedMetafile(const QByteArray& b)
{
    // With 88 bytes present, the reads below, up to byte 43, stay inside the array.
    if (b.size() < 88)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(b.constData());
    const uint32_t type = qFromLittleEndian<uint32_t>(p);
    const uint32_t size = qFromLittleEndian<uint32_t>(p + 4);
    const uint32_t signature = qFromLittleEndian<uint32_t>(p + 40);
    return type == 1 && size >= 88 && size <= uint32_t(b.size()) && signature == 0x464D4520;
}

} // namespace

// Defined here, where QSvgRenderer is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
CPictureOverlay::CPictureOverlay() = default;
CPictureOverlay::~CPictureOverlay() = default;

void CPictureOverlay::Release()
{
    // Both holders are emptied because IsLoaded accepts either one and Draw prefers the image.
    m_image = QImage();
    m_pSvg.reset();
    m_dPictureAspect = 1.0;
}

QString CPictureOverlay::FindFile(const QString& stored, const QStringList& folders)
{
    if (stored.isEmpty())
        return {};
    if (QFileInfo(stored).isFile())
        return stored;
    const QString name = QFileInfo(stored).fileName();
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QString candidate = QDir(folder).filePath(name);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

QByteArray CPictureOverlay::LoadEnhancedMetafile(const QString& path, double* aspect)
{
    QByteArray bytes = ReadSmallFile(path);
    if (!IsEnhancedMetafile(bytes))
        return {};
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    // The bounds are four little-endian 32-bit values starting at byte 8; they serve only for the
    // aspect.
    const int32_t l = qFromLittleEndian<int32_t>(p + 8), t = qFromLittleEndian<int32_t>(p + 12);
    const int32_t r = qFromLittleEndian<int32_t>(p + 16), b = qFromLittleEndian<int32_t>(p + 20);
    generatorOptions options;
    std::memset(&options, 0, sizeof(options));
    options.nameSpace = const_cast<char*>("");
    options.svgDelimiter = true;
    options.emfplus = true;
    char* out = nullptr;
    size_t length = 0;
    const int ok = emf2svg(bytes.data(), size_t(bytes.size()), &out, &length, &options);
    QByteArray svg;
    if (ok && out && length)
        svg = QByteArray(out, qsizetype(length));
    // The buffer comes from the library and is released here on success and failure alike; svg
    // already holds its own copy, and freeing null does nothing.
    std::free(out);
    if (!svg.isEmpty() && aspect)
        *aspect = AspectOf(l, t, r, b);
    return svg;
}

QByteArray CPictureOverlay::LoadPlaceableMetafile(const QString& path, double* aspect)
{
    QByteArray bytes = ReadSmallFile(path);
    // The head is checked before it is skipped: a file without it is no placeable metafile.
    if (bytes.size() < kPlaceableHead)
        return {};
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    if (qFromLittleEndian<uint32_t>(p) != kPlaceableKey)
        return {};
    // Here the bounds are 16-bit values starting at byte 6, directly after the key and a two-byte
    // field.
    const int16_t l = qFromLittleEndian<int16_t>(p + 6), t = qFromLittleEndian<int16_t>(p + 8);
    const int16_t r = qFromLittleEndian<int16_t>(p + 10), b = qFromLittleEndian<int16_t>(p + 12);
    // The metafile itself must follow: its 18-byte header at least.
    if (bytes.size() < kPlaceableHead + 18)
        return {};

    wmfAPI* api = nullptr;
    wmfAPI_Options options;
    std::memset(&options, 0, sizeof(options));
    // Selects libwmf's SVG layer, which takes effect through WMF_OPT_FUNCTION in the flags.
    options.function = wmf_svg_function;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        // A failed creation may still leave an object behind, which has to be destroyed.
        if (api)
            wmf_api_destroy(api);
        return {};
    }
    QByteArray svg;
    wmf_svg_t* device = WMF_SVG_GetData(api);
    wmfD_Rect bbox;
    unsigned int width = 0, height = 0;
    // The order matters: the scan needs the opened data and yields the bounding box, and the
    // display size is worked out from the scan. The whole file is passed, head included, and bytes
    // must live until the api object is destroyed.
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(bytes.data()), long(bytes.size())) == wmf_E_None &&
        wmf_scan(api, 0, &bbox) == wmf_E_None &&
        wmf_display_size(api, &width, &height, 72, 72) == wmf_E_None && width > 0 && height > 0) {
        // Without a file the stream collects the output in memory, and wmf_stream_destroy hands
        // that buffer over.
        device->out = wmf_stream_create(api, nullptr);
        device->Description = const_cast<char*>("picture");
        device->bbox = bbox;
        device->width = width;
        device->height = height;
        device->flags |= WMF_SVG_INLINE_IMAGES;
        if (device->out && wmf_play(api, 0, &bbox) == wmf_E_None) {
            char* out = nullptr;
            unsigned long length = 0;
            wmf_stream_destroy(api, device->out, &out, &length);
            device->out = nullptr;
            // The library frees its allocations with the api object: copy first.
            if (out && length)
                svg = QByteArray(out, qsizetype(length));
        }
    }
    wmf_api_destroy(api);
    if (!svg.isEmpty() && aspect)
        *aspect = AspectOf(l, t, r, b);
    return svg;
}

int CPictureOverlay::DetectKind(const QString& path)
{
    // Both trials run the full conversion, so a metafile with a valid head that cannot be
    // converted is not reported as one.
    if (!LoadEnhancedMetafile(path).isEmpty())
        return PICTURE_EMF;
    if (!LoadPlaceableMetafile(path).isEmpty())
        return PICTURE_WMF;
    QImage image;
    if (image.load(path))
        return PICTURE_RASTER;
    return -1;
}

bool CPictureOverlay::Load(TAGPictureData& rec, const QStringList& folders)
{
    // Releasing first means that a failed or hidden picture leaves nothing loaded, not the
    // previous one.
    Release();
    if (!rec.bShow)
        return false;
    QString path = CopyAnsiToWide(rec.szPath, int(sizeof(rec.szPath)));
    if (!QFileInfo(path).isFile()) {
        const QString found = FindFile(path, folders);
        if (!found.isEmpty()) {
            path = found;
            // Clearing the field first removes the tail of a longer old path. When no folder has
            // the file, the record keeps its path and the loading below fails.
            std::memset(rec.szPath, 0, sizeof(rec.szPath));
            CopyWideToAnsi(path, rec.szPath, int(sizeof(rec.szPath)));
        }
    }
    if (rec.nKind == PICTURE_RASTER) {
        if (!m_image.load(path))
            return false;
        // An image of 800 by 600 gives 0.75.
        m_dPictureAspect = m_image.width() ? double(m_image.height()) / m_image.width() : 1.0;
        return true;
    }
    double aspect = 1.0;
    // Kinds other than raster and EMF are tried as placeable metafiles.
    const QByteArray svg =
        rec.nKind == PICTURE_EMF ? LoadEnhancedMetafile(path, &aspect) : LoadPlaceableMetafile(path, &aspect);
    if (svg.isEmpty())
        return false;
    auto renderer = std::make_unique<QSvgRenderer>(svg);
    // The renderer becomes a member only once it has accepted the SVG, so a failed parse leaves
    // IsLoaded false.
    if (!renderer->isValid())
        return false;
    m_pSvg = std::move(renderer);
    m_dPictureAspect = aspect;
    return true;
}

void CPictureOverlay::Draw(QPainter& p, const QRectF& rect) const
{
    if (!IsLoaded() || rect.width() == 0 || rect.height() == 0)
        return;
    // The normalized rectangle covers the same area with positive sides; the signs in rect are
    // still needed for mirroring.
    const QRectF target = rect.normalized();
    p.save();
    if (!m_image.isNull()) {
        // A raster image is always shown upright over the rectangle.
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(target, m_image);
    } else {
        // A metafile given right to left or bottom to top is shown mirrored.
        if (rect.width() < 0 || rect.height() < 0) {
            // Moving the centre to the origin and back makes the flip happen in place: for x from
            // 100 to 300 the centre is 200, and a point at 110 lands at 290.
            p.translate(target.center());
            p.scale(rect.width() < 0 ? -1 : 1, rect.height() < 0 ? -1 : 1);
            p.translate(-target.center());
        }
        m_pSvg->render(&p, target);
    }
    p.restore();
}
