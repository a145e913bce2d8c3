/*
 * Composes the test documents and the flashcards on the preview window's surface and brings that
 * window up. The print methods work under a wait cursor; open() or composeFlashcards() fills the
 * surface, and show() sets the title and shows the window only when composing succeeded. Where the
 * main window's character is moved aside, that is the last step and needs a document that was
 * shown.
 */
#include "documentprinting.h"

#include "previewplacement.h"
#include "tutorstate.h"

#include <QCursor>
#include <QGuiApplication>

namespace nivra {

namespace {

// The hourglass while a document is composed; a program without a screen has no pointer.
class BusyCursor
{
public:
    // Kept because the destructor may pop only an override cursor that the constructor pushed.
    BusyCursor() : m_shown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_shown;
};

const QString Main = QStringLiteral("Main");
const QString Test = QStringLiteral("Test");

} // namespace

DocumentPrinting::DocumentPrinting(TutorState &state, PreviewProvider preview, QSize mainPage,
                                   QObject *parent)
    : QObject(parent), m_state(state), m_preview(std::move(preview)), m_mainPage(mainPage)
{
}

bool DocumentPrinting::show(bool composed, const QString &title)
{
    // A record that could not be stored ends the document quietly, before the preview shows.
    if (!composed)
        return false;
    PreviewWindow &preview = m_preview();
    preview.setTitle(title);
    preview.showPreview();
    return true;
}

bool DocumentPrinting::open(TestDocument document, const QString &txtShow)
{
    // An empty txtShow keeps the name already there; a new one is set before composing, so it
    // stays even when composing fails.
    PreviewWindow &preview = m_preview();
    if (!txtShow.isEmpty())
        preview.setTxtShow(txtShow);
    return show(composeTestDocument(document, preview.surface(), m_state),
                testDocumentTitle(document, m_state));
}

bool DocumentPrinting::printTestResults()
{
    return printStopped(TestDocument::Results, PreviewDocument::TestResults);
}

bool DocumentPrinting::printProblemList()
{
    return printStopped(TestDocument::ProblemList, PreviewDocument::ProblemList);
}

bool DocumentPrinting::printStopped(TestDocument document, PreviewDocument placement)
{
    BusyCursor busy;
    // These two steps happen even if composing then fails; only the placing depends on shown.
    m_character.stop();
    m_state.restFxlabWord();
    const bool shown = open(document, Main);
    if (shown)
        placeCharacterForPreview(placement, m_state, m_character);
    return shown;
}

bool DocumentPrinting::printTestSheets()
{
    BusyCursor busy;
    m_state.restFxlabWord();
    // txtShow keeps whatever it holds.
    const bool shown = open(TestDocument::TestSheet, QString());
    if (shown)
        placeCharacterForPreview(PreviewDocument::TestSheets, m_state, m_character);
    return shown;
}

bool DocumentPrinting::printFlashcards(FlashcardSide side)
{
    bool shown = false;
    {
        // The block ends the wait cursor before the character moves; a failed composition reaches
        // neither of the last two steps.
        BusyCursor busy;
        PreviewWindow &preview = m_preview();
        shown = show(composeFlashcards(side, preview.surface(), m_state, m_mainPage),
                     flashcardTitle(side));
    }
    if (!shown)
        return false;
    m_state.restFxlabWord();
    m_character.moveTo(250, 150);
    return true;
}

bool DocumentPrinting::printBigTestSheets(CharacterHandle bigTestCharacter)
{
    BusyCursor busy;
    // Stops the handle passed in; m_character is neither stopped nor moved.
    bigTestCharacter.stop();
    return open(TestDocument::TestSheet, Test);
}

bool DocumentPrinting::printAnswerKey()
{
    BusyCursor busy;
    return open(TestDocument::AnswerKey, Test);
}

} // namespace nivra
