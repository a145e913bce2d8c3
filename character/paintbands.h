#pragma once

#include <QPainter>

namespace nivra {

// Qt hands any blend of 96 or more spans to its pool of threads. Painting a tall picture in
// bands of fewer rows keeps it on this thread: cheaper than the hand-over, and it wakes no one,
// which is what lets a character idle on screen all day for next to nothing.
constexpr int PaintBandRows = 48;

// Calls draw once per band of rows of area (device-independent pixels, as the painter's
// device counts them, whatever its transform), clipped to the band, with the painter's
// transform as it was. An area of few rows is drawn at once.
template <typename Draw> void paintInBands(QPainter &painter, const QRectF &area, Draw &&draw)
{
    const qreal dpr = painter.device()->devicePixelRatioF();
    const qreal band = PaintBandRows / dpr;
    if (area.height() <= band) {
        draw(painter);
        return;
    }
    const QTransform transform = painter.transform();
    for (qreal y = area.top(); y < area.bottom(); y += band) {
        painter.save();
        painter.resetTransform();
        painter.setClipRect(QRectF(area.left(), y, area.width(), std::min(band, area.bottom() - y)),
                            Qt::IntersectClip);
        painter.setTransform(transform);
        draw(painter);
        painter.restore();
    }
}

// The whole of the painter's device, band by band.
template <typename Draw> void paintInBands(QPainter &painter, Draw &&draw)
{
    const QPaintDevice *device = painter.device();
    paintInBands(painter, QRectF(0, 0, device->width(), device->height()),
                 std::forward<Draw>(draw));
}

} // namespace nivra
