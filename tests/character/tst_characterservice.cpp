/*
 * Tests the character service from the outside, through connections that load a character and
 * handles that queue requests for it. Time is a manual clock: a test either calls advance() and
 * then process() to go on one step, or runUntilIdle() to work through the whole queue, and
 * compares bookmarks, positions and clock times with what it expects. One small character is
 * packed once into a temporary folder, and init() makes a new service on that folder for each test
 * and data row. Some tests go straight to the speech parser, the speech engine or the figure
 * loader instead.
 */
#include "characterservice.h"
#include "clock.h"
#include "figure.h"
#include "stderrcapture.h"
#include "voice.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace nivra;
using namespace Qt::StringLiterals;

namespace {

// One bookmark as it arrived, with the manual clock's time in milliseconds and not real time.
struct Bookmark
{
    qint64 ms;
    int n;
    QPoint position;
};

} // namespace

class TestCharacterService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // All tests share this clock and nothing sets it back, so a test reads its own start time and
    // works with differences. It is declared before the service that uses it and so outlives it.
    ManualClock m_clock;
    std::unique_ptr<CharacterService> m_service;

    QString tinyFile() const { return m_dir.filePath(QStringLiteral("tiny.nvc")); }

    // Every bookmark a connection receives, with the time and where the character stood.
    QList<Bookmark> *record(AgentConnection &agent, const CharacterHandle &c)
    {
        // The list belongs to the connection and is deleted with it, so the pointer must not be
        // used after the agent is gone.
        auto *list = new QList<Bookmark>;
        connect(&agent, &AgentConnection::bookmark, &agent, [this, list, c](int n) {
            list->append({m_clock.elapsedMs(), n, c.position()});
        });
        connect(&agent, &QObject::destroyed, [list] { delete list; });
        return list;
    }

    // The result of load() is not looked at here: when loading fails, the handle that comes back
    // is null, which a test can check.
    CharacterHandle loadTiny(AgentConnection &agent)
    {
        agent.load(QStringLiteral("tiny"), tinyFile());
        return agent.character(QStringLiteral("tiny"));
    }

    // Reads the length in milliseconds from the packed file itself, so that expected times do not
    // depend on the service. The name must be one the tiny character has, since the animation is
    // used without a check.
    qint64 duration(const QString &animation)
    {
        QString error;
        return Figure::load(tinyFile(), &error)->animation(animation)->duration;
    }

