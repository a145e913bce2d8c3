/*
 * Runs placeCharacterForPreview over a table of document kinds and stored position names, and
 * checks the requests it makes of the character, the position name it leaves in the tutor state
 * and the point where the character ends up. Each row gets its own temporary directory, database
 * and silent, windowless character service. The requests are taken from the service's trace signal
 * and turned into short strings, so a row can list them in the order they must come.
 */
#include "characterservice.h"
#include "clock.h"
#include "database.h"
#include "datasource.h"
#include "previewplacement.h"
#include "random.h"
#include "testsupport.h"
#include "tutorstate.h"

#include <QDir>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace nivra;

// Lets PreviewDocument values pass through QVariant, which addColumn and QFETCH rely on; the macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(nivra::PreviewDocument)

namespace {

// One request as the service traced it: "Play Surprised", "Speak <text>", "MoveTo x,y".
QString describe(const QJsonObject &o)
{
    const QString call = o.value(u"call").toString();
    if (call == u"Play")
        return call + u' ' + o.value(u"animation").toString();
    if (call == u"Speak")
        return call + u' ' + o.value(u"text").toString();
    if (call == u"MoveTo")
        return QStringLiteral("MoveTo %1,%2").arg(o.value(u"x").toInt()).arg(o.value(u"y").toInt());
    // Other calls keep just their name, which placement() then filters out.
    return call;
}

const QString Oops = QStringLiteral("Speak Oops, In the way again. Pardon me.");
const QString Goodness =
    QStringLiteral("Speak Goodness!, Look At Me, I'm blocking the print preview box.");
const QString Surprised = QStringLiteral("Play Surprised");

} // namespace

class TestPreviewPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data();
    void placement();
};

void TestPreviewPlacement::placement_data()
{
    QTest::addColumn<PreviewDocument>("document");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("stored");
    using D = PreviewDocument;
    const QString Cal = QStringLiteral("Cal"), Txt = QStringLiteral("txtPosition");
    const QString P2 = QStringLiteral("Position2"), P3 = QStringLiteral("Position3");
    const QString to520 = QStringLiteral("MoveTo 520,50"), to250 = QStringLiteral("MoveTo 250,150");

    QTest::newRow("results, Cal") << D::TestResults << Cal << QStringList{Surprised, Oops, to520}
                                  << P3;
    QTest::newRow("results, txtPosition")
        << D::TestResults << Txt << QStringList{Surprised, Goodness, to250} << P2;
    QTest::newRow("list, Cal") << D::ProblemList << Cal << QStringList{Surprised, Oops, to250}
                               << P3;
    QTest::newRow("list, txtPosition")
        << D::ProblemList << Txt << QStringList{Surprised, Goodness, to520} << P2;
    // With Cal stored, test sheets bring the animation and the move but no speech, unlike the
    // results and the list.
    QTest::newRow("sheets, Cal") << D::TestSheets << Cal << QStringList{Surprised, to250} << P3;
    QTest::newRow("sheets, txtPosition")
        << D::TestSheets << Txt << QStringList{Surprised, Goodness, to520} << P2;
    // A story with Cal stored asks nothing of the character and leaves Cal in place.
    QTest::newRow("story, Cal") << D::Story << Cal << QStringList{} << Cal;
    QTest::newRow("story, txtPosition")
        << D::Story << Txt << QStringList{Surprised, Goodness, to520} << P2;
    // Any other place (already moved aside, or the story's own "Speaks") leaves all as it is.
    for (const QString &other :
         {QStringLiteral("Position2"), QStringLiteral("Speaks"), QStringLiteral("cal")}) {
        // The lower-case "cal" row fixes that the match is case-sensitive. The temporary behind
        // qPrintable lives until the whole statement ends, so addRow can still format it.
        QTest::addRow("results, %s", qPrintable(other))
            << D::TestResults << other << QStringList{} << other;
        QTest::addRow("story, %s", qPrintable(other))
            << D::Story << other << QStringList{} << other;
    }
}

void TestPreviewPlacement::placement()
{
    QFETCH(PreviewDocument, document);
    QFETCH(QString, position);
    QFETCH(QStringList, requests);
    QFETCH(QString, stored);

    test::TempAppDir app;
    QVERIFY(app.isValid());
    Random random(1);
    QString error;
    auto db = Database::open(app.dbPath(), random, &error);
    QVERIFY2(db, qPrintable(error));
    DataSource data1(*db), data2(*db);
    QVERIFY(data1.requery(Query::profileSource()));
    TutorState state(data1, data2);
    state.set(TutorState::txtPosition, position);

    ManualClock clock;
    CharacterService::Options options;
    options.characterDir = QDir(test::shippedAppDir()).filePath(QStringLiteral("characters"));
    options.silent = true;
    options.showWindows = false;
    CharacterService service(clock, options);
    AgentConnection agent(service);
    QVERIFY(agent.load(QStringLiteral("genie"), service.characterFile(QStringLiteral("genie"))));
    CharacterHandle genie = agent.character(QStringLiteral("genie"));
    QVERIFY(genie);

    // The spy starts after the character is loaded, so requests traced during loading stay out of
    // the comparison.
    QSignalSpy traced(&service, &CharacterService::traced);
    placeCharacterForPreview(document, state, genie);
    QStringList got;
    for (const QList<QVariant> &args : traced) {
        const QString request = describe(args.at(0).toJsonObject());
        // Calls of other kinds are left out, so a row states just animations, speech and moves, in
        // order.
        if (request.startsWith(u"Play") || request.startsWith(u"Speak") ||
            request.startsWith(u"MoveTo"))
            got << request;
    }
    QCOMPARE(got, requests);
    QCOMPARE(state.get(TutorState::txtPosition), stored);
    // Rows without requests have no target to check. For the others the service runs to idle
    // before the position is read. Each of those rows ends in one of the two MoveTo strings, so a
    // last request other than 520,50 means 250,150.
    if (!requests.isEmpty()) {
        service.runUntilIdle();
        QCOMPARE(genie.position(),
                 requests.last() == u"MoveTo 520,50" ? QPoint(520, 50) : QPoint(250, 150));
    }
}

QTEST_MAIN(TestPreviewPlacement)
#include "tst_previewplacement.moc"
