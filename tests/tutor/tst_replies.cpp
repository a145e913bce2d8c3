// The character's 34 replies: every text for one learner and problem, the character-dependent
// animations, the range, the draw, and what reaches the real character service.
#include "random.h"
#include "replies.h"
#include "tutorstate.h"
#include "tutortrace.h"

#include "database.h"
#include "datasource.h"

#include <QTest>

using namespace nivra;
using namespace Qt::StringLiterals;

namespace {

// Sam answers 54 to 7 times 8.
ReplyValues sam(const QString &agent = u"genie"_s)
{
    // The fields are filled by position: name, the two numbers, the spoken word, the stored answer
    // 56, the typed answer 54, the character. All are strings, so swapping two of them still
    // compiles and shows up only in the texts, as in "wrong 8", which must say 54 and not 56.
    return {u"Sam"_s, u"7"_s, u"8"_s, u"times"_s, u"56"_s, u"54"_s, agent};
}

} // namespace

// QTest calls the slots in the order declared and runs a test once for each row of the slot of the
// same name ending in _data. The first tests need nothing but Replies::script; the last one also
// needs a database, the tutor's state and a loaded character.
class TestReplies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void texts_data();
    void texts();
    void congratulateByCharacter_data();
    void congratulateByCharacter();
    void outsideRange_data();
    void outsideRange();
    void valuesJoinAsTheyAre_data();
    void valuesJoinAsTheyAre();
    void drawsFromTheOneGenerator();
    void playsOnTheCharacter();
};

