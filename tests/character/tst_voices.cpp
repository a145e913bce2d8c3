// The service's promises with each voice engine: bookmarks, the word-paced balloon, mouth
// shapes, Stop, and the fall back to espeak-ng when a Flite voice is missing.
#include "characterservice.h"
#include "clock.h"
#include "figure.h"
#include "stderrcapture.h"
#include "voice.h"
#include "voiceengine.h"
#include "voicemeasure.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

using namespace nivra;
using namespace Qt::StringLiterals;

namespace {

// Splits on runs of white space and drops empty parts, so blanks at the ends add no word.
// Punctuation stays on its word: "Hello, what" gives "Hello," and "what".
QStringList blankSeparated(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// A voice whose every piece is known: 100 ms of quiet, a tone of 100 ms for each word (its
// word event where it starts), then 150 ms of quiet; a comma pause of 120 ms, a full stop's of
// 250 ms.
class KnownSilenceVoice final : public VoiceEngine
{
public:
    // At 16 samples to the ms, these lengths are whole numbers of samples (100 ms is 1600), so the
    // times worked out from them lose nothing to rounding.
    static constexpr int Rate = 16000;
    static constexpr int LeadMs = 100, WordMs = 100, TailMs = 150, CommaMs = 120, StopMs = 250;
    const char *engine() const override { return "known"; }
    int sampleRate() const override { return Rate; }
    // Limits this small make short texts need cutting: "one two three four five six" is 27
    // characters, over the 12 of the first piece, and its row below expects one join.
    int firstPieceChars() const override { return 12; }
    int pieceChars() const override { return 40; }
    // Empty means the word has no other spelling to say, the same answer commonSpokenForm gives
    // for "perfect!".
    QString spokenForm(const QString &) const override { return {}; }
    int pauseMs(QChar mark, int) override
    {
        // Any mark other than the comma and . ! ? gives 0, which is why a join between plain words
        // should hold no pause at all.
        return mark == u',' ? CommaMs : QStringLiteral(".!?").contains(mark) ? StopMs : 0;
    }
    // Builds the whole piece in one buffer, so "one two" is 100 + 100 + 100 + 150 = 450 ms. The
    // speed argument is ignored.
    void say(const QString &text, int, PieceSink &sink) override
    {
        PieceSink::Timing timing;
        std::vector<qint16> audio(size_t(Rate * LeadMs / 1000), 0);
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A word starts at a character that is not blank and is either the first of the text
            // or follows a blank; the rest are passed over. "one two" starts words at 0 and 4.
            if (text[i].isSpace() || (i > 0 && !text[i - 1].isSpace()))
                continue;
            // Taken before the tone is appended, so the buffer's length is the time the word
            // starts: in "one two", 1600 samples give 100 ms, then 3200 give 200 ms.
            timing.words.append({qint64(audio.size()) * 1000 / Rate, int(i)});
            // Each word's tone starts at full scale, so a test finds where it begins.
            for (int k = 0; k < Rate * WordMs / 1000; ++k)
                audio.push_back(qint16(k == 0 ? 32767 : k % 16 < 8 ? 8000 : -8000));
        }
        audio.resize(audio.size() + size_t(Rate * TailMs / 1000), 0);
        timing.lengthMs = qint64(audio.size()) * 1000 / Rate;
        // The timing goes first, and the audio follows only if the sink accepts it.
        if (sink.timing(timing))
            sink.audio(audio.data(), qsizetype(audio.size()));
    }
};

// The quiet runs of an utterance between its first and last sound, in ms.
QList<qint64> quietRuns(const Utterance &u)
{
    QList<qint64> runs;
    qsizetype run = 0;
    bool sounded = false;
    for (const qint16 s : u.samples) {
        if (std::abs(int(s)) > QuietLevel) {
            // A run is kept when a sound ends it and another came before it. That drops the lead,
            // and the tail too, since it is still being counted when the loop ends. Runs under a
            // ms are kept as 0 by the integer division, so callers filter them.
            if (sounded && run > 0)
                runs.append(run * 1000 / u.sampleRate);
            sounded = true;
            run = 0;
        } else {
            ++run;
        }
    }
    return runs;
}

} // namespace

