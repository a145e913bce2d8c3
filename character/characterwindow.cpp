#include "characterwindow.h"

#include "paintbands.h"

#include "balloonlayout.h"
#include "characterservice.h"
#include "drawnbounds.h"
#include "palette.h"
#include "windowshape.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <future>

namespace nivra {

namespace {

using palette::cream;
using palette::plum;
using palette::softGrey;
using palette::sunshine;

void makeToolWindow(QWindow &w, Qt::WindowFlags extra = {})
{
    w.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
               Qt::WindowDoesNotAcceptFocus | extra);
    // Without a compositor an alpha channel only shows black; the mask cuts the edge instead.
    if (windowShaping() != WindowShaping::Mask) {
        QSurfaceFormat format = w.format();
        format.setAlphaBufferSize(8);
        w.setFormat(format);
    }
}

// The characters stay above every window of the program, its boxes included: a window
// manager keeps them in its top layer, and without one (where the window shown last covers
// the others) they are raised again whenever another window of the program shows or takes
// the focus. Raising happens once the event loop runs, after the new window is on screen.
class StayOnTop final : public QObject
{
public:
    static StayOnTop &instance()
    {
        static StayOnTop *keeper = [] {
            auto *k = new StayOnTop;
            qGuiApp->installEventFilter(k);
            QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, k, [k](QWindow *w) {
                if (w && k->coversUs(w))
                    k->raiseLater();
            });
            return k;
        }();
        return *keeper;
    }
    void add(QWindow *w) { m_ours.insert(w); }
    void remove(QWindow *w) { m_ours.remove(w); }
    void raiseLater()
    {
        if (std::exchange(m_pending, true))
            return;
        QMetaObject::invokeMethod(
            this, [this] { raiseAll(); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWindowType()) {
            if (coversUs(static_cast<QWindow *>(watched)))
                raiseLater();
        }
        return false;
    }

private:
    // A window of the program's own that may come over the characters; menus and tips open
    // over them and are gone again soon.
    bool coversUs(const QWindow *w) const
    {
        const Qt::WindowType type = w->type();
        return !w->parent() && !m_ours.contains(const_cast<QWindow *>(w)) && type != Qt::Popup &&
               type != Qt::ToolTip;
    }
    void raiseAll()
    {
        m_pending = false;
        // Figures first, balloons over them (their titles tell them apart from input).
        for (const bool balloons : {false, true}) {
            for (QWindow *w : std::as_const(m_ours)) {
                if (w->isVisible() &&
                    w->flags().testFlag(Qt::WindowTransparentForInput) == balloons)
                    w->raise();
            }
        }
    }
    QSet<QWindow *> m_ours;
    bool m_pending = false;
};

void showOnTop(QWindow &w)
{
    if (w.isVisible())
        return;
    w.show();
    // A window shown again keeps its old place in the stack: it may have sunk below others.
    w.raise();
}

void setShape(QWindow &w, const QImage &image, QRegion &current)
{
    if (windowShaping() == WindowShaping::None)
        return;
    QRegion shape = windowShape(image, windowShaping());
    if (shape != current) {
        current = std::move(shape);
        w.setMask(current);
    }
}

// Shows a premultiplied picture: as it is where a compositor blends alpha, otherwise over
// black, which is what the fringe inside the mask is then seen against.
void paintPicture(QPainter &p, const QImage &image, const QRect &area = {})
{
    const bool overBlack = windowShaping() == WindowShaping::Mask;
    if (!overBlack)
        p.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect all(QPoint(0, 0), image.size() / image.devicePixelRatio());
    const QRect part = area.isEmpty() ? all : area & all;
    paintInBands(p, QRectF(part), [&](QPainter &band) {
        if (overBlack)
            band.fillRect(part, Qt::black);
        band.drawImage(part.topLeft(), image,
                       QRectF(QPointF(part.topLeft()) * image.devicePixelRatio(),
                              QSizeF(part.size()) * image.devicePixelRatio()));
    });
}

// Clears a rectangle of a premultiplied image to transparent, row by row (no painter, no spans).
void clearRect(QImage &image, const QRect &rect)
{
    const QRect r = rect & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memset(image.scanLine(y) + r.left() * 4, 0, size_t(r.width()) * 4);
}

// A frameless window showing a picture it is handed, painted into its backing store and put
// on screen at once: no update request waiting on a timer, so a frame costs one wake-up.
class PictureWindow : public QWindow
{
public:
    PictureWindow() : m_store(this) { setSurfaceType(QSurface::RasterSurface); }

protected:
    // Shows part of the picture (the whole of it for an empty part). The picture must live
    // as long as the window shows it.
    void showPicture(const QImage &picture, const QRect &part = {})
    {
        m_picture = &picture;
        if (isExposed())
            paintPart(part.isEmpty() ? QRect(QPoint(0, 0), size()) : part);
    }
    void exposeEvent(QExposeEvent *) override
    {
        if (isExposed() && m_picture)
            paintPart(QRect(QPoint(0, 0), size()));
    }

private:
    void paintPart(const QRect &part)
    {
        if (m_store.size() != size())
            m_store.resize(size());
        const QRegion region(part);
        m_store.beginPaint(region);
        {
            QPainter p(m_store.paintDevice());
            p.setClipRegion(region);
            paintPicture(p, *m_picture, part);
        }
        m_store.endPaint();
        m_store.flush(region);
    }
    QBackingStore m_store;
    const QImage *m_picture = nullptr;
};

class BalloonWindow final : public PictureWindow
{
public:
    BalloonWindow()
    {
        // Words to read, never a thing to click: what lies below gets every mouse event.
        makeToolWindow(*this, Qt::WindowTransparentForInput);
    }

