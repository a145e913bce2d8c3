/*
 * Turns events of the main window into requests to the character, changes to the TutorState and
 * signals for windows to open or the program to end. The text in txtPosition links the commands:
 * opening the editor can mark the character as out of place, and the next activation reads that
 * mark, moves the character home and sets it back to "Cal". Exit and its timer share m_endDue and
 * txtBye, so the program ends properly whichever of them finishes first. A change that cannot be
 * stored is reported through storeFailed and does not stop the command.
 */
#include "maincommands.h"

#include "clock.h"
#include "dialogs.h"
#include "random.h"
#include "sound.h"
#include "tutorstate.h"

#include <utility>

namespace nivra {

namespace {

QString text(const char *latin1)
{
    // Literals passed in must stay Latin-1: an accented letter saved as UTF-8 would come out as
    // two characters.
    return QString::fromLatin1(latin1);
}

} // namespace

MainCommands::MainCommands(TutorState &state, Dialogs &dialogs, Sound &sound, Clock &clock,
                           Random &random, QString popSound, QObject *parent)
    : QObject(parent), m_state(state), m_dialogs(dialogs), m_sound(sound), m_clock(clock),
      m_random(random), m_popSound(std::move(popSound))
{
}

// Doubles as the mark of an unanswered name box: firstRunWelcome compares the stored name with it,
// so a learner who types exactly this name is answered as if nothing had been entered.
const QString &MainCommands::firstRunName()
{
    static const QString name = QStringLiteral("Snaggle Snoot");
    return name;
}

// Hours 12 to 17 inclusive are afternoon: 17:59 still is, 18:00 is evening. The trailing space
// separates the name that follows.
QString MainCommands::greetingOpening(int hour)
{
    if (hour < 12)
        return text("Good morning ");
    if (hour <= 17)
        return text("Good afternoon ");
    return text("Good evening ");
}

// Keeps the same bounds as greetingOpening. Changing one alone would let a single greeting name
// two times of day.
QString MainCommands::greetingClosing(int hour)
{
    if (hour < 12)
        return text(" How are you this fine morning? ");
    if (hour <= 17)
        return text(" How are you this afternoon? ");
    return text(" How are you on this glorious evening? ");
}

// The name is woven in as given, so the caller passes it through literalSpeech first. Every hour
// below 12 counts as morning, so an Exit at 2 at night gets the morning text.
QString MainCommands::goodbye(int hour, const QString &name)
{
    if (hour < 12)
        return text("Goodbye  ") + name +
               text(".  Have a great day. It was fun playing with you this morning. Come back "
                    "soon to play Nivra Math.  You did a great job.");
    if (hour <= 17)
        return text("Goodbye  ") + name +
               text(".  Have a great afternoon. It was fun playing with you. Come back soon to "
                    "play Nivra Math.  You did a great job.");
    return text("Good night ") + name +
           text(". Sleep tight. Stay warm and dry until the fourth of July. And Don't forget to "
                "come back tomorrow and play Nivra Math");
}

void MainCommands::pop()
{
    m_sound.playSync(m_popSound);
}

// Failure is only signalled, not returned, so callers carry on with the new name on screen even
// when it was not stored.
void MainCommands::storeProfile()
{
    if (!m_state.data1().saveCurrentRow())
        Q_EMIT storeFailed(m_state.data1().lastError());
}

void MainCommands::greet()
{
    // "ks" is the placeholder name of an unused profile. restoreLearnerRecord at startup inserts
    // the same text, so a rebuilt record also leads to the first-run welcome.
    if (m_state.txtName.text() == QLatin1String("ks"))
        firstRunWelcome();
    else
        greetReturning();
}

void MainCommands::greetReturning()
{
    // Read once, so that opening and closing agree even when the hour changes between them.
    const int hour = m_clock.now().time().hour();
    m_character.show();
    m_character.play(QStringLiteral("greet"));
    m_character.speak(greetingOpening(hour) + literalSpeech(m_state.txtName.text()) +
                      greetingClosing(hour));
    m_character.setBalloonStyle(kBalloonStyle);
    m_character.speak(text("Lets get started learning math. To take the entire test, click on the "
                           "start test clowd, on the main control island.  Or choose a specific "
                           "test, by clicking the library cloud."));
}

void MainCommands::firstRunWelcome()
{
    m_character.show();
    m_character.setBalloonStyle(kBalloonStyle);
    m_character.play(QStringLiteral("greet"));
    m_character.speak(text("Welcome To Larkmoor Software's Nivra Math interactive math tutor.  My "
                           "name is Nivra."));
    m_character.speak(text("Please enter your name in the box that I have created for you."));
    m_character.moveTo(250, 200);
    m_character.play(QStringLiteral("GestureRight"));

    QString name = askName(text("Please Enter Your Name"), text(" Nivra Requests"));
    m_character.play(QStringLiteral("Write"));
    // A cancelled or empty box still ends the first run: storing any name but "ks" makes the next
    // greet treat the learner as a returning one.
    if (name.isEmpty())
        name = firstRunName();
    m_state.txtName.setText(name);
    storeProfile();

    if (m_state.txtName.text() == firstRunName()) {
        m_character.play(QStringLiteral("Announce"));
        m_character.speak(
            text("You did not enter your name.  I will call you Snaggle Snoot which in my language "
                 "stands for all knowing one. You may change this name in the future my clicking "
                 "on the name button located on the control island. You may now begin a test by "
                 "clicking on the start test button, or you may choose a specific library by "
                 "clicking on the library button. These buttons are located up behind me on the "
                 "control island.\""));
        m_state.txtName.setText(firstRunName());
        storeProfile();
        return;
    }
    m_character.speak(
        text("Thank so much ") + literalSpeech(name) +
        text(" . I have recorded your name into our system. You may change this name in the "
             "future my clicking on the options menu item. You may now begin a test by clicking "
             "on the start test cloud, or you may choose a specific library by clicking on the "
             "library cloud. These clouds are located up behind me on the control island."));
}

// Only an out-of-place mark in txtPosition moves the character. Once it reads "Cal" no row
// matches, so further activations just reseed the generator and keep a hidden character hidden.
void MainCommands::activate()
{
    m_random.seedFromClock(m_clock);
    // The menu entry for showing Nivra is visible exactly while hideNivra is in force, so it
    // serves as the record that the character should stay hidden.
    if (m_state.mnuShowNivraVisible())
        m_character.hide();

    struct Row
    {
        // The value of txtPosition this row answers; a null animation or speech is skipped, so
        // "Speaks" moves the character home without a word.
        const char *position;
        const char *animation;
        const char *speech;
    };
    static const Row rows[] = {
        {"Speaks", nullptr, nullptr},
        {"PositionTest", "Surprised", "Oops!, there I go again. Pardon me."},
        {"Position2", "Surprised",
         "Good grief! I am in the way again. There is just no place to float on this screen."},
        {"Position3", "Surprised", "Oops, sorry, I am in the way"},
        {"PositionAgents", "GetAttention", "Okay, lets get back to work."},
    };
    const QString position = m_state.get(TutorState::txtPosition);
    for (const Row &row : rows) {
        if (position != QLatin1String(row.position))
            continue;
        if (row.animation)
            m_character.play(text(row.animation));
        if (row.speech)
            m_character.speak(text(row.speech));
        m_character.moveTo(kHome.x(), kHome.y());
        // Clears the mark, so the apology is not repeated at the next activation, and lets
        // openEditorAside recognise a character at home.
        m_state.set(TutorState::txtPosition, QStringLiteral("Cal"));
        return;
    }
}

// Unlike the editor commands, this leaves txtPosition as it is.
void MainCommands::libraryCloud()
{
    m_character.stopAll();
    pop();
    m_character.moveTo(220, 150);
    Q_EMIT openLibrarySelection();
}

void MainCommands::editCloud()
{
    // The first text is for a character at home, the second for one not yet moved; either way it
    // ends up at (155, 245).
    openEditorAside("Oops, sorry, I'm in the way of the option buttons.",
                    "Goodness!, Look At Me, I'm in the way of the problem entry box.", {155, 245});
}

void MainCommands::editList()
{
    openEditorAside("Oops, sorry, I'm in the way of the calander.",
                    "Goodness!, Look At Me, I'm in the way of the number entry box.", {520, 50});
}

// Any txtPosition other than "Cal" or "txtPosition" opens the editor without apology or move, so a
// character already aside stays put.
void MainCommands::openEditorAside(const char *fromHome, const char *fromStart, QPoint aside)
{
    m_character.stopAll();
    m_state.restFxlabWord();
    pop();
    Q_EMIT openEditor();
    // The second test sees what the first wrote: at most one apology.
    const std::pair<const char *, const char *> apologies[] = {{"Cal", fromHome},
                                                               {"txtPosition", fromStart}};
    for (const auto &[position, speech] : apologies) {
        if (m_state.get(TutorState::txtPosition) != QLatin1String(position))
            continue;
        // From "Cal", the first pass writes "Position2"; the second then compares that with
        // "txtPosition" and skips.
        m_character.play(QStringLiteral("Surprised"));
        m_character.speak(text(speech));
        m_character.moveTo(aside.x(), aside.y());
        // activate looks for this value and brings the character home with its "Good grief!" line.
        m_state.set(TutorState::txtPosition, QStringLiteral("Position2"));
    }
}

QString MainCommands::askName(const QString &prompt, const QString &title)
{
    // A name goes into every greeting and heads every printed page: the box takes no more
    // than fits, and an answer from elsewhere is cut to the same length.
    return m_dialogs.inputBox(m_dialogParent, prompt, title, {}, MaxNameLength).left(MaxNameLength);
}

void MainCommands::renameLearner(bool withPop)
{
    m_character.stopAll();
    m_state.restFxlabWord();
    if (withPop)
        pop();
    m_character.moveTo(200, 175);
    m_character.speak(text("Welcome New Friend To Nivra Math.  Type in your name in the box that I "
                           "have provided for you."));
    m_character.play(QStringLiteral("GestureRight"));
    const QString name = askName(text("Enter Your Name Here"), text("Nivra's New Friend "));
    // A cancelled box, an empty answer and "0" all leave the stored name alone. The first run
    // differs: there "0" is accepted as a name.
    if (name.isEmpty() || name == QLatin1String("0"))
        return;
    // Stored at once, as the first run's name is: a program killed before Exit keeps it.
    m_state.txtName.setText(name);
    storeProfile();
    m_character.speak(text("Thank You ") + literalSpeech(name) +
                      text(". It will be fun learning math problems with you."));
    m_character.moveTo(kHome.x(), kHome.y());
}

void MainCommands::hideNivra()
{
    m_character.stop();
    m_character.hide();
    // Must go with the hiding: activate reads this flag, not the character itself.
    m_state.setMnuShowNivraVisible(true);
}

void MainCommands::showNivra()
{
    m_character.show();
    m_state.setMnuShowNivraVisible(false);
}

bool MainCommands::walkSetting(const QString &value)
{
    // What the learner left pending is stored, and its loss said, as at any move; the walk's
    // own values are only a reset: a problem deleted since the set was read passes silently.
    return m_state.data2().storeInEveryRow(m_state.txtElephant.column(), value);
}

// The order matters: the timer is requested first, the answers are reset, the profile is stored,
// and only then is txtBye set, which allows the program to end.
void MainCommands::exitProgram()
{
    m_character.show();
    m_character.stopAll();
    // Requested before the walk, so a message box left open there cannot put off the end
    // indefinitely.
    Q_EMIT endTimerRequested(kEndDelayMs);

    const QString unanswered = QStringLiteral("Unanswered");
    const QString name = literalSpeech(m_state.txtName.text());
    if (walkSetting(unanswered)) {
        m_character.play(QStringLiteral("Wave"));
        m_character.speak(goodbye(m_clock.now().time().hour(), name));
    } else {
        // The set could not be walked: reset every problem of the table instead.
        const QString why = m_state.data2().lastError();
        // The first error is copied before this, because the discard and the new query may replace
        // lastError. It is reported only if the second attempt fails too.
        m_state.data2().discardPending();
        // When the requery fails, the walk is not tried again, since there is no fresh set to
        // walk.
        if (!m_state.data2().requery(Query::wholeProblemTable()) || !walkSetting(unanswered))
            Q_EMIT storeFailed(why.isEmpty() ? m_state.data2().lastError() : why);
        m_character.play(QStringLiteral("Wave"));
        m_character.speak(text("Goodbye  ") + name +
                          text(".  It was fun playing with you. Come back soon to play Nivra "
                               "Math.  You did a great job."));
    }
    storeProfile();
    m_character.play(QStringLiteral("Hide"));
    // Set after the last store: from here on endTimerFired may end the program by itself.
    m_state.set(TutorState::txtBye, QStringLiteral("Bye"));
    // Covers a timer that fired while a box was open: it found no "Bye", only set m_endDue, and
    // left the ending to this line.
    if (m_endDue)
        Q_EMIT endProgram();
}

void MainCommands::endTimerFired()
{
    // Recorded before the test, so an Exit still in progress sees it when it reaches its own
    // check.
    m_endDue = true;
    if (m_state.get(TutorState::txtBye) == QLatin1String("Bye"))
        Q_EMIT endProgram();
}

} // namespace nivra
