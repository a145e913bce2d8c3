/*
 * Works out which pixels of an image belong to a window's shape and returns them as a QRegion. The
 * desktop is asked once how it shows windows, and callers pass that answer back in to pick an
 * alpha threshold and a growth. The image is then scanned into a coverage map, which is turned
 * into rectangles. After a partial change, only the surroundings are scanned again and spliced
 * into the earlier region.
 */
#include "windowshape.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#if QT_CONFIG(xcb) && defined(NIVRA_HAVE_XCB)
#include <xcb/xcb.h>
#endif

#include <cstdlib>
#include <vector>

namespace nivra {

namespace {

// Translucent windows: the shape lies on fully transparent pixels two pixels out, so the
// antialiased edge stays soft while clicks beside the drawing reach the windows below.
constexpr int TranslucentGrow = 2;
constexpr int MaskMinAlpha = 128;

#if QT_CONFIG(xcb) && defined(NIVRA_HAVE_XCB)
// The screen Qt connected to: the ".N" of the display name, 0 without one.
int displayScreen()
{
    // The dot is looked for only after the last colon, so one in a host name is not taken for the
    // screen: "a.b:0.1" gives 1, ":0" gives 0.
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    return dot < 0 ? 0 : std::atoi(display.constData() + dot + 1);
}

bool x11Compositing(xcb_connection_t *c)
{
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(displayScreen());
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr);
    // A failed reply counts as no compositing manager. The replies are the caller's to free, and
    // free() accepts the null one.
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
    return owned;
}
#endif

WindowShaping askShaping()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal")
        return WindowShaping::None;
    if (platform == u"xcb") {
#if QT_CONFIG(xcb) && defined(NIVRA_HAVE_XCB)
        if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            return x11Compositing(x11->connection()) ? WindowShaping::Translucent
                                                     : WindowShaping::Mask;
#endif
        // Also the answer when the X11 connection cannot be asked, since a mask needs no
        // compositor.
        return WindowShaping::Mask;
    }
    // Wayland, Windows and macOS always composite.
    return WindowShaping::Translucent;
}

} // namespace

WindowShaping windowShaping()
{
    // Kept for the life of the process, so every window is shaped the same way.
    static const WindowShaping shaping = askShaping();
    return shaping;
}

QRegion alphaRegion(const QImage &image, int minAlpha, int grow)
{
    const int w = image.width(), h = image.height();
    // The scan reads each pixel as a 32-bit QRgb, so an image in another format gives an empty
    // region.
    if (w == 0 || h == 0 || image.format() != QImage::Format_ARGB32_Premultiplied)
        return {};
    // At 0, even fully transparent pixels would pass.
    minAlpha = std::max(1, minAlpha);
    // Rows of coverage: first which columns pass, grown sideways; then grown up and down.
    std::vector<quint8> rows(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        quint8 *out = rows.data() + size_t(y) * w;
        // With grow 2, a passing pixel at x = 5 marks 3 and 4 at once and sets reach to 7; the
        // loop then marks 5 to 7 as it gets there, stopping at the right edge.
        int reach = -1; // last column a passing pixel grows to
        for (int x = 0; x < w; ++x) {
            if (qAlpha(line[x]) >= minAlpha) {
                for (int k = std::max(0, x - grow); k < x; ++k)
                    out[k] = 1;
                reach = x + grow;
            }
            if (x <= reach)
                out[x] = 1;
        }
    }
    std::vector<quint8> grown;
    const quint8 *cover = rows.data();
    if (grow > 0) {
        // A second buffer, because growing in place would let rows already grown spread further
        // down.
        grown.assign(rows.size(), 0);
        for (int y = 0; y < h; ++y) {
            quint8 *out = grown.data() + size_t(y) * w;
            for (int yy = std::max(0, y - grow); yy <= std::min(h - 1, y + grow); ++yy) {
                const quint8 *in = rows.data() + size_t(yy) * w;
                for (int x = 0; x < w; ++x)
                    out[x] |= in[x];
            }
        }
        cover = grown.data();
    }
    // Spans per row; a row like the one above widens that band instead of adding rectangles.
    QList<QRect> rects;
    // Index of the first rectangle of the latest band. A blank row moves it to the end of the
    // list, so the next row with spans starts a new band.
    qsizetype bandStart = 0;
    for (int y = 0; y < h; ++y) {
        const quint8 *in = cover + size_t(y) * w;
        const qsizetype rowStart = rects.size();
        for (int x = 0; x < w;) {
            if (!in[x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < w && in[x])
                ++x;
            rects.append(QRect(start, y, x - start, 1));
        }
        const qsizetype count = rects.size() - rowStart, previous = rowStart - bandStart;
        bool same = count > 0 && count == previous;
        for (qsizetype i = 0; same && i < count; ++i) {
            const QRect &a = rects[bandStart + i], &b = rects[rowStart + i];
            same = a.left() == b.left() && a.right() == b.right() && a.bottom() + 1 == y;
        }
        if (same) {
            for (qsizetype i = 0; i < count; ++i)
                rects[bandStart + i].setBottom(y);
            // Drops this row's own rectangles, now covered by the band: equal spans on rows 3 and
            // 4 become one rectangle two rows high. bandStart stays, so row 5 is compared with the
            // same band.
            rects.resize(rowStart);
        } else {
            bandStart = rowStart;
        }
    }
    QRegion region;
    // setRects needs rectangles sorted by row, then column, without overlap, as the scan above
    // produces them.
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}

QRegion windowShape(const QImage &image, WindowShaping shaping)
{
    switch (shaping) {
    case WindowShaping::Translucent:
        return alphaRegion(image, 1, TranslucentGrow);
    case WindowShaping::Mask:
        return alphaRegion(image, MaskMinAlpha, 0);
    case WindowShaping::None:
        break;
    }
    return {};
}

QRegion windowShape(const QImage &image, WindowShaping shaping, const QRect &area,
                    const QRegion &previous)
{
    if (shaping == WindowShaping::None)
        return {};
    // A pixel's place in the shape depends on the pixels within grow of it.
    const int grow = shaping == WindowShaping::Translucent ? TranslucentGrow : 0;
    const QRect keep = area.adjusted(-grow, -grow, grow, grow) & image.rect();
    // Scanned wider than what is kept, as pixels at the rim of the copy lack their neighbours.
    // With grow 2, a change over columns 10 to 19 replaces 8 to 21 and reads 6 to 23.
    const QRect scan = area.adjusted(-2 * grow, -2 * grow, 2 * grow, 2 * grow) & image.rect();
    if (keep.isEmpty())
        return previous;
    const QRegion part = windowShape(image.copy(scan), shaping).translated(scan.topLeft());
    // Subtracting first lets pixels that turned transparent leave the shape. previous must come
    // from the same shaping and image size.
    return previous.subtracted(keep).united(part.intersected(keep));
}

} // namespace nivra
