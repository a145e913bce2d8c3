// Choosing the character and reading the story, on a copy of the shipped database and the real
// character service (silent, no windows): what each character is asked, what the profile
// stores, and the story's printout read back from a real PDF.
#include "characterchoice.h"
#include "clock.h"
#include "documentfixture.h"
#include "printsurface.h"
#include "printtestutil.h"
#include "speechtext.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace nivra;
using namespace Qt::StringLiterals;
using F = TutorState::Field;

namespace {

const QStringList kOrder{u"genie"_s, u"robby"_s, u"peedy"_s, u"merlin"_s};

// The preview as an opener sees it, with a real surface.
class PreviewStub final : public PreviewWindow
{
public:
    PrintSurface printSurface{PrintSurface::LetterTwips};
    QString txtShow = u"txtShow"_s;
    QString title;
    int shown = 0;
    std::function<void()> onShow;

    PrintSurface &surface() override { return printSurface; }
    void setTxtShow(const QString &opener) override { txtShow = opener; }
    void setTitle(const QString &caption) override { title = caption; }
    void showPreview() override
    {
        ++shown;
        if (onShow)
            onShow();
    }
};

struct Fixture
{
    test::DocumentFixture doc;
    ManualClock clock;
    std::unique_ptr<CharacterService> service;
    // "genie speak ...", "robby stopAll", "peedy moveTo 300,125" ...
    QStringList requests;

    explicit Fixture(const QString &name = u"Sam"_s)
    {
        const QString error = doc.setUp(u"add 1 2 3"_s, name);
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        service = std::make_unique<CharacterService>(
            clock, CharacterService::Options{QDir(test::shippedAppDir()).filePath(u"characters"_s),
                                             true, QString(), false});
        QObject::connect(service.get(), &CharacterService::traced, service.get(),
                         [this](const QJsonObject &r) { take(r); });
    }

    void take(const QJsonObject &r)
    {
        const QString who = r.value("character"_L1).toString() + u' ';
        const QString call = r.value("call"_L1).toString();
        if (call == u"Speak")
            requests << who + u"speak " + r.value("text"_L1).toString();
        else if (call == u"Play")
            requests << who + u"play " + r.value("animation"_L1).toString();
        else if (call == u"MoveTo")
            requests << who + u"moveTo %1,%2"_s.arg(r.value("x"_L1).toInt())
                                  .arg(r.value("y"_L1).toInt());
        else if (call == u"Stop" || call == u"StopAll" || call == u"Show" || call == u"Hide")
            requests << who + call.at(0).toLower() + call.mid(1);
    }
    QStringList take()
    {
        QStringList r = requests;
        requests.clear();
        return r;
    }
    QString storedAgent() const
    {
        return test::storedValue(doc.app.dbPath(), u"SELECT Agent FROM Table1"_s);
    }
};

QStringList each(const QString &request)
{
    QStringList out;
    for (const QString &name : kOrder)
        out << name + u' ' + request;
    return out;
}

QString longStory(int length)
{
    const QString piece =
        u"The dragon counted \\mrk=1\\ seven <b>apples</b> 🍎 and \\Spd=50\\ smiled. "_s;
    QString story;
    while (story.size() < length)
        story += piece;
    story.truncate(length);
    return story;
}

} // namespace

class TestCharacterChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineUp();
    void choose_data();
    void choose();
    void oneSpeaksAtATime_data();
    void oneSpeaksAtATime();
    void speak_data();
    void speak();
    void typedTagsStayWords_data();
    void typedTagsStayWords();
    void everyReaderIsHeardInTurn_data();
    void everyReaderIsHeardInTurn();
    void exitStopsAtOnce();
    void storyLoadsAllFourWhereTheyRead();
    void print_data();
    void print();
    void printPlacement_data();
    void printPlacement();
};

