#pragma once

#include "character.h"

#include <QFont>
#include <QRectF>

namespace nivra {

// The balloon's sizes at the main window's scale: 18 px words at scale 1, never below 14 px;
// everything else grows and shrinks with the words.
struct BalloonMetrics
{
    int fontPx = 18;
    qreal pad = 12;
    qreal tail = 22;
    qreal tailWidth = 20;
    qreal radius = 14;
    qreal line = 3;
    qreal textWidth = 250;
};
BalloonMetrics balloonMetrics(qreal screenScale);
QFont balloonFont(const BalloonMetrics &metrics);

// A word, or the part of a word too long for one line that fits on it.
struct BalloonPiece
{
    int word = -1;
    int start = 0; // in BalloonState::text
    int length = 0;
    int line = 0;
    QRectF rect; // in the text block
};

// The balloon's words in lines no wider than the width, a word longer than a line broken
// across lines; four lines show at a time.
struct BalloonLayout
{
    static constexpr int PageLines = 4;
    QList<BalloonPiece> pieces;
    int lines = 0;
    qreal lineHeight = 0;

    // The page the word being said is on (0 before the first word).
    int pageOf(int word) const;
    // The text block's size for a page: its widest line, by its lines.
    QSizeF pageSize(int page) const;
};
BalloonLayout layoutBalloon(const BalloonState &balloon, const QFont &font, qreal width);

// Where the balloon goes relative to its character, in the order a tie is settled: beside
// the mouth reads best and keeps clear of the controls above and below the character.
enum class BalloonSide
{
    Right,
    Left,
    Above,
    Below
};

struct BalloonPlacement
{
    BalloonSide side = BalloonSide::Right;
    QRectF bubble;
    QPointF base; // the tail's root on the bubble's edge
    QPointF tip;  // the tail's point, toward the mouth
};

// The balloon's window on the screen: the bubble and the tail's point with the outline
// drawn around them.
QRect balloonWindowRect(const BalloonPlacement &place, const BalloonMetrics &metrics);

// Takes the side of the figure (its box on screen) whose bubble fits on the screen beside
// it and covers the fewest obstacles. When every side covers something the bubble slides
// along the sides and, failing that, goes to the nearest spot of the screen that covers
// nothing. What must be read (keepClear) is covered only where no spot of the screen is
// free of it. The whole balloon window (balloonWindowRect) stays on the screen; a bubble
// larger than the screen keeps to its top-left.
BalloonPlacement placeBalloon(QSizeF bubble, const QRectF &figure, QPointF mouth,
                              const QRect &screen, const QList<QRect> &obstacles,
                              const BalloonMetrics &metrics, const QList<QRect> &keepClear = {});

} // namespace nivra
