#pragma once

#include <QWidget>

namespace nivra {

class PrintSurface;

// The surface on screen: the page it shows, scaled to the display size the surface was given.
class PrintSurfaceView : public QWidget
{
    Q_OBJECT

public:
    // Screen pixels are 15 twips, as the window layouts are measured.
    static constexpr int TwipsPerPixel = 15;

    explicit PrintSurfaceView(PrintSurface &surface, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PrintSurface &m_surface;
};

} // namespace nivra