void TestCharacterChoice::lineUp()
{
    Fixture f;
    CharacterChoice choice(*f.doc.state, *f.service);
    choice.load();
    // Whatever the main window's character was saying ends first.
    QStringList expected = each(u"stopAll"_s);
    const QList<QPoint> places{{200, 125}, {440, 125}, {300, 125}, {100, 125}};
    for (int i = 0; i < 4; ++i)
        expected << kOrder[i] + u" show"
                 << kOrder[i] + u" moveTo %1,%2"_s.arg(places[i].x()).arg(places[i].y());
    expected << u"genie speak Double click on one of us to change Nivra's appearance"_s;
    QCOMPARE(f.take(), expected);

    f.service->runUntilIdle();
    // From left to right: merlin, genie, peedy, robby, all at one height, all showing.
    QStringList leftToRight;
    QList<int> xs;
    for (int i = 0; i < 4; ++i) {
        const CharacterHandle c = choice.lineUp().character(i);
        QVERIFY(c.isVisible());
        QCOMPARE(c.position().y(), 125);
        QCOMPARE(c.balloonStyle(), CharacterLineUp::BalloonStyle);
        xs << c.position().x();
    }
    QList<int> sorted = xs;
    std::sort(sorted.begin(), sorted.end());
    for (int x : sorted)
        leftToRight << kOrder[xs.indexOf(x)];
    QCOMPARE(leftToRight, (QStringList{u"merlin"_s, u"genie"_s, u"peedy"_s, u"robby"_s}));
}

void TestCharacterChoice::choose_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("nivraHidden"); // the learner hid the character from the menu
    QTest::addColumn<QString>("stored");

    QTest::newRow("peedy") << QStringList{u"peedy"_s} << false << u"peedy"_s;
    QTest::newRow("genie then merlin")
        << QStringList{u"genie"_s, u"merlin"_s} << false << u"merlin"_s;
    QTest::newRow("robby") << QStringList{u"robby"_s} << false << u"robby"_s;
    QTest::newRow("genie, the one already there") << QStringList{u"genie"_s} << false << u"genie"_s;
    QTest::newRow("leaving at once") << QStringList{} << false << u"genie"_s;
    QTest::newRow("peedy, Nivra hidden") << QStringList{u"peedy"_s} << true << u"peedy"_s;
}

void TestCharacterChoice::choose()
{
    QFETCH(QStringList, clicks);
    QFETCH(bool, nivraHidden);
    QFETCH(QString, stored);
    Fixture f;
    // The main window's genie, at home.
    AgentConnection main(*f.service);
    main.load(u"genie"_s, f.service->characterFile(u"genie"_s));
    main.character(u"genie"_s).show();
    main.character(u"genie"_s).moveTo(10, 200);
    f.service->runUntilIdle();
    f.doc.state->setMnuShowNivraVisible(nivraHidden);
    CharacterChoice choice(*f.doc.state, *f.service);
    choice.load();
    f.clock.advance(1500);
    f.service->process();
    f.take();

    for (const QString &name : clicks) {
        const int agent = int(kOrder.indexOf(name));
        // The service tells the connection holding the character that the learner
        // double-clicked it.
        Q_EMIT choice.lineUp().agent(agent).dblClick(name);
        // Whatever any of the four was saying is cut off before the chosen one accepts; one
        // still gliding to the line-up goes on to its place.
        const QStringList requests = f.take();
        QCOMPARE(requests.mid(0, 4), each(u"stopAll"_s));
        QCOMPARE(requests.last(), name + u" speak " + CharacterChoice::acceptance(name));
        for (const QString &r : requests.mid(4, requests.size() - 5)) {
            const QString who = r.section(u' ', 0, 0);
            const QPoint at = CharacterChoice::placeOf(who);
            QCOMPARE(r, who + u" moveTo %1,%2"_s.arg(at.x()).arg(at.y()));
        }
        // The running program keeps its character: only the main window's field changes.
        QCOMPARE(f.doc.state->txtAgent.text(), name);
        QCOMPARE(f.storedAgent(), u"genie"_s);
        f.clock.advance(700);
        f.service->process();
    }
    f.service->runUntilIdle();
    for (int i = 0; i < 4; ++i) {
        const CharacterHandle c = choice.lineUp().character(i);
        QVERIFY(c.isVisible());
        QCOMPARE(c.position(), CharacterChoice::placeOf(c.name()));
    }
    f.take();
    QVERIFY(choice.updateAndLeave());
    // The others go; the one the program tutors with goes back home, as it stood.
    const QStringList home{u"genie moveTo 10,200"_s, u"robby hide"_s, u"peedy hide"_s,
                           u"merlin hide"_s};
    QCOMPARE(f.take(), each(u"stopAll"_s) + (nivraHidden ? each(u"hide"_s) : home));
    QCOMPARE(f.storedAgent(), stored);
    QCOMPARE(f.doc.state->txtAgent.text(), stored);
    // The learner's name is not touched by the choice.
    QCOMPARE(test::storedValue(f.doc.app.dbPath(), u"SELECT Name FROM Table1"_s), u"Sam"_s);
}

