/*
 * Shows one page of a surface as a widget and follows the surface's signals: a new document or
 * page repaints it, a changed display size also resizes it. Display size and zoom set the widget's
 * size, and painting then fits the paper into the size the widget really has. The surface is held
 * by reference and must outlive the view's use of it.
 */
#include "printsurfaceview.h"
#include "printsurface.h"

#include <QPainter>

#include <cmath>

namespace nivra {

PrintSurfaceView::PrintSurfaceView(PrintSurface &surface, QWidget *parent)
    : QWidget(parent), m_surface(surface)
{
    // Qt then does not clear the background, so paintEvent has to fill the whole widget, as its
    // first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const auto refresh = [this] { update(); };
    connect(&surface, &PrintSurface::documentChanged, this, refresh);
    connect(&surface, &PrintSurface::pageShown, this, refresh);
    connect(&surface, &PrintSurface::displayChanged, this, [this] {
        resize(sizeHint());
        update();
    });
    resize(sizeHint());
}

// At a zoom of 1 the design size of 4095 x 5295 twips gives 273 x 353 pixels.
QSize PrintSurfaceView::sizeHint() const
{
    const QSize twips = m_surface.displaySize();
    return QSize(qMax(1, int(std::lround(twips.width() * m_zoom / TwipsPerPixel))),
                 qMax(1, int(std::lround(twips.height() * m_zoom / TwipsPerPixel))));
}

void PrintSurfaceView::setZoom(qreal zoom)
{
    // A NaN or an endless factor keeps the zoom as it is.
    if (!std::isfinite(zoom))
        return;
    zoom = qBound(MinZoom, zoom, MaxZoom);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    resize(sizeHint());
    update();
    // Sent after the resize, with the bounded value: a request for 10 reports 8.
    Q_EMIT zoomChanged(m_zoom);
}

// Before there is a document, the paper shown is the one the next document would get.
QSize PrintSurfaceView::pageTwips() const
{
    return m_surface.document().isEmpty() ? QSize(m_surface.pageWidth(), m_surface.pageHeight())
                                          : m_surface.document().pageSize();
}

qreal PrintSurfaceView::pageScale() const
{
    const QSize page = pageTwips();
    if (page.width() <= 0 || page.height() <= 0)
        return 0;
    // The whole page fits the surface; what is left over stays the viewport's colour.
    return qMax(0.0,
                qMin((width() - 1) / qreal(page.width()), (height() - 1) / qreal(page.height())));
}

QRectF PrintSurfaceView::paperRect() const
{
    const QSize page = pageTwips();
    const qreal scale = pageScale();
    return QRectF(0, 0, page.width() * scale, page.height() * scale);
}

qreal PrintSurfaceView::zoomForPaperWidth(int pixels) const
{
    const QSize page = pageTwips();
    const QSizeF display = QSizeF(m_surface.displaySize()) / TwipsPerPixel;
    if (page.width() <= 0 || page.height() <= 0 || display.isEmpty())
        return m_zoom;
    // The paper's width at a zoom of 1; the view keeps a pixel for the outline and one for
    // rounding its size.
    const qreal paper =
        qMin(display.width() / page.width(), display.height() / page.height()) * page.width();
    // Not bounded here; setZoom does that. At the design size Letter paper is about 272.8 pixels
    // wide, so 547 pixels ask for 545 / 272.8, a zoom of about 2.
    return (pixels - 2) / paper;
}

void PrintSurfaceView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xd6, 0xe9, 0xf8));
    const QRectF paper = paperRect();
    p.fillRect(paper, Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    m_surface.paintPage(p, m_surface.shownPage(), pageScale());
    p.setPen(QPen(QColor(0x2b, 0x21, 0x40), 1));
    p.setBrush(Qt::NoBrush);
    // Drawn last so the page's contents cannot cover it; the half-pixel inset keeps the one-pixel
    // line inside the paper.
    p.drawRect(paper.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace nivra