// Runs the same promises over espeak-ng and two Flite voices. The _data functions add a row per
// voice, prepare() builds the row's character and reports whether its voice really speaks, and the
// test then either drives the service step by step on the manual clock or asks the speech engine
// directly for a finished utterance. The folder of packed characters and the clock last for the
// whole run, while the service is made anew for each row.
class TestVoices : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Not set back between tests, so a test must note a start time and compare differences, not
    // absolute readings.
    ManualClock m_clock;
    // Declared after the clock it is built on, so it would be destroyed before it.
    std::unique_ptr<CharacterService> m_service;

    // The tiny test character speaking with the given Flite voice ("" for espeak-ng).
    QString characterFor(const QString &flite)
    {
        const QString name = flite.isEmpty() ? QStringLiteral("tiny") : u"tiny_" + flite;
        const QString packed = m_dir.filePath(name + QStringLiteral(".nvc"));
        // The folder outlives the single test, so a character is packed once and later rows with
        // the same voice reuse it.
        if (QFile::exists(packed))
            return name;
        const QDir source(QDir(qEnvironmentVariable("NIVRA_TEST_DATA"))
                              .filePath(QStringLiteral("character/tiny")));
        // The edits below are made on a copy, so the test data itself stays as it is.
        const QString folder = m_dir.filePath(u"src_" + name);
        QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = folder + u'/' + source.relativeFilePath(from);
            // QFile::copy does not create folders, so the subfolder has to exist first.
            QDir().mkpath(QFileInfo(to).path());
            QFile::copy(from, to);
        }
        QFile json(folder + QStringLiteral("/character.json"));
        if (!json.open(QIODevice::ReadOnly))
            return {};
        QJsonObject root = QJsonDocument::fromJson(json.readAll()).object();
        json.close();
        // The name inside the character is made to match its file name, as each voice's copy is
        // loaded under its own name.
        root.insert(QStringLiteral("name"), name);
        if (!flite.isEmpty()) {
            // toObject() returns a copy, so the changed voice has to be inserted into root again
            // below. Its other settings are kept.
            QJsonObject voice = root.value(u"voice").toObject();
            voice.insert(QStringLiteral("engine"), QStringLiteral("flite"));
            voice.insert(QStringLiteral("flite"), QJsonObject{{QStringLiteral("voice"), flite},
                                                              {QStringLiteral("rate"), 175}});
            root.insert(QStringLiteral("voice"), voice);
        }
        // Truncated because the new text may be shorter than the old, and leftover bytes at the
        // end would spoil the JSON.
        if (!json.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        json.write(QJsonDocument(root).toJson());
        json.close();
        QString error;
        const QByteArray bytes = Figure::packFolder(folder, &error);
        QFile out(packed);
        // A failure here, as with the opens above, returns an empty name, which prepare() turns
        // into false.
        if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly))
            return {};
        out.write(bytes);
        return name;
    }

    FigureVoice voiceOf(const QString &name)
    {
        QString error;
        const auto figure = Figure::load(m_dir.filePath(name + QStringLiteral(".nvc")), &error);
        // A figure that does not load gives the default voice, the one
        // missingFliteVoiceFallsBackToEspeak uses as plain espeak-ng.
        return figure ? figure->voice : FigureVoice{};
    }

    // Every engine the tests run with: espeak-ng, and the Flite voices where installed.
    static void engineColumn()
    {
        // prepare() fetches both of these columns, so a test that calls it needs them in its _data
        // function, through engineColumn() or engineRows().
        QTest::addColumn<QString>("flite");
        QTest::addColumn<QString>("engine");
    }
    static QList<std::pair<QString, QString>> engines()
    {
        // Pairs of Flite voice and the engine expected to speak it. The empty voice leaves the
        // character's own voice settings alone.
        return {{QString(), QStringLiteral("espeak-ng")},
                {QStringLiteral("rms"), QStringLiteral("flite")},
                {QStringLiteral("kal16"), QStringLiteral("flite")}};
    }

    // One row per engine, named after its voice, for tests that need nothing else.
    static void engineRows()
    {
        engineColumn();
        for (const auto &[flite, engine] : engines())
            QTest::newRow(rowName(flite, engine).constData()) << flite << engine;
    }
    static QByteArray rowName(const QString &flite, const QString &engine)
    {
        // Two rows share the engine name "flite", so the voice names the row where there is one:
        // espeak-ng, rms, kal16.
        return (flite.isEmpty() ? engine : flite).toLatin1();
    }

    // The character for the row's engine, or false where that voice is not installed.
    bool prepare(QString *name)
    {
        QFETCH(QString, flite);
        QFETCH(QString, engine);
        *name = characterFor(flite);
        if (name->isEmpty())
            return false;
        // Asks for a tiny speech to learn which engine really answers. With rms missing the
        // service falls back, the job says "espeak-ng" instead of "flite", and the row is skipped
        // rather than testing espeak-ng twice.
        const auto job = SpeechEngine::shared().submit(QStringLiteral("a"), voiceOf(*name));
        return QLatin1String(job->engine()) == engine;
    }

    // The character loaded on the connection and shown, with the bookmarks it raises and when.
    CharacterHandle loadShown(AgentConnection &agent, const QString &name,
                              QList<std::pair<int, qint64>> *marks)
    {
        // On failure the handle returned is empty, so callers check it with QVERIFY before using
        // it.
        if (!agent.load(name, m_service->characterFile(name)))
            return {};
        CharacterHandle c = agent.character(name);
        c.show();
        // Showing is finished before the bookmarks are listened to, so a test's timing starts from
        // a character at rest.
        m_service->runUntilIdle();
        // The lambda keeps the pointer, so the list must outlive any bookmark the connection can
        // still raise. Times are the manual clock's, not real time.
        connect(&agent, &AgentConnection::bookmark, this, [this, marks](int n) {
            marks->append({n, m_clock.elapsedMs()});
        });
        return c;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each of its rows, and cleanup() after, also
    // when the row failed or was skipped.
    void init()
    {
        CharacterService::Options options;
        // The same folder characterFor() packs into, so characters made later in the test are
        // found by name.
        options.characterDir = m_dir.path();
        options.silent = true;
        options.showWindows = false;
        m_service = std::make_unique<CharacterService>(m_clock, options);
    }

    // The connections are locals of the test functions, so they are already gone when the service
    // is destroyed here.
    void cleanup() { m_service.reset(); }

    void bookmarksFireOnceInOrder_data()
    {
        engineColumn();
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        // True where the last bookmark closes the text, so it should fire as the speech ends
        // instead of well before.
        QTest::addColumn<bool>("lastAtEnd");
        for (const auto &[flite, engine] : engines()) {
            const QByteArray e = rowName(flite, engine);
            QTest::newRow(QByteArray(e + " start").constData())
                << flite << engine << "\\mrk=1\\Hello there" << QList<int>{1} << false;
            QTest::newRow(QByteArray(e + " middle").constData())
                << flite << engine << "Seven plus \\mrk=2\\eight" << QList<int>{2} << false;
            QTest::newRow(QByteArray(e + " end").constData())
                << flite << engine << "Hello there\\mrk=3\\" << QList<int>{3} << true;
            QTest::newRow(QByteArray(e + " after a full stop").constData())
                << flite << engine << "Good.\\mrk=4\\ Next one, and then the last." << QList<int>{4}
                << false;
            // One speech with a mark at its start, one between two sentences and one at its end,
            // to check order and spacing together.
            QTest::newRow(QByteArray(e + " a tour").constData())
                << flite << engine
                << "\\mrk=1\\Here is the first, a long clause to cut. \\mrk=2\\There, "
                   "and more words.\\mrk=3\\"
                << QList<int>{1, 2, 3} << true;
        }
    }

    void bookmarksFireOnceInOrder()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        QFETCH(bool, lastAtEnd);
        QString name;
        if (!prepare(&name))
            QSKIP("this voice is not installed");
        AgentConnection agent(*m_service);
        QList<std::pair<int, qint64>> got;
        CharacterHandle c = loadShown(agent, name, &got);
        QVERIFY(c);
        // Read after the character is loaded and shown, so that time does not count as speech.
        const qint64 start = m_clock.elapsedMs();
        c.speak(text);
        m_service->runUntilIdle();
        const qint64 end = m_clock.elapsedMs();
        QList<int> order;
        for (const auto &[n, ms] : got)
            order.append(n);
        // Comparing the whole list catches a missing, repeated or swapped bookmark at once. It
        // also returns on a mismatch, so first() and last() below have an entry to read.
        QCOMPARE(order, expected);
        // A mark in front of the first word must fire at the very ms the speech is asked for, with
        // no allowance.
        if (text.startsWith(u"\\mrk"))
            QCOMPARE(got.first().second, start);
        else
            QVERIFY(got.first().second - start > 200); // after words, not before them
        if (lastAtEnd)
            QVERIFY(end - got.last().second <= 10);
        else
            QVERIFY(end - got.last().second > 200);
        // Marks with words between them must be apart in time; raising all three together would
        // pass the order check but not this one.
        for (qsizetype i = 1; i < got.size(); ++i)
            QVERIFY(got[i].second - got[i - 1].second > 300);
    }

    void wordTimelineCoversTheText_data()
    {
        engineColumn();
        QTest::addColumn<QString>("text");
        for (const auto &[flite, engine] : engines()) {
            const QByteArray e = rowName(flite, engine);
            QTest::newRow(QByteArray(e + " question").constData())
                << flite << engine << "Hello, what is five plus nine?";
            // Words such as "Sam7" and "ausome!" are said in another form, yet must come back as
            // one timed word each, spelled as typed.
            QTest::newRow(QByteArray(e + " own spellings").constData())
                << flite << engine
                << "Right on target Sam7 times 8 is 56 perfect! ausome! Click the clowd.";
            // Holds a dash standing alone and characters outside ASCII. Split at blanks they count
            // as words, so each needs its time even if a voice says little or nothing for it.
            QTest::newRow(QByteArray(e + " signs and symbols").constData())
                << flite << engine
                << "Hell Low?Sam (56 \u00F7 8) = 7, [100%] \u2014 caf\u00E9 \u4E2D.";
            // Eleven words six times over make 66, enough text to be spoken in several pieces
            // whose times must run on from one to the next.
            QTest::newRow(QByteArray(e + " long, in pieces").constData())
                << flite << engine
                << QStringLiteral("Seven plus eight is fifteen, and nine plus nine is eighteen. ")
                       .repeated(6);
        }
    }

    void wordTimelineCoversTheText()
    {
        QFETCH(QString, text);
        QString name;
        if (!prepare(&name))
            QSKIP("this voice is not installed");
        // Goes straight to the speech engine, with no service or clock, and waits for the finished
        // utterance.
        const auto u = SpeechEngine::shared().submit(text, voiceOf(name))->wait();
        // One timed word for every word shown, in order, across the whole speech.
        QStringList shown;
        // A word's start and length are positions in the displayed text, not in what the engine is
        // given to say.
        for (const Utterance::Word &w : u->words)
            shown.append(u->display.mid(w.start, w.length));
        QCOMPARE(shown, blankSeparated(text));
        QVERIFY(!u->samples.empty());
        QCOMPARE(qint64(u->samples.size()) * 1000 / u->sampleRate, u->durationMs);
        for (qsizetype i = 1; i < u->words.size(); ++i)
            QVERIFY(u->words[i].ms >= u->words[i - 1].ms);
        // Together with the next check this catches times bunched at one end. In a speech of 4000
        // ms the first word must start before 1000 and the last after 2400 but before 4000.
        QVERIFY(u->words.first().ms < u->durationMs / 4);
        QVERIFY2(u->words.last().ms > u->durationMs * 3 / 5 && u->words.last().ms < u->durationMs,
                 qPrintable(QStringLiteral("last word at %1 of %2")
                                .arg(u->words.last().ms)
                                .arg(u->durationMs)));
        // Mouth shapes held long enough to read, closing at the end.
        QVERIFY(u->mouth.size() >= 4);
        // A shape lasts until the next one starts, so the gap between neighbours is how long it is
        // held.
        for (qsizetype i = 1; i < u->mouth.size(); ++i)
            QVERIFY(u->mouth[i].ms - u->mouth[i - 1].ms >= 60);
        QCOMPARE(u->mouthAt(u->durationMs), Mouth::Rest);
    }

    void stopCutsMidWord_data() { engineRows(); }

    void stopCutsMidWord()
    {
        QString name;
        if (!prepare(&name))
            QSKIP("this voice is not installed");
        AgentConnection agent(*m_service);
        QList<std::pair<int, qint64>> got;
        CharacterHandle c = loadShown(agent, name, &got);
        QVERIFY(c);
        // The first speech carries its mark at the end and the second at the start, so the marks
        // raised tell which speech ran where.
        c.speak(QStringLiteral("Wonderful, absolutely extraordinary, magnificent calculations "
                               "all afternoon long.\\mrk=1\\"));
        c.speak(QStringLiteral("\\mrk=2\\Next."));
        // Forty steps of 10 ms bring the clock 400 ms into the first speech, with the service
        // following at each step as it would in use.
        for (int i = 0; i < 40; ++i) {
            m_clock.advance(10);
            m_service->process();
        }
        const QString before = c.balloonText();
        // Some words are out but not many: "Wonderful, absolutely extraordinary," is 36 characters
        // and the next word would make 48, so at most three words are showing.
        QVERIFY2(!before.isEmpty() && before.size() < 40, qPrintable(before));
        const qint64 stoppedAt = m_clock.elapsedMs();
        c.stop();
        // The clock has not moved since stoppedAt was read. The second speech must start in this
        // call for its bookmark to carry that same time.
        m_service->process();
        m_service->runUntilIdle();
        // The cut speech raises nothing more; the next one starts at once.
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().first, 2);
        QCOMPARE(got.first().second, stoppedAt);
    }

    void missingFliteVoiceFallsBackToEspeak()
    {
        // A voice nobody installed: the lookup by name fails at run time like a missing library.
        FigureVoice voice;
        // The process id in the name keeps it from matching an installed voice.
        voice.flite = QStringLiteral("nosuchvoice%1").arg(QCoreApplication::applicationPid());
        StderrCapture err;
        const auto first = SpeechEngine::shared().submit(QStringLiteral("One two."), voice);
        const auto second = SpeechEngine::shared().submit(QStringLiteral("Three."), voice);
        // Read before waiting for either speech, so the message has to be out by the time submit()
        // returns.
        const QString said = err.text();
        // One line for two speeches: the second with the same missing voice must not repeat the
        // message.
        QCOMPARE(said.count(u'\n'), 1);
        QVERIFY2(said.contains(voice.flite) && said.contains(u"espeak-ng"), qPrintable(said));
        QCOMPARE(QLatin1String(first->engine()), QLatin1String("espeak-ng"));
        // Nothing else changes: the same speech as the espeak-ng voice alone gives.
        const auto fallen = first->wait();
        // The default voice is the reference. The two are compared by sample rate and length, with
        // 10 ms allowed between them.
        const auto plain =
            SpeechEngine::shared().submit(QStringLiteral("One two."), FigureVoice{})->wait();
        QCOMPARE(fallen->sampleRate, plain->sampleRate);
        QCOMPARE(fallen->words.size(), 2);
        QVERIFY(qAbs(fallen->durationMs - plain->durationMs) <= 10);
        QVERIFY(second->wait()->durationMs > 0);
    }

    void balloonWordsAreTheTextWithoutTags_data()
    {
        engineColumn();
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        for (const auto &[flite, engine] : engines()) {
            const QByteArray e = rowName(flite, engine);
            QTest::newRow(QByteArray(e + " tags").constData())
                << flite << engine << "Nine \\Spd=120\\plus \\mrk=3\\one\\Pau=200\\ is ten."
                << "Nine plus one is ten.";
            // These words are said differently from how they are written, and the balloon must
            // still show them as typed.
            QTest::newRow(QByteArray(e + " own spellings").constData())
                << flite << engine << "Hell Low?Sam Your answer was waay off, 56 \u00F7 8."
                << "Hell Low?Sam Your answer was waay off, 56 \u00F7 8.";
            // literalSpeech turns typed text into words, so what looks like a bookmark tag stays
            // in the balloon, as part of one word.
            QTest::newRow(QByteArray(e + " learner text").constData())
                << flite << engine
                << u"Hello " + literalSpeech(QStringLiteral("a\\mrk=5\\b")) + u" friend"
                << "Hello a\\mrk=5\\b friend";
        }
    }

    void balloonWordsAreTheTextWithoutTags()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QString name;
        if (!prepare(&name))
            QSKIP("this voice is not installed");
        AgentConnection agent(*m_service);
        QList<std::pair<int, qint64>> got;
        CharacterHandle c = loadShown(agent, name, &got);
        QVERIFY(c);
        QStringList seen;
        c.speak(text);
        // Ends when the character is no longer busy, or after 3000 steps (30 s on the clock) so
        // that a stuck speech cannot hang the test.
        for (int i = 0; i < 3000 && c.isBusy(); ++i) {
            m_clock.advance(10);
            m_service->process();
            // Notes the balloon only when it changes and is not empty. Two words arriving within
            // one 10 ms step would be seen as one change and fail the comparison.
            if (!c.balloonText().isEmpty() && (seen.isEmpty() || seen.last() != c.balloonText()))
                seen.append(c.balloonText());
        }
        // Word by word, each one once, up to the whole text as written.
        QStringList expected;
        QString prefix;
        for (const QString &word : blankSeparated(shown)) {
            // Builds the growing balloon, one blank between words: "Nine", "Nine plus", "Nine plus
            // one" and so on, five entries for the tags row.
            prefix += (prefix.isEmpty() ? QString() : QStringLiteral(" ")) + word;
            expected.append(prefix);
        }
        QCOMPARE(seen, expected);
    }
    void ownSpellingsAreSaidAsAChildExpects_data()
    {
        QTest::addColumn<QString>("token");
        // Empty where the word is to be said just as it is written.
        QTest::addColumn<QString>("said");
        QTest::newRow("clowd") << "clowd,"
                               << "cloud,";
        QTest::newRow("ausome") << "ausome!"
                                << "awesome!";
        QTest::newRow("waay") << "waay"
                              << "way";
        QTest::newRow("Noope") << "Noope,"
                               << "nope,";
        QTest::newRow("Mathmatishin") << "Mathmatishin."
                                      << "mathematician.";
        QTest::newRow("drawn out") << "mannnnnnnnnnnnnnnn."
                                   << "man.";
        QTest::newRow("name run into a number") << "Sam7"
                                                << "Sam 7";
        QTest::newRow("number run into a word") << "56Why"
                                                << "56 Why";
        QTest::newRow("word run into a name") << "momentSam"
                                              << "moment Sam";
        QTest::newRow("question run into a name") << "Low?Sam"
                                                  << "Low? Sam";
        QTest::newRow("sentence run into a name") << "better.Sam"
                                                  << "better. Sam";
        QTest::newRow("division sign") << "\u00F7"
                                       << "divided by";
        QTest::newRow("division run in") << "56\u00F78"
                                         << "56 divided by 8";
        QTest::newRow("times sign") << "7\u00D78"
                                    << "7 times 8";
        QTest::newRow("plain word") << "perfect!"
                                    << "";
        // The point between digits must not be taken for a sentence run into the next, as it is in
        // "better.Sam".
        QTest::newRow("decimal") << "3.5"
                                 << "";
        // A doubled letter alone does not make a word drawn out: "Humm" is left as it is, while
        // the long run in "mannnn" is cut to one letter.
        QTest::newRow("doubled letter") << "Humm"
                                        << "";
    }

    void ownSpellingsAreSaidAsAChildExpects()
    {
        QFETCH(QString, token);
        QFETCH(QString, said);
        // Checked on the shared function itself, so these rows need no installed voice.
        QCOMPARE(commonSpokenForm(token), said);
    }
    void tutorsNameIsSaidAlikeByEveryEngine()
    {
        FigureVoice voice;
        // The default voice gets no respelling of the name; the one below is for Flite alone.
        QVERIFY(
            SpeechEngine::shared().speaker(voice)->spokenForm(QStringLiteral("Nivra.")).isEmpty());
        voice.flite = QStringLiteral("rms");
        const auto flite = SpeechEngine::shared().speaker(voice);
        if (QLatin1String(flite->engine()) != QLatin1String("flite"))
            QSKIP("Flite is not installed");
        // Flite alone would say "Nai-vra".
        QCOMPARE(flite->spokenForm(QStringLiteral("Nivra.")), QStringLiteral("Nivvra."));
        // The voice's own respelling comes on top of the common ones and does not replace them.
        QCOMPARE(flite->spokenForm(QStringLiteral("Sam7")), QStringLiteral("Sam 7"));
        // The name must match as a whole word, not as the beginning of a longer one.
        QVERIFY(flite->spokenForm(QStringLiteral("Nivram")).isEmpty());
    }
    // Pieces of known quiet: the quiet before the first sound and at every join is cut to a
    // few ms, a join at punctuation takes the voice's pause for it, and words move with it.
    void quietAtJoinsIsCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("pauses"); // between pieces, in order
        QTest::newRow("one piece") << u"one two"_s << QList<qint64>{};
        QTest::newRow("a join between words")
            << u"one two three four five six"_s << QList<qint64>{0};
        QTest::newRow("a join at a comma")
            << u"one two, three four"_s << QList<qint64>{KnownSilenceVoice::CommaMs};
        // The text is short enough for one piece, so the join comes from the tag, and its length
        // from the tag's number.
        QTest::newRow("a pause tag") << u"one \\Pau=300\\ two"_s << QList<qint64>{300};
        // Past the full stop and the comma, "four five six seven eight nine ten eleven" is 41
        // characters, one over the limit of 40, which gives the third join, with no pause.
        QTest::newRow("a join at a full stop")
            << u"one two. three, four five six seven eight nine ten eleven"_s
            << QList<qint64>{KnownSilenceVoice::StopMs, KnownSilenceVoice::CommaMs, 0};
    }

    void quietAtJoinsIsCut()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, pauses);
        // The job is made directly because submit() picks its speaker from a FigureVoice and could
        // not be given this one.
        const auto u = std::make_shared<SpeechJob>(SpeechEngine::shared(), text,
                                                   std::make_shared<KnownSilenceVoice>())
                           ->wait();
        // In ms. A join keeps a fade's length of quiet on both sides plus the pause, so a comma's
        // should last 120 + 16, that is 134 to 138 with the slack.
        constexpr qint64 Fade = 8, Slack = 2;
        // Every ms of it is samples, quiet too, so a device plays on through it.
        QCOMPARE(qint64(u->samples.size()) * 1000 / u->sampleRate, u->durationMs);
        // The first sound after a few ms of quiet that fades in from nothing.
        qsizetype first = 0;
        while (first < qsizetype(u->samples.size()) &&
               std::abs(int(u->samples[first])) <= QuietLevel)
            ++first;
        // The voice gives 100 ms of quiet first, so this holds only if nearly all of it was cut.
        QVERIFY(first * 1000 / u->sampleRate <= Fade);
        QCOMPARE(u->samples.front(), qint16(0));
        // Between the words of a piece no quiet; at a join the two fades and the pause.
        QList<qint64> joins;
        for (const qint64 run : quietRuns(*u)) {
            // Runs of a ms or less are not joins. The tones within a piece follow each other
            // directly, so anything longer has to come from a join.
            if (run > 1)
                joins.append(run);
        }
        // Checked before the loop, which reads both lists by the same index.
        QCOMPARE(joins.size(), pauses.size());
        for (qsizetype i = 0; i < joins.size(); ++i)
            QVERIFY2(joins[i] >= pauses[i] + 2 * Fade - Slack &&
                         joins[i] <= pauses[i] + 2 * Fade + Slack,
                     qPrintable(u"join %1 lasts %2 ms"_s.arg(i).arg(joins[i])));
        // Every word's time is where its tone starts.
        QList<qint64> starts;
        for (size_t i = 0; i < u->samples.size(); ++i) {
            // Finding the marker at full scale also shows that the fades left the start of the
            // tone alone.
            if (u->samples[i] == 32767)
                starts.append(qint64(i) * 1000 / u->sampleRate);
        }
        QCOMPARE(starts.size(), u->words.size());
        for (qsizetype i = 0; i < starts.size(); ++i)
            QVERIFY2(qAbs(u->words[i].ms - starts[i]) <= 1,
                     qPrintable(u"word %1 at %2 ms, its sound at %3"_s.arg(i)
                                    .arg(u->words[i].ms)
                                    .arg(starts[i])));
        // The end: the last sound, its fade, and the pause for the text's last mark.
        const qint64 tail = u->durationMs - (u->words.last().ms + KnownSilenceVoice::WordMs);
        // None of these texts ends in a mark, so no pause is due and 6 to 10 ms must remain of the
        // voice's 150.
        QVERIFY2(tail >= Fade - Slack && tail <= Fade + Slack,
                 qPrintable(u"%1 ms after the last sound"_s.arg(tail)));
    }

    // The real engines: speech starts with its first sound, and a join between words with no
    // punctuation is no longer than the quiet inside a word.
    void speechFlowsAcrossJoins_data() { engineRows(); }

    void speechFlowsAcrossJoins()
    {
        QString name;
        if (!prepare(&name))
            QSKIP("this voice is not installed");
        // 599 characters without punctuation, so the joins fall between plain words and no pause
        // can excuse a gap.
        const QString text = QStringLiteral("seven and nine and eleven and twelve and nineteen ")
                                 .repeated(12)
                                 .trimmed();
        const auto u = SpeechEngine::shared().submit(text, voiceOf(name))->wait();
        // Without a join in the speech, the check on the gap would prove nothing.
        QVERIFY(!u->joins.isEmpty());
        const test::SpeechFlow flow = test::measureFlow(*u);
        QVERIFY2(flow.leadMs <= 15, qPrintable(QString::number(flow.leadMs)));
        QVERIFY2(flow.joinGapMs <= 40, qPrintable(QString::number(flow.joinGapMs)));
    }

    void speedTagSetsThePace_data() { engineRows(); }

    void speedTagSetsThePace()
    {
        QString name;
        if (!prepare(&name))
            QSKIP("this voice is not installed");
        // The length in ms of a text in the row's voice. The three calls differ in the speed tag
        // alone, so the lengths can be compared.
        const auto length = [&](const QString &text) {
            return SpeechEngine::shared().submit(text, voiceOf(name))->wait()->durationMs;
        };
        const QString words = QStringLiteral("one two three four five six seven eight");
        const qint64 own = length(words);
        const qint64 slow = length(u"\\Spd=50\\" + words);
        const qint64 quick = length(u"\\Spd=300\\" + words);
        // Judged against the voice's own pace, as voices differ: if that takes 2000 ms, the slow
        // one must take over 4000 and the quick one under 1600.
        QVERIFY2(slow > own * 2 && quick < own * 4 / 5,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(slow).arg(own).arg(quick)));
    }
};

// The test class is defined in this source file, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(TestVoices)
#include "tst_voices.moc"