void TestCharacterChoice::oneSpeaksAtATime_data()
{
    QTest::addColumn<QString>("running"); // the main window's character
    QTest::addColumn<QStringList>("clicks");
    QTest::newRow("robby tutors, peedy is chosen") << u"robby"_s << QStringList{u"peedy"_s};
    QTest::newRow("genie tutors, merlin then robby")
        << u"genie"_s << QStringList{u"merlin"_s, u"robby"_s};
    QTest::newRow("merlin tutors, merlin is chosen") << u"merlin"_s << QStringList{u"merlin"_s};
}

// From the window's opening to after its leaving, never two of the four talk at once, and once
// it is left only the running program's character stands on the screen.
void TestCharacterChoice::oneSpeaksAtATime()
{
    QFETCH(QString, running);
    QFETCH(QStringList, clicks);
    Fixture f;
    f.doc.state->txtAgent.setText(running);
    // The main window's character, at home and in the middle of a long greeting.
    AgentConnection main(*f.service);
    main.load(running, f.service->characterFile(running));
    CharacterHandle nivra = main.character(running);
    nivra.show();
    nivra.moveTo(10, 200);
    f.service->runUntilIdle();
    nivra.speak(longStory(600));
    f.clock.advance(1000);
    f.service->process();
    QVERIFY(nivra.speechMs() >= 0);

    CharacterChoice choice(*f.doc.state, *f.service);
    QStringList heard; // who talked, in turn
    const auto talkFor = [&](qint64 ms) {
        for (qint64 t = 0; t < ms; t += 20) {
            f.clock.advance(20);
            f.service->process();
            QStringList talking;
            for (int i = 0; i < 4; ++i) {
                if (choice.lineUp().character(i).speechMs() >= 0)
                    talking << kOrder[i];
            }
            QVERIFY2(talking.size() <= 1, qPrintable(talking.join(u", ")));
            if (!talking.isEmpty() && (heard.isEmpty() || heard.last() != talking.first()))
                heard << talking.first();
        }
    };
    choice.load();
    // Each goes to its place in the line-up, then genie invites the learner.
    talkFor(8000);
    QCOMPARE(heard, QStringList{u"genie"_s});
    for (const QString &name : clicks) {
        Q_EMIT choice.lineUp().agent(int(kOrder.indexOf(name))).dblClick(name);
        talkFor(1500);
        QCOMPARE(heard.last(), name);
    }
    QVERIFY(choice.lineUp().character(clicks.last()).speechMs() >= 0);

    QVERIFY(choice.updateAndLeave());
    f.service->process();
    heard.clear();
    talkFor(30000);
    QCOMPARE(heard, QStringList{});
    for (int i = 0; i < 4; ++i)
        QCOMPARE(choice.lineUp().character(i).isVisible(), kOrder[i] == running);
    QCOMPARE(nivra.position(), QPoint(10, 200));
}