    void present(const BalloonState &state, const BalloonMetrics &metrics, const QRectF &figure,
                 QPointF mouth, const QList<QRect> &obstacles, const QList<QRect> &keepClear)
    {
        QScreen *screenOf = QGuiApplication::screenAt(figure.center().toPoint());
        if (!screenOf)
            screenOf = QGuiApplication::primaryScreen();
        // The window reaches past the bubble by its outline: that margin stays on screen too.
        const int margin = int(std::ceil(metrics.line)) + 2;
        const QRect screen = (screenOf ? screenOf->availableGeometry() : QRect(0, 0, 1024, 600))
                                 .adjusted(margin, margin, -margin, -margin);
        const qreal textWidth = std::min(
            metrics.textWidth, screen.width() - 2 * (metrics.pad + metrics.tail + metrics.line));
        bool changed = false;
        if (state.text != m_layoutText || metrics.fontPx != m_metrics.fontPx ||
            textWidth != m_textWidth || state.words.size() != m_layoutWords) {
            m_metrics = metrics;
            m_font = balloonFont(metrics);
            m_layout = layoutBalloon(state, m_font, textWidth);
            m_layoutText = state.text;
            m_layoutWords = state.words.size();
            m_textWidth = textWidth;
            changed = true;
        }
        const int page = m_layout.pageOf(state.current);
        const QSizeF text = m_layout.pageSize(page);
        const QSizeF bubble(std::max<qreal>(text.width(), 3 * metrics.fontPx) + 2 * metrics.pad,
                            text.height() + 2 * metrics.pad);
        if (changed || bubble != m_placedSize || figure != m_placedFigure ||
            mouth != m_placedMouth || obstacles != m_placedObstacles ||
            keepClear != m_placedKeepClear || screen != m_placedScreen) {
            m_place = placeBalloon(bubble, figure, mouth, screen, obstacles, m_metrics, keepClear);
            m_placedKeepClear = keepClear;
            m_placedSize = bubble;
            m_placedFigure = figure;
            m_placedMouth = mouth;
            m_placedObstacles = obstacles;
            m_placedScreen = screen;
            changed = true;
        }
        if (!changed && state.current == m_paintedCurrent && isVisible())
            return;
        m_paintedCurrent = state.current;
        paintBubble(state, page);
        showOnTop(*this);
        showPicture(m_image);
    }

private:
    void paintBubble(const BalloonState &state, int page)
    {
        const BalloonMetrics &m = m_metrics;
        const QRectF bubble = m_place.bubble;
        const QRect geometry = balloonWindowRect(m_place, m);
        if (m_image.size() != geometry.size())
            m_image = QImage(geometry.size(), QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-geometry.topLeft());
        paintInBands(painter, [&](QPainter &p) {
            QPainterPath shape;
            shape.addRoundedRect(bubble, m.radius, m.radius);
            const bool across =
                m_place.side == BalloonSide::Above || m_place.side == BalloonSide::Below;
            const QPointF half = across ? QPointF(m.tailWidth / 2, 0) : QPointF(0, m.tailWidth / 2);
            // The root reaches a little into the bubble so the union has no seam.
            const QPointF inward =
                (m_place.base - m_place.tip) / std::max<qreal>(1, m.tail) * m.line * 2;
            QPainterPath tail;
            tail.moveTo(m_place.base + inward + half);
            tail.lineTo(m_place.tip);
            tail.lineTo(m_place.base + inward - half);
            tail.closeSubpath();
            shape = shape.united(tail);
            p.setPen(QPen(plum, m.line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(cream);
            p.drawPath(shape);
            p.setFont(m_font);
            const QPointF origin =
                bubble.topLeft() + QPointF(m.pad, m.pad) -
                QPointF(0, page * BalloonLayout::PageLines * m_layout.lineHeight);
            const qreal glow = std::max<qreal>(2, m.fontPx / 6.0);
            for (const BalloonPiece &piece : std::as_const(m_layout.pieces)) {
                if (piece.line / BalloonLayout::PageLines != page)
                    continue;
                const QRectF r = piece.rect.translated(origin);
                if (piece.word == state.current) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(sunshine);
                    p.drawRoundedRect(r.adjusted(-glow, 0, glow, 0), glow + 2, glow + 2);
                }
                p.setPen(piece.word <= state.current ? plum : softGrey);
                p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                           state.text.mid(piece.start, piece.length));
            }
        });
        painter.end();
        if (geometry != this->geometry())
            setGeometry(geometry);
        // Clicks pass through anyway; only without a compositor must the corners be cut.
        if (windowShaping() == WindowShaping::Mask)
            setShape(*this, m_image, m_shape);
    }

