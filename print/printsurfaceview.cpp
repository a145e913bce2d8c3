#include "printsurfaceview.h"
#include "printsurface.h"

#include <QPainter>

namespace nivra {

PrintSurfaceView::PrintSurfaceView(PrintSurface &surface, QWidget *parent)
    : QWidget(parent), m_surface(surface)
{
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

QSize PrintSurfaceView::sizeHint() const
{
    const QSize twips = m_surface.displaySize();
    return QSize(qMax(1, twips.width() / TwipsPerPixel), qMax(1, twips.height() / TwipsPerPixel));
}

void PrintSurfaceView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xd6, 0xe9, 0xf8));
    const QSize page = m_surface.document().isEmpty()
                           ? QSize(m_surface.pageWidth(), m_surface.pageHeight())
                           : m_surface.document().pageSize();
    // The whole page fits the surface; what is left over stays the viewport's colour.
    const qreal scale =
        qMin((width() - 1) / qreal(page.width()), (height() - 1) / qreal(page.height()));
    const QRectF paper(0, 0, page.width() * scale, page.height() * scale);
    p.fillRect(paper, Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    m_surface.paintPage(p, m_surface.shownPage(), scale);
    p.setPen(QPen(QColor(0x2b, 0x21, 0x40), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(paper.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace nivra