void TestCharacterChoice::speak_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("story");
    QTest::addColumn<QString>("expected"); // what each of the four is asked to say

    QTest::newRow("empty box")
        << u"Sam"_s << QString()
        << u"Hey Sam You did not type anything into the text box. Try again."_s;
    QTest::newRow("empty box, name with a tag")
        << u"Sam\\mrk=2\\"_s << QString()
        << u"Hey Sam\\\\mrk=2\\\\ You did not type anything into the text box. Try again."_s;
    QTest::newRow("a story") << u"Sam"_s << u"Once upon a time there were 7 cats."_s
                             << u"Once upon a time there were 7 cats."_s;
    QTest::newRow("several lines") << u"Sam"_s << u"Line one.\nLine two.\n\nThe end."_s
                                   << u"Line one.\nLine two.\n\nThe end."_s;
    QTest::newRow("only blanks") << u"Sam"_s << u"   "_s << u"   "_s;
}

void TestCharacterChoice::speak()
{
    QFETCH(QString, name);
    QFETCH(QString, story);
    QFETCH(QString, expected);
    Fixture f(name);
    PreviewStub preview;
    StoryReader reader(*f.doc.state, *f.service, [&]() -> PreviewWindow & { return preview; });
    reader.load();
    f.take();
    QCOMPARE(reader.speak(story), !story.isEmpty());
    QCOMPARE(f.take(), each(u"speak "_s + expected));
}

void TestCharacterChoice::typedTagsStayWords_data()
{
    QTest::addColumn<QString>("story");
    QTest::newRow("bookmark tag") << u"Hello \\mrk=1\\ there"_s;
    QTest::newRow("speed tag") << u"\\Spd=50\\Slowly now"_s;
    QTest::newRow("pause tag and lone backslash") << u"Wait \\Pau=3000\\ a\\b \\"_s;
    QTest::newRow("markup") << u"<speak><b>Bold</b> &amp; <script>x</script></speak>"_s;
    QTest::newRow("emoji") << u"My 🐱 ate 3 🐟 and 👨‍👩‍👧 waved"_s;
    QTest::newRow("20,000 characters") << longStory(20000);
}

void TestCharacterChoice::typedTagsStayWords()
{
    QFETCH(QString, story);
    Fixture f;
    PreviewStub preview;
    StoryReader reader(*f.doc.state, *f.service, [&]() -> PreviewWindow & { return preview; });
    reader.load();
    QList<std::shared_ptr<QSignalSpy>> marks;
    for (int i = 0; i < 4; ++i)
        marks << std::make_shared<QSignalSpy>(&reader.lineUp().agent(i),
                                              &AgentConnection::bookmark);
    f.take();
    QVERIFY(reader.speak(story));

    const QStringList requests = f.take();
    QCOMPARE(requests.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QString prefix = kOrder[i] + u" speak ";
        QVERIFY(requests[i].startsWith(prefix));
        // What reaches the engine reads back as exactly the typed text, all of it said, at the
        // voice's own speed, with no bookmark in it.
        const SpeechScript script = parseSpeech(requests[i].mid(prefix.size()));
        QCOMPARE(script.display, story);
        QString said;
        for (const SpeechPiece &piece : script.pieces) {
            QCOMPARE(piece.kind, SpeechPiece::Say);
            QCOMPARE(piece.rate, 0);
            said += piece.text;
        }
        QCOMPARE(said, story);
    }
    if (story.size() < 1000) {
        f.service->runUntilIdle();
        for (const auto &spy : marks)
            QCOMPARE(spy->count(), 0);
    }
}

void TestCharacterChoice::everyReaderIsHeardInTurn_data()
{
    QTest::addColumn<QString>("learners");
    QTest::addColumn<QString>("story");
    QTest::newRow("genie's learner, a story") << u"genie"_s << u"Once upon a time, seven cats."_s;
    QTest::newRow("merlin's learner, a story") << u"merlin"_s << u"The end."_s;
    QTest::newRow("peedy's learner, empty box") << u"peedy"_s << QString();
}

