// The picture laid under the data of a plot area: a raster image (PNG, JPEG, BMP), an enhanced
// metafile or a placeable Windows metafile, stretched over a rectangle in data units. Metafiles are
// converted to SVG (EMF by the emf2svg library, WMF by libwmf's SVG layer) and drawn with Qt's SVG
// renderer; nothing here plays metafile records itself.
#pragma once

#include "ViewRecords.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;
class QSvgRenderer;

class CPictureOverlay
{
public:
    // The key that opens the 22-byte head of a placeable Windows metafile.
    static constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
    static constexpr int kPlaceableHead = 22;

    CPictureOverlay();
    ~CPictureOverlay();
    CPictureOverlay(const CPictureOverlay&) = delete;
    CPictureOverlay& operator=(const CPictureOverlay&) = delete;

    // Drops the loaded picture.
    void Release();
    // Loads the record's picture (nothing when it is not shown). A path that does not exist is
    // looked for by its file name in the folders, in order; a found path is written back into the
    // record. false when nothing could be loaded.
    bool Load(TAGPictureData& rec, const QStringList& folders);
    bool IsLoaded() const { return !m_image.isNull() || m_pSvg != nullptr; }
    bool IsRaster() const { return !m_image.isNull(); }
    // Height divided by width of the loaded picture (1 when unknown).
    double Aspect() const { return m_dPictureAspect; }
    // Draws the picture into a device rectangle: a raster image upright over it, a metafile
    // mirrored on an axis along which the rectangle's width or height is negative.
    void Draw(QPainter& painter, const QRectF& rect) const;

    // The path of stored, or of its file name in the first folder that has it; empty when none.
    static QString FindFile(const QString& stored, const QStringList& folders);
    // The file as an enhanced metafile converted to SVG, with its bounds' aspect; empty when it is
    // not one.
    static QByteArray LoadEnhancedMetafile(const QString& path, double* aspect = nullptr);
    // The file as a placeable Windows metafile converted to SVG: it must be at least 22 bytes long
    // and start with the placeable key. Empty otherwise or when it cannot be converted.
    static QByteArray LoadPlaceableMetafile(const QString& path, double* aspect = nullptr);
    // The kind a file opens as (enhanced metafile, placeable metafile, raster image, in this order
    // of trial); -1 when it is none of them.
    static int DetectKind(const QString& path);

private:
    QImage m_image;
    std::unique_ptr<QSvgRenderer> m_pSvg;
    double m_dPictureAspect = 1.0;
};
