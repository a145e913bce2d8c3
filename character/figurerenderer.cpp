#include "figurerenderer.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace nivra {

namespace {

// Parts are rasterised at the size they are shown: drawing them smaller would send every
// frame through the smooth down-scaler, which wakes a pool of threads each time.
constexpr qreal Oversample = 1.0;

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

QTransform localTransform(const Channels &c, QPointF pivot)
{
    return QTransform::fromTranslate(-pivot.x(), -pivot.y()) * QTransform::fromScale(c.sx, c.sy) *
           QTransform().rotate(c.rotate) * QTransform::fromTranslate(pivot.x() + c.dx, pivot.y() + c.dy);
}

} // namespace

FigureRenderer::FigureRenderer(std::shared_ptr<const Figure> figure) : m_figure(std::move(figure)) {}

void FigureRenderer::rasterise(qreal pixelsPerUnit)
{
    m_pixelsPerUnit = pixelsPerUnit;
    m_rasters.clear();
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
            r.canvasRect = QRectF(box.x() / pixelsPerUnit, box.y() / pixelsPerUnit, box.width() / pixelsPerUnit,
                                  box.height() / pixelsPerUnit);
        }
        m_rasters.append(r);
    }
}

void FigureRenderer::paint(QPainter &painter, const Pose &pose, const QRectF &target)
{
    const qreal ppu = target.height() / Figure::Canvas * painter.device()->devicePixelRatioF() * Oversample;
    if (std::abs(ppu - m_pixelsPerUnit) > 1e-6 || m_rasters.size() != m_figure->parts.size())
        rasterise(ppu);
    const auto &parts = m_figure->parts;
    if (pose.parts.size() != parts.size())
        return;
    const QTransform toTarget = QTransform::fromScale(target.width() / Figure::Canvas, target.height() / Figure::Canvas) *
                                QTransform::fromTranslate(target.x(), target.y()) * painter.transform();
    const QPointF centre(Figure::Canvas / 2, Figure::Canvas / 2);
    const QTransform whole = localTransform(pose.whole, centre);

    QList<QTransform> world(parts.size());
    QList<qreal> opacity(parts.size());
    QList<bool> visible(parts.size());
    const qreal baseOpacity = painter.opacity();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const FigurePart &part = parts[i];
        const QTransform local = localTransform(pose.parts[i], part.pivot);
        const bool shownInSet = part.set < 0 || pose.shown.value(part.set) == i;
        if (part.parent >= 0) {
            world[i] = local * world[part.parent];
            opacity[i] = pose.parts[i].opacity * opacity[part.parent];
            visible[i] = shownInSet && visible[part.parent];
        } else {
            world[i] = local * whole;
            opacity[i] = pose.parts[i].opacity * pose.whole.opacity;
            visible[i] = shownInSet;
        }
        const Raster &r = m_rasters[i];
        if (!visible[i] || opacity[i] <= 0.003 || r.image.isNull())
            continue;
        painter.setTransform(world[i] * toTarget);
        painter.setOpacity(baseOpacity * std::min<qreal>(1, opacity[i]));
        painter.drawImage(r.canvasRect, r.image);
    }
    painter.restore();
}

QImage FigureRenderer::render(const Pose &pose, int px)
{
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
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
