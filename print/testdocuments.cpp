/*
 * Prints the current test in one of four layouts, all driven by a single walk over the test's
 * record set. composeTestDocument moves the set and reads the state's boxes again for each record,
 * so the order of moving and reading decides what is printed. The helpers build pieces of text or
 * set the header and do not touch the set.
 */
#include "testdocuments.h"

#include "printsurface.h"
#include "tutorstate.h"

namespace nivra {

using F = TutorState::Field;

// The type is matched exactly, case included, and the operands are joined as text without being
// parsed. Callers here take the empty result as "nothing to print".
QString printedProblem(const QString &type, const QString &num1, const QString &num2)
{
    if (type == u"add")
        return num1 + u" + " + num2;
    if (type == u"sub")
        return num1 + u" - " + num2;
    if (type == u"time")
        return num1 + u" x " + num2;
    if (type == u"div")
        return num1 + u" \u00F7 " + num2;
    return {};
}

namespace {

// The counter and its parenthesis; the results, the list and the answer key add four blanks.
QString numberPrefix(int counter, bool wide)
{
    return QString::number(counter) + (wide ? QStringLiteral(")     ") : QStringLiteral(") "));
}

// Only these three exact values get a status; for anything else the empty result makes the results
// page leave the status line out.
QString statusWord(const QString &elephant)
{
    if (elephant == u"Yes")
        return QStringLiteral("Correct.");
    if (elephant == u"No")
        return QStringLiteral("Incorrect");
    if (elephant == u"Unanswered")
        return QStringLiteral("Unanswered");
    return {};
}

// Built on the first call and shared from then on; being static, the string outlives every
// reference handed out.
const QString &blanks()
{
    static const QString line = u' ' + QString(33, u'_');
    return line;
}

// The alignment is set before the header text. A document that wants another alignment for its
// body sets it after this call; the test sheet, centred here, does not.
void header(PrintSurface &surface, int alignment, const QString &text)
{
    surface.setAlignment(alignment);
    surface.setHeader(text);
}

} // namespace

// The first switch writes the heading, the loop one entry a record. A failed move only leaves the
// loop, so endDocument still closes what beginDocument opened.
bool composeTestDocument(TestDocument document, PrintSurface &surface, TutorState &state)
{
    DataSource &set = state.data2();
    const QString chapter = state.get(F::lblChapter);
    set.moveFirst();
    surface.setPreview(true);
    surface.beginDocument();
    switch (document) {
    case TestDocument::Results:
        header(surface, PrintSurface::Right,
               u"These Are The Math Test Results For " + state.txtName.text() + u" For Library: " +
                   chapter);
        surface.setAlignment(PrintSurface::Centre);
        surface.addParagraph(QStringLiteral(" "));
        surface.addParagraph(u"Date: " + state.get(F::Date1));
        surface.addParagraph(u"Time: " + state.get(F::Time1));
        surface.addParagraph(QString());
        surface.addParagraph(u"Problems Answered Correctly: " + state.get(F::txtRight));
        surface.addParagraph(u"Problems Answered Incorrectly: " + state.get(F::txtWrong));
        surface.addParagraph(u"Total Math Problems: " + state.get(F::txtTotal));
        surface.addParagraph(u"Score: " + state.get(F::txtScore));
        surface.addParagraph(QString());
        surface.addParagraph(QString());
        break;
    case TestDocument::ProblemList:
        header(surface, PrintSurface::Right,
               u"These Are The Math Problems From Library:    " + chapter);
        surface.setAlignment(PrintSurface::Centre);
        break;
    case TestDocument::TestSheet:
        header(surface, PrintSurface::Centre,
               state.txtName.text() + u"'s Test Sheet For Library: " + chapter);
        surface.addParagraph(QStringLiteral(" "));
        break;
    case TestDocument::AnswerKey:
        header(surface, PrintSurface::Right, u"These Are The Answers For Library:    " + chapter);
        surface.setAlignment(PrintSurface::Centre);
        break;
    }

    const QString blank = QStringLiteral(" ");
    bool walked = true;
    // Every record takes a number, whether or not it has a problem to print.
    for (int counter = 1; !set.atEnd(); ++counter) {
        const bool wide = document != TestDocument::TestSheet;
        const QString prefix = numberPrefix(counter, wide);
        switch (document) {
        case TestDocument::Results: {
            // With type "add", numbers "7" and "5" and the answer "12", the third record prints
            // "3)     7 + 5 = 12".
            const QString problem =
                printedProblem(state.txtType2.text(), state.Num1.text(), state.Num2.text());
            // A problem, its answer and its status line stand on one page.
            QStringList entry;
            // The blank belongs to the problem and parts it from the status. Without a problem the
            // status stands alone, and with neither the group is empty.
            if (!problem.isEmpty())
                entry << prefix + problem + u" = " + state.txtWord.text() << blank;
            const QString status = statusWord(state.txtElephant.text());
            if (!status.isEmpty())
                entry << status;
            surface.addParagraphGroup(entry);
            surface.addParagraph(blank);
            break;
        }
        case TestDocument::ProblemList: {
            const QString problem =
                printedProblem(state.txtType2.text(), state.Num1.text(), state.Num2.text());
            // This break leaves only the switch, so the walk goes on. The number is used up but
            // not shown: a gap at 5 prints 4, then 6.
            if (problem.isEmpty()) {
                surface.addParagraph(blank);
                break;
            }
            surface.addParagraphGroup({prefix + problem + u" =  _______"});
            surface.addParagraph(blank);
            surface.addParagraph(blank);
            break;
        }
        case TestDocument::TestSheet:
            surface.addParagraphGroup({prefix + blanks()});
            surface.addParagraph(blank);
            surface.addParagraph(blank);
            break;
        case TestDocument::AnswerKey:
            surface.addParagraphGroup({prefix + state.txtWord.text()});
            surface.addParagraph(blank);
            break;
        }
        // Standing outside the switch, this break ends the loop. Going on after a failed move
        // could print the same record without end.
        if (!set.moveNext()) {
            walked = false;
            break;
        }
    }
    surface.endDocument();
    // moveFirst comes first on purpose: with the operands swapped, a walk cut short would skip it
    // and leave the set in the middle.
    return set.moveFirst() && walked;
}

QString testDocumentTitle(TestDocument document, const TutorState &state)
{
    const QString chapter = state.get(F::lblChapter);
    switch (document) {
    case TestDocument::Results:
        return u"Math Test Results:     " + chapter;
    case TestDocument::ProblemList:
    case TestDocument::AnswerKey:
        return u"Math Problems From Library:     " + chapter;
    case TestDocument::TestSheet:
        return QStringLiteral("Print Test Sheets");
    }
    return {};
}

} // namespace nivra
