/*
 * Captures what a QPainter writes so that a test can compare strings instead of pixels. The
 * painter gets the engine from the device, and the engine stores the text items it receives and
 * drops pixmaps, polygons and lines. Nothing empties the list between paintings, so items add up
 * over the device's life unless a caller clears them through the reference it is given.
 */
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QString>

#include <climits>
#include <vector>

// A paint device that keeps every text drawn on it, with the rectangle of its baseline point.
class TextRecorder : public QPaintDevice
{
public:
    struct Item {
        QString text;
        QPointF at;
    };

    QPaintEngine* paintEngine() const override { return &m_Engine; }
    std::vector<Item>& Items() const { return m_Engine.items; }
    // Every text in drawing order (a line of mixed scripts comes in several items).
    QString All() const
    {
        QString all;
        for (const Item& i : m_Engine.items)
            all += i.text;
        return all;
    }
    // Matches one whole item, so a string the painter split into several is found only in the
    // joined text.
    bool Has(const QString& text) const
    {
        for (const Item& i : m_Engine.items)
            if (i.text == text)
                return true;
        return false;
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        // The sizes agree with each other: 1200 dots at 96 per inch are 12.5 inches, or 317 whole
        // millimetres, and 900 dots give 238.
        switch (m) {
        case PdmWidth:
            return 1200;
        case PdmHeight:
            return 900;
        case PdmWidthMM:
            return 317;
        case PdmHeightMM:
            return 238;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // A false result here would keep the painter from becoming active, and no text would
        // arrive.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawLines(const QLineF*, int) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            items.push_back({item.text(), p});
        }
        Type type() const override { return User; }
        mutable std::vector<Item> items;
    };
    // Mutable because paintEngine() is const yet must hand out a pointer the painter can draw
    // through.
    mutable Engine m_Engine;
};