// A row holds one whole script as requestsOf writes it: "play" and an animation, or "speak" and a
// text, in playing order. Rows run from wrong 1 to 18 and right 1 to 16, which makes the 34.
// Blanks, spelling and punctuation are compared exactly, so tidying a sentence here or in the
// script alone breaks its row.
void TestReplies::texts_data()
{
    QTest::addColumn<Replies::Outcome>("outcome");
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("expected");

    // Two blanks stand before the name and one after it, and all three belong to the fixed text.
    // The empty-name row of valuesJoinAsTheyAre counts on this: without a name the three blanks
    // stay side by side.
    QTest::newRow("wrong 1")
        << Replies::Outcome::Wrong << 1
        << QStringList{u"play Decline"_s,
                       u"speak No way  Sam that is not the correct answer. Try again chief."_s};
    QTest::newRow("wrong 2")
        << Replies::Outcome::Wrong << 2
        << QStringList{
               u"play Explain"_s,
               u"speak What?  Sam My puppy dog could Solve this Problem with his pawes tide behind his back. Try again buddy."_s};
    QTest::newRow("wrong 3")
        << Replies::Outcome::Wrong << 3
        << QStringList{
               u"play Sad"_s,
               u"speak Did you really study these math problems ?,Sam Sit back and relax, and think, think think! And when you are through thinking, then think think think once again!"_s};
    QTest::newRow("wrong 4") << Replies::Outcome::Wrong << 4
                             << QStringList{u"play Sad"_s,
                                            u"speak Sam  are you sleeping dude.  Try again."_s};
    // The second number runs straight into the next word, "8better", because values are joined
    // with no blank of their own. Other rows pin the same joining, such as "54Why" in wrong 7 and
    // "to56" in right 1.
    QTest::newRow("wrong 5")
        << Replies::Outcome::Wrong << 5
        << QStringList{
               u"play Decline"_s,
               u"speak Sam I can solve 7 times 8better than that if I typed the answer in with my big toe. That is, of course if I actually had a big toe. Come on sport try again."_s};
    QTest::newRow("wrong 6") << Replies::Outcome::Wrong << 6
                             << QStringList{
                                    u"play Explain"_s,
                                    u"speak That is incorrect Sam Think buddy and try again."_s};
    QTest::newRow("wrong 7")
        << Replies::Outcome::Wrong << 7
        << QStringList{
               u"play Decline"_s,
               u"speak Hey, do you actually think that 7 times 8 equals 54Why don't you put some ice on that pile of bricks you are balancing on your shoulders and then try again."_s};
    QTest::newRow("wrong 8")
        << Replies::Outcome::Wrong << 8
        << QStringList{u"play Decline"_s,
                       u"speak Hey, you entered  54. Not the correct answer.  Try again."_s};
    QTest::newRow("wrong 9")
        << Replies::Outcome::Wrong << 9
        << QStringList{
               u"play Confused"_s,
               u"speak Good grief Sam I don't ever recall seeing 7 times 8 equalling 54 Why don't you try again."_s};
    QTest::newRow("wrong 10")
        << Replies::Outcome::Wrong << 10
        << QStringList{
               u"play GestureUp"_s,
               u"speak What I have to do to teach these kids math. Come on Sam concentrate and try again."_s};
    QTest::newRow("wrong 11")
        << Replies::Outcome::Wrong << 11
        << QStringList{
               u"play GetAttention"_s,
               u"speak Hell Low?Sam Is anyone home out there.  Your answer was waay off sport.  Try again."_s};
    QTest::newRow("wrong 12")
        << Replies::Outcome::Wrong << 12
        << QStringList{
               u"play StopListening"_s,
               u"speak I don't believe my ears Sam Do you really think 7 times 8 equals 54"_s};
    QTest::newRow("wrong 13")
        << Replies::Outcome::Wrong << 13
        << QStringList{u"play Uncertain"_s,
                       u"speak Sam you really need to put in more study time.  Try again."_s};
    QTest::newRow("wrong 14")
        << Replies::Outcome::Wrong << 14
        << QStringList{
               u"play Explain"_s,
               u"speak A good knowledge of math is a wonderful asset for you to possess. Sam I want you to know all these math problems. Why don't you try again."_s};
    QTest::newRow("wrong 15")
        << Replies::Outcome::Wrong << 15
        << QStringList{
               u"play Sad"_s,
               u"speak I know you can do better.Sam Take a deep breath and really try to think."_s};
    QTest::newRow("wrong 16")
        << Replies::Outcome::Wrong << 16
        << QStringList{
               u"play Explain"_s,
               u"speak Sam When I am having trouble with my math, I usually bang myself over the head with a feather pillow. Perhaps you should give it a try. 54 is the incorrect answer"_s};
    QTest::newRow("wrong 17") << Replies::Outcome::Wrong << 17
                              << QStringList{
                                     u"play GetAttention"_s,
                                     u"speak Sam Am I talking too fast for you Sam "_s,
                                     u"speak \\Spd=50\\Maybe I should talk a bit slower."_s};
    // This is the one reply that opens with speech; its animation comes between two spoken parts.
    // Code that expects the first step to be an animation would fail here. playsOnTheCharacter
    // uses the same number to show that all three steps reach the character in order.
    QTest::newRow("wrong 18") << Replies::Outcome::Wrong << 18
                              << QStringList{u"speak Sam Let me think about this for a momentSam"_s,
                                             u"play Process"_s,
                                             u"speak . Noope, your answer is wrong. Try again. "_s};
    QTest::newRow("right 1") << Replies::Outcome::Right << 1
                             << QStringList{u"play Congratulate"_s,
                                            u"speak Very good  Sam  7  times 8 is equal to56"_s};
    QTest::newRow("right 2") << Replies::Outcome::Right << 2
                             << QStringList{
                                    u"play Suggest"_s,
                                    u"speak Way to go  Sam That was absolutely excellent"_s};
    QTest::newRow("right 3") << Replies::Outcome::Right << 3
                             << QStringList{
                                    u"play Surprised"_s,
                                    u"speak Excellent Sam Man you know your stuff buddy."_s};
    QTest::newRow("right 4") << Replies::Outcome::Right << 4
                             << QStringList{u"play Announce"_s,
                                            u"speak You da man  Sam  You da mannnnnnnnnnnnnnnn."_s};
    QTest::newRow("right 5")
        << Replies::Outcome::Right << 5
        << QStringList{
               u"play Pleased"_s,
               u"speak Incredible  Sam You Solved, 7  times  8 perfectly, wow absolutely ausome sport"_s};
    QTest::newRow("right 6") << Replies::Outcome::Right << 6
                             << QStringList{
                                    u"play Pleased"_s,
                                    u"speak Right on target Sam7 times 8 is 56 perfect! ausome!"_s};
    QTest::newRow("right 7")
        << Replies::Outcome::Right << 7
        << QStringList{
               u"play Surprised"_s,
               u"speak Wow! man I am impressed Sam Your knowledge of math is incredibly impressive.  I have just never seen such a great effort."_s};
    QTest::newRow("right 8")
        << Replies::Outcome::Right << 8
        << QStringList{
               u"play Think"_s,
               u"speak Humm, as I remember, That is indeed the answer 56 Sam you are really becoming a great mathematician"_s};
    // The animation is Congratulate_2 because sam() defaults to genie; for peedy or robby the same
    // reply plays Congratulate, which congratulateByCharacter checks.
    QTest::newRow("right 9")
        << Replies::Outcome::Right << 9
        << QStringList{
               u"play Congratulate_2"_s,
               u"speak Stupendous Sam You are doing just wonderfully, I am very pround of you."_s};
    // Congratulate is expected here although the character is genie. The switch to Congratulate_2
    // therefore belongs to single replies, 9 and 12, and not to each use of the animation: right
    // 1, 10 and 14 keep the plain one.
    QTest::newRow("right 10")
        << Replies::Outcome::Right << 10
        << QStringList{u"play Congratulate"_s,
                       u"speak Sam Your answer of 56 is simply amazing. Keep up the good work."_s};
    QTest::newRow("right 11")
        << Replies::Outcome::Right << 11
        << QStringList{
               u"play Think"_s,
               u"speak Sam I am trying to remember the last time I witnessed a mathematical problem being answered with such passion and emotion."_s};
    // No value appears in this text, neither name nor numbers, so only the animation depends on
    // what sam() supplies.
    QTest::newRow("right 12")
        << Replies::Outcome::Right << 12
        << QStringList{
               u"play Congratulate_2"_s,
               u"speak I can't believe that I am in the presence of such a great Mathmatishin. Truely, an amazing feat"_s};
    QTest::newRow("right 13")
        << Replies::Outcome::Right << 13
        << QStringList{
               u"play Suggest"_s,
               u"speak Sam Here is a small token of my overwelming respect for your high degree of mathematical knowledge."_s};
    QTest::newRow("right 14")
        << Replies::Outcome::Right << 14
        << QStringList{
               u"play Congratulate"_s,
               u"speak Sam You possess all the characteristics of a great mathmatician. Your answer of 56 is simply astounding."_s};
    QTest::newRow("right 15")
        << Replies::Outcome::Right << 15
        << QStringList{
               u"play StartListening"_s,
               u"speak Sam If I heard you correctly, that was one of the finest examples of mathematical knowledge that I have ever been privlaged to witness. 56 is indeed the correct answer!"_s};
    // Sixteen is the last right reply. The same bound appears as oneTo(16) in
    // drawsFromTheOneGenerator and as the refused number 17 in outsideRange, so a new reply means
    // changing all three places.
    QTest::newRow("right 16") << Replies::Outcome::Right << 16
                              << QStringList{u"play Surprised"_s,
                                             u"speak Wo baby ! Sam Your hot today!"_s};
}

