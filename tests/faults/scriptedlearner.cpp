// The program as main() builds it (the real main window, database, character service on its
// silent path and test run) with a scripted learner in front of it: the learner reads the
// problem on the window, types an answer into the answer box, right or wrong, and presses
// Enter, as fast as the window takes it; now and then it gives up (always on a problem it
// cannot work out) and reads the answer a while, or gives itself a new name with the Name
// cloud (always at the first problem). The kill test runs it and kills it at random.
//
//   scripted-learner --app-dir DIR --seed N
//
// Prints "ready" once the window has loaded. Before each answer or give-up that stores an
// outcome it prints "try <id>", and after the window has handled it (and so stored the
// outcome) "<id> right", "<id> wrong" or "<id> gaveup". A kill between the two leaves that
// problem's outcome open. Around a new name it prints "rename <name>" and "named <name>".
#include "characterservice.h"
#include "clock.h"
#include "database.h"
#include "form1.h"
#include "form1widgets.h"
#include "maincommands.h"
#include "random.h"
#include "sound.h"
#include "startup.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <optional>

using namespace nivra;

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// What a child works out from the problem on the window: "7  X  8  =  " is 56.
std::optional<qint64> workedOut(const QString &shown)
{
    static const QRegularExpression problem(
        QStringLiteral("^\\s*(-?\\d+)\\s+([-+X\\x{F7}])\\s+(-?\\d+)\\s+=\\s*$"));
    const QRegularExpressionMatch m = problem.match(shown);
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 a = m.captured(1).toLongLong();
    const qint64 b = m.captured(3).toLongLong();
    const QChar sign = m.captured(2).at(0);
    if (sign == u'+')
        return a + b;
    if (sign == u'-')
        return a - b;
    if (sign == u'X')
        return a * b;
    if (b == 0)
        return std::nullopt;
    return a / b;
}

class Learner : public QObject
{
public:
    Learner(Form1 &form, test::ScriptedDialogs &dialogs, quint32 seed)
        : m_form(form), m_dialogs(dialogs), m_random(seed)
    {
    }

    void begin()
    {
        QTimer::singleShot(0, this, [this] { step(); });
    }

private:
    void type(const QString &answer)
    {
        m_form.txtSpell->clear();
        QTest::keyClicks(m_form.txtSpell, answer);
        QTest::keyClick(m_form.txtSpell, Qt::Key_Return);
    }

    void step()
    {
        const QString shown = m_form.pod1->text();
        const std::optional<qint64> answer = workedOut(shown);
        int pause = 1;
        if (shown.isEmpty() || shown == TestRun::completedText()) {
            QTest::mouseClick(m_form.FXImage2, Qt::LeftButton); // the Start Test cloud
        } else if (m_retry) {
            // The second try, a moment later, moves on and counts nothing: the answer worked
            // out, or after giving up the one shown.
            type(answer ? QString::number(*answer) : m_form.state().get(TutorState::fxlabWord));
            m_retry = None;
        } else if (!m_renamed || m_random.bounded(100) < 3) {
            // Once at the first problem of each run, and now and then after.
            m_renamed = true;
            const QString name = QStringLiteral("Robin%1").arg(m_random.bounded(10000));
            m_dialogs.inputs = {name};
            say(QStringLiteral("rename ") + name);
            QTest::mouseClick(m_form.FXImage4, Qt::LeftButton); // the Name cloud
            say(QStringLiteral("named ") + name);
        } else if (!answer || m_random.bounded(100) < 10) {
            // A problem no child can work out, or one it will not try: give up and read the
            // answer for a while before the next try.
            const QString id = m_form.Data2().value(QStringLiteral("id"));
            say(QStringLiteral("try ") + id);
            QTest::mouseClick(m_form.cmdShow, Qt::LeftButton);
            say(id + QStringLiteral(" gaveup"));
            m_retry = GaveUp;
            pause = 20 + int(m_random.bounded(80));
        } else {
            const QString id = m_form.Data2().value(QStringLiteral("id"));
            const bool right = m_random.bounded(100) < 70;
            say(QStringLiteral("try ") + id);
            type(QString::number(right ? *answer : *answer + 1));
            say(id + (right ? QStringLiteral(" right") : QStringLiteral(" wrong")));
            m_retry = right ? None : Wrong;
        }
        QTimer::singleShot(pause, this, [this] { step(); });
    }

    Form1 &m_form;
    test::ScriptedDialogs &m_dialogs;
    bool m_renamed = false;
    QRandomGenerator m_random;
    enum Retry
    {
        None,
        Wrong,
        GaveUp
    } m_retry = None;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nivra Math"));
    QString appDir;
    quint32 seed = 1;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == u"--app-dir")
            appDir = args.at(i + 1);
        else if (args.at(i) == u"--seed")
            seed = args.at(i + 1).toUInt();
    }

    SystemClock clock;
    Random random;
    random.seedFromClock(clock);
    test::ScriptedDialogs dialogs;
    dialogs.inputs << QStringLiteral("Robin"); // the first run asks for a name
    SilentSound sound;
    CharacterService::Options characterOptions;
    characterOptions.characterDir =
        QDir(test::shippedAppDir()).filePath(QStringLiteral("characters"));
    characterOptions.silent = true;
    characterOptions.startPosition = MainCommands::kHome;
    CharacterService characters(clock, characterOptions);

    auto db = openProblemStore(appDir, random, dialogs);
    if (!db) {
        for (const auto &box : dialogs.asked)
            std::fprintf(stderr, "scripted-learner: %s\n", qPrintable(box.text));
        return 1;
    }
    Form1 form({appDir, *db, random, clock, dialogs, sound, characters});
    form.showMaximized();
    form.load();
    say(QStringLiteral("ready"));
    Learner learner(form, dialogs, seed);
    learner.begin();
    return app.exec();
}
