#include "characterwindow.h"

#include "palette.h"

#include "characterservice.h"

#include <QBitmap>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRasterWindow>
#include <QScreen>

namespace nivra {

namespace {

using palette::cream;
using palette::plum;
using palette::softGrey;
using palette::sunshine;
constexpr int BalloonLines = 4;
constexpr qreal BalloonTextWidth = 250;
constexpr qreal Pad = 12;
constexpr qreal Tail = 22;

void makeToolWindow(QWindow &w)
{
    w.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus);
    QSurfaceFormat format = w.format();
    format.setAlphaBufferSize(8);
    w.setFormat(format);
}

// Shapes a window to its picture: without a compositor transparent pixels would show black.
void maskFromAlpha(QWindow &w, const QImage &image)
{
    static const bool supported = QGuiApplication::platformName() != u"offscreen" &&
                                  QGuiApplication::platformName() != u"minimal";
    if (!supported)
        return;
    const QImage alpha = image.createAlphaMask();
    w.setMask(QRegion(QBitmap::fromImage(alpha)));
}

class BalloonWindow final : public QRasterWindow
{
public:
    void present(const BalloonState &state, QPointF mouth, const QRect &figureRect)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(18);
        const BalloonLayout layout = layoutBalloon(state, font, BalloonTextWidth);
        const int page = state.current >= 0 && state.current < layout.lineOf.size()
                             ? layout.lineOf[state.current] / BalloonLines
                             : 0;
        const int lines = std::clamp(layout.lines - page * BalloonLines, 1, BalloonLines);
        qreal textWidth = 0;
        for (int i = 0; i < layout.words.size(); ++i) {
            if (layout.lineOf[i] / BalloonLines == page)
                textWidth = std::max(textWidth, layout.words[i].right());
        }
        const QSizeF bubble(std::max<qreal>(textWidth, 60) + 2 * Pad, lines * layout.lineHeight + 2 * Pad);
        const QRect screen = (QGuiApplication::screenAt(figureRect.center()) ? QGuiApplication::screenAt(figureRect.center())
                                                                            : QGuiApplication::primaryScreen())
                                 ->availableGeometry();
        // Above the character when there is room, otherwise beside it.
        const bool above = figureRect.top() - bubble.height() - Tail >= screen.top();
        QRectF bubbleRect;
        if (above) {
            bubbleRect = QRectF(QPointF(mouth.x() - bubble.width() / 2, figureRect.top() + 12 - bubble.height() - Tail), bubble);
        } else {
            const bool right = figureRect.right() + Tail + bubble.width() <= screen.right();
            bubbleRect = QRectF(QPointF(right ? figureRect.right() - 10 + Tail : figureRect.left() + 10 - Tail - bubble.width(),
                                        mouth.y() - bubble.height() / 2),
                                bubble);
        }
        bubbleRect.moveLeft(std::clamp(bubbleRect.left(), qreal(screen.left()), screen.right() - bubble.width()));
        bubbleRect.moveTop(std::clamp(bubbleRect.top(), qreal(screen.top()), screen.bottom() - bubble.height()));
        // A short tail from the bubble's edge toward the mouth.
        const QPointF bubbleCentre = bubbleRect.center();
        QPointF tip;
        if (above)
            tip = QPointF(std::clamp(mouth.x(), bubbleRect.left() + 20, bubbleRect.right() - 20), bubbleRect.bottom() + Tail);
        else if (mouth.x() > bubbleRect.right())
            tip = QPointF(bubbleRect.right() + Tail, std::clamp(mouth.y(), bubbleRect.top() + 14, bubbleRect.bottom() - 14));
        else
            tip = QPointF(bubbleRect.left() - Tail, std::clamp(mouth.y(), bubbleRect.top() + 14, bubbleRect.bottom() - 14));
        const QRectF all = bubbleRect.united(QRectF(tip, QSizeF(1, 1))).adjusted(-3, -3, 3, 3);
        const QRect geometry = all.toAlignedRect();

