/*
 * Draws a figure in a given pose from cached images of its SVG parts. The parts are rasterised for
 * one scale at a time, cropped to what they cover, and kept until a different scale is asked for;
 * each frame then only places those images. paint remembers the placements and target it drew, and
 * changedRect compares a new pose with that memory to tell how much needs repainting, so the usual
 * order is changedRect, then paint with the same pose and target.
 */
#include "figurerenderer.h"

#include "paintbands.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace nivra {

namespace {

// Parts are rasterised at the size they are shown: drawing them smaller would send every
// frame through the smooth down-scaler, which wakes a pool of threads each time.
constexpr qreal Oversample = 1.0;

// Reads pixels as QRgb, so the image must be in a 32-bit ARGB format. Both corners are inclusive:
// columns 3 to 5 give a width of 3. An image with no visible pixel leaves right at -1 and yields a
// null rectangle.
QRect opaqueBounds(const QImage &image)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

FigureRenderer::FigureRenderer(std::shared_ptr<const Figure> figure) : m_figure(std::move(figure))
{
}

// Replaces the whole cache. One entry is appended per part, in part order, because the other
// methods use the same index for parts, placements and rasters.
void FigureRenderer::rasterise(qreal pixelsPerUnit)
{
    m_pixelsPerUnit = pixelsPerUnit;
    m_rasters.clear();
    m_boxes.clear();
    const int side = std::max(1, int(std::ceil(Figure::Canvas * pixelsPerUnit)));
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    for (const FigurePart &part : m_figure->parts) {
        canvas.fill(Qt::transparent);
        {
            QPainter p(&canvas);
            QSvgRenderer svg(part.svg);
            svg.setAspectRatioMode(Qt::IgnoreAspectRatio);
            svg.render(&p, QRectF(0, 0, side, side));
        }
        const QRect box = opaqueBounds(canvas).adjusted(-1, -1, 1, 1).intersected(canvas.rect());
        Raster r;
        if (!box.isEmpty()) {
            r.image = canvas.copy(box);
            // Pixels go back to canvas units so placement does not depend on the scale: at 2
            // pixels per unit, a box at x = 100 and 60 wide becomes x = 50 and 30 wide.
            r.canvasRect = QRectF(box.x() / pixelsPerUnit, box.y() / pixelsPerUnit,
                                  box.width() / pixelsPerUnit, box.height() / pixelsPerUnit);
        }
        m_rasters.append(r);
        m_boxes.append(r.canvasRect);
    }
}

const QList<QRectF> &FigureRenderer::partBoxes(qreal pixelsPerUnit)
{
    // Only one scale is cached, so alternating between two sizes rasterises again on each switch.
    // The returned list is overwritten when that happens.
    if (std::abs(pixelsPerUnit - m_pixelsPerUnit) > 1e-6 ||
        m_rasters.size() != m_figure->parts.size())
        rasterise(pixelsPerUnit);
    return m_boxes;
}

void FigureRenderer::paint(QPainter &painter, const Pose &pose, const QRectF &target)
{
    const qreal ppu =
        target.height() / Figure::Canvas * painter.device()->devicePixelRatioF() * Oversample;
    // Called for its effect: it makes sure m_rasters matches this scale before the loop reads it.
    partBoxes(ppu);
    if (pose.parts.size() != m_figure->parts.size())
        return;
    // Qt applies the left factor first: scale, then move, then the painter's own transform. With a
    // 128 by 128 target at (10, 20), canvas point (128, 128) goes to (64, 64) and then (74, 84).
    const QTransform toTarget =
        QTransform::fromScale(target.width() / Figure::Canvas, target.height() / Figure::Canvas) *
        QTransform::fromTranslate(target.x(), target.y()) * painter.transform();
    placeParts(*m_figure, pose, m_placement);
    // Recorded for the whole pose, even for parts the clip leaves out. A clip must therefore cover
    // what changed, or changedRect will take stale areas as already drawn.
    m_painted = m_placement;
    m_paintedTarget = target;
    // Parts wholly outside the clip (a blink repaints the eyes alone) are not even started.
    const QRectF clip = painter.hasClipping()
                            ? painter.transform().mapRect(painter.clipBoundingRect())
                            : QRectF(0, 0, painter.device()->width(), painter.device()->height());
    const qreal baseOpacity = painter.opacity();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (qsizetype i = 0; i < m_placement.size(); ++i) {
        const PartPlacement &place = m_placement[i];
        const Raster &r = m_rasters[i];
        if (!place.visible || place.opacity <= InvisibleOpacity || r.image.isNull())
            continue;
        const QTransform world = place.world * toTarget;
        const QRectF drawn = world.mapRect(r.canvasRect) & clip;
        if (drawn.isEmpty())
            continue;
        painter.setTransform(world);
        // setOpacity replaces the painter's value, so the caller's opacity is multiplied back in.
        painter.setOpacity(baseOpacity * std::min<qreal>(1, place.opacity));
        // A turned or scaled part is filled span by span: a tall one in bands of rows.
        if (world.type() <= QTransform::TxTranslate)
            painter.drawImage(r.canvasRect, r.image);
        else
            paintInBands(painter, drawn, [&](QPainter &p) { p.drawImage(r.canvasRect, r.image); });
    }
    painter.restore();
}

QRectF FigureRenderer::changedRect(const Pose &pose, const QRectF &target, qreal devicePixelRatio)
{
    partBoxes(target.height() / Figure::Canvas * devicePixelRatio * Oversample);
    if (pose.parts.size() != m_figure->parts.size())
        return {};
    const QTransform toTarget =
        QTransform::fromScale(target.width() / Figure::Canvas, target.height() / Figure::Canvas) *
        QTransform::fromTranslate(target.x(), target.y());
    placeParts(*m_figure, pose, m_placement);
    // With no earlier paint to compare, or a different target, the answer is the area of the parts
    // that show now.
    const bool first = m_painted.size() != m_placement.size() || target != m_paintedTarget;
    const auto shows = [&](const PartPlacement &place, qsizetype i) {
        return place.visible && place.opacity > InvisibleOpacity && !m_rasters[i].image.isNull();
    };
    QRectF changed;
    for (qsizetype i = 0; i < m_placement.size(); ++i) {
        const PartPlacement &now = m_placement[i];
        const bool showsNow = shows(now, i);
        if (first) {
            if (showsNow)
                changed |= (now.world * toTarget).mapRect(m_rasters[i].canvasRect);
            continue;
        }
        const PartPlacement &was = m_painted[i];
        const bool showedThen = shows(was, i);
        if (showsNow == showedThen &&
            (!showsNow || (now.world == was.world && qFuzzyCompare(now.opacity, was.opacity))))
            continue;
        // The old area is included so the part gets erased there, the new one so it gets drawn.
        if (showedThen)
            changed |= (was.world * toTarget).mapRect(m_rasters[i].canvasRect);
        if (showsNow)
            changed |= (now.world * toTarget).mapRect(m_rasters[i].canvasRect);
    }
    return changed;
}

QImage FigureRenderer::render(const Pose &pose, int px)
{
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it has to be cleared first. Painting here also
    // replaces the remembered placements and target, and the cached scale if px differs.
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p, pose, QRectF(0, 0, px, px));
    return image;
}

qint64 FigureRenderer::cacheBytes() const
{
    qint64 bytes = 0;
    for (const Raster &r : m_rasters)
        bytes += r.image.sizeInBytes();
    return bytes;
}

} // namespace nivra
