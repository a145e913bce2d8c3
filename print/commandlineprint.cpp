#include "commandlineprint.h"

#include "clock.h"
#include "database.h"
#include "datasource.h"
#include "flashcards.h"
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

int fail(const QString &message)
{
    std::fprintf(stderr, "nivra-math: %s\n", qPrintable(message));
    return 2;
}

const QStringList &documentNames()
{
    static const QStringList names = {QStringLiteral("sheet"),  QStringLiteral("answers"),
                                      QStringLiteral("list"),   QStringLiteral("results"),
                                      QStringLiteral("flash1"), QStringLiteral("flash2")};
    return names;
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

bool isPrintCommand(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--print"));
}

PrintCommand parsePrintCommand(const QStringList &arguments, const QString &dataDir)
{
    PrintCommand command;
    command.appDir = dataDir;
    for (qsizetype i = 1; i < arguments.size() && command.error.isEmpty(); ++i) {
        const QString &arg = arguments.at(i);
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size()) {
                command.error = QStringLiteral("%1 needs a value.").arg(arg);
                return std::nullopt;
            }
            return arguments.at(++i);
        };
        if (arg == u"--print") {
            if (const auto v = value()) {
                command.document = *v;
                if (!documentNames().contains(command.document))
                    command.error = QStringLiteral("there is no document called \"%1\"; choose "
                                                   "one of %2.")
                                        .arg(command.document, documentNames().join(u", "));
            }
        } else if (arg == u"--library") {
            if (const auto v = value()) {
                command.library = *v;
                if (command.library.isEmpty())
                    command.error = QStringLiteral("--library needs a library name.");
            }
        } else if (arg == u"--count") {
            if (const auto v = value()) {
                // A count is a whole number of at least 1, written in plain digits.
                bool ok = false;
                const int n = v->toInt(&ok);
                const bool digits = !v->isEmpty() && std::all_of(v->begin(), v->end(), [](QChar c) {
                    return c >= u'0' && c <= u'9';
                });
                if (!ok || !digits || n < 1)
                    command.error =
                        QStringLiteral("--count must be a whole number of at least 1, not \"%1\".")
                            .arg(*v);
                command.count = n;
            }
        } else if (arg == u"--pdf") {
            if (const auto v = value())
                command.pdf = *v;
        } else if (arg == u"--app-dir") {
            if (const auto v = value())
                command.appDir = *v;
        } else {
            command.error = QStringLiteral("unknown option %1.").arg(arg);
        }
    }
    if (command.error.isEmpty() && command.pdf.isEmpty())
        command.error = QStringLiteral("--pdf needs the name of the file to write (%1).")
                            .arg(QString::fromLatin1(PrintUsage));
    command.appDir = QDir(command.appDir).absolutePath();
    return command;
}

int runPrintCommand(const PrintCommand &command, QSize page, Random &random, Clock &clock)
{
    if (!command.error.isEmpty())
        return fail(command.error);
    const QFileInfo target(command.pdf);
    if (target.isDir())
        return fail(QStringLiteral("cannot write \"%1\": it is a folder.").arg(command.pdf));
    if (!target.absoluteDir().exists())
        return fail(QStringLiteral("cannot write \"%1\": the folder \"%2\" does not exist.")
                        .arg(command.pdf, QDir::toNativeSeparators(target.absolutePath())));

    QString error;
    random.seedFromClock(clock);
    auto db =
        Database::open(QDir(command.appDir).filePath(QStringLiteral("math.mdb")), random, &error);
    if (!db)
        return fail(error);
    DataSource data1(*db), data2(*db);
    const bool all = command.library.isEmpty();
    const Query query =
        all ? (command.count > 0 ? Query::allSample(command.count) : Query::allProblemsShuffled())
            : (command.count > 0 ? Query::librarySample(command.count, command.library)
                                 : Query::libraryShuffled(command.library));
    if (!data1.requery(Query::profileSource()))
        return fail(data1.lastError());
    if (!data2.requery(query))
        return fail(data2.lastError());
    TutorState state(data1, data2);
    if (!all && state.txtWeek.text().isEmpty())
        return fail(QStringLiteral("there is no library called \"%1\" with problems in it.")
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
        return fail(QStringLiteral("the problems could not be read: %1").arg(data2.lastError()));
    if (!surface.printToPdf(command.pdf))
        return fail(
            QStringLiteral("cannot write \"%1\": %2").arg(command.pdf, surface.lastError()));
    return 0;
}

} // namespace nivra