    BalloonMetrics m_metrics;
    QFont m_font;
    BalloonLayout m_layout;
    QString m_layoutText;
    qsizetype m_layoutWords = -1;
    qreal m_textWidth = 0;
    BalloonPlacement m_place;
    QSizeF m_placedSize;
    QRectF m_placedFigure;
    QPointF m_placedMouth;
    QList<QRect> m_placedObstacles;
    QList<QRect> m_placedKeepClear;
    QRect m_placedScreen;
    int m_paintedCurrent = -2;
    QImage m_image;
    QRegion m_shape;
};

class CharacterWindow final : public PictureWindow, public CharacterView
{
public:
    CharacterWindow(CharacterService &service, Character &character)
        : m_service(service), m_character(character), m_renderer(character.figurePtr())
    {
        // Measuring every animation takes a few tens of milliseconds: it starts on a thread of
        // its own at load, so several characters loaded together are measured side by side.
        m_earlySide = sideAt(m_service.screenScale());
        m_earlyDpr = devicePixelRatio();
        m_early = std::async(std::launch::async, [figure = character.figurePtr(),
                                                  side = m_earlySide, dpr = m_earlyDpr] {
            FigureRenderer renderer(figure);
            return drawnBounds(*figure, renderer.partBoxes(side / Figure::Canvas * dpr));
        });
        makeToolWindow(*this);
        setTitle(character.name());
        m_balloon.setTitle(character.name());
        StayOnTop::instance().add(this);
        StayOnTop::instance().add(&m_balloon);
        // Another window taking the focus may be one whose controls the balloon must avoid
        // and, shown over a character standing still, may put controls under it.
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
            if (!isVisible())
                return;
            refresh();
            QMetaObject::invokeMethod(
                this, [this] { m_character.stepAside(); }, Qt::QueuedConnection);
        });
    }

    ~CharacterWindow() override
    {
        StayOnTop::instance().remove(this);
        StayOnTop::instance().remove(&m_balloon);
    }

    void refresh() override
    {
        if (!m_character.isVisible()) {
            hide();
            m_balloon.hide();
            return;
        }
        const qreal scale = m_service.screenScale();
        const int side = sideAt(scale);
        const QPoint topLeft = m_service.mapToScreen(m_character.drawnPosition()).toPoint();
        const qreal dpr = devicePixelRatio();
        if (side != m_side || dpr != m_dpr)
            measure(side, dpr);
        // The picture is made again only when the pose changed, and only where it changed:
        // what the pose draws now and what it drew before. A blink touches the eyes alone.
        if (!m_drawn || !(m_character.pose() == m_drawnPose)) {
            const QRectF target(0, 0, side, side);
            const QRect frameRect(QPoint(0, 0), m_bounds.size());
            const QRect changed = m_renderer.changedRect(m_character.pose(), target, dpr)
                                      .translated(-m_bounds.topLeft())
                                      .toAlignedRect()
                                      .adjusted(-1, -1, 1, 1);
            const QRect dirty = m_drawn ? changed & frameRect : frameRect;
            if (dirty.isEmpty()) {
                m_drawnPose = m_character.pose();
                return refreshPlace(scale, side, topLeft);
            }
            clearRect(m_frame, QRectF(dirty.topLeft() * dpr, dirty.size() * dpr).toAlignedRect());
            {
                // Parts carry a transparent rim, so their edges need no antialiasing (which
                // would also triple the spans of every row).
                QPainter p(&m_frame);
                p.setClipRect(dirty);
                p.translate(-m_bounds.topLeft());
                m_renderer.paint(p, m_character.pose(), target);
            }
            const bool whole = !m_drawn;
            m_drawnPose = m_character.pose();
            m_drawn = true;
            if (windowShaping() != WindowShaping::None) {
                QRegion shape = whole ? windowShape(m_frame, windowShaping())
                                      : windowShape(m_frame, windowShaping(), dirty, m_shape);
                // Region operations need not give the same rectangles for the same area, so
                // compare what the shapes cover: a blink inside the head sends no new shape.
                if (!shape.xored(m_shape).isEmpty()) {
                    m_shape = std::move(shape);
                    setMask(m_shape);
                }
            }
            showPicture(m_frame, dirty);
        }
        refreshPlace(scale, side, topLeft);
    }