void TestReplies::texts()
{
    QFETCH(Replies::Outcome, outcome);
    QFETCH(int, number);
    QFETCH(QStringList, expected);
    // The whole list is compared, so a missing, additional or reordered step fails the row just as
    // a changed text does.
    QCOMPARE(test::requestsOf(Replies::script(outcome, number, sam())), expected);
}

void TestReplies::congratulateByCharacter_data()
{
    // Two characters get Congratulate_2 and two get Congratulate. The names are in lower case, the
    // form in which the agent is given throughout these tests.
    QTest::addColumn<QString>("agent");
    QTest::addColumn<QString>("animation");
    QTest::newRow("genie") << u"genie"_s << u"Congratulate_2"_s;
    QTest::newRow("merlin") << u"merlin"_s << u"Congratulate_2"_s;
    QTest::newRow("peedy") << u"peedy"_s << u"Congratulate"_s;
    QTest::newRow("robby") << u"robby"_s << u"Congratulate"_s;
}

void TestReplies::congratulateByCharacter()
{
    QFETCH(QString, agent);
    QFETCH(QString, animation);
    // Replies 9 and 12 are the two that play Congratulate_2 for genie in the table of texts; both
    // must follow the character in the same way.
    for (int number : {9, 12}) {
        const QList<ReplyStep> steps = Replies::script(Replies::Outcome::Right, number, sam(agent));
        // The size is checked first because QCOMPARE leaves the test on a mismatch, which keeps
        // first() from being called on an empty list.
        QCOMPARE(steps.size(), 2);
        // The extra parentheses keep the comma inside the braces from being read as a separator
        // between macro arguments.
        QCOMPARE(steps.first(), (ReplyStep{ReplyStep::Kind::Play, animation}));
    }
}

// Numbers start at 1, so 0 is refused, and the upper bound depends on the outcome: 17 is a valid
// wrong reply but is one too many for a right one.
void TestReplies::outsideRange_data()
{
    QTest::addColumn<Replies::Outcome>("outcome");
    QTest::addColumn<int>("number");
    QTest::newRow("wrong 0") << Replies::Outcome::Wrong << 0;
    QTest::newRow("wrong 19") << Replies::Outcome::Wrong << 19;
    QTest::newRow("right 17") << Replies::Outcome::Right << 17;
    QTest::newRow("right -1") << Replies::Outcome::Right << -1;
}

