/*
 * Works out a speech balloon's sizes, line breaks and place on the screen, keeping no state
 * between calls. The metrics come first, since the font and the placement are built from them. The
 * text is then broken into pieces with that font, and a page's size follows from its pieces.
 * Placement takes a finished bubble size, tries spots round the figure, ranks them, and adds the
 * tail to the winner. The window rectangle is derived from that result and needs the same metrics,
 * because the placement reserves room for its margin.
 */
#include "balloonlayout.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QTextBoundaryFinder>

#include <cmath>

namespace nivra {

namespace {

constexpr qreal BaseFontPx = 18;
constexpr int MinFontPx = 14;

// Clamps into [lo, hi]; a span larger than the room keeps to lo.
qreal into(qreal v, qreal lo, qreal hi)
{
    // std::clamp is undefined when hi is below lo, so that case is answered first.
    return hi < lo ? lo : std::clamp(v, lo, hi);
}

} // namespace

BalloonMetrics balloonMetrics(qreal screenScale)
{
    BalloonMetrics m;
    const qreal scale = screenScale > 0 ? screenScale : 1;
    m.fontPx = std::max(MinFontPx, int(std::lround(BaseFontPx * scale)));
    // The factor comes from the rounded and floored font size, not from the scale, so the bubble
    // always matches its words. At scale 1.5 the font is 27 px and the pad 18; at 0.5 the font
    // stops at 14 px, so the factor is about 0.78 and the pad 9.3.
    const qreal k = m.fontPx / BaseFontPx;
    m.pad *= k;
    m.tail *= k;
    m.tailWidth *= k;
    m.radius *= k;
    m.line = std::max<qreal>(1.5, m.line * k);
    m.textWidth *= k;
    return m;
}

QFont balloonFont(const BalloonMetrics &metrics)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // Set in pixels, so the size does not depend on the screen's dots per inch.
    font.setPixelSize(metrics.fontPx);
    return font;
}

int BalloonLayout::pageOf(int word) const
{
    for (const BalloonPiece &p : pieces) {
        if (p.word == word)
            return p.line / PageLines;
    }
    return 0;
}

QSizeF BalloonLayout::pageSize(int page) const
{
    qreal width = 0;
    for (const BalloonPiece &p : pieces) {
        if (p.line / PageLines == page)
            width = std::max(width, p.rect.right());
    }
    // Six lines give 4 on page 0 and 2 on page 1. Empty text still gets the height of one line,
    // with no width.
    const int shown = std::clamp(lines - page * PageLines, 1, PageLines);
    return QSizeF(width, shown * lineHeight);
}

