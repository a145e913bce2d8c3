#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

namespace nivra {

class PrintSurface;
class TutorState;

// Side one carries the problems, side two their answers in the same cards.
enum class FlashcardSide
{
    Problems,
    Answers
};

namespace flashcards {

constexpr int CardsPerPage = 4;
// Cards stand 3600 twips (2.5 in) apart down the page, from one margin down.
constexpr int CardPitch = 3600;
constexpr int CardsTop = 720;
constexpr int ProblemPoints = 30;
constexpr int AnswerPoints = 24;
// Side two's band for the answers (the surface's back band).
constexpr int AnswerBand = 9000;
constexpr int CutLinePoints = 8;

// Where the card of a slot (1 to 4) is placed on a side, in twips from the page's corner.
QPoint slotPlace(FlashcardSide side, int slot);
// The top of the cut line below a slot's card.
int cutLineY(int slot);

} // namespace flashcards

// Composes one side of the flashcards of the main window's TestSet on the surface, four cards
// a page, and puts the set back on its first record. mainPage is the page of the main window's
// own surface: the preview shows the document at 0.4 of it. False when a record could not be
// left (its pending values could not be stored): the document then ends there.
bool composeFlashcards(FlashcardSide side, PrintSurface &surface, TutorState &state,
                       QSize mainPage);

QString flashcardTitle(FlashcardSide side);

} // namespace nivra
