#include "commandlineprint.h"

#include "clock.h"
#include "commandline.h"
#include "database.h"
#include "datasource.h"
#include "flashcards.h"
#include "outputfile.h"
#include "printsurface.h"
#include "random.h"
#include "testdocuments.h"
#include "testrun.h"
#include "tutorstate.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

namespace nivra {

namespace {

using F = TutorState::Field;

int fail(int status, const QString &message)
{
    std::fprintf(stderr, "nivra-math: %s\n", qPrintable(message));
    return status;
}

// The results read the counters of the window's test run; without one they count the
// outcomes the set's problems hold from the last test.
void countOutcomes(TutorState &state)
{
    DataSource &set = state.data2();
    qint16 right = 0, wrong = 0;
    for (set.moveFirst(); !set.atEnd(); set.moveNext()) {
        const QString outcome = state.txtElephant.text();
        if (outcome == u"Yes" && right < std::numeric_limits<qint16>::max())
            ++right;
        else if (outcome == u"No" && wrong < std::numeric_limits<qint16>::max())
            ++wrong;
    }
    state.set(F::txtRight, QString::number(right));
    state.set(F::txtWrong, QString::number(wrong));
    state.set(F::txtTotal, QString::number(int(right) + int(wrong)));
    state.set(F::txtScore, TestRun::score(right, wrong));
}

} // namespace

int runPrintCommand(const CommandLine &command, const QString &database, QSize page, Random &random,
                    Clock &clock)
{
    using namespace ExitStatus;
    if (const QString refused = unwritableTarget(command.pdf); !refused.isEmpty())
        return fail(NotWritten,
                    QStringLiteral("cannot write \"%1\": %2.").arg(command.pdf, refused));

    // The shuffle draws every number from the generator from here on, in the same order for
    // every document: one seed gives one set of problems in one order.
    if (command.seed)
        random.fixSeed(*command.seed);
    else
        random.seedFromClock(clock);
    QString error;
    auto db = Database::open(database, random, &error, Database::Writing::Never);
    if (!db)
        return fail(NoDatabase, error);
    DataSource data1(*db), data2(*db);
    const bool all = command.library.isEmpty();
    const Query query =
        all ? (command.count > 0 ? Query::allSample(command.count) : Query::allProblemsShuffled())
            : (command.count > 0 ? Query::librarySample(command.count, command.library)
                                 : Query::libraryShuffled(command.library));
    if (!data1.requery(Query::profileSource()))
        return fail(NoDatabase, data1.lastError());
    if (!data2.requery(query))
        return fail(NoDatabase, data2.lastError());
    TutorState state(data1, data2);
    if (!all && state.txtWeek.text().isEmpty())
        return fail(BadCommand,
                    QStringLiteral("there is no library called \"%1\" with problems in it.")
                        .arg(command.library));
    // The library's name as it is stored, whatever letter case it was asked for in.
    state.set(F::lblChapter, all ? QStringLiteral("All Math Problems") : state.txtWeek.text());
    const QDateTime now = clock.now();
    state.set(F::Date1,
              QLocale(QLocale::English).toString(now.date(), QStringLiteral("MMMM d, yyyy")));
    state.set(F::Time1, now.time().toString(QStringLiteral("hh:mm:ss")));

    PrintSurface surface(page);
    bool composed = false;
    const QString &doc = command.document;
    if (doc == u"flash1" || doc == u"flash2") {
        composed =
            composeFlashcards(doc == u"flash1" ? FlashcardSide::Problems : FlashcardSide::Answers,
                              surface, state, page);
    } else {
        TestDocument document = TestDocument::TestSheet;
        if (doc == u"answers")
            document = TestDocument::AnswerKey;
        else if (doc == u"list")
            document = TestDocument::ProblemList;
        else if (doc == u"results") {
            document = TestDocument::Results;
            countOutcomes(state);
        }
        composed = composeTestDocument(document, surface, state);
    }
    if (!composed)
        return fail(NoDatabase,
                    QStringLiteral("the problems could not be read: %1").arg(data2.lastError()));
    // Written beside the target and renamed over it: a half-written PDF never replaces one.
    if (!surface.printToPdf(command.pdf))
        return fail(
            NotWritten,
            QStringLiteral("cannot write \"%1\": %2").arg(command.pdf, surface.lastError()));
    return Done;
}

} // namespace nivra
