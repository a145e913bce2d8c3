#pragma once

#include <QImage>
#include <QRegion>

namespace nivra {

// How the character's frameless windows get soft edges on this desktop.
enum class WindowShaping
{
    None,        // nothing shows them (offscreen): no shape at all
    Translucent, // a compositor blends true alpha; the shape only lets clicks through
    Mask,        // no compositor: cut to the opaque half, the fringe blended over black
};

// Asked once: on X11 whether a compositing manager owns _NET_WM_CM_S<screen>.
WindowShaping windowShaping();

// The pixels whose alpha is at least minAlpha, grown by grow pixels in every direction.
QRegion alphaRegion(const QImage &premultiplied, int minAlpha, int grow);

// The shape a window showing image takes under shaping.
QRegion windowShape(const QImage &premultiplied, WindowShaping shaping);
// The same after only the pixels in area changed from when the shape was previous: only
// around the change is looked at again.
QRegion windowShape(const QImage &premultiplied, WindowShaping shaping, const QRect &area,
                    const QRegion &previous);

} // namespace nivra