private Q_SLOTS:
    // Packs the test character's folder into one file, which loadTiny(), duration() and the copies
    // made for the faulty-file test all read.
    void initTestCase()
    {
        QString error;
        const QByteArray packed =
            Figure::packFolder(QDir(qEnvironmentVariable("NIVRA_TEST_DATA"))
                                   .filePath(QStringLiteral("character/tiny")),
                               &error);
        QVERIFY2(!packed.isEmpty(), qPrintable(error));
        QFile f(tinyFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is closed when f goes out of scope, which writes out any buffered bytes before
        // the first test loads it.
        f.write(packed);
    }

    // Runs before each test function and each data row, so queue, position and loaded characters
    // start afresh every time.
    void init()
    {
        CharacterService::Options options;
        options.characterDir = m_dir.path();
        options.silent = true;
        options.showWindows = false;
        options.traceFile = m_dir.filePath(QStringLiteral("trace.jsonl"));
        // The folder outlives the service, so the trace of the previous row is removed; otherwise
        // the trace test could find lines that are not its own.
        QFile::remove(options.traceFile);
        m_service = std::make_unique<CharacterService>(m_clock, options);
    }

    // The connections are locals of the test functions, so they are already gone when the service
    // is destroyed here.
    void cleanup() { m_service.reset(); }

    // Queues six requests at once and proves from the times and positions of three bookmarks that
    // they ran one after another in the order given.
    void queueOrderAcrossPlaySpeakMove()
    {
        AgentConnection agent(*m_service);
        CharacterHandle c = loadTiny(agent);
        QVERIFY(c);
        auto *marks = record(agent, c);
        c.show();
        c.play(QStringLiteral("Wave"));
        c.speak(QStringLiteral("\\mrk=1\\Hello there"));
        c.moveTo(300, 120);
        c.speak(QStringLiteral("\\mrk=2\\Here I am.\\mrk=3\\"));
        c.play(QStringLiteral("Read"));
        QVERIFY(c.isBusy());
        const qint64 start = m_clock.elapsedMs();
        const qint64 taken = m_service->runUntilIdle();
        QVERIFY(!c.isBusy());
        QCOMPARE(marks->size(), 3);
        // Speech waits for the wave, the move waits for the speech, the read waits for both.
        QVERIFY(marks->at(0).ms - start >=
                duration(QStringLiteral("Show")) + duration(QStringLiteral("Wave")));
        // The first bookmark is raised while the move is still waiting behind the speech, so the
        // character has not left its starting point.
        QCOMPARE(marks->at(0).position, QPoint(0, 0));
        QCOMPARE(marks->at(1).position, QPoint(300, 120));
        // All of \"Hello there\" and the move lie between these two bookmarks; a gap near zero
        // would mean that something had not been waited for.
        QVERIFY(marks->at(1).ms - marks->at(0).ms >= 400);
        // The third bookmark ends the second speech, and the whole length of \"Read\" must still
        // follow it.
        QVERIFY(taken >= marks->at(2).ms - start + duration(QStringLiteral("Read")));
        QCOMPARE(c.position(), QPoint(300, 120));
        QVERIFY(c.isVisible());
    }

    // When each speech was over: said in full where it ended on the timeline, cut off or
    // dropped when stopped; waiting or running it is not over yet.
    void spokenAt_data()
    {
        QTest::addColumn<QString>("stop"); // "", "stop" or "stopAll", 200 ms in
        QTest::newRow("said in full, one after the other") << QString();
        QTest::newRow("the first cut off, the second said") << u"stop"_s;
        QTest::newRow("both dropped") << u"stopAll"_s;
    }

    void spokenAt()
    {
        QFETCH(QString, stop);
        AgentConnection agent(*m_service);
        CharacterHandle c = loadTiny(agent);
        auto *marks = record(agent, c);
        // Each speech ends with a bookmark, which gives an independent time to hold spokenAt()
        // against.
        const quint64 first = c.speak(u"One two three four five six seven.\\mrk=1\\"_s);
        const quint64 second = c.speak(u"Eight nine ten.\\mrk=2\\"_s);
        QVERIFY(first != 0 && second != first);
        // -1 means that the speech is known but not over yet, -2 that there is no speech of that
        // number.
        QCOMPARE(c.spokenAt(second), -1);
        QCOMPARE(c.spokenAt(second + 1), -2);
        // A null handle queues nothing and gives 0, a number that a real speech does not get, as
        // checked above.
        QCOMPARE(CharacterHandle().speak(u"Nobody"_s), 0u);
        QCOMPARE(CharacterHandle().spokenAt(first), -2);
        // advance() just moves the clock; process() lets the service catch up with it. The first
        // speech is now 200 ms in and the second still waits.
        m_clock.advance(200);
        m_service->process();
        const qint64 stoppedAt = m_clock.elapsedMs();
        if (stop == u"stop")
            c.stop();
        else if (stop == u"stopAll")
            c.stopAll();
        m_service->runUntilIdle();
        if (stop.isEmpty()) {
            QCOMPARE(marks->size(), 2);
            // A bookmark at a speech's end is raised by the step that passes the end.
            for (int k = 0; k < 2; ++k) {
                const qint64 at = c.spokenAt(k == 0 ? first : second);
                // The recorded end may lie up to 20 ms before the bookmark but not after it: an
                // end at 1995 fits a bookmark raised at 2000.
                QVERIFY2(at <= marks->at(k).ms && at >= marks->at(k).ms - 20,
                         qPrintable(u"%1 %2"_s.arg(at).arg(marks->at(k).ms)));
            }
            QVERIFY(c.spokenAt(second) > c.spokenAt(first) + 300);
        } else {
            // For a speech cut off, the time of the stop counts and not the time at which it would
            // have ended.
            QCOMPARE(c.spokenAt(first), stoppedAt);
            if (stop == u"stopAll")
                QCOMPARE(c.spokenAt(second), stoppedAt);
            else
                QVERIFY(c.spokenAt(second) > stoppedAt + 300);
        }
    }

    void stopVersusStopAll_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QList<int>>("expected");
        // Bookmark 1 opens the speech and is heard in both rows. Bookmark 2 stands at its end,
        // which is not reached, and 3 belongs to the speech queued behind it.
        QTest::newRow("Stop cuts the speech, the next one runs") << false << QList<int>{1, 3};
        QTest::newRow("StopAll drops everything queued") << true << QList<int>{1};
    }

    void stopVersusStopAll()
    {
        QFETCH(bool, all);
        QFETCH(QList<int>, expected);
        AgentConnection agent(*m_service);
        CharacterHandle c = loadTiny(agent);
        auto *marks = record(agent, c);
        c.speak(
            QStringLiteral("\\mrk=1\\One two three four five six seven eight nine ten.\\mrk=2\\"));
        c.speak(QStringLiteral("\\mrk=3\\After."));
        c.moveTo(50, 60);
        m_clock.advance(200);
        m_service->process();
        const qint64 stoppedAt = m_clock.elapsedMs();
        // Called 200 ms into a speech of ten words, so that there is something to cut off and two
        // requests are still waiting.
        all ? c.stopAll() : c.stop();
        m_service->runUntilIdle();
        QList<int> got;
        for (const Bookmark &b : *marks)
            got.append(b.n);
        QCOMPARE(got, expected);
        // stop() ends just the running speech, so the move still takes place. stopAll() drops the
        // move too and the character stays at 0, 0.
        QCOMPARE(c.position(), all ? QPoint(0, 0) : QPoint(50, 60));
        if (!all)
            QCOMPARE(marks->last().ms, stoppedAt); // the next request starts at once
    }

    // Each row gives a text, the bookmarks expected in order, and whether the last of them falls
    // at the very end of the speech.
    void bookmarksFireOnceWhereTheyStand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<bool>("lastAtEnd");
        QTest::newRow("start") << "\\mrk=1\\Hello there" << QList<int>{1} << false;
        QTest::newRow("middle") << "Hello \\mrk=7\\there" << QList<int>{7} << false;
        QTest::newRow("end") << "Hello there\\mrk=9\\" << QList<int>{9} << true;
        QTest::newRow("after a full stop") << "Good.\\mrk=2\\ Next one." << QList<int>{2} << false;
        QTest::newRow("tour of three")
            << "\\mrk=1\\Here. \\mrk=2\\There.\\mrk=3\\" << QList<int>{1, 2, 3} << true;
        // The two backslashes in the middle close one tag and open the next; they must not be read
        // as an escaped backslash.
        QTest::newRow("only marks") << "\\mrk=4\\\\mrk=5\\" << QList<int>{4, 5} << true;
        QTest::newRow("mark name any case") << "Yes \\MRK=6\\ no" << QList<int>{6} << false;
    }

    void bookmarksFireOnceWhereTheyStand()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        QFETCH(bool, lastAtEnd);
        AgentConnection agent(*m_service);
        CharacterHandle c = loadTiny(agent);
        auto *marks = record(agent, c);
        const qint64 start = m_clock.elapsedMs();
        c.speak(text);
        QCOMPARE(marks->size(), 0); // never during the request itself
        m_service->runUntilIdle();
        const qint64 end = m_clock.elapsedMs();
        QList<int> got;
        for (const Bookmark &b : *marks)
            got.append(b.n);
        QCOMPARE(got, expected);
        // A bookmark before the first word is due at once, so it carries the very time at which
        // the request was made.
        if (text.startsWith(u"\\mrk"))
            QCOMPARE(marks->first().ms, start);
        // A bookmark at the end may be at most 10 ms away from the time the queue ran empty; any
        // other must have over 100 ms of speech after it.
        if (lastAtEnd)
            QVERIFY(end - marks->last().ms <= 10);
        else
            QVERIFY(end - marks->last().ms > 100);
        // Equal times are allowed, since neighbouring bookmarks such as 4 and 5 in the row without
        // words can be due together.
        for (qsizetype i = 1; i < marks->size(); ++i)
            QVERIFY(marks->at(i).ms >= marks->at(i - 1).ms);
    }

    void noBookmarkForSpeechCutOff()
    {
        AgentConnection agent(*m_service);
        CharacterHandle c = loadTiny(agent);
        auto *marks = record(agent, c);
        c.speak(QStringLiteral(
            "A rather long sentence to say before the mark \\mrk=5\\ and after it."));
        c.speak(QStringLiteral("\\mrk=6\\Queued."));
        // After 100 ms the long sentence has begun but is far from bookmark 5, and the speech with
        // bookmark 6 has not started.
        m_clock.advance(100);
        m_service->process();
        c.stopAll();
        // stopAll() drops what was queued up to then but does not close the queue: a speech asked
        // for afterwards is said in full.
        c.speak(QStringLiteral("Fresh.\\mrk=8\\"));
        m_service->runUntilIdle();
        QCOMPARE(marks->size(), 1);
        QCOMPARE(marks->first().n, 8);
    }

    // The handler calls stop() from within the signal, while the service is still raising
    // bookmarks.
    void bookmarkHandlerMayStopTheSpeech()
    {
        AgentConnection agent(*m_service);
        CharacterHandle c = loadTiny(agent);
        QList<int> got;
        connect(&agent, &AgentConnection::bookmark, this, [&](int n) {
            got.append(n);
            if (n == 1)
                c.stop();
        });
        // Bookmarks 1 and 2 stand at the same place, so 2 is already due when the handler for 1
        // stops the speech. It must still be left out, while the next speech runs and raises 4.
        c.speak(QStringLiteral("\\mrk=1\\\\mrk=2\\Never reached \\mrk=3\\"));
        c.speak(QStringLiteral("\\mrk=4\\"));
        m_service->runUntilIdle();
        QCOMPARE(got, (QList<int>{1, 4}));
    }

    // Says the same text twice undisturbed, keeps the times of the second run, and then repeats it
    // with a handler that blocks in its own event loop. The bookmarks must keep the same distances
    // from the start.
    void bookmarksGoOnWhileAHandlerRunsANestedLoop()
    {
        const QString text =
            QStringLiteral("\\mrk=1\\One two three four. \\mrk=2\\Five six seven eight. "
                           "\\mrk=3\\Nine ten.");
        AgentConnection agent(*m_service);
        CharacterHandle c = loadTiny(agent);
        // The character is shown first, so that its appearing does not count in the measured
        // times.
        c.show();
        m_service->runUntilIdle();
        // Where the three fall when nobody holds the speech up (the engine's first text after
        // start-up comes out a little longer, so that one only warms it up).
        auto *free = record(agent, c);
        c.speak(text);
        m_service->runUntilIdle();
        free->clear();
        c.speak(text);
        m_service->runUntilIdle();
        QCOMPARE(free->size(), 3);
        // A copy is needed because the recording connection stays in place and goes on filling the
        // list during the third run.
        const QList<Bookmark> expected = *free;

        free->clear();

        // Now the first handler opens a modal box: a nested event loop that runs until the
        // third bookmark arrives, as the library window's tour does.
        QList<std::pair<int, qint64>> got;
        QStringList balloonDuringBox;
        bool inBox = false;
        connect(&agent, &AgentConnection::bookmark, this, [&](int n) {
            got.append({n, m_clock.elapsedMs()});
            // Only the first bookmark opens a box. The other two arrive inside its loop and have
            // to return at once, or boxes would pile up.
            if (n != 1)
                return;
            inBox = true;
            QEventLoop box;
            QTimer pump;
            // Stands in for the running program: each timeout moves the clock by 10 ms and calls
            // process(), although the outer runUntilIdle() has not yet returned from raising
            // bookmark 1.
            connect(&pump, &QTimer::timeout, &box, [&] {
                m_clock.advance(10);
                m_service->process();
                // The same text is seen on many steps, so it is added to the list when it changes.
                if (!c.balloonText().isEmpty() &&
                    (balloonDuringBox.isEmpty() || balloonDuringBox.last() != c.balloonText()))
                    balloonDuringBox.append(c.balloonText());
                // Besides the third bookmark, 60 seconds on the manual clock end the loop, so that
                // a lost bookmark makes the test fail and not hang.
                if (got.size() == 3 || m_clock.elapsedMs() - got.first().second > 60000)
                    box.quit();
            });
            pump.start(0);
            box.exec();
            inBox = false;
        });
        const qint64 start = m_clock.elapsedMs();
        c.speak(text);
        m_service->runUntilIdle();
        QCOMPARE(got.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(got[i].first, i + 1);
            // Each at its own time, the same as without the box (give or take one step).
            QVERIFY2(qAbs((got[i].second - start) - (expected[i].ms - expected[0].ms)) <= 20,
                     qPrintable(QStringLiteral("bookmark %1 at %2, expected %3")
                                    .arg(i + 1)
                                    .arg(got[i].second - start)
                                    .arg(expected[i].ms - expected[0].ms)));
        }
        // The handler has returned from its box by the time runUntilIdle() is done.
        QVERIFY(!inBox);
        // The balloon went on word by word while the box was open.
        QVERIFY2(balloonDuringBox.size() >= 8, qPrintable(balloonDuringBox.join(u'|')));
    }

    void playingHideHidesUntilShow()
    {
        AgentConnection agent(*m_service);
        CharacterHandle c = loadTiny(agent);
        c.show();
        c.play(QStringLiteral("Wave"));
        // Written in lower case on purpose: the name of an animation is matched in any case, and
        // its effect of hiding must come with it.
        c.play(QStringLiteral("hide"));
        m_service->runUntilIdle();
        QVERIFY(!c.isVisible());
        // Neither playing nor speaking brings a hidden character back; that takes a show().
        c.play(QStringLiteral("Wave"));
        c.speak(QStringLiteral("Still hidden."));
        m_service->runUntilIdle();
        QVERIFY(!c.isVisible());
        c.show();
        m_service->runUntilIdle();
        QVERIFY(c.isVisible());
    }

    // The third column writes the parsed pieces as text: say(words), say@rate(words), mark(number)
    // and pause(milliseconds), joined by blanks.
    void speechTags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("pieces");
        QTest::newRow("plain") << "Hello there"
                               << "Hello there"
                               << "say(Hello there)";
        // The speed holds for the text after the tag, so the sentence is split there into one
        // piece at the normal rate and one at 50.
        QTest::newRow("slower") << "Hi \\Spd=50\\Maybe slower."
                                << "Hi Maybe slower."
                                << "say(Hi ) say@50(Maybe slower.)";
        QTest::newRow("bookmark first and last") << "\\mrk=1\\There \\MRK=2\\"
                                                 << "There "
                                                 << "mark(1) say(There ) mark(2)";
        // A pause of 300 passes unchanged, while 99999 is cut down to 10000. The two spellings
        // show that case does not matter.
        QTest::newRow("pause held at 10 s") << "a\\Pau=300\\b\\pau=99999\\"
                                            << "ab"
                                            << "say(a) pause(300) say(b) pause(10000)";
        QTest::newRow("blanks in a tag") << "\\ spd = 90 \\Ok"
                                         << "Ok"
                                         << "say@90(Ok)";
        QTest::newRow("double backslash") << "a\\\\b"
                                          << "a\\b"
                                          << "say(a\\b)";
        // Tags that are unknown or have a missing, zero or non-numeric value vanish, and the
        // letters around them join into a single piece.
        QTest::newRow("unknown and bad tags dropped")
            << "\\Vol=80\\x\\mrk=y\\\\Spd=0\\\\mrk\\\\Spdx=5\\z"
            << "xz"
            << "say(xz)";
        // Without a closing backslash it is no tag, so the characters are kept and said as they
        // are.
        QTest::newRow("unclosed tag is said") << "Five \\Spd=5"
                                              << "Five \\Spd=5"
                                              << "say(Five \\Spd=5)";
    }

    void speechTags()
    {
        QFETCH(QString, text);
        QFETCH(QString, display);
        QFETCH(QString, pieces);
        const SpeechScript script = parseSpeech(text);
        QCOMPARE(script.display, display);
        QStringList shown;
        for (const SpeechPiece &p : script.pieces) {
            if (p.kind == SpeechPiece::Mark)
                shown << QStringLiteral("mark(%1)").arg(p.value);
            else if (p.kind == SpeechPiece::Pause)
                shown << QStringLiteral("pause(%1)").arg(p.value);
            else if (p.rate > 0)
                shown << QStringLiteral("say@%1(%2)").arg(p.rate).arg(p.text);
            else
                shown << QStringLiteral("say(%1)").arg(p.text);
            // Each spoken piece must know its place in the display text: in \"Hi Maybe slower.\"
            // the second piece starts at 3 and must match from there.
            if (p.kind == SpeechPiece::Say)
                QCOMPARE(script.display.mid(p.displayStart, p.text.size()), p.text);
        }
        QCOMPARE(shown.join(u' '), pieces);
    }

    // Rows of text as a learner might type it, with backslashes that the speech parser would
    // otherwise take for tags.
    void learnerTextIsSpokenLiterally_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("two backslashes") << QStringLiteral("a\\b\\c");
        QTest::newRow("speed tag") << QStringLiteral("\\Spd=1\\");
        QTest::newRow("bookmark tag") << QStringLiteral("\\mrk=5\\");
        QTest::newRow("lone backslash") << QStringLiteral("Sam\\");
        QTest::newRow("markup") << QStringLiteral("<speak>Bo</speak> & \\\\");
    }

    // Text passed through literalSpeech() must come out in the balloon exactly as typed and must
    // work neither as a bookmark nor as a speed.
    void learnerTextIsSpokenLiterally()
    {
        QFETCH(QString, typed);
        AgentConnection agent(*m_service);
        CharacterHandle c = loadTiny(agent);
        c.show();
        m_service->runUntilIdle();
        auto *marks = record(agent, c);
        const auto timeOf = [&](const QString &text) {
            c.speak(text);
            return m_service->runUntilIdle();
        };
        const qint64 reference = timeOf(QStringLiteral("Hello there friend"));
        QString shown;
        c.speak(QStringLiteral("Hello ") + literalSpeech(typed) + QStringLiteral(" friend"));
        // Goes on in steps of 10 ms instead of runUntilIdle(), to see the balloon on the way. The
        // limit of 5000 steps, or 50 seconds, ends the loop if the speech does not.
        for (int i = 0; i < 5000 && c.isBusy(); ++i) {
            m_clock.advance(10);
            m_service->process();
            // Empty text is passed over, so that shown keeps the fullest text even if the balloon
            // has been cleared by the last step.
            if (!c.balloonText().isEmpty())
                shown = c.balloonText();
        }
        QCOMPARE(shown, QStringLiteral("Hello ") + typed + QStringLiteral(" friend"));
        // This covers the typed bookmark tag, which must be shown and not raised.
        QVERIFY(marks->isEmpty());
        // No speed change (at one word a minute this would take minutes): the backslashes are
        // just read out.
        const qint64 literal =
            timeOf(QStringLiteral("Hello ") + literalSpeech(typed) + QStringLiteral(" friend"));
        QVERIFY2(literal < reference + 10000,
                 qPrintable(QStringLiteral("%1 vs %2").arg(literal).arg(reference)));
    }

    void queuedSpeechCostsNoAudioUntilItsTurn()
    {
        AgentConnection agent(*m_service);
        CharacterHandle c = loadTiny(agent);
        // The count is kept for the whole engine and not for one service, so the test compares
        // with the value found at its start.
        const qint64 before = SpeechEngine::heldSamples();
        // The animation keeps the speeches behind it waiting while the held audio is counted.
        c.play(QStringLiteral("Wave"));
        for (int i = 0; i < 1000; ++i)
            c.speak(
                QStringLiteral(
                    "Problem %1: what is seven times eight? Take your time and type the answer.")
                    .arg(i));
        m_clock.advance(100);
        m_service->process();
        // Only the next speech is made ahead of its turn: at most one piece of audio is held.
        QVERIFY(SpeechEngine::heldSamples() - before < 22050 * 15);
        c.stopAll();
        // stopAll() must give the audio back at once: neither process() nor a move of the clock
        // comes between.
        QCOMPARE(SpeechEngine::heldSamples(), before);
    }

    // Works on the engine directly and in real time, without the service or its manual clock.
    void longTextIsMadeAPieceAtATime()
    {
        QString text;
        while (text.size() < 20000)
            text += QStringLiteral("Seven plus eight is fifteen, and nine plus nine is eighteen. ");
        auto job = SpeechEngine::shared().submit(text, FigureVoice{});
        QVERIFY(!job->isStarted());
        // The sentence has 11 words and one full stop. It is repeated until the text reaches 20000
        // characters, which takes 328 times, so 3608 words must be known before any audio is made.
        QCOMPARE(job->words().size(), text.count(u'.') * 11);
        job->waitReady(3000);
        QVERIFY(job->canBegin());
        // Gives the engine real time in which it could run on, so that the next check shows it
        // holding back.
        QTest::qWait(50);
        // Made a little ahead of where it was asked for, not the twenty minutes of the whole.
        QVERIFY2(job->readyMs() < 60000, qPrintable(QString::number(job->readyMs())));
        QVERIFY(!job->isComplete());
        // The rest of the text is not wanted, so the job is ended here instead of being left to go
        // on.
        job->cancel();
    }

    void twoConnectionsShareOneCharacter()
    {
        // Held by a pointer so that this connection can be destroyed in the middle of the test
        // while the second one lives on.
        auto first = std::make_unique<AgentConnection>(*m_service);
        AgentConnection second(*m_service);
        CharacterHandle a = loadTiny(*first);
        CharacterHandle b = loadTiny(second);
        QVERIFY(a && b);
        QList<int> firstMarks, secondMarks;
        connect(first.get(), &AgentConnection::bookmark, this,
                [&](int n) { firstMarks.append(n); });
        connect(&second, &AgentConnection::bookmark, this, [&](int n) { secondMarks.append(n); });
        a.speak(QStringLiteral("One.\\mrk=1\\"));
        b.moveTo(40, 80);
        b.speak(QStringLiteral("Two.\\mrk=2\\"));
        QVERIFY(a.isBusy() && b.isBusy());
        m_service->runUntilIdle();
        // One queue, one position; each window hears only its own bookmarks.
        QCOMPARE(firstMarks, QList<int>{1});
        QCOMPARE(secondMarks, QList<int>{2});
        // The move was asked for through b and is seen through a, since both handles stand for one
        // character.
        QCOMPARE(a.position(), QPoint(40, 80));
        first.reset();
        // Connection and handle are both let go, so that from here on nothing of the first window
        // holds the character.
        a = {};
        // Still alive for the window that holds it.
        QCOMPARE(second.character(QStringLiteral("TINY")).position(), QPoint(40, 80));
        // The last handle and the last loading go too. Without this the third connection would
        // find the old character at 40, 80.
        b = {};
        second.unload(QStringLiteral("tiny"));
        AgentConnection third(*m_service);
        QCOMPARE(loadTiny(third).position(), QPoint(0, 0)); // a new character once nobody held it
    }

    // Each row says which files are whole and which damaged, which character is asked for and what
    // must come of it. The strings in told are parts that the one message has to contain.
    void faultyFileIsToldAndAnotherStandsIn_data()
    {
        QTest::addColumn<QStringList>("good");    // files that load
        QTest::addColumn<QStringList>("damaged"); // files that are there but do not load
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("standIn");
        QTest::addColumn<QString>("loaded"); // the character under the name, "" for none
        QTest::addColumn<QStringList>("told");
        const QStringList all = CharacterService::knownCharacters();
        QTest::newRow("missing: the first that loads")
            << QStringList{u"genie"_s, u"merlin"_s, u"robby"_s} << QStringList{} << u"peedy"_s
            << true << u"genie"_s
            << QStringList{u"Peedy"_s, u"peedy.nvc"_s, u"no such file"_s,
                           u"Genie takes Peedy's place for now."_s};
        // With no genie file present the next one that loads, merlin, takes the place, and the
        // message names both characters.
        QTest::newRow("damaged, genie missing")
            << QStringList{u"merlin"_s, u"robby"_s} << QStringList{u"peedy"_s} << u"peedy"_s << true
            << u"merlin"_s
            << QStringList{u"Peedy"_s, u"peedy.nvc"_s, u"damaged"_s,
                           u"Merlin takes Peedy's place for now."_s};
        QTest::newRow("genie's own file damaged")
            << QStringList{u"robby"_s} << QStringList{u"genie"_s} << u"genie"_s << true
            << u"robby"_s << QStringList{u"Genie"_s, u"Robby takes Genie's place"_s};
        QTest::newRow("none loads")
            << QStringList{} << QStringList{u"genie"_s, u"robby"_s} << u"merlin"_s << true
            << QString()
            << QStringList{u"No character could be loaded"_s, u"works on without a character"_s};
        // Genie could stand in here, but the mode LoadNothing forbids it, so the name stays
        // without a character and the message says nothing of a replacement.
        QTest::newRow("a line-up keeps the place empty")
            << QStringList{u"genie"_s} << QStringList{u"peedy"_s} << u"peedy"_s << false
            << QString() << QStringList{u"Peedy"_s, u"peedy.nvc"_s, u"damaged"_s};
    }

    // A faulty file is told once through the reporter; another loading of the name gets the
    // same character and tells nothing more.
    void faultyFileIsToldAndAnotherStandsIn()
    {
        QFETCH(QStringList, good);
        QFETCH(QStringList, damaged);
        QFETCH(QString, name);
        QFETCH(bool, standIn);
        QFETCH(QString, loaded);
        QFETCH(QStringList, told);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile tiny(tinyFile());
        QVERIFY(tiny.open(QIODevice::ReadOnly));
        const QByteArray packed = tiny.readAll();
        // All whole files are copies of the tiny character under other names, so the name reported
        // later comes from the file asked for and not from its content.
        for (const QString &n : good)
            QVERIFY(QFile::copy(tinyFile(), dir.filePath(n + u".nvc"_s)));
        for (const QString &n : damaged) {
            QFile f(dir.filePath(n + u".nvc"_s));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Half of a real file starts out right and breaks off, which must be told as damaged
            // and not as missing.
            f.write(packed.left(packed.size() / 2));
        }
        CharacterService::Options options;
        options.characterDir = dir.path();
        options.silent = true;
        options.showWindows = false;
        // A service of its own, since the one from init() works on another folder. It still runs
        // on the shared clock.
        CharacterService service(m_clock, options);
        QStringList messages;
        service.setFaultReporter([&](const QString &m) { messages << m; });
        const auto mode =
            standIn ? AgentConnection::Missing::StandIn : AgentConnection::Missing::LoadNothing;
        // Set up before the first load, because the line about the faulty file is written to
        // stderr during load().
        StderrCapture err;
        AgentConnection first(service), second(service);
        QCOMPARE(first.load(name, service.characterFile(name), mode), !loaded.isEmpty());
        QCOMPARE(second.load(name, service.characterFile(name), mode), !loaded.isEmpty());
        CharacterHandle c = first.character(name);
        QCOMPARE(c.isNull(), loaded.isEmpty());
        if (!loaded.isEmpty()) {
            // The character is asked for under the wanted name but answers with its own: asking
            // for peedy may give genie.
            QCOMPARE(c.name(), loaded);
            c.speak(u"Hello"_s);
            QVERIFY(second.character(name).isBusy()); // one character, one queue
        }
        // Every other name that fails afterwards says nothing once none loads at all.
        if (loaded.isEmpty() && standIn) {
            AgentConnection third(service);
            QVERIFY(!third.load(u"peedy"_s, service.characterFile(u"peedy"_s)));
        }
        QVERIFY(err.text().contains(u"Nivra Math: cannot load character"_s));
        // Two or three loadings have failed to find their file by now, yet the reporter must have
        // been called once.
        QCOMPARE(messages.size(), 1);
        for (const QString &part : told)
            QVERIFY2(messages.first().contains(part), qPrintable(messages.first()));
        QCOMPARE(messages.first().contains(u"takes"_s), !loaded.isEmpty());
    }

    // An empty content means that no file is written, which gives the case of a missing file.
    void badNamesAndFilesLoadNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("fault");
        QTest::newRow("unknown character") << "bert"
                                           << "bert.nvc" << QByteArray() << "no such file";
        QTest::newRow("malformed file")
            << "genie"
            << "genie.nvc" << QByteArray("NIVRA-CHARACTER 1\n garbage") << "damaged";
        QTest::newRow("not a character")
            << "merlin"
            << "merlin.nvc" << QByteArray("MZ\x90") << "not a character file";
    }

    void badNamesAndFilesLoadNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, fault);
        const QString path = m_dir.filePath(fileName);
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        AgentConnection agent(*m_service);
        StderrCapture err;
        // The folder holds no other shipped character to take the place, so load() has to give
        // false.
        QVERIFY(!agent.load(name, m_service->characterFile(name)));
        const QString line = err.text();
        QVERIFY2(line.contains(QDir::toNativeSeparators(path)) && line.contains(fault),
                 qPrintable(line));
        // One fault makes exactly one line, with the path and the reason together on it.
        QCOMPARE(line.count(u'\n'), 1);
        CharacterHandle c = agent.character(name);
        QVERIFY(c.isNull());
        // Every request on a null handle must do nothing, so that a caller can go on without
        // checking whether a character was loaded.
        c.show();
        c.play(QStringLiteral("Wave"));
        c.speak(QStringLiteral("Hello \\mrk=1\\"));
        c.moveTo(1, 2);
        c.stop();
        c.stopAll();
        c.setBalloonVisible(false);
        QVERIFY(!c.isBusy() && !c.isVisible());
        // A result of 0 shows that none of the requests above has been queued.
        QCOMPARE(m_service->runUntilIdle(), 0);
        // The folder is shared by all tests, so the faulty file must not be left for later ones to
        // find.
        QFile::remove(path);
    }

    void animationNamesIgnoreCaseAndUnknownIsSkipped_data()
    {
        QTest::addColumn<QString>("animation");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("Gestureright") << "Gestureright"
                                      << "GestureRight";
        QTest::newRow("wave") << "wave"
                              << "Wave";
        QTest::newRow("unknown") << "Juggle"
                                 << "";
    }

    void animationNamesIgnoreCaseAndUnknownIsSkipped()
    {
        QFETCH(QString, animation);
        QFETCH(QString, canonical);
        AgentConnection agent(*m_service);
        CharacterHandle c = loadTiny(agent);
        c.play(animation);
        // Has no words, so its bookmark is due as soon as the animation before it is over and
        // marks that moment.
        c.speak(QStringLiteral("\\mrk=1\\"));
        // Recording may begin after the requests, since bookmarks are not raised during the
        // request itself.
        auto *marks = record(agent, c);
        const qint64 start = m_clock.elapsedMs();
        m_service->runUntilIdle();
        QCOMPARE(marks->size(), 1);
        // An unknown animation takes no time at all, so the bookmark then comes at the start; a
        // known one takes its full length, whatever case its name was written in.
        QCOMPARE(marks->first().ms - start, canonical.isEmpty() ? 0 : duration(canonical));
    }

    void speedTagSlowsAndTagsAreNeverShown()
    {
        AgentConnection agent(*m_service);
        CharacterHandle c = loadTiny(agent);
        c.show();
        m_service->runUntilIdle();
        // Gives the time on the manual clock that one speech takes, as the queue is empty before
        // it.
        const auto timeOf = [&](const QString &text) {
            c.speak(text);
            return m_service->runUntilIdle();
        };
        const qint64 normal = timeOf(QStringLiteral("one two three four five six"));
        const qint64 slow = timeOf(QStringLiteral("\\Spd=50\\one two three four five six"));
        // The same six words with and without the tag, so that the rate alone makes the
        // difference.
        QVERIFY2(slow > normal * 2, qPrintable(QStringLiteral("%1 vs %2").arg(slow).arg(normal)));

        QStringList seen;
        c.speak(QStringLiteral("Nine \\Spd=50\\plus \\mrk=3\\one."));
        for (int i = 0; i < 1000 && c.isBusy(); ++i) {
            m_clock.advance(20);
            m_service->process();
            // Notes each new text once. The list then shows the balloon growing by a word at a
            // time, with no trace of the two tags in it.
            if (!c.balloonText().isEmpty() && (seen.isEmpty() || seen.last() != c.balloonText()))
                seen.append(c.balloonText());
        }
        QCOMPARE(seen, (QStringList{QStringLiteral("Nine"), QStringLiteral("Nine plus"),
                                    QStringLiteral("Nine plus one.")}));
        c.setBalloonVisible(false);
        c.speak(QStringLiteral("Quiet words"));
        m_clock.advance(300);
        m_service->process();
        QVERIFY(c.isBusy());
        // Without a sound device the balloon is how the words reach the learner: it shows anyway.
        QVERIFY(!c.balloonVisible());
        // After 300 ms just the first of the two words has been reached.
        QCOMPARE(c.balloonText(), QStringLiteral("Quiet"));
        // The style is kept and given back unchanged.
        c.setBalloonStyle(0x0220000E);
        QCOMPARE(c.balloonStyle(), quint32(0x0220000E));
    }

    void traceRecordsEveryRequestAndEvent()
    {
        AgentConnection agent(*m_service);
        CharacterHandle c = loadTiny(agent);
        // The spy is set up after loading and so misses the \"Load\" line, which explains the
        // difference of one at the end.
        QSignalSpy traced(m_service.get(), &CharacterService::traced);
        c.show();
        c.play(QStringLiteral("Gestureright"));
        // Holds both a tag and quotation marks, to show that the trace keeps the text as requested
        // and that its JSON is escaped properly.
        c.speak(QStringLiteral("Hi \\mrk=2\\ \"you\""));
        c.moveTo(10, 200);
        c.stop();
        c.stopAll();
        c.speak(QStringLiteral("\\mrk=4\\"));
        m_service->runUntilIdle();
        QFile f(m_dir.filePath(QStringLiteral("trace.jsonl")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QList<QJsonObject> lines;
        // Each line is a JSON object of its own; the empty piece after the last line break is
        // passed over.
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            QJsonParseError e;
            lines.append(QJsonDocument::fromJson(line, &e).object());
            QCOMPARE(e.error, QJsonParseError::NoError);
        }
        QStringList calls;
        for (const QJsonObject &o : lines) {
            calls.append(o.value(u"call").toString());
            QCOMPARE(o.value(u"character").toString(), QStringLiteral("tiny"));
            QVERIFY(o.value(u"ms").isDouble());
        }
        // Requests are traced when they are made and not when they run, so they stand in the order
        // of the calls. Bookmark 2 is missing because stopAll() dropped its speech, and 4 comes
        // last.
        QCOMPARE(calls, (QStringList{QStringLiteral("Load"), QStringLiteral("Show"),
                                     QStringLiteral("Play"), QStringLiteral("Speak"),
                                     QStringLiteral("MoveTo"), QStringLiteral("Stop"),
                                     QStringLiteral("StopAll"), QStringLiteral("Speak"),
                                     QStringLiteral("Bookmark")}));
        QCOMPARE(lines[2].value(u"animation").toString(), QStringLiteral("Gestureright"));
        QCOMPARE(lines[3].value(u"text").toString(), QStringLiteral("Hi \\mrk=2\\ \"you\""));
        QCOMPARE(lines[4].value(u"x").toInt(), 10);
        QCOMPARE(lines[4].value(u"y").toInt(), 200);
        QCOMPARE(lines[8].value(u"n").toInt(), 4);
        QCOMPARE(traced.size(), lines.size() - 1);
    }

    void longNarrationRunsInAnInstant()
    {
        AgentConnection agent(*m_service);
        CharacterHandle c = loadTiny(agent);
        QString text;
        // arg() fills both places with the same number, so the third sentence is \"Problem 3\" and
        // ends with bookmark 3.
        for (int i = 1; i <= 10; ++i)
            text += QStringLiteral("Problem %1 is seven times eight. \\mrk=%1\\").arg(i);
        auto *marks = record(agent, c);
        QElapsedTimer wall;
        wall.start();
        c.speak(text);
        const qint64 spoken = m_service->runUntilIdle();
        QCOMPARE(marks->size(), 10);
        QVERIFY(spoken > 10000);
        // Compares real time with time on the manual clock: a speech of 20 seconds has to be done
        // in under 4.
        QVERIFY(wall.elapsed() < spoken / 5);
    }

    void voiceGivesWordsAndHeldMouthShapes()
    {
        auto job = SpeechEngine::shared().submit(QStringLiteral("Hello, what is five plus nine?"),
                                                 FigureVoice{});
        // Blocks until the speech is made, since the figures below describe the whole of it.
        const auto u = job->wait();
        QVERIFY(u->durationMs > 500);
        QCOMPARE(u->words.size(), 6);
        // Words are counted from 0, so number 3 of \"Hello, what is five plus nine?\" is \"five\".
        // Its start and length refer to the display text.
        QCOMPARE(u->display.mid(u->words[3].start, u->words[3].length), QStringLiteral("five"));
        QVERIFY(u->mouth.size() >= 4);
        for (qsizetype i = 1; i < u->mouth.size(); ++i)
            QVERIFY(u->mouth[i].ms - u->mouth[i - 1].ms >= 60);
        QCOMPARE(u->mouthAt(u->durationMs), Mouth::Rest);
    }

    void shippedCharactersLoadComplete_data()
    {
        QTest::addColumn<QString>("name");
        // Makes a row for each character file that is there, so a build with fewer characters does
        // not fail here.
        for (const char *name : {"genie", "merlin", "peedy", "robby"}) {
            const QString file =
                QDir(qEnvironmentVariable("NIVRA_APP_DIR"))
                    .filePath(QStringLiteral("characters/%1.nvc").arg(QLatin1String(name)));
            if (QFile::exists(file))
                QTest::newRow(name) << QString::fromLatin1(name);
        }
    }

    void shippedCharactersLoadComplete()
    {
        QFETCH(QString, name);
        QString error;
        const auto figure =
            Figure::load(QDir(qEnvironmentVariable("NIVRA_APP_DIR"))
                             .filePath(QStringLiteral("characters/%1.nvc").arg(name)),
                         &error);
        QVERIFY2(figure, qPrintable(error));
        // A figure can load and still lack parts, so the list of missing ones is checked too and
        // printed if it is not empty.
        QVERIFY2(figure->missing().isEmpty(), qPrintable(figure->missing().join(u", ")));
    }
};

QTEST_MAIN(TestCharacterService)
#include "tst_characterservice.moc"