void TestCharacterChoice::everyReaderIsHeardInTurn()
{
    QFETCH(QString, learners);
    QFETCH(QString, story);
    Fixture f;
    f.doc.state->txtAgent.setText(learners);
    // The main window's own character, shown; the other three are never seen.
    AgentConnection main(*f.service);
    QVERIFY(main.load(learners, f.service->characterFile(learners)));
    main.character(learners).show();
    // Another window holding one of the readers, unseen.
    AgentConnection other(*f.service);
    const QString unseen = learners == u"robby" ? u"genie"_s : u"robby"_s;
    QVERIFY(other.load(unseen, f.service->characterFile(unseen)));
    f.service->runUntilIdle();
    PreviewStub preview;
    StoryReader reader(*f.doc.state, *f.service, [&]() -> PreviewWindow & { return preview; });
    reader.load();
    reader.speak(story);
    // Every reader's speech reaches the audio output in full, one voice at a time, in the
    // order they were asked.
    QList<qint64> heard(4, 0);
    QStringList turns;
    for (int step = 0; step < 20000; ++step) {
        bool busy = false;
        for (int i = 0; i < 4; ++i)
            busy = busy || reader.lineUp().character(i).isBusy();
        if (!busy)
            break;
        f.clock.advance(10);
        QCoreApplication::processEvents();
        f.service->process();
        int moving = 0;
        for (int i = 0; i < 4; ++i) {
            const qint64 now = reader.lineUp().character(i).heardSamples();
            if (now > heard[i]) {
                ++moving;
                if (turns.isEmpty() || turns.last() != kOrder[i])
                    turns << kOrder[i];
            }
            heard[i] = now;
        }
        QVERIFY2(moving <= 1, qPrintable(u"two voices at once at step %1"_s.arg(step)));
    }
    QCOMPARE(turns, kOrder);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(heard[i] > 4000, qPrintable(kOrder[i])); // a quarter second at 16 kHz
    // The same character asked through another window, unseen there, is not heard.
    const qint64 before = other.character(unseen).heardSamples();
    other.character(unseen).speak(u"Nobody hears me."_s);
    f.service->runUntilIdle();
    QCOMPARE(other.character(unseen).heardSamples(), before);
}

void TestCharacterChoice::exitStopsAtOnce()
{
    Fixture f;
    PreviewStub preview;
    StoryReader reader(*f.doc.state, *f.service, [&]() -> PreviewWindow & { return preview; });
    reader.load();
    QVERIFY(reader.speak(longStory(20000)));
    f.clock.advance(200);
    f.service->process();
    f.take();
    reader.leave();
    QCOMPARE(f.take(), each(u"stopAll"_s));
    for (int i = 0; i < 4; ++i) {
        QVERIFY(!reader.lineUp().character(i).isBusy());
        QCOMPARE(reader.lineUp().character(i).speechMs(), qint64(-1));
    }
}

void TestCharacterChoice::storyLoadsAllFourWhereTheyRead()
{
    Fixture f;
    f.doc.state->txtAgent.setText(u"peedy"_s);
    PreviewStub preview;
    StoryReader reader(*f.doc.state, *f.service, [&]() -> PreviewWindow & { return preview; });
    reader.load();
    QCOMPARE(reader.txtAgent(), u"peedy"_s);
    // Loaded in the order genie, robby, peedy, merlin, each moved to where it reads; none is
    // shown by the window itself.
    QCOMPARE(f.take(), each(u"moveTo 1,130"_s));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(reader.lineUp().character(i).name(), kOrder[i]);
        QCOMPARE(reader.lineUp().character(i).balloonStyle(), CharacterLineUp::BalloonStyle);
        QVERIFY(!reader.lineUp().character(i).isVisible());
    }
}

void TestCharacterChoice::print_data()
{
    QTest::addColumn<QString>("story");
    QTest::addColumn<QStringList>("lines"); // the body under the header, as pdftotext reads it

    QTest::newRow("several lines")
        << u"Once upon a time\nthere was a cat.\nThe end."_s
        << QStringList{u"Once upon a time"_s, u"there was a cat."_s, u"The end."_s};
    QTest::newRow("empty story") << QString() << QStringList{};
    QTest::newRow("tags as typed") << u"Say \\mrk=1\\ and \\Spd=50\\ here"_s
                                   << QStringList{u"Say \\mrk=1\\ and \\Spd=50\\ here"_s};
    QTest::newRow("markup as typed")
        << u"<b>Bold</b> & <i>not</i> &amp;"_s << QStringList{u"<b>Bold</b> & <i>not</i> &amp;"_s};
}

