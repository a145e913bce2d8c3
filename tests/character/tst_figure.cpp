/*
 * Exercises loading, packing, posing and drawing of a character against the small sample in the
 * test data folder. Loading takes either a folder or a single packed file, and the failure cases
 * feed it damaged bytes or a temporary copy of the sample with one thing changed, then look at the
 * error text. The later tests turn the loaded figure into poses at chosen times and compare
 * numbers, then pixels. Each test loads its own figure and makes its own temporary folder, so no
 * state passes between them.
 */
#include "figurerenderer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace nivra;

namespace {

// NIVRA_TEST_DATA must name the test data folder. When it is unset the path becomes relative to
// the working directory, and the loads fail unless the sample happens to lie there.
QString tinyDir()
{
    return QDir(qEnvironmentVariable("NIVRA_TEST_DATA")).filePath(QStringLiteral("character/tiny"));
}

// Gives an empty object when the file can't be opened or parsed, without failing the test here.
// The trouble then shows up later, as a load error on the copy that editedCopy writes from it.
QJsonObject tinyJson()
{
    QFile f(QDir(tinyDir()).filePath(QStringLiteral("character.json")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A copy of the tiny character with its character.json changed by edit.
QString editedCopy(QTemporaryDir &dir, const std::function<void(QJsonObject &)> &edit)
{
    // QFile::copy doesn't create folders, so parts must exist before the first file is copied.
    QDir().mkpath(dir.filePath(QStringLiteral("parts")));
    for (const QString &svg :
         QDir(tinyDir() + QStringLiteral("/parts")).entryList({QStringLiteral("*.svg")}))
        QFile::copy(tinyDir() + QStringLiteral("/parts/") + svg,
                    dir.filePath(QStringLiteral("parts/") + svg));
    // The edit works on the parsed object in memory, so the sample on disk is never changed and
    // each case starts from the same JSON.
    QJsonObject root = tinyJson();
    edit(root);
    QFile out(dir.filePath(QStringLiteral("character.json")));
    if (out.open(QIODevice::WriteOnly))
        out.write(QJsonDocument(root).toJson());
    // The path is good only as long as the caller's dir lives, since QTemporaryDir deletes the
    // folder when destroyed. The destructor of out closes the file on return, so the JSON is on
    // disk before a caller loads it.
    return dir.path();
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot it is named after, which then runs once per row.
class TestFigure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Loads the same character twice, from its folder and from the packed bytes written to a file,
    // and compares the two. The set names and the voice rate are checked against literals, so an
    // error common to both paths would still show.
    void packedEqualsSource()
    {
        QString error;
        const auto source = Figure::load(tinyDir(), &error);
        QVERIFY2(source, qPrintable(error));
        // An empty array is the sign of failure; the reason is then in error.
        const QByteArray packed = Figure::packFolder(tinyDir(), &error);
        QVERIFY2(!packed.isEmpty(), qPrintable(error));
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("tiny.nvc")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(packed);
        // Closing flushes the buffered bytes; the load below opens the file again by name and
        // could otherwise see a short pack.
        file.close();
        const auto loaded = Figure::load(file.fileName(), &error);
        QVERIFY2(loaded, qPrintable(error));
        QCOMPARE(loaded->parts.size(), source->parts.size());
        QCOMPARE(loaded->animations.size(), source->animations.size());
        // The last part stands in for the content of the whole list: its text matches only if the
        // parts before it were read back at the right lengths and in order.
        QCOMPARE(loaded->parts.last().svg, source->parts.last().svg);
        QCOMPARE(loaded->setNames, (QStringList{QStringLiteral("eyes"), QStringLiteral("mouth")}));
        QCOMPARE(loaded->voice.rate, 175);
    }

    void voiceFields_data()
    {
        // Column names and types must match the QFETCH lines in voiceFields, or fetching fails at
        // run time.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("flite");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("pitch");
        QTest::newRow("no engine: espeak-ng as before") << QString() << QString() << 0 << 0;
        // This row also gets the flite block in its JSON, yet expects empty and zero flite fields:
        // the block counts only when the engine is flite.
        QTest::newRow("espeak-ng named") << "espeak-ng" << QString() << 0 << 0;
        QTest::newRow("flite") << "flite"
                               << "slt" << 180 << 205;
    }

    void voiceFields()
    {
        QFETCH(QString, engine);
        QFETCH(QString, flite);
        QFETCH(int, rate);
        QFETCH(int, pitch);
        QTemporaryDir dir;
        const QString path = editedCopy(dir, [&](QJsonObject &root) {
            // An empty engine leaves the JSON as it is, which tests a character that doesn't have
            // these keys added.
            if (engine.isEmpty())
                return;
            // toObject returns a copy, so the changed voice has to be put back into root below to
            // have an effect.
            QJsonObject voice = root.value(u"voice").toObject();
            voice.insert(QStringLiteral("engine"), engine);
            voice.insert(QStringLiteral("flite"), QJsonObject{{QStringLiteral("voice"), u"slt"_qs},
                                                              {QStringLiteral("rate"), 180},
                                                              {QStringLiteral("pitch"), 205}});
            root.insert(QStringLiteral("voice"), voice);
        });
        QString error;
        const auto figure = Figure::load(path, &error);
        QVERIFY2(figure, qPrintable(error));
        QCOMPARE(figure->voice.flite, flite);
        QCOMPARE(figure->voice.fliteRate, rate);
        QCOMPARE(figure->voice.flitePitch, pitch);
        // The espeak-ng voice stays, to speak with or to fall back to.
        QCOMPARE(figure->voice.rate, 175);
    }

    void badFiles_data()
    {
        // kind picks the branch in badFiles that builds the bad input; fault is a piece of the
        // error text that loading it must give.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fault");
        // No branch handles this kind, so x.nvc is never written. A new row with a misspelt kind
        // would end up here too and fail on its fault text.
        QTest::newRow("missing file") << "missing"
                                      << "no such file";
        QTest::newRow("empty file") << "empty"
                                    << "is empty";
        QTest::newRow("not a character file") << "text"
                                              << "not a character file";
        QTest::newRow("broken JSON") << "brokenJson"
                                     << "not valid JSON";
        QTest::newRow("damaged pack") << "damagedPack"
                                      << "damaged";
        QTest::newRow("unknown parent") << "parent"
                                        << "parent \"nobody\"";
        QTest::newRow("unsorted keyframes") << "unsorted"
                                            << "sorted";
        QTest::newRow("track on no part") << "track"
                                          << "no such part";
        QTest::newRow("part file missing") << "partFile"
                                           << "cannot read";
        QTest::newRow("set member unknown") << "member"
                                            << "not a member";
        QTest::newRow("zero duration") << "duration"
                                       << "duration";
        QTest::newRow("unknown voice engine") << "engine"
                                              << "unknown voice engine \"sapi\"";
        QTest::newRow("flite rate out of reach") << "fliteRate"
                                                 << "flite rate must be 0 or 20..500";
        QTest::newRow("voice rate zero") << "rate"
                                         << "voice: rate must be 20..500";
        QTest::newRow("voice pitch over 99") << "pitch"
                                             << "pitch and range 0..99";
        QTest::newRow("opacity over 1") << "opacity"
                                        << "opacity must be 0..1";
        QTest::newRow("pivot out of reach") << "pivot"
                                            << "pivot is not [x, y] within the canvas's reach";
        // A reason stays on one line whatever the file names.
        QTest::newRow("line break in a name") << "lineBreak"
                                              << "parent \"no?body\" is not listed";
        QTest::newRow("pack claims 4 GB") << "claimsHuge"
                                          << "damaged";
        QTest::newRow("pack holds more than it claims") << "claimsLess"
                                                        << "damaged";
    }

    void badFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fault);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("x.nvc"));
        // Writes to whatever path holds at the time of the call. A failing QVERIFY here leaves
        // only the lambda, though the test is still marked as failed. The file closes when the
        // lambda ends, before the load.
        const auto write = [&](const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        // Sets one key of the part at index, which must exist in the array. JSON values are copied
        // on reading, so the part goes back into the array and the array back into root.
        const auto editPart = [](QJsonObject &root, int index, const QString &key,
                                 const QJsonValue &value) {
            QJsonArray parts = root.value(u"parts").toArray();
            QJsonObject part = parts[index].toObject();
            part.insert(key, value);
            parts[index] = part;
            root.insert(QStringLiteral("parts"), parts);
        };
        // Builds an animation with a single track holding a single keyframe, so the value under
        // test is the only thing in it that can be refused.
        const auto oneKeyframe = [](int duration, const QString &track, const QJsonObject &key) {
            return QJsonObject{{QStringLiteral("duration"), duration},
                               {QStringLiteral("tracks"), QJsonObject{{track, QJsonArray{key}}}}};
        };
        // Replaces the animation of exactly this name or adds it if there is none; the others stay
        // as they are.
        const auto editAnimation = [](QJsonObject &root, const QString &name,
                                      const QJsonObject &anim) {
            QJsonObject anims = root.value(u"animations").toObject();
            anims.insert(name, anim);
            root.insert(QStringLiteral("animations"), anims);
        };
        if (kind == u"empty") {
            // Creates a file of zero bytes, which must be told apart from a file that doesn't
            // exist.
            write({});
        } else if (kind == u"text") {
            write("genie\n");
        } else if (kind == u"brokenJson") {
            // An object cut off after a comma. It has the same file name as the plain text case
            // but expects another error, so the loader has to judge by content.
            write("{\"name\": \"x\", ");
        } else if (kind == u"damagedPack") {
            QString error;
            // Keeps the start of a good pack, so it is still recognised as one, but cuts off the
            // rest of the data.
            write(Figure::packFolder(tinyDir(), &error).left(60));
        } else if (kind == u"parent") {
            path = editedCopy(dir, [&](QJsonObject &root) {
                editPart(root, 1, QStringLiteral("parent"), QStringLiteral("nobody"));
            });
        } else if (kind == u"unsorted") {
            // Both times lie within the duration of 500, so only their order, 300 before 100, is
            // wrong.
            path = editedCopy(dir, [&](QJsonObject &root) {
                editAnimation(
                    root, QStringLiteral("Wave"),
                    QJsonObject{
                        {QStringLiteral("duration"), 500},
                        {QStringLiteral("tracks"),
                         QJsonObject{{QStringLiteral("arm"),
                                      QJsonArray{QJsonObject{{QStringLiteral("t"), 300}},
                                                 QJsonObject{{QStringLiteral("t"), 100}}}}}}});
            });
        } else if (kind == u"track") {
            // The track has no keyframes, which leaves its name as the only fault.
            path = editedCopy(dir, [&](QJsonObject &root) {
                editAnimation(root, QStringLiteral("Wave"),
                              QJsonObject{{QStringLiteral("duration"), 500},
                                          {QStringLiteral("tracks"),
                                           QJsonObject{{QStringLiteral("tail"), QJsonArray{}}}}});
            });
        } else if (kind == u"member") {
            // The prefix set: makes the track drive a set instead of a part; its keyframe then
            // shows a part that the eyes set doesn't contain.
            path = editedCopy(dir, [&](QJsonObject &root) {
                editAnimation(
                    root, QStringLiteral("Blink"),
                    oneKeyframe(200, QStringLiteral("set:eyes"),
                                {{QStringLiteral("t"), 0},
                                 {QStringLiteral("show"), QStringLiteral("mouth.open")}}));
            });
        } else if (kind == u"duration") {
            path = editedCopy(dir, [&](QJsonObject &root) {
                editAnimation(root, QStringLiteral("Wave"),
                              QJsonObject{{QStringLiteral("duration"), 0}});
            });
        } else if (kind == u"engine") {
            path = editedCopy(dir, [](QJsonObject &root) {
                QJsonObject voice = root.value(u"voice").toObject();
                voice.insert(QStringLiteral("engine"), QStringLiteral("sapi"));
                root.insert(QStringLiteral("voice"), voice);
            });
        } else if (kind == u"fliteRate") {
            // The engine is set to flite as well, so that the block applies. A rate of 5 falls in
            // the gap between the permitted 0 and the lower limit of 20.
            path = editedCopy(dir, [](QJsonObject &root) {
                QJsonObject voice = root.value(u"voice").toObject();
                voice.insert(QStringLiteral("engine"), QStringLiteral("flite"));
                voice.insert(QStringLiteral("flite"),
                             QJsonObject{{QStringLiteral("voice"), QStringLiteral("slt")},
                                         {QStringLiteral("rate"), 5}});
                root.insert(QStringLiteral("voice"), voice);
            });
        } else if (kind == u"rate" || kind == u"pitch") {
            // Rate 0 is refused here, unlike the flite rate, where 0 is allowed. Pitch 100 is the
            // first whole number over the limit of 99.
            path = editedCopy(dir, [&](QJsonObject &root) {
                QJsonObject voice = root.value(u"voice").toObject();
                voice.insert(kind == u"rate" ? QStringLiteral("rate") : QStringLiteral("pitch"),
                             kind == u"rate" ? 0 : 100);
                root.insert(QStringLiteral("voice"), voice);
            });
        } else if (kind == u"opacity") {
            path = editedCopy(dir, [&](QJsonObject &root) {
                editAnimation(
                    root, QStringLiteral("Wave"),
                    oneKeyframe(500, QStringLiteral("arm"),
                                {{QStringLiteral("t"), 0}, {QStringLiteral("opacity"), 2}}));
            });
        } else if (kind == u"pivot") {
            // 1e300 is a valid JSON number and the pair has the right shape, so it is the size of
            // the value that must be caught.
            path = editedCopy(dir, [&](QJsonObject &root) {
                editPart(root, 0, QStringLiteral("pivot"), QJsonArray{128, 1e300});
            });
        } else if (kind == u"lineBreak") {
            // The expected text has a question mark where the name has its line break.
            path = editedCopy(dir, [&](QJsonObject &root) {
                editPart(root, 1, QStringLiteral("parent"), QStringLiteral("no\nbody"));
            });
        } else if (kind == u"claimsHuge" || kind == u"claimsLess") {
            // After the magic line: the unpacked size, big-endian, then the zlib stream.
            QString error;
            QByteArray packed = Figure::packFolder(tinyDir(), &error);
            // The first line break ends the magic line, so the size starts one byte after it.
            const qsizetype at = packed.indexOf('\n') + 1;
            // The claims are 0xffffffff, or 4294967295 bytes, and 0x00000010, or 16 bytes. The
            // explicit length 4 is needed because the second literal starts with null bytes, where
            // a plain string would end.
            const QByteArray claim =
                kind == u"claimsHuge" ? QByteArray(4, '\xff') : QByteArray("\0\0\0\x10", 4);
            // Four bytes replace four, so the zlib stream stays where it was and only the claimed
            // size is false.
            write(packed.replace(at, 4, claim));
        } else if (kind == u"partFile") {
            // The copy is left unedited and the SVG is removed afterwards, so the JSON still names
            // a part file that is gone.
            path = editedCopy(dir, [](QJsonObject &) {});
            QFile::remove(dir.filePath(QStringLiteral("parts/arm.svg")));
        }
        QString error;
        QVERIFY(!Figure::load(path, &error));
        QVERIFY2(error.contains(fault), qPrintable(error));
        // Holds for every row, not just the one with a line break in a name.
        QVERIFY2(!error.contains(u'\n'), qPrintable(error));
    }

    void keyframeRules()
    {
        QString error;
        const auto figure = Figure::load(tinyDir(), &error);
        QVERIFY2(figure, qPrintable(error));
        // figure is declared first and so is destroyed after player, which was built from it.
        const PosePlayer player(*figure);
        // The same index serves for the figure's parts and for the parts of a pose.
        const int arm = figure->partIndex(QStringLiteral("arm"));
        const int book = figure->partIndex(QStringLiteral("prop.book"));
        // Names are looked up without regard to case: this test asks for READ and rendersPoses for
        // Read, and both must be found.
        const Animation *wave = figure->animation(QStringLiteral("wave"));
        QVERIFY(wave);
        // Eased half-way between 0 and -60; at a keyframe exactly its value; past the end held.
        QCOMPARE(player.poseAt(*wave, 150).parts[arm].rotate, -30.0);
        QCOMPARE(player.poseAt(*wave, 300).parts[arm].rotate, -60.0);
        // QCOMPARE allows doubles a relative tolerance, which shrinks to nothing at zero, so this
        // value must be exactly 0.
        QCOMPARE(player.poseAt(*wave, 5000).parts[arm].rotate, 0.0);
        // A hidden prop rests at opacity 0 and fades in on its track.
        const Animation *read = figure->animation(QStringLiteral("READ"));
        QVERIFY(read);
        QCOMPARE(player.rest().parts[book].opacity, 0.0);
        QCOMPARE(player.poseAt(*read, 100).parts[book].opacity, 0.5);
        QCOMPARE(player.poseAt(*read, 700).parts[book].opacity, 1.0);
        // A channel a keyframe leaves out keeps its value from the keyframe before.
        const Animation *gesture = figure->animation(QStringLiteral("Gestureright"));
        QVERIFY(gesture);
        QCOMPARE(player.poseAt(*gesture, 500).parts[arm].sx, 1.3);
        // Set keyframes switch members; the eyes are closed mid-blink.
        const Animation *blink = figure->animation(QStringLiteral("Blink"));
        const int eyes = figure->setIndex(QStringLiteral("eyes"));
        // shown has one entry per set, holding the index of the part that is visible, hence the
        // comparison with partIndex.
        QCOMPARE(player.poseAt(*blink, 70).shown[eyes],
                 figure->partIndex(QStringLiteral("eyes.closed")));
        QCOMPARE(player.rest().shown[eyes], figure->partIndex(QStringLiteral("eyes.open")));
        // An unknown name gives a null pointer, not some default animation, so callers have to
        // check before using the result.
        QVERIFY(!figure->animation(QStringLiteral("Nope")));
    }

    void rendersPoses()
    {
        QString error;
        const auto figure = Figure::load(tinyDir(), &error);
        QVERIFY2(figure, qPrintable(error));
        FigureRenderer renderer(figure);
        const PosePlayer player(*figure);
        const QImage rest = renderer.render(player.rest(), 160);
        const QImage reading =
            renderer.render(player.poseAt(*figure->animation(QStringLiteral("Read")), 700), 160);
        // The body is drawn at the centre; the book shows only while reading.
        QVERIFY(qAlpha(rest.pixel(80, 112)) == 255);
        // Scales a point of the 256-unit canvas to the 160-pixel image: 210 * 160 / 256 = 131.25
        // and 125 * 160 / 256 = 78.125, cut to pixel (131, 78).
        const QPoint bookAt(int(210 * 160 / 256.0), int(125 * 160 / 256.0));
        QCOMPARE(qAlpha(rest.pixel(bookAt)), 0);
        QVERIFY(qAlpha(reading.pixel(bookAt)) > 0);
        const QImage hidden =
            renderer.render(player.poseAt(*figure->animation(QStringLiteral("Hide")), 400), 160);
        // Every pixel must be fully transparent. The expected image needs the same size and
        // format, since QImage treats differing formats as unequal, and must be filled because a
        // new QImage holds undefined pixels.
        QCOMPARE(hidden, [] {
            QImage i(160, 160, QImage::Format_ARGB32_Premultiplied);
            i.fill(Qt::transparent);
            return i;
        }());
        // One 160 by 160 image at 4 bytes a pixel takes 102400 bytes, so the limit leaves room for
        // about a hundred after the three renders above.
        QVERIFY(renderer.cacheBytes() < 10 * 1024 * 1024);
    }
};

// Supplies main, which runs the slots. The moc file has to be included below because the Q_OBJECT
// class is declared in a .cpp file, not in a header.
QTEST_MAIN(TestFigure)
#include "tst_figure.moc"