BalloonLayout layoutBalloon(const BalloonState &balloon, const QFont &font, qreal width)
{
    BalloonLayout out;
    const QFontMetricsF fm(font);
    out.lineHeight = fm.height() + 4;
    // Keeps a tiny or negative width from leaving no room to break words in.
    width = std::max<qreal>(width, fm.averageCharWidth() * 4);
    const qreal space = fm.horizontalAdvance(u' ');
    qreal x = 0;
    int line = 0;
    const auto place = [&](int word, int start, int length, qreal advance) {
        out.pieces.append(
            {word, start, length, line, QRectF(x, line * out.lineHeight, advance, out.lineHeight)});
        x += advance;
    };
    for (int i = 0; i < balloon.words.size(); ++i) {
        const Utterance::Word &w = balloon.words[i];
        const QString word = balloon.text.mid(w.start, w.length);
        const qreal advance = fm.horizontalAdvance(word);
        // The space counts only between words. With a width of 100, x at 60, a space of 5 and a
        // word of 40, the sum is 105, so the word opens a new line.
        if (x > 0 && x + space + advance > width) {
            x = 0;
            ++line;
        } else if (x > 0) {
            // Added before the word is placed, so no piece's rectangle includes the gap.
            x += space;
        }
        if (x + advance <= width) {
            place(i, w.start, w.length, advance);
            continue;
        }
        // Too long for any line: break it between letters, a line's worth at a time.
        QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, word);
        // Here x is 0: a word wider than the line has already been moved to a fresh one unless it
        // was at the start. Pieces break only at grapheme boundaries, so a letter and its
        // combining marks stay together.
        int pieceStart = 0;
        qreal pieceWidth = 0;
        int previous = 0;
        for (int at = letters.toNextBoundary(); at > 0; at = letters.toNextBoundary()) {
            const qreal letter = fm.horizontalAdvance(word.mid(previous, at - previous));
            // With a width of 100 and letters of 30, three make a piece of 90 and the fourth
            // starts the next line. The test for pieceWidth above 0 lets a letter wider than the
            // line stand alone instead of producing an empty piece.
            if (pieceWidth > 0 && x + pieceWidth + letter > width) {
                place(i, w.start + pieceStart, previous - pieceStart, pieceWidth);
                x = 0;
                ++line;
                pieceStart = previous;
                pieceWidth = 0;
            }
            pieceWidth += letter;
            previous = at;
        }
        // The rest of the word leaves x behind it, so the next word can follow on the same line.
        if (previous > pieceStart)
            place(i, w.start + pieceStart, previous - pieceStart, pieceWidth);
    }
    out.lines = out.pieces.isEmpty() ? 0 : line + 1;
    return out;
}

QRect balloonWindowRect(const BalloonPlacement &place, const BalloonMetrics &metrics)
{
    const qreal margin = metrics.line + 1;
    // The tip gets a tiny size because united() ignores a rectangle with no width and height,
    // which would cut the tail off the window.
    return place.bubble.united(QRectF(place.tip, QSizeF(0.01, 0.01)))
        .adjusted(-margin, -margin, margin, margin)
        .toAlignedRect();
}

