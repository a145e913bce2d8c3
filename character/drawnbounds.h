#pragma once

#include "poseplayer.h"

#include <QRect>
#include <QRectF>

namespace nivra {

// What a figure can draw, in canvas units: the union over every pose its animations reach
// (and the blends back to rest when one is stopped), and the figure at rest.
struct DrawnBounds
{
    QRectF all;
    QRectF rest;
};

// partBoxes: where each part's opaque pixels lie on the canvas (FigureRenderer::partBoxes).
DrawnBounds drawnBounds(const Figure &figure, const QList<QRectF> &partBoxes);

// The pixels, relative to the canvas square's top-left, that drawing the canvas area at
// side px can touch, a pixel of antialiasing included.
QRect pixelBounds(const QRectF &canvasArea, qreal side);

} // namespace nivra