        QImage image(geometry.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(-geometry.topLeft());
            QPainterPath shape;
            shape.addRoundedRect(bubbleRect, 14, 14);
            const QLineF toTip(bubbleCentre, tip);
            const QPointF across = QPointF(-toTip.dy(), toTip.dx()) / std::max<qreal>(1, toTip.length()) * 10;
            const QPointF base = tip + (bubbleCentre - tip) / std::max<qreal>(1, toTip.length()) * (Tail + 12);
            QPainterPath tail;
            tail.moveTo(base + across);
            tail.lineTo(tip);
            tail.lineTo(base - across);
            tail.closeSubpath();
            shape = shape.united(tail);
            p.setPen(QPen(plum, 3));
            p.setBrush(cream);
            p.drawPath(shape);
            p.setFont(font);
            const QPointF origin = bubbleRect.topLeft() + QPointF(Pad, Pad) -
                                   QPointF(0, page * BalloonLines * layout.lineHeight);
            for (int i = 0; i < layout.words.size(); ++i) {
                if (layout.lineOf[i] / BalloonLines != page)
                    continue;
                const QRectF r = layout.words[i].translated(origin);
                const Utterance::Word &w = state.words[i];
                if (i == state.current) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(sunshine);
                    p.drawRoundedRect(r.adjusted(-3, 0, 3, 0), 5, 5);
                }
                p.setPen(i <= state.current ? plum : softGrey);
                p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, state.text.mid(w.start, w.length));
            }
        }
        m_image = image;
        if (geometry != this->geometry())
            setGeometry(geometry);
        maskFromAlpha(*this, m_image);
        if (!isVisible())
            show();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_image);
    }

private:
    QImage m_image;
};

class CharacterWindow final : public QRasterWindow, public CharacterView
{
public:
    CharacterWindow(CharacterService &service, Character &character)
        : m_service(service), m_character(character), m_renderer(character.figurePtr())
    {
        makeToolWindow(*this);
        makeToolWindow(m_balloon);
        setTitle(character.name());
    }

    void refresh() override
    {
        if (!m_character.isVisible()) {
            hide();
            m_balloon.hide();
            return;
        }
        const qreal scale = m_service.screenScale();
        const int side = std::max(16, int(std::lround(m_character.figure().displayHeight * scale)));
        const QPoint topLeft = m_service.mapToScreen(m_character.drawnPosition()).toPoint();
        const qreal dpr = devicePixelRatio();
        if (m_frame.width() != int(side * dpr))
            m_frame = QImage(QSize(side, side) * dpr, QImage::Format_ARGB32_Premultiplied);
        m_frame.setDevicePixelRatio(dpr);
        m_frame.fill(Qt::transparent);
        {
            QPainter p(&m_frame);
            p.setRenderHint(QPainter::Antialiasing);
            m_renderer.paint(p, m_character.pose(), QRectF(0, 0, side, side));
        }
        const QRect rect(topLeft, QSize(side, side));
        if (rect != geometry())
            setGeometry(rect);
        maskFromAlpha(*this, m_frame);
        if (!isVisible())
            show();
        update();

        const BalloonState &b = m_character.balloon();
        if (b.shown && m_character.balloonVisible && !b.text.trimmed().isEmpty()) {
            const QPointF mouth = QPointF(topLeft) + m_character.figure().mouthPoint * (side / Figure::Canvas);
            // The balloon is laid out again only when its words or its place change.
            if (!(b == m_balloonDrawn) || rect != m_balloonFor || !m_balloon.isVisible()) {
                m_balloon.present(b, mouth, rect);
                m_balloonDrawn = b;
                m_balloonFor = rect;
            }
        } else {
            m_balloon.hide();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_frame);
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            m_character.doubleClicked();
    }

private:
    CharacterService &m_service;
    Character &m_character;
    FigureRenderer m_renderer;
    QImage m_frame;
    BalloonWindow m_balloon;
    BalloonState m_balloonDrawn;
    QRect m_balloonFor;
};

} // namespace

BalloonLayout layoutBalloon(const BalloonState &balloon, const QFont &font, qreal width)
{
    BalloonLayout out;
    const QFontMetricsF fm(font);
    out.lineHeight = fm.height() + 4;
    const qreal space = fm.horizontalAdvance(u' ');
    qreal x = 0;
    int line = 0;
    for (const Utterance::Word &w : balloon.words) {
        const qreal advance = fm.horizontalAdvance(balloon.text.mid(w.start, w.length));
        if (x > 0 && x + advance > width) {
            x = 0;
            ++line;
        }
        out.words.append(QRectF(x, line * out.lineHeight, advance, out.lineHeight));
        out.lineOf.append(line);
        x += advance + space;
    }
    out.lines = balloon.words.isEmpty() ? 0 : line + 1;
    return out;
}

std::unique_ptr<CharacterView> makeCharacterWindow(CharacterService &service, Character &character)
{
    return std::make_unique<CharacterWindow>(service, character);
}

} // namespace nivra
