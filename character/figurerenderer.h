#pragma once

#include "poseplayer.h"

#include <QImage>
#include <QRectF>

class QPainter;

namespace nivra {

// Paints a figure in a pose from parts rasterised once per scale, so a frame costs a few
// image blits rather than a full SVG render.
class FigureRenderer
{
public:
    explicit FigureRenderer(std::shared_ptr<const Figure> figure);

    // Paints the 256-unit canvas into target (a square); rasterises parts for its size once.
    void paint(QPainter &painter, const Pose &pose, const QRectF &target);
    // The figure in a pose on a transparent square image of side px.
    QImage render(const Pose &pose, int px);

    const Figure &figure() const { return *m_figure; }
    qint64 cacheBytes() const;

private:
    struct Raster
    {
        QImage image;
        QRectF canvasRect; // where the image sits on the canvas
    };
    void rasterise(qreal pixelsPerUnit);

    std::shared_ptr<const Figure> m_figure;
    QList<Raster> m_rasters;
    qreal m_pixelsPerUnit = 0;
};

} // namespace nivra