BalloonPlacement placeBalloon(QSizeF bubble, const QRectF &figure, QPointF mouth,
                              const QRect &screenRect, const QList<QRect> &obstacles,
                              const BalloonMetrics &m, const QList<QRect> &keepClear)
{
    // The bubble keeps its outline, and the pixel its window rounds out to, on the screen.
    const int outline = int(std::ceil(m.line)) + 2;
    const QRectF screen(screenRect.adjusted(outline, outline, -outline, -outline));
    struct Candidate
    {
        BalloonPlacement place;
        bool fits = false;
        int unclear = 0; // what must be read that it covers
        int covered = 0;
        qreal shift = 0; // how far from where it reads best
        // Ranks before the other: reading first, then room, then the controls, then nearness.
        bool before(const Candidate &o) const
        {
            if (unclear != o.unclear)
                return unclear < o.unclear;
            if (fits != o.fits)
                return fits;
            if (covered != o.covered)
                return covered < o.covered;
            // Equal candidates are not before each other, so the one tried first stays; this is
            // how the order of the sides settles a tie.
            return shift < o.shift;
        }
        bool free() const { return fits && unclear == 0 && covered == 0; }
    };
    const auto count = [](const QRectF &r, const QList<QRect> &rects) {
        int n = 0;
        for (const QRect &o : rects) {
            // Each rectangle counts once however much of it is covered, and merely touching edges
            // do not count.
            if (r.intersects(QRectF(o)))
                ++n;
        }
        return n;
    };
    // What the balloon's window covers: the bubble, its outline and the tail on the side
    // facing the figure.
    const auto weigh = [&](Candidate &c) {
        const qreal edge = m.line + 2;
        QRectF r = c.place.bubble.adjusted(-edge, -edge, edge, edge);
        switch (c.place.side) {
        case BalloonSide::Right:
            // The whole strip along the edge is counted, not just the tail's own shape, as the
            // tail's root is not yet known.
            r.setLeft(r.left() - m.tail);
            break;
        case BalloonSide::Left:
            r.setRight(r.right() + m.tail);
            break;
        case BalloonSide::Above:
            r.setBottom(r.bottom() + m.tail);
            break;
        case BalloonSide::Below:
            r.setTop(r.top() - m.tail);
            break;
        }
        c.unclear = count(r, keepClear);
        c.covered = count(r, obstacles);
    };
    // Beside the figure, slid along its side by the offset from where it faces the mouth.
    const auto candidate = [&](BalloonSide side, qreal slide) {
        Candidate c;
        c.place.side = side;
        // This is the slide asked for, even where the screen's edge shortens it, so of two slides
        // ending at the same place the smaller wins.
        c.shift = std::abs(slide);
        QRectF &r = c.place.bubble;
        r.setSize(bubble);
        // Along the side the bubble may slide anywhere on screen; away from the figure it
        // must find room, or it would be pushed over the character.
        switch (side) {
        case BalloonSide::Above:
        case BalloonSide::Below:
            r.moveLeft(into(mouth.x() - bubble.width() / 2 + slide, screen.left(),
                            screen.right() + 1 - bubble.width()));
            r.moveTop(side == BalloonSide::Above ? figure.top() - m.tail - bubble.height()
                                                 : figure.bottom() + m.tail);
            c.fits = r.top() >= screen.top() && r.bottom() <= screen.bottom() + 1 &&
                     bubble.width() <= screen.width();
            break;
        case BalloonSide::Left:
        case BalloonSide::Right:
            r.moveTop(into(mouth.y() - bubble.height() / 2 + slide, screen.top(),
                           screen.bottom() + 1 - bubble.height()));
            r.moveLeft(side == BalloonSide::Right ? figure.right() + m.tail
                                                  : figure.left() - m.tail - bubble.width());
            c.fits = r.left() >= screen.left() && r.right() <= screen.right() + 1 &&
                     bubble.height() <= screen.height();
            break;
        }
        // Done after fits is judged: a bubble without room is pulled back onto the screen, perhaps
        // over the figure, but still ranks as not fitting. Weighing comes last so that it counts
        // the final rectangle.
        r.moveLeft(into(r.left(), screen.left(), screen.right() + 1 - bubble.width()));
        r.moveTop(into(r.top(), screen.top(), screen.bottom() + 1 - bubble.height()));
        weigh(c);
        return c;
    };
    constexpr BalloonSide sides[] = {BalloonSide::Right, BalloonSide::Left, BalloonSide::Above,
                                     BalloonSide::Below};
    Candidate best = candidate(sides[0], 0);
    for (const BalloonSide side : sides) {
        const Candidate c = candidate(side, 0);
        if (c.before(best))
            best = c;
    }
    const qreal step = std::max<qreal>(8, m.fontPx);
    if (!best.free()) {
        // Slid along a side, as far as the tail still meets the figure's edge.
        const qreal inset = m.radius + m.tailWidth;
        for (const BalloonSide side : sides) {
            const bool across = side == BalloonSide::Above || side == BalloonSide::Below;
            const qreal length = across ? bubble.width() : bubble.height();
            const qreal natural = across ? mouth.x() - length / 2 : mouth.y() - length / 2;
            // With a figure from 100 to 200, the mouth at 150, a bubble 250 wide and an inset of
            // 34, natural is 25 and the slide runs from -141 to 141. At either end the bubble
            // still overlaps the figure's span by 34.
            const qreal lo = (across ? figure.left() : figure.top()) - length + inset - natural;
            const qreal hi = (across ? figure.right() : figure.bottom()) - inset - natural;
            // The range can be lopsided when the mouth is off centre, so the loop runs to the
            // longer end and skips slides beyond the shorter one.
            for (qreal slide = step; slide <= std::max(-lo, hi); slide += step) {
                for (const qreal s : {-slide, slide}) {
                    if (s < lo || s > hi)
                        continue;
                    const Candidate c = candidate(side, s);
                    if (c.before(best))
                        best = c;
                }
            }
        }
    }
    if (!best.free() && bubble.width() <= screen.width() && bubble.height() <= screen.height()) {
        // Nothing beside the figure is free: the nearest spot of the screen that is, clear
        // of the figure itself, the tail reaching across.
        const QRectF around = figure.adjusted(-m.tail, -m.tail, m.tail, m.tail);
        for (qreal y = screen.top(); y + bubble.height() <= screen.bottom() + 1; y += step) {
            for (qreal x = screen.left(); x + bubble.width() <= screen.right() + 1; x += step) {
                Candidate c;
                c.fits = true;
                QRectF &r = c.place.bubble;
                r = QRectF(QPointF(x, y), bubble);
                if (r.intersects(around))
                    continue;
                // The sideways tests come first, so a bubble up and to the right counts as Right.
                // Being clear of the widened figure, it must pass one of the four, which leaves
                // Below for the rest.
                c.place.side = r.left() >= figure.right()   ? BalloonSide::Right
                               : r.right() <= figure.left() ? BalloonSide::Left
                               : r.bottom() <= figure.top() ? BalloonSide::Above
                                                            : BalloonSide::Below;
                weigh(c);
                const QPointF nearest(into(mouth.x(), r.left(), r.right()),
                                      into(mouth.y(), r.top(), r.bottom()));
                // Measured from the bubble's closest point to the mouth. The extra step keeps this
                // above 0, so an unslid place beside the figure wins when all else is equal.
                c.shift = QLineF(nearest, mouth).length() + step;
                if (c.before(best))
                    best = c;
            }
        }
    }
    // The tail leaves the edge facing the character, as near the mouth as the corners allow.
    BalloonPlacement &p = best.place;
    const QRectF &r = p.bubble;
    // Half the tail's width beyond the corner's radius keeps the whole root on the straight part
    // of the edge: 14 + 10 = 24 at scale 1.
    const qreal inset = m.radius + m.tailWidth / 2;
    QPointF normal;
    switch (p.side) {
    case BalloonSide::Above:
        p.base = QPointF(into(mouth.x(), r.left() + inset, r.right() - inset), r.bottom());
        normal = QPointF(0, 1);
        break;
    case BalloonSide::Below:
        p.base = QPointF(into(mouth.x(), r.left() + inset, r.right() - inset), r.top());
        normal = QPointF(0, -1);
        break;
    case BalloonSide::Right:
        p.base = QPointF(r.left(), into(mouth.y(), r.top() + inset, r.bottom() - inset));
        normal = QPointF(-1, 0);
        break;
    case BalloonSide::Left:
        p.base = QPointF(r.right(), into(mouth.y(), r.top() + inset, r.bottom() - inset));
        normal = QPointF(1, 0);
        break;
    }
    QPointF toward = mouth - p.base;
    const qreal length = std::hypot(toward.x(), toward.y());
    // A mouth exactly at the root gives no direction, so the tail points straight out.
    toward = length > 0 ? toward / length : normal;
    // Never back into the bubble: lean at most about 60 degrees off the edge's normal.
    if (QPointF::dotProduct(toward, normal) < 0.5) {
        // A direction along the edge, (1, 0) with normal (0, 1), becomes (1, 1.5), about 34
        // degrees off the normal. As 1.5 exceeds the unit length of toward, the sum cannot be zero
        // and the division below is sound.
        toward = toward + normal * 1.5;
        toward /= std::hypot(toward.x(), toward.y());
    }
    // The tail keeps its set length however far the mouth is, so a distant bubble only points
    // toward it.
    p.tip = p.base + toward * m.tail;
    // Toward a mouth beyond the screen's edge the point stops at the edge.
    p.tip = QPointF(into(p.tip.x(), screen.left(), screen.right()),
                    into(p.tip.y(), screen.top(), screen.bottom()));
    return p;
}

} // namespace nivra
