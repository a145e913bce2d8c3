/*
 * Lays out one side of the flashcards by walking data2() from its first record to its end, one
 * card per record. Slots run from 1 to 4 and start again on the next page; slotPlace() and
 * cutLineY() turn a slot into twips and clamp numbers outside that range. cutLine() puts back the
 * font size and alignment it changes, since the next card relies on them.
 */
#include "flashcards.h"

#include "printsurface.h"
#include "testdocuments.h"
#include "tutorstate.h"

#include <QFontMetricsF>
#include <QtMath>

namespace nivra {

namespace flashcards {

QPoint slotPlace(FlashcardSide side, int slot)
{
    // Slot 3 gives 7200, so a problem there stands at y 8640, 720 twips below its card's top edge.
    const int down = CardPitch * (qBound(1, slot, CardsPerPage) - 1);
    // The answers stand a quarter inch higher than their problems; their place lies beyond
    // the page, which the surface's back band turns into the place behind the problem.
    return side == FlashcardSide::Problems ? QPoint(1440, 1440 + down) : QPoint(14400, 1080 + down);
}

int cutLineY(int slot)
{
    return CardsTop + CardPitch * qBound(1, slot, CardsPerPage);
}

} // namespace flashcards

namespace {

using namespace flashcards;

// A light dashed line across the page between the margins, centred on y: the same on both
// sides, so the cuts match when the sheet is turned over on its long edge.
void cutLine(PrintSurface &surface, int y, int cardAlignment, double cardPoints)
{
    const int fontTwips = CutLinePoints * 20;
    const QFontMetricsF fm(PrintDocument::font(fontTwips, false));
    const int band = surface.pageWidth() - 2 * PrintSurface::Margin;
    const qreal dash = fm.horizontalAdvance(QStringLiteral("-  "));
    // The closing hyphen's width is taken off first, so the repeated dashes plus that hyphen fit
    // the band; a very narrow band still gets one dash.
    const int count = qMax(1, int((band - fm.horizontalAdvance(u'-')) / dash));
    QString line = QStringLiteral("-  ").repeated(count) + u'-';
    surface.setAlignment(PrintSurface::Centre);
    surface.setFontSize(CutLinePoints);
    surface.setPosition(PrintSurface::Margin, y - qCeil(fm.lineSpacing()) / 2);
    surface.addParagraph(line);
    surface.setFontSize(cardPoints);
    surface.setAlignment(cardAlignment);
}

} // namespace

bool composeFlashcards(FlashcardSide side, PrintSurface &surface, TutorState &state, QSize mainPage)
{
    const bool problems = side == FlashcardSide::Problems;
    const int width = qRound(mainPage.width() * 0.4);
    const int height = qRound(mainPage.height() * 0.4);
    surface.setDisplaySize(width, height);
    surface.setScrollExtent(surface.displaySize().width(), surface.displaySize().height());
    surface.setFooter(QString());
    if (!problems)
        surface.setBackBandWidth(AnswerBand);

    DataSource &set = state.data2();
    set.moveFirst();
    surface.setPreview(true);
    surface.beginDocument();
    const int alignment = problems ? PrintSurface::Centre : PrintSurface::Right;
    const double points = problems ? ProblemPoints : AnswerPoints;
    surface.setAlignment(alignment);
    surface.setIndentLeft(0);
    surface.setFontSize(points);

    bool walked = true;
    int cardSlot = 1;
    while (!set.atEnd()) {
        const QPoint place = slotPlace(side, cardSlot);
        const int placed = cardSlot;
        surface.setPosition(place.x(), place.y());
        // Slot 4 gives 4 % 4 + 1 = 1, the top of the next page; placed keeps this card's own slot
        // for the cut line.
        cardSlot = cardSlot % CardsPerPage + 1;
        if (problems) {
            const QString problem =
                printedProblem(state.txtType2.text(), state.Num1.text(), state.Num2.text());
            // A record without a printable problem still uses up its slot, so the two sides stay
            // matched.
            if (!problem.isEmpty()) {
                surface.addParagraph(problem + u" = ");
                surface.addParagraph(QStringLiteral(" "));
            }
        } else {
            surface.addParagraph(state.txtWord.text());
            surface.addParagraph(QStringLiteral(" "));
        }
        if (!set.moveNext()) {
            walked = false;
            break;
        }
        // Slots 1 to 3 get a line below them, even after the last card; a full page gets a form
        // feed only if a record follows, so no blank page ends the document.
        if (placed < CardsPerPage)
            cutLine(surface, cutLineY(placed), alignment, points);
        else if (!set.atEnd())
            surface.addText(QString(QChar(0x0c)));
    }
    surface.endDocument();
    // moveFirst() stands first so that it runs after a broken walk too.
    return set.moveFirst() && walked;
}

QString flashcardTitle(FlashcardSide side)
{
    return side == FlashcardSide::Problems ? QStringLiteral("Printing Problem Side Of Flashcards")
                                           : QStringLiteral("Printing Answer Side Of Flashcards");
}

} // namespace nivra