void TestReplies::outsideRange()
{
    QFETCH(Replies::Outcome, outcome);
    QFETCH(int, number);
    // A number out of range gives no steps at all instead of the nearest reply. replyRight(0) in
    // playsOnTheCharacter shows the effect: nothing is added to the trace.
    QVERIFY(Replies::script(outcome, number, sam()).isEmpty());
}

void TestReplies::valuesJoinAsTheyAre_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty name") << QString()
                                << u"No way   that is not the correct answer. Try again chief."_s;
    // A name that looks like a placeholder must come out letter for letter. If the script filled
    // in values one after another over the finished text, {typed} would turn into 54.
    QTest::newRow("name like a placeholder")
        << u"{typed}"_s << u"No way  {typed} that is not the correct answer. Try again chief."_s;
}

void TestReplies::valuesJoinAsTheyAre()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    ReplyValues values = sam();
    values.name = name;
    // Step 0 is the animation, so the text is in step 1. It is read from the step itself and not
    // through requestsOf, hence no "speak" in front of the expected text.
    QCOMPARE(Replies::script(Replies::Outcome::Wrong, 1, values).at(1).text, expected);
}

void TestReplies::drawsFromTheOneGenerator()
{
    Random random(42);
    // The twin starts from the same seed and makes the draws the test expects. If draw took one
    // number more or fewer than a single oneTo, the two generators would fall out of step and a
    // later comparison would fail.
    Random twin(42);
    // One place more than there are wrong replies lets the reply's number serve as the index;
    // place 0 must still be 0 at the end.
    QList<int> seen(Replies::count(Replies::Outcome::Wrong) + 1, 0);
    // With 18 wrong replies, 2000 draws give each about 111 on average. The limit of 50 below lies
    // far under that, and the fixed seed makes the counts the same on every run.
    for (int i = 0; i < 2000; ++i) {
        const int wrong = Replies::draw(Replies::Outcome::Wrong, random);
        QCOMPARE(wrong, twin.oneTo(18));
        ++seen[wrong];
        // Right and wrong replies are drawn in turn from the same generator, so the twin also has
        // to alternate between 18 and 16.
        const int right = Replies::draw(Replies::Outcome::Right, random);
        QCOMPARE(right, twin.oneTo(16));
        QVERIFY(right >= 1 && right <= 16);
    }
    QCOMPARE(seen.at(0), 0);
    for (int n = 1; n <= 18; ++n)
        QVERIFY2(seen.at(n) > 50, qPrintable(u"wrong reply %1 is hardly ever drawn"_s.arg(n)));
}

// The values come from the main window's fields at the moment of the reply.
void TestReplies::playsOnTheCharacter()
{
    test::TempAppDir app;
    QVERIFY(app.isValid());
    Random random(7);
    QString error;
    auto db = Database::open(app.dbPath(), random, &error);
    QVERIFY2(db, qPrintable(error));
    // Emptying Table2 before the insert leaves one problem, so the data source can only stand on 7
    // times 8. The name and character go to Table1, the profile.
    QVERIFY(db->exec(
        u"UPDATE Table1 SET Name = 'Sam', Agent = 'genie';"
        "DELETE FROM Table2;"
        "INSERT INTO Table2 (type, num1, num2, answer) VALUES ('time', '7', '8', '56');"_s));
    DataSource data1(*db), data2(*db);
    QVERIFY(data1.requery(Query::profileSource()));
    QVERIFY(data2.requery(Query::wholeProblemTable()));
    TutorState state(data1, data2);
    // The row holds the code "time", while the replies speak "times". No test run is there to fill
    // in the spoken word and the typed answer, so both are set by hand.
    state.set(TutorState::txtType, u"times"_s);
    state.set(TutorState::txtSpell, u"54"_s);

    ManualClock clock;
    test::CharacterTrace trace(clock);
    QVERIFY(!trace.handle.isNull());
    Replies replies(state, trace.handle);
    // Wrong 18 brings three requests, right 6 brings two and number 0 brings none, which gives the
    // five expected below. The second reply must follow the first without cutting it off, so no
    // stop may appear between them.
    replies.replyWrong(18);
    replies.replyRight(6);
    replies.replyRight(0);
    QCOMPARE(trace.requests,
             (QStringList{u"speak Sam Let me think about this for a momentSam"_s, u"play Process"_s,
                          u"speak . Noope, your answer is wrong. Try again. "_s, u"play Pleased"_s,
                          u"speak Right on target Sam7 times 8 is 56 perfect! ausome!"_s}));
}

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include below it
// is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestReplies)
#include "tst_replies.moc"
