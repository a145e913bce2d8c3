/*
 * Keeps each child's design rectangle and font size, and recomputes the real ones from them
 * whenever a child is placed or the surface is resized. Scaling starts from the design values each
 * time, so rounding does not build up. Each layout or move also announces the origin and scale.
 */
#include "designsurface.h"

#include "windowrole.h"

#include <QPalette>

namespace nivra {

DesignSurface::DesignSurface(QSize designSize, QWidget *parent)
    : QWidget(parent), m_designSize(designSize)
{
    installWindowRole();
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

void DesignSurface::place(QWidget *child, QRect designRect, qreal fontPx)
{
    child->setParent(this);
    m_children.append({child, designRect, fontPx});
    relayout();
}

void DesignSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void DesignSurface::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    announceMapping();
}

void DesignSurface::announceMapping()
{
    // The offset is local to this widget; listeners get screen coordinates, which change with a
    // move even when the layout does not.
    Q_EMIT mappingChanged(QPointF(mapToGlobal(m_offset)), m_scale);
}

void DesignSurface::relayout()
{
    const qreal sx = qreal(width()) / m_designSize.width();
    const qreal sy = qreal(height()) / m_designSize.height();
    // The tighter direction decides: a 600 x 400 design in 1500 x 900 gets 2.25, not 2.5, and a
    // left offset of 75. Below half size the layout stops shrinking and runs off the right or
    // bottom, its offset held at 0.
    m_scale = qMax(0.5, qMin(sx, sy));
    m_offset = QPoint(qMax(0, int((width() - m_designSize.width() * m_scale) / 2)),
                      qMax(0, int((height() - m_designSize.height() * m_scale) / 2)));
    for (const Placed &p : std::as_const(m_children)) {
        // A child deleted elsewhere leaves a null QPointer.
        if (!p.widget)
            continue;
        const QRectF r(p.rect.x() * m_scale, p.rect.y() * m_scale, p.rect.width() * m_scale,
                       p.rect.height() * m_scale);
        p.widget->setGeometry(r.translated(m_offset).toAlignedRect());
        if (p.fontPx > 0) {
            QFont f = p.widget->font();
            f.setPixelSize(qMax(8, qRound(p.fontPx * m_scale)));
            p.widget->setFont(f);
        }
    }
    announceMapping();
}

QString islandButtonStyle()
{
    return QStringLiteral(
        "QPushButton { background: #FFF8E7; color: #2B2140; border: 2px solid #2B2140;"
        " border-radius: 10px; font-weight: bold; padding: 0 4px; }"
        "QPushButton:hover { background: #FFFFFF; border-color: #FFC93C; }"
        "QPushButton:pressed { background: #D6E9F8; }"
        "QPushButton:focus { border-color: #7EC8F2; }");
}

} // namespace nivra
