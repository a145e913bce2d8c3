#pragma once

#include <QString>

namespace nivra {

class PrintSurface;
class TutorState;

// The four documents printed from the current test.
enum class TestDocument
{
    Results,
    ProblemList,
    TestSheet,
    AnswerKey
};

// A record's problem as the documents and the flashcards print it ("7 + 5", "9 ÷ 3"); "" for
// any type but "add", "sub", "time" and "div".
QString printedProblem(const QString &type, const QString &num1, const QString &num2);

// Composes the document on the surface from the main window's TestSet, walked from its first
// record, and puts the set back on its first record. False when a record could not be left
// (its pending values could not be stored): the document then ends there.
bool composeTestDocument(TestDocument document, PrintSurface &surface, TutorState &state);

// The preview's title label for the document.
QString testDocumentTitle(TestDocument document, const TutorState &state);

} // namespace nivra
