#pragma once

#include <QRect>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace nivra {

// Window layouts are measured in twips; the design has 15 to the pixel.
constexpr QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// Holds child widgets at their design-layout rectangles and shows the layout centred and
// scaled to fit, fonts included.
class DesignSurface : public QWidget
{
    Q_OBJECT

public:
    DesignSurface(QSize designSize, QWidget *parent = nullptr);

    // Places a child at its design rectangle; fontPx is its design font size (0: keep).
    void place(QWidget *child, QRect designRect, qreal fontPx = 0);
    qreal scale() const { return m_scale; }
    QSize designSize() const { return m_designSize; }
    // Tells where the layout now stands on the screen (the window moved).
    void announceMapping();

Q_SIGNALS:
    // The layout moved or changed its scale: screen = origin + scale * design position.
    void mappingChanged(QPointF origin, qreal scale);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    struct Placed
    {
        QPointer<QWidget> widget;
        QRect rect;
        qreal fontPx;
    };
    void relayout();

    QSize m_designSize;
    QList<Placed> m_children;
    qreal m_scale = 1;
    QPoint m_offset;
};

// The pressable buttons of every window laid out on a design surface: cream with a plum outline,
// lit when the pointer is over them.
QString islandButtonStyle();

} // namespace nivra