private:
    // Puts the window and its balloon where the figure stands now.
    void refreshPlace(qreal scale, int side, QPoint topLeft)
    {
        // The canvas square's top-left stays where the service puts the figure, but never
        // with part of the window off the screen: a window that closes or opens changes the
        // layout a character standing still is mapped by.
        topLeft += onScreenShift(m_bounds.translated(topLeft));
        const QRect rect = m_bounds.translated(topLeft);
        if (rect != geometry())
            setGeometry(rect);
        showOnTop(*this);

        const BalloonState &b = m_character.balloon();
        if (b.shown && m_character.balloonShows() && !b.text.trimmed().isEmpty()) {
            const qreal k = side / Figure::Canvas;
            const QPointF mouth = QPointF(topLeft) + m_character.figure().mouthPoint * k;
            m_balloon.present(b, balloonMetrics(scale), QRectF(m_rest.translated(topLeft)), mouth,
                              m_service.obstaclesNow(), m_service.balloonKeepClear());
        } else {
            m_balloon.hide();
        }
    }

    static QPoint onScreenShift(const QRect &rect)
    {
        QScreen *screen = QGuiApplication::screenAt(rect.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return {};
        const QRect room = screen->availableGeometry();
        const QPoint inside(std::clamp(rect.left(), room.left(),
                                       std::max(room.left(), room.right() - rect.width() + 1)),
                            std::clamp(rect.top(), room.top(),
                                       std::max(room.top(), room.bottom() - rect.height() + 1)));
        return inside - rect.topLeft();
    }

public:
    QRect footprint() const override
    {
        if (!m_bounds.isEmpty())
            return m_bounds;
        const int side = sideAt(m_service.screenScale());
        return QRect(0, 0, side, side);
    }
    QRect body() const override { return m_rest.isEmpty() ? footprint() : m_rest; }

protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            m_character.doubleClicked();
    }

private:
    // Sizes the window to everything the animations draw at this size.
    void measure(int side, qreal dpr)
    {
        m_side = side;
        m_dpr = dpr;
        const DrawnBounds bounds =
            m_early.valid() && side == m_earlySide && dpr == m_earlyDpr
                ? m_early.get()
                : drawnBounds(m_character.figure(),
                              m_renderer.partBoxes(side / Figure::Canvas * dpr));
        if (m_early.valid())
            m_early.wait();
        m_bounds = pixelBounds(bounds.all, side);
        m_rest = pixelBounds(bounds.rest, side);
        if (m_bounds.isEmpty())
            m_bounds = QRect(0, 0, side, side);
        m_frame = QImage(m_bounds.size() * dpr, QImage::Format_ARGB32_Premultiplied);
        m_frame.setDevicePixelRatio(dpr);
        m_drawn = false;
    }

    int sideAt(qreal scale) const
    {
        return std::max(16, int(std::lround(m_character.figure().displayHeight * scale)));
    }

    CharacterService &m_service;
    Character &m_character;
    std::future<DrawnBounds> m_early;
    int m_earlySide = 0;
    qreal m_earlyDpr = 0;
    FigureRenderer m_renderer;
    int m_side = 0;
    qreal m_dpr = 0;
    QRect m_bounds; // relative to the canvas square's top-left
    QRect m_rest;
    QImage m_frame;
    Pose m_drawnPose;
    bool m_drawn = false;
    QRegion m_shape;
    BalloonWindow m_balloon;
};

} // namespace

std::unique_ptr<CharacterView> makeCharacterWindow(CharacterService &service, Character &character)
{
    return std::make_unique<CharacterWindow>(service, character);
}

} // namespace nivra
