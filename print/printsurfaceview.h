#pragma once

#include <QWidget>

namespace nivra {

class PrintSurface;

// The surface on screen: the page it shows, scaled to the display size the surface was given
// times the zoom the learner chose.
class PrintSurfaceView : public QWidget
{
    Q_OBJECT

public:
    // Screen pixels are 15 twips, as the window layouts are measured.
    static constexpr int TwipsPerPixel = 15;
    static constexpr qreal MinZoom = 0.25;
    static constexpr qreal MaxZoom = 8;

    explicit PrintSurfaceView(PrintSurface &surface, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // 1 shows the surface at its display size; kept within MinZoom to MaxZoom.
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);
    // Where the page stands in the view, in pixels, and how many pixels a twip of it takes.
    QRectF paperRect() const;
    qreal pageScale() const;
    // The zoom at which the page is at most this many pixels wide.
    qreal zoomForPaperWidth(int pixels) const;

Q_SIGNALS:
    void zoomChanged(qreal zoom);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize pageTwips() const;

    PrintSurface &m_surface;
    qreal m_zoom = 1;
};

} // namespace nivra
