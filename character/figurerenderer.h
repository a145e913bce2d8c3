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
    // Where the picture of pose in target (a square, in the painter's coordinates before its
    // own transform) differs from the one last painted: the parts that moved, turned, faded,
    // appeared or went, where they were and where they are. Everything the first time.
    QRectF changedRect(const Pose &pose, const QRectF &target, qreal devicePixelRatio);
    // The figure in a pose on a transparent square image of side px.
    QImage render(const Pose &pose, int px);

    // Where each part's opaque pixels (and a transparent pixel around them) lie on the canvas
    // when rasterised at pixelsPerUnit; empty for a part that draws nothing.
    const QList<QRectF> &partBoxes(qreal pixelsPerUnit);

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
    QList<QRectF> m_boxes;
    QList<PartPlacement> m_placement; // kept between frames: no allocation per frame
    QList<PartPlacement> m_painted;   // as the last paint placed the parts
    QRectF m_paintedTarget;
    qreal m_pixelsPerUnit = 0;
};

} // namespace nivra
