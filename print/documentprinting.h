#pragma once

#include "characterservice.h"
#include "flashcards.h"
#include "previewplacement.h"
#include "printpreview.h"
#include "testdocuments.h"

#include <QObject>
#include <QSize>

#include <functional>

namespace nivra {

class TutorState;

// The openers of the test documents and the flashcards, from the main window's File menu and
// the Big Test: each takes its first steps, composes on the preview's surface, titles and shows
// the preview, and moves the main window's character out of its way where it has to.
class DocumentPrinting : public QObject
{
    Q_OBJECT

public:
    // The preview window is loaded the first time an opener asks for it.
    using PreviewProvider = std::function<PreviewWindow &()>;

    DocumentPrinting(TutorState &state, PreviewProvider preview, QSize mainPage,
                     QObject *parent = nullptr);

    // The main window's character.
    void setCharacter(CharacterHandle character) { m_character = std::move(character); }
    // The page of the main window's own surface, which the flashcards' preview is sized from.
    void setMainPage(QSize twips) { m_mainPage = twips; }

    // The main window's File menu: mnuResults, mnuPrintList, mnuAnswerSheets, mnuSide1/2.
    bool printTestResults();
    bool printProblemList();
    bool printTestSheets();
    bool printFlashcards(FlashcardSide side);
    // The Big Test's Command3, which first stops the Big Test's own character, and cmdList.
    bool printBigTestSheets(CharacterHandle bigTestCharacter);
    bool printAnswerKey();

private:
    // The results and the list: the character stops, the preview returns to the main window.
    bool printStopped(TestDocument document, PreviewDocument placement);
    bool open(TestDocument document, const QString &txtShow);
    // Shows the composed document, or leaves the preview as it was when composing failed.
    bool show(bool composed, const QString &title);

    TutorState &m_state;
    PreviewProvider m_preview;
    QSize m_mainPage;
    CharacterHandle m_character;
};

} // namespace nivra
