#pragma once

#include "database.h"
#include "datasource.h"
#include "random.h"
#include "sound.h"
#include "tutorstate.h"
#include "tutortrace.h"

#include <QStringList>

#include <memory>

namespace nivra::test {

// The main window's shared state over a copy of the shipped database, the real character
// service (silent) with the learner's character loaded, and a scripted person: what the
// test-set commands and the library selection window work on.
struct TutorFixture
{
    TempAppDir app;
    Random random{7};
    ManualClock clock;
    std::unique_ptr<Database> db;
    std::unique_ptr<DataSource> data1, data2;
    std::unique_ptr<TutorState> state;
    ScriptedDialogs dialogs;
    SilentSound sound;
    std::unique_ptr<CharacterTrace> trace;

    // Libraries beside the four core ones: a name with apostrophes, one without problems, two
    // names that would be wildcards to LIKE, and a name 10,000 characters long.
    static QString extraLibraries()
    {
        return QStringLiteral(
            "INSERT INTO Table3 (Chapter) VALUES ('O''Brien''s Facts'), ('Empty Shelf'), ('100%'),"
            " ('_'), (replace(hex(zeroblob(5000)), '0', 'n'));"
            "INSERT INTO Table2 (type, num1, num2, answer, week) VALUES"
            " ('add', '1', '1', '2', 'O''Brien''s Facts'), ('add', '2', '2', '4', 'O''Brien''s "
            "Facts'),"
            " ('sub', '5', '3', '2', 'O''Brien''s Facts'), ('add', '3', '3', '6', '100%'),"
            " ('time', '2', '2', '4', replace(hex(zeroblob(5000)), '0', 'n'));");
    }

    // Runs the SQL on the copy, opens Data1 and Data2 as the main window does and loads the
    // character; "" or what went wrong.
    QString setUp(const QString &sql = extraLibraries(),
                  const QString &character = QStringLiteral("genie"))
    {
        if (!app.isValid())
            return QStringLiteral("no temporary application folder");
        random.fixSeed(7);
        QString error;
        db = Database::open(app.dbPath(), random, &error);
        if (!db)
            return error;
        if (!db->exec(
                QStringLiteral("UPDATE Table1 SET Name = 'Sam', Agent = '%1';").arg(character) +
                sql))
            return db->lastError();
        data1 = std::make_unique<DataSource>(*db);
        data2 = std::make_unique<DataSource>(*db);
        if (!data1->requery(Query::profileSource()) || !data2->requery(Query::startupSet()))
            return data2->lastError();
        state = std::make_unique<TutorState>(*data1, *data2);
        trace = std::make_unique<CharacterTrace>(clock, character);
        if (trace->handle.isNull())
            return character + QStringLiteral(" did not load");
        return {};
    }

    // What was asked of the character since the last call.
    QStringList requests()
    {
        QStringList r = trace->requests;
        trace->requests.clear();
        return r;
    }

    // One column of every row of the TestSet, in its order; the cursor goes back to the first.
    QStringList testSet(const QString &column = QStringLiteral("id")) const
    {
        QStringList values;
        for (data2->moveFirst(); !data2->atEnd(); data2->moveNext())
            values << data2->value(column);
        data2->moveFirst();
        return values;
    }

    // How many problems of Table2, as stored, meet a condition.
    int count(const QString &where) const
    {
        return storedValue(app.dbPath(),
                           QStringLiteral("SELECT count(*) FROM Table2 WHERE ") + where)
            .toInt();
    }

    // A fingerprint of every table as stored: what must not change when input is refused.
    QString tables() const
    {
        return storedValue(
            app.dbPath(),
            QStringLiteral("SELECT (SELECT count(*) FROM sqlite_master) || '/' || (SELECT count(*) "
                           "FROM Table1)"
                           " || '/' || (SELECT group_concat(Name || Agent) FROM Table1) || '/' ||"
                           " (SELECT count(*) || ':' || total(id) FROM Table2) || '/' ||"
                           " (SELECT group_concat(ifnull(snoop, '-') || ifnull(elephant, '-') ||"
                           " ifnull(correct, '-'), '') FROM Table2) || '/' || (SELECT count(*) ||"
                           " ':' || total(length(Chapter)) FROM Table3)"));
    }
};

#define NIVRA_SET_UP(fixture, ...)                                                                 \
    do {                                                                                           \
        const QString failure = (fixture).setUp(__VA_ARGS__);                                      \
        QVERIFY2(failure.isEmpty(), qPrintable(failure));                                          \
    } while (false)

// Opens a fixture that derives from TutorFixture and has its own open(...).
#define NIVRA_OPEN(fixture, ...)                                                                   \
    do {                                                                                           \
        const QString failure = (fixture).open(__VA_ARGS__);                                       \
        QVERIFY2(failure.isEmpty(), qPrintable(failure));                                          \
    } while (false)

} // namespace nivra::test