void TestCharacterChoice::print()
{
    QFETCH(QString, story);
    QFETCH(QStringList, lines);
    Fixture f;
    PreviewStub preview;
    StoryReader reader(*f.doc.state, *f.service, [&]() -> PreviewWindow & { return preview; });
    reader.load();
    f.doc.state->set(F::txtPosition, u"Speaks"_s);
    QStringList beforeShow;
    preview.onShow = [&] { beforeShow = f.requests; };
    f.take();
    reader.print(story);

    QCOMPARE(preview.txtShow, u"Speaks"_s);
    QCOMPARE(preview.title, u"A Story By:     Sam"_s);
    QCOMPARE(preview.shown, 1);
    QVERIFY(preview.printSurface.preview());
    // All four step aside before the preview shows; with txtPosition "Speaks" nobody moves after.
    QCOMPARE(beforeShow, each(u"moveTo 520,50"_s));
    QCOMPARE(f.take(), each(u"moveTo 520,50"_s));
    QCOMPARE(f.doc.state->get(F::txtPosition), u"Speaks"_s);

    // The header, the blank paragraph and the story as one paragraph keeping its line breaks.
    const PrintDocument &document = preview.printSurface.document();
    QCOMPARE(document.pageCount(), 1);
    // Empty paragraphs draw nothing: an empty story shows the header alone.
    QStringList expected{u" A Story Written By Sam"_s};
    if (!lines.isEmpty())
        expected << QString() << lines;
    QCOMPARE(test::documentLines(document).first(), expected);
    // One paragraph: its lines follow one another with no paragraph gap between them.
    QList<PrintItem> body;
    for (const PrintItem &item : document.page(0).items)
        if (!item.bold && !item.text.trimmed().isEmpty())
            body << item;
    for (qsizetype i = 1; i < body.size(); ++i)
        QCOMPARE(body[i].rect.top(), body[i - 1].rect.bottom() + 1);

    // Printed as typed, read back from the PDF (which reads without blanks).
    const QString pdf = f.doc.app.filePath(u"story.pdf"_s);
    QVERIFY(preview.printSurface.printToPdf(pdf));
    const QList<QStringList> pages = test::pdfPageTexts(pdf);
    QCOMPARE(pages.size(), 1);
    QStringList printed{u"AStoryWrittenBySam"_s};
    for (const QString &line : lines)
        printed << QString(line).remove(u' ');
    QCOMPARE(pages.first(), printed);
}

void TestCharacterChoice::printPlacement_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("stored");

    QTest::newRow("Speaks") << u"Speaks"_s << QStringList{} << u"Speaks"_s;
    QTest::newRow("Cal") << u"Cal"_s << QStringList{} << u"Cal"_s;
    QTest::newRow("txtPosition")
        << u"txtPosition"_s
        << QStringList{u"genie play Surprised"_s,
                       u"genie speak Goodness!, Look At Me, I'm blocking the print preview box."_s,
                       u"genie moveTo 520,50"_s}
        << u"Position2"_s;
}

void TestCharacterChoice::printPlacement()
{
    QFETCH(QString, position);
    QFETCH(QStringList, after);
    QFETCH(QString, stored);
    Fixture f;
    PreviewStub preview;
    StoryReader reader(*f.doc.state, *f.service, [&]() -> PreviewWindow & { return preview; });
    reader.load();
    f.doc.state->set(F::txtPosition, position);
    preview.onShow = [&] { f.take(); };
    reader.print(u"A story"_s);
    QCOMPARE(f.take(), after);
    QCOMPARE(f.doc.state->get(F::txtPosition), stored);
}

QTEST_MAIN(TestCharacterChoice)
#include "tst_characterchoice.moc"
