#pragma once

#include "database.h"
#include "form1.h"
#include "random.h"
#include "sound.h"
#include "tutortrace.h"

#include <QApplication>
#include <QEvent>
#include <QTime>

#include <memory>

namespace nivra::test {

// The main window over a copy of the shipped database, at a chosen hour.
struct Form1Fixture
{
    TempAppDir app;
    Random random{5};
    ManualClock clock;
    std::unique_ptr<Database> db;
    ScriptedDialogs dialogs;
    SilentSound sound;
    std::unique_ptr<CharacterTrace> trace;
    std::unique_ptr<Form1> form;

    explicit Form1Fixture(
        int hour = 9, const QString &profileSql = QStringLiteral("UPDATE Table1 SET Name = 'Sam'"))
    {
        clock.setTimeOfDay(QTime(hour, 30));
        QString error;
        db = Database::open(app.dbPath(), random, &error);
        if (db && !profileSql.isEmpty())
            db->exec(profileSql);
        // The trace's own connection holds genie too: one character, one queue.
        trace = std::make_unique<CharacterTrace>(clock);
    }
    // The scripted person answers the boxes unless the test brings real ones.
    void open(Dialogs *boxes = nullptr)
    {
        form = std::make_unique<Form1>(Form1Services{
            app.path(), *db, random, clock, boxes ? *boxes : dialogs, sound, trace->service});
        form->load();
    }
    // What was asked of the character since the last call.
    QStringList requests()
    {
        QStringList r = trace->requests;
        trace->requests.clear();
        return r;
    }
    void activate()
    {
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(form.get(), &activation);
    }
    QString name() { return storedValue(app.dbPath(), QStringLiteral("SELECT Name FROM Table1")); }
};

} // namespace nivra::test
