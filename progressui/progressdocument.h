#pragma once

#include "progressreport.h"

#include <QDate>
#include <QList>
#include <QRect>
#include <QString>

class QPainter;

namespace nivra {

class PrintSurface;

// Where a composed report's grids (by type) and charts stand on its page, in twips.
struct ProgressFigures
{
    QList<QRect> grids;
    QRect scoreChart;
    QRect knownChart;
};

// How the grids and charts go onto the page: as pictures the document holds, or as blank
// places that paintProgressFigures() draws into straight on the page's painter.
enum class FigureDrawing
{
    Pictures,
    Places
};

// The progress report on one page for a name of any length: the figures that say whether the
// learner gets better, the four grids of facts, the answers and the facts known per day and the
// facts to practise now, under the learner's name. Returns where its grids and charts stand.
ProgressFigures composeProgressDocument(PrintSurface &surface, const ProgressReport &report,
                                        const QString &learnerName, QDate today,
                                        FigureDrawing drawing = FigureDrawing::Pictures);

// Draws the grids and charts as lines and text into their places on a page painted with
// scale device units per twip, the page's corner at the painter's origin. Charts are widgets'
// kin: on the GUI thread only.
void paintProgressFigures(QPainter &painter, const ProgressReport &report,
                          const ProgressFigures &figures, qreal scale);

// The preview's title label for the report; a name longer than 24 characters is cut short.
QString progressDocumentTitle(const QString &learnerName);

// "7 × 8: right 1 of 4, due today", the line of a fact in the list of those to practise.
QString practiseLine(const FactStats &fact, QDate today);

// "Facts known now: 57 (four weeks ago: 31). Days practised this month: 12."
QString headlineText(const ProgressReport &report);

} // namespace nivra
