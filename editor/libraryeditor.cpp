/*
 * Holds the editor's rules and the state of its controls, and reports each new state through
 * changed(). Handlers such as save() and edit() check that their control is usable, stop a running
 * tour through personActs() and pass on to a run method; the tour's bookmarks call the run methods
 * directly. The first record set carries the current problem with its unsaved changes, the second
 * follows it for the problem list, the third supplies the library names and the fourth looks up
 * and adds a name. Typed text goes into the pending row at once, and only Save stores it. load()
 * has to fill the sets before the handlers have anything to work on.
 */
#include "libraryeditor.h"

#include "database.h"
#include "dialogs.h"
#include "problemanswer.h"
#include "seed.h"
#include "transaction.h"
#include "tutorstate.h"

namespace nivra {

namespace {

using C = LibraryEditor::Control;

QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

// The column of Table2 each bound box shows.
QString columnOf(C box)
{
    // An empty name marks a control that is bound to no column; text() and boxEdited() test for
    // that.
    switch (box) {
    case C::txtWord:
        return QStringLiteral("num1");
    case C::txtWord2:
        return QStringLiteral("num2");
    case C::txtWordAnswer:
        return QStringLiteral("answer");
    case C::txtWeek:
        return QStringLiteral("week");
    case C::txtProblems:
        return QStringLiteral("problems");
    default:
        return {};
    }
}

bool limited(C box)
{
    return box == C::txtWord || box == C::txtWord2 || box == C::txtWordAnswer || box == C::txtWeek;
}

// A library box holding only blanks names no library: it is taken as empty.
bool noLibraryName(const QString &name)
{
    return name.trimmed().isEmpty();
}

// One row ties together the option button, the code stored in the type column, the core library's
// name and the sign. The lookups below all scan this table, so a kind of problem is described in
// one place.
struct Operation
{
    C option;
    const char *code;
    const char *library;
    QChar sign;
};

const Operation kOperations[] = {
    {C::optAdd, "add", "Addition", u'+'},
    {C::optSub, "sub", "Subtraction", u'-'},
    {C::optTimes, "time", "Multiplication", u'x'},
    {C::optDiv, "div", "Division", QChar(0x00F7)},
};

// Gives nullptr for a control that is no option, ControlCount included, which stands for no
// selection.
const Operation *operationOf(C option)
{
    for (const Operation &op : kOperations) {
        if (op.option == option)
            return &op;
    }
    return nullptr;
}

} // namespace

// The four sets share one database, which is what lets the transaction in runSave() cover both a
// new library and the problem. The controls start in the browsing state: boxes read-only, options,
// Save and Cancel off, Lock and Stop hidden.
LibraryEditor::LibraryEditor(Database &db, TutorState &main, Dialogs &dialogs,
                             CharacterService &characters, QObject *parent)
    : QObject(parent), m_main(main), m_dialogs(dialogs), m_data1(db), m_data2(db), m_data3(db),
      m_data4(db), m_agent1(characters)
{
    for (C box : {C::txtWord, C::txtWord2, C::txtWordAnswer, C::txtWeek, C::txtProblems})
        m_controls[box].readOnly = true;
    for (C c : {C::optAdd, C::optSub, C::optTimes, C::optDiv, C::cmdCancel, C::cmdSave})
        m_controls[c].enabled = false;
    m_controls[C::cmdLock].visible = false;
    m_controls[C::cmdStop].visible = false;
    connect(&m_agent1, &AgentConnection::bookmark, this, &LibraryEditor::bookmark);
    for (ProblemSource *set : {&m_data1, &m_data2})
        connect(set, &ProblemSource::rowRemoved, this, &LibraryEditor::tell);
    for (DataSource *set : {&m_data3, &m_data4})
        connect(set, &DataSource::rowRemoved, this, &LibraryEditor::tell);
}

LibraryEditor::~LibraryEditor() = default;

QString LibraryEditor::controlName(Control control)
{
    // Names are matched to the enumeration by position, so a control added there needs its name at
    // the same place here. ControlCount itself has no entry and must not be passed.
    static const char *const names[ControlCount] = {
        "txtWord", "txtWord2",  "txtWordAnswer", "txtWeek",  "txtProblems",
        "optAdd",  "optSub",    "optTimes",      "optDiv",   "List1",
        "List2",   "cmdFirst",  "cmdBack",       "cmdNext",  "cmdLast",
        "cmdExit", "cmdNew",    "cmdCancel",     "cmdSave",  "cmdEdit",
        "cmdLock", "cmdDelete", "cmdShowAll",    "cmdNivra", "cmdStop"};
    return latin(names[control]);
}

QString LibraryEditor::signForType(const QString &code)
{
    // The code has to match in letter case too. An unknown code gives an empty string, which
    // setSignByType() takes as a reason to keep the sign it has.
    for (const Operation &op : kOperations) {
        if (code == QLatin1String(op.code))
            return op.sign;
    }
    return {};
}

QString LibraryEditor::signForLibrary(const QString &library)
{
    for (const Operation &op : kOperations) {
        if (library == QLatin1String(op.library))
            return op.sign;
    }
    return {};
}

const QString &LibraryEditor::tourNarration()
{
    static const QString text = latin(
        "\\mrk=1\\Let me show you how to make your own math problems. First I click New, and the "
        "boxes are ready for a new problem. \\mrk=2\\Then I choose what kind of problem it is. "
        "This one will be multiplication. \\mrk=3\\Now I type the first number, 6, the second "
        "number, 6, and the answer, 36. When you leave a number box I work out the answer for "
        "you. \\mrk=4\\Every problem belongs to a library. I will put this one into a library "
        "called Nivra. If there is no library by that name yet, typing it makes a new one. "
        "\\mrk=5\\Now I click Save, and the problem is kept. \\mrk=6\\To take away a library and "
        "all of its problems, choose Delete Problem Library from the File menu. The four core "
        "libraries can never be deleted. \\mrk=7\\To change a problem, click Edit. \\mrk=8\\I "
        "change the first number to 10 and the answer to 60, and save it again. \\mrk=9\\When you "
        "are finished changing problems, click Lock, and nothing can be changed by mistake. That "
        "is all there is to it. Have fun making math problems!\\mrk=10\\");
    return text;
}

void LibraryEditor::set(Control c, bool ControlState::*field, bool value)
{
    // The field is a pointer to member, so one setter serves enabled, visible and readOnly. No
    // signal is sent here; callers emit changed() once their whole set of states is in place.
    m_controls[c].*field = value;
}

void LibraryEditor::enable(std::initializer_list<Control> controls, bool on)
{
    for (Control c : controls)
        set(c, &ControlState::enabled, on);
}

void LibraryEditor::tell(const QString &message)
{
    m_dialogs.messageBox(m_dialogParent, message, QStringLiteral("Nivra Math"),
                         Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
}

void LibraryEditor::moved(bool ok, ProblemSource &source)
{
    // A failure is only reported. The caller carries on, so what follows a call of this must cope
    // with a set that did not move.
    if (!ok)
        tell(source.lastError());
}

// Loading --------------------------------------------------------------------------------

void LibraryEditor::loadCharacter(const QString &name)
{
    // The character has to be loaded under its name before it can be fetched by that name.
    m_agent1.load(name, m_agent1.service().characterFile(name));
    m_character = m_agent1.character(name);
    m_character.setBalloonStyle(kBalloonStyle);
    m_character.show();
}

void LibraryEditor::genie()
{
    loadCharacter(QStringLiteral("genie"));
}

void LibraryEditor::merlin()
{
    loadCharacter(QStringLiteral("merlin"));
}

void LibraryEditor::peedy()
{
    loadCharacter(QStringLiteral("peedy"));
}

void LibraryEditor::robby()
{
    loadCharacter(QStringLiteral("robby"));
}

void LibraryEditor::load()
{
    // The name must match one of the four exactly; with another value no character is loaded here.
    m_txtAgent = m_main.txtAgent.text();
    if (m_txtAgent == u"genie")
        genie();
    else if (m_txtAgent == u"merlin")
        merlin();
    else if (m_txtAgent == u"robby")
        robby();
    else if (m_txtAgent == u"peedy")
        peedy();

    moved(m_data1.requery(Query::wholeProblemTable()), m_data1);
    moved(m_data2.requeryLike(m_data1), m_data2);
    for (DataSource *set : {&m_data3, &m_data4}) {
        if (!set->requery(Query::libraryList()))
            tell(set->lastError());
    }
    librariesReread();
    // The sign comes from the library of the first problem: "Addition" gives +, while a library of
    // the person's own gives none, and compose() then keeps the stored text.
    setSignByLibrary();
    compose();
    Q_EMIT changed();
}

void LibraryEditor::librariesReread()
{
    m_libraries.clear();
    m_data3.moveFirst();
    while (!m_data3.atEnd()) {
        m_libraries << m_data3.value(QStringLiteral("Chapter"));
        m_data3.moveNext();
    }
    m_data3.moveFirst();
    // The old index belonged to the old list. A caller that wants an entry selected sets it after
    // this call, as createLibrary() does.
    m_selectedLibrary = -1;
    Q_EMIT librariesChanged();
}

// Boxes, sign and problem text -----------------------------------------------------------

QString LibraryEditor::text(Control box) const
{
    const QString column = columnOf(box);
    return column.isEmpty() ? QString() : m_data1.value(column);
}

void LibraryEditor::setField(const QString &column, const QString &text)
{
    // Writing what the field already holds changes nothing in the row: Save stores only
    // what really changed.
    if (m_data1.value(column) != text)
        m_data1.setValue(column, text);
}

void LibraryEditor::setBox(Control box, const QString &text)
{
    setField(columnOf(box), text);
}

void LibraryEditor::boxEdited(Control box, const QString &text)
{
    // The test comes before personActs(), so a change reported for a read-only or unbound box
    // neither reaches the row nor stops the tour.
    if (columnOf(box).isEmpty() || m_controls[box].readOnly)
        return;
    personActs();
    setBox(box, limited(box) ? text.left(kBoxLength) : text);
}

void LibraryEditor::setSignByType()
{
    // A problem of unknown type leaves the last sign in force instead of clearing it.
    const QString sign = signForType(txtType());
    if (!sign.isEmpty())
        m_sign = sign;
}

void LibraryEditor::setSignByLibrary()
{
    const QString sign = signForLibrary(text(txtWeek));
    if (!sign.isEmpty())
        m_sign = sign;
}

void LibraryEditor::compose()
{
    // Without a sign the text would lose its operator; the stored text is kept instead.
    if (m_sign.isEmpty() || m_data1.atEnd())
        return;
    // The text is always built from the boxes, never typed. When it equals the stored text,
    // setField() writes nothing and browsing leaves the row unchanged.
    setBox(txtProblems, problemText(text(txtWord), m_sign, text(txtWord2), text(txtWordAnswer)));
}

// Keys and focus -------------------------------------------------------------------------

bool LibraryEditor::keyPressed(Control box, int key, const QString &keyText, const QString &before)
{
    // Keys that produce no text, such as the arrows or Shift, are no edit and change no state.
    if (keyText.isEmpty())
        return false;
    if (!m_controls[box].readOnly)
        personActs();
    // Edit alone leaves the browsing buttons on; the first key typed after it turns them off and
    // Save and Cancel on. While merely browsing, neither condition holds and a key changes nothing
    // here.
    if (m_controls[cmdSave].enabled || m_controls[cmdLock].visible)
        UnlockStuff();
    if (box == txtWeek && !before.isEmpty()) {
        // Type-ahead on what the box held before this key.
        const QString typed = before.toUpper();
        for (qsizetype i = 0; i < m_libraries.size(); ++i) {
            // With "Mul" in the box before this key, the first library starting with those
            // letters, such as "Multiplication", is selected; the key being pressed counts from
            // the next one on. Without a match the earlier selection stays.
            if (m_libraries.at(i).left(before.size()).toUpper() == typed) {
                m_selectedLibrary = int(i);
                break;
            }
        }
    }
    Q_EMIT changed();
    // Only Enter returns true, because its effect, moving the focus on, is already requested here.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Q_EMIT focusNextRequested();
        return true;
    }
    return false;
}

void LibraryEditor::focusLost(Control box)
{
    if (box == txtWord || box == txtWord2 || box == txtWordAnswer)
        computeAnswer();
    else if (box == txtWeek)
        lookupLibrary();
}

void LibraryEditor::computeAnswer()
{
    // While browsing the boxes show what is stored. An empty first number or a problem of no
    // known kind leaves the answer alone; else the box shows the answer Save would store, and
    // nothing when Save would refuse the numbers: an old answer never stays beside new numbers.
    if (m_controls[txtWord].readOnly || text(txtWord).isEmpty() || signForType(txtType()).isEmpty())
        return;
    setBox(txtWordAnswer, problemanswer::work(text(txtWord), text(txtWord2), txtType()).answer);
    Q_EMIT changed();
}

void LibraryEditor::lookupLibrary()
{
    // A library box merely clicked while browsing is no name being typed.
    if (m_controls[txtWeek].readOnly)
        return;
    const QString name = text(txtWeek).trimmed();
    if (name.isEmpty()) {
        // The focus is not pulled back: leaving the box again would ask again, without end.
        // Save and Cancel stay as the ways on and out.
        m_dialogs.messageBox(m_dialogParent, QStringLiteral("Please Enter A Library Name."),
                             QStringLiteral("Nivra Math"), Dialogs::Buttons::Ok,
                             Dialogs::Icon::Critical);
        // Browsing stays off and the box stays open, so the person can type a name straight away
        // or cancel.
        UnlockStuff();
        set(txtWeek, &ControlState::readOnly, false);
        Q_EMIT changed();
        return;
    }
    // Only the name is tidied; the library itself is made by the Save that keeps the problem.
    setBox(txtWeek, name);
    // Leaves the fourth set on the typed name, so that txtKo2() answers for it. Nothing is added
    // here.
    if (!m_data4.requery(Query::libraryLookup(name)))
        tell(m_data4.lastError());
    Q_EMIT changed();
}

QString LibraryEditor::addLibrary(const QString &name)
{
    // The three steps stop at the first that fails. No transaction is opened here: runSave() calls
    // this inside its own, and createLibrary() adds just the one row.
    if (!m_data4.addNew() || !m_data4.setValue(QStringLiteral("Chapter"), name) ||
        !m_data4.saveCurrentRow()) {
        // The reason is read first, because discarding and looking up again use the same set and
        // could replace it.
        const QString why = m_data4.lastError();
        m_data4.discardPending();
        m_data4.requery(Query::libraryLookup(name));
        // Callers take an empty string for success, so a failure without a text of its own still
        // has to return one.
        return why.isEmpty() ? QStringLiteral("The library %1 could not be made.").arg(name) : why;
    }
    return {};
}

// Options and editing states -------------------------------------------------------------

void LibraryEditor::UnlockStuff()
{
    // Despite its name this shuts the browsing controls and leaves Save and Cancel as the ways on.
    // The options and the read-only state of the boxes are not touched, and changed() is left to
    // the caller.
    enable({cmdFirst, cmdBack, cmdNext, cmdLast, cmdDelete, cmdNew, cmdExit, cmdEdit, cmdShowAll,
            List2},
           false);
    // Cancel is the way out of every edit, a change of the current problem included.
    enable({cmdSave, cmdCancel}, true);
}

bool LibraryEditor::editing() const
{
    // Save is enabled once something was typed or New was clicked, Lock is visible after Edit even
    // before a key is typed, and a pending new row counts whatever the buttons show.
    return m_controls[cmdSave].enabled || m_controls[cmdLock].visible || m_data1.newPending();
}

void LibraryEditor::personActs()
{
    // What the person does comes first: the tour stops rather than go on beside it, where its
    // steps would change whatever problem the person has moved to.
    if (m_controls[cmdStop].visible)
        stopTour();
}

void LibraryEditor::refused(Control box)
{
    // Save has already switched to the browsing buttons when its later checks fail, so this turns
    // them back and opens the options again for the correction. ControlCount as the box means the
    // focus stays where it is.
    UnlockStuff();
    enable({optAdd, optSub, optTimes, optDiv}, true);
    if (box != ControlCount)
        focus(box);
    Q_EMIT changed();
}

void LibraryEditor::browsingButtons()
{
    // This list must match the one in UnlockStuff(); a control named only there would stay
    // disabled after Save or Cancel.
    enable({cmdFirst, cmdBack, cmdNext, cmdLast, cmdDelete, cmdNew, cmdExit, cmdEdit, cmdShowAll,
            List2},
           true);
    enable({cmdSave, cmdCancel}, false);
}

void LibraryEditor::optionClicked(Control option)
{
    // Besides refusing a disabled option, this guards runOption(), which uses the table row
    // without testing it for null.
    if (!operationOf(option) || !m_controls[option].enabled)
        return;
    personActs();
    runOption(option);
}

void LibraryEditor::runOption(Control option)
{
    const Operation *op = operationOf(option);
    m_sign = op->sign;
    setField(QStringLiteral("type"), latin(op->code));
    // Save takes the type from this selection and not from the field written above, so the two are
    // set together. The answer is not worked out here; that happens when a number box loses the
    // focus.
    m_selectedOption = option;
    focus(txtWord);
    if (m_controls[cmdSave].enabled || m_controls[cmdLock].visible)
        UnlockStuff();
    Q_EMIT changed();
}

void LibraryEditor::newProblem()
{
    if (!m_controls[cmdNew].enabled)
        return;
    personActs();
    runNew();
}

void LibraryEditor::runNew()
{
    // Noted before addNew() leaves the row, so that Cancel can come back to it. It is -1 when
    // there is no row or the current one is itself an unsaved new problem, which has no place to
    // return to.
    m_keyBeforeNew =
        m_data1.atEnd() || m_data1.newPending() ? -1 : m_data1.keyAt(m_data1.position());
    m_data1.dropNew();
    if (!m_data1.addNew()) {
        tell(m_data1.lastError());
        return;
    }
    // A second New in a row must not record "New" as the mode to go back to, or Cancel would
    // restore the wrong one.
    if (m_txtLook != u"New")
        m_lookBeforeNew = m_txtLook;
    m_txtLook = QStringLiteral("New");
    // The library box is opened here but not in runEdit(): a new problem needs a library, an
    // existing one stays in its own.
    for (Control box : {txtWord, txtWord2, txtWordAnswer, txtWeek})
        set(box, &ControlState::readOnly, false);
    enable({optAdd, optSub, optTimes, optDiv}, true);
    UnlockStuff();
    focus(txtWord);
    Q_EMIT changed();
}

void LibraryEditor::edit()
{
    if (!m_controls[cmdEdit].enabled || !m_controls[cmdEdit].visible)
        return;
    if (m_data1.atEnd()) {
        m_dialogs.messageBox(m_dialogParent,
                             QStringLiteral("There is no problem here to change. Click New to "
                                            "make one."),
                             QStringLiteral("Nivra Math"), Dialogs::Buttons::Ok,
                             Dialogs::Icon::Information);
        return;
    }
    personActs();
    runEdit();
}

void LibraryEditor::runEdit()
{
    if (m_data1.atEnd())
        return;
    // The problem's own kind is what the options show and what Save keeps.
    m_selectedOption = ControlCount;
    // The selection was reset to ControlCount, so a problem whose code is not in the table ends up
    // with no option chosen, and Save then asks for one.
    for (const Operation &op : kOperations) {
        if (txtType() == QLatin1String(op.code))
            m_selectedOption = op.option;
    }
    setSignByType();
    for (Control box : {txtWord, txtWord2, txtWordAnswer})
        set(box, &ControlState::readOnly, false);
    enable({optAdd, optSub, optTimes, optDiv}, true);
    set(cmdEdit, &ControlState::visible, false);
    set(cmdLock, &ControlState::visible, true);
    // Both "Old" and "Shoot" let runSave() store the row. "Old", set by a finished Save, is kept;
    // any other mode becomes "Shoot".
    if (m_txtLook != u"Old")
        m_txtLook = QStringLiteral("Shoot");
    focus(txtWord);
    Q_EMIT changed();
}

void LibraryEditor::lock()
{
    if (!m_controls[cmdLock].enabled || !m_controls[cmdLock].visible)
        return;
    personActs();
    runLock();
}

void LibraryEditor::runLock()
{
    // Closes the number boxes and swaps Lock for Edit. What was typed is neither saved nor
    // dropped, and Save and Cancel keep their state. runSave() ends with this too.
    enable({optAdd, optSub, optTimes, optDiv}, false);
    for (Control box : {txtWord, txtWord2, txtWordAnswer})
        set(box, &ControlState::readOnly, true);
    set(cmdLock, &ControlState::visible, false);
    set(cmdEdit, &ControlState::visible, true);
    Q_EMIT changed();
}

void LibraryEditor::save()
{
    if (!m_controls[cmdSave].enabled)
        return;
    personActs();
    runSave();
}

void LibraryEditor::runSave()
{
    const QString name = m_main.txtName.text();
    // 1. A named library is fixed from here on.
    if (!noLibraryName(text(txtWeek)))
        set(txtWeek, &ControlState::readOnly, true);

    // 2. Both number boxes must hold a number. The answer is not the person's to get right:
    // it is worked out from the two numbers below.
    struct Line
    {
        Control box;
        QString speech;
    };
    // This form of the name is for speaking only, where text between backslashes can be a command,
    // as the marks in tourNarration() are. The message box takes the plain name.
    const QString spoken = literalSpeech(name);
    const Line lines[] = {
        {txtWord, latin("Hey ! ") + spoken +
                      latin(" Are you typing with your toe nails? That is "
                            "no number sport.")},
        {txtWord2, latin("Hey! ") + spoken + latin(" That is not a number buddy")},
    };
    // Checked while the editing buttons are still on, so a plain return leaves the person in the
    // edit, with the focus in the box at fault.
    for (const Line &line : lines) {
        if (problemanswer::isNumeric(text(line.box)))
            continue;
        m_character.play(QStringLiteral("Uncertain"));
        m_character.speak(line.speech);
        m_dialogs.messageBox(m_dialogParent,
                             latin("Hey, ") + name +
                                 latin(" you did not enter a number sport.  You can not make math "
                                       "problems without real numbers.  Go back and enter a "
                                       "number in the text box."),
                             QStringLiteral("Nivra Speaks"), Dialogs::Buttons::Ok,
                             Dialogs::Icon::Question);
        focus(line.box);
        Q_EMIT changed();
        return;
    }

    // 3. The browsing buttons.
    enable({optAdd, optSub, optTimes, optDiv}, false);
    // Done ahead of the remaining checks; each of those that fails calls refused(), which reverses
    // it.
    browsingButtons();

    // 4. A problem belongs to a library.
    if (noLibraryName(text(txtWeek))) {
        m_dialogs.messageBox(m_dialogParent,
                             latin("You Can't Save A Record Unless You Have A Library Name Entered "
                                   "In The Box.  Please Enter One Before Saving."),
                             QStringLiteral("Larkmoor Speaks"), Dialogs::Buttons::Ok,
                             Dialogs::Icon::Critical);
        refused(txtWeek);
        return;
    }
    const QString library = text(txtWeek).trimmed();

    // 5. The type from the selected option.
    const Control order[] = {optAdd, optSub, optDiv, optTimes};
    const Operation *op = nullptr;
    // With ControlCount selected no option matches, op stays null and the save is refused.
    for (Control option : order) {
        if (m_selectedOption == option)
            op = operationOf(option);
    }
    if (!op) {
        m_dialogs.messageBox(
            m_dialogParent, QStringLiteral("You must check an option box before saving"),
            QStringLiteral("Larkmoor Nivra Math"), Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
        refused(ControlCount);
        return;
    }

    // The answer, worked out from the two numbers in the one way the boxes show it.
    const problemanswer::Worked worked =
        problemanswer::work(text(txtWord), text(txtWord2), latin(op->code));
    // Still ahead of the transaction, so a refusal has nothing to undo. A fault in the second
    // number sends the focus to txtWord2, any other to txtWord.
    if (!worked.ok()) {
        m_dialogs.messageBox(m_dialogParent, worked.refusal, QStringLiteral("Nivra Math"),
                             Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
        refused(worked.fault == problemanswer::Worked::Second ? txtWord2 : txtWord);
        return;
    }

    // 6, 7. A new library and the problem are kept together or not at all. A library that
    // exists gives the problem its own spelling.
    Transaction transaction(m_data1.database(), QStringLiteral("editor_save"));
    // One way out for every failure inside the transaction: undo it, mark the rows in memory as
    // stale, look the library up again because its new row may just have been undone, then tell
    // and return to editing.
    const auto failed = [&](const QString &why) {
        if (transaction.isOpen())
            transaction.rollBack();
        m_data1.markStale();
        m_data4.requery(Query::libraryLookup(library));
        tell(why);
        refused(ControlCount);
    };
    if (!transaction.isOpen() || !m_data4.requery(Query::libraryLookup(library))) {
        // If the transaction never opened, the reason is the database's; otherwise it was the
        // lookup that failed.
        failed(transaction.isOpen() ? m_data4.lastError() : m_data1.database().lastError());
        return;
    }
    // An empty txtKo2() means the lookup found no such library, so it is made now, inside the
    // transaction. If storing the problem fails later, the library goes with it.
    if (txtKo2().isEmpty()) {
        if (const QString why = addLibrary(library); !why.isEmpty())
            return failed(why);
    }
    // If the lookup for "nivra" finds "Nivra", the problem is stored under "Nivra", so one library
    // does not split into two spellings.
    setBox(txtWeek, txtKo2().isEmpty() ? library : txtKo2());
    setField(QStringLiteral("type"), latin(op->code));
    setBox(txtWord, worked.first);
    setBox(txtWord2, worked.second);
    setBox(txtWordAnswer, worked.answer);
    m_sign = op->sign;
    // Composed last, because it reads the sign and the three boxes just written.
    compose();
    // The row is written only in one of these three modes, which runNew(), runSave() and runEdit()
    // set.
    const bool stores = m_txtLook == u"New" || m_txtLook == u"Old" || m_txtLook == u"Shoot";
    if (stores && !m_data1.saveCurrentRow())
        return failed(m_data1.lastError());
    if (!transaction.commit())
        return failed(m_data1.database().lastError());

    // 8. Both sets read again, still on the saved problem; the libraries listed afresh.
    const qint64 saved = m_data1.atEnd() ? -1 : m_data1.keyAt(m_data1.position());
    // The problem is already committed here, so a failure to read again is only reported and
    // nothing is rolled back.
    if (!m_data1.reread()) {
        tell(m_data1.lastError());
        Q_EMIT changed();
        return;
    }
    const int row = m_data1.rowOfKey(saved);
    // The rows may have shifted, so the problem is found by its key. If the key is not among them,
    // the last row is shown.
    moved(row >= 0 ? m_data1.moveToRow(row) : m_data1.moveLast(), m_data1);
    moved(m_data2.requeryLike(m_data1), m_data2);
    // From now on the problem counts as stored: a following Edit keeps this mode, and Save writes
    // the same row again.
    m_txtLook = QStringLiteral("Old");
    if (m_data3.requery(Query::libraryList()))
        librariesReread();
    runLock();
    setSignByType();
    m_character.play(QStringLiteral("Write"));
    focus(cmdNew);
    Q_EMIT changed();
}

void LibraryEditor::cancel()
{
    if (!m_controls[cmdCancel].enabled)
        return;
    personActs();
    runCancel();
}

void LibraryEditor::runCancel()
{
    // Nothing typed reaches the table: the new problem is dropped, a change forgotten.
    const bool wasNew = m_data1.newPending();
    // The key is read before the pending row is dropped. For a new problem it is -1, and
    // m_keyBeforeNew takes its place below.
    const qint64 shown = wasNew || m_data1.atEnd() ? -1 : m_data1.keyAt(m_data1.position());
    m_data1.dropNew();
    m_data1.discardPending();
    // Read again, so that only problems that still exist are landed on and listed.
    moved(m_data1.reread(), m_data1);
    bool landed = false;
    if (wasNew) {
        // The id in m_txtReturn2 is tried first. If it is not found and New was clicked on the
        // problem with key 12, the editor goes back to key 12, and to the first row if that
        // problem is gone as well.
        landed = m_data1.findFirstById(m_txtReturn2);
        m_txtLook = m_lookBeforeNew;
    }
    // Else back to the problem shown before, else the first.
    const int row = m_data1.rowOfKey(wasNew ? m_keyBeforeNew : shown);
    if (!landed)
        moved(row >= 0 ? m_data1.moveToRow(row) : m_data1.moveFirst(), m_data1);
    moved(m_data2.requeryLike(m_data1), m_data2);
    // Restores the full browsing state whichever way the edit began, since startTour() relies on
    // this to clear away both a new problem and a changed one.
    browsingButtons();
    enable({optAdd, optSub, optTimes, optDiv}, false);
    for (Control box : {txtWord, txtWord2, txtWordAnswer, txtWeek})
        set(box, &ControlState::readOnly, true);
    set(cmdLock, &ControlState::visible, false);
    set(cmdEdit, &ControlState::visible, true);
    navigated();
}

// Browsing -------------------------------------------------------------------------------

void LibraryEditor::navigated()
{
    // The sign has to be set before the text is composed. It comes from the type, so a
    // multiplication kept in the library "Nivra" still shows x.
    setSignByType();
    compose();
    Q_EMIT changed();
}

void LibraryEditor::first()
{
    if (!m_controls[cmdFirst].enabled)
        return;
    personActs();
    moved(m_data1.moveFirst(), m_data1);
    navigated();
}

void LibraryEditor::last()
{
    if (!m_controls[cmdLast].enabled)
        return;
    personActs();
    moved(m_data1.moveLast(), m_data1);
    navigated();
}

void LibraryEditor::back()
{
    if (!m_controls[cmdBack].enabled)
        return;
    personActs();
    // An empty set has no previous row, so the move is left out instead of being reported as a
    // failure.
    if (m_data1.rowCount() > 0)
        moved(m_data1.movePrevious(), m_data1);
    navigated();
}

void LibraryEditor::next()
{
    if (!m_controls[cmdNext].enabled)
        return;
    personActs();
    if (!m_data1.atEnd()) {
        // Past the last problem the set comes back to it.
        bool ok = m_data1.moveNext();
        // With five problems and the fifth shown, moveNext() runs past the end and moveLast()
        // returns to the fifth, so there is still a current problem.
        if (ok && m_data1.atEnd())
            ok = m_data1.moveLast();
        moved(ok, m_data1);
    }
    navigated();
}

void LibraryEditor::problemClicked(int row)
{
    // Choosing a problem in the list shows it, as navigation would, while browsing.
    if (!m_controls[cmdNext].enabled || row < 0 || row >= m_data2.rowCount())
        return;
    personActs();
    // The clicked row belongs to the list's set. It is translated through the key, because the
    // same row number in the first set need not be the same problem; a key no longer there gives a
    // negative row and nothing moves.
    const int at = m_data1.rowOfKey(m_data2.keyAt(row));
    if (at < 0)
        return;
    moved(m_data1.moveToRow(at), m_data1);
    navigated();
}

void LibraryEditor::requeryBoth(const Query &query)
{
    // The first set must be read before the second, which takes its query from it.
    moved(m_data1.requery(query), m_data1);
    moved(m_data2.requeryLike(m_data1), m_data2);
}

void LibraryEditor::libraryClicked(int row)
{
    if (!m_controls[List2].enabled || row < 0 || row >= m_libraries.size())
        return;
    personActs();
    const QString library = m_libraries.at(row);
    m_selectedLibrary = row;
    requeryBoth(Query::libraryProblems(library));
    // An empty first number is taken to mean that the library has no problems.
    if (text(txtWord).isEmpty()) {
        const Dialogs::Answer answer = m_dialogs.messageBox(
            m_dialogParent,
            QStringLiteral(
                "You have no math problems in this Library.  Would you like to add some?"),
            QStringLiteral("Nivra Math"), Dialogs::Buttons::YesNo, Dialogs::Icon::Critical);
        // The whole table comes back for either answer, so that a No does not leave the person in
        // an empty set.
        requeryBoth(Query::wholeProblemTable());
        if (answer == Dialogs::Answer::Yes) {
            runNew();
            // Must follow runNew(), because the name is written into the row that is current.
            setBox(txtWeek, library);
            focus(txtWord);
        }
    }
    setSignByLibrary();
    Q_EMIT changed();
}

void LibraryEditor::showAll()
{
    if (!m_controls[cmdShowAll].enabled)
        return;
    personActs();
    requeryBoth(Query::wholeProblemTable());
    Q_EMIT changed();
}

void LibraryEditor::exit()
{
    if (!m_controls[cmdExit].enabled)
        return;
    // Speech is stopped and the set closed before the window is asked to close. Once typing has
    // begun UnlockStuff() has disabled Exit, so the way out then leads through Save or Cancel.
    m_character.stopAll();
    m_data1.close();
    Q_EMIT closeRequested();
}

void LibraryEditor::deleteProblem()
{
    if (!m_controls[cmdDelete].enabled || m_data1.atEnd())
        return;
    personActs();
    const QString shown = text(txtProblems);
    const Dialogs::Answer answer = m_dialogs.messageBox(
        m_dialogParent,
        latin("Do you want to delete the problem ") + shown + latin(" from the library ") +
            text(txtWeek) + latin("?"),
        QStringLiteral("Nivra Math"), Dialogs::Buttons::YesNoDefaultNo, Dialogs::Icon::Warning);
    if (answer != Dialogs::Answer::Yes)
        return;
    if (!m_data1.deleteCurrent()) {
        tell(m_data1.lastError());
        return;
    }
    // Deleting the last row leaves the set past its end, so the new last row is shown. If no row
    // is left the set stays at its end and the boxes are empty.
    if (m_data1.atEnd() && m_data1.rowCount() > 0)
        moved(m_data1.moveLast(), m_data1);
    moved(m_data2.requeryLike(m_data1), m_data2);
    navigated();
}

void LibraryEditor::createLibrary()
{
    // Blanks around a name are no part of it: " Addition " is the core library.
    const QString name =
        m_dialogs
            .inputBox(m_dialogParent, QStringLiteral("Type the name of the new library."),
                      QStringLiteral("Create New Problem Library"))
            .trimmed();
    if (noLibraryName(name))
        return;
    if (name.size() > kBoxLength) {
        m_dialogs.messageBox(
            m_dialogParent,
            QStringLiteral("A library name can have at most %1 letters.").arg(kBoxLength),
            QStringLiteral("Nivra Math"), Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
        return;
    }
    // The lookup has to run before txtKo2() is asked, which otherwise would answer for an earlier
    // name.
    if (!m_data4.requery(Query::libraryLookup(name))) {
        tell(m_data4.lastError());
        return;
    }
    if (!txtKo2().isEmpty()) {
        m_dialogs.messageBox(
            m_dialogParent, latin("There already is a library called ") + txtKo2() + latin("."),
            QStringLiteral("Nivra Math"), Dialogs::Buttons::Ok, Dialogs::Icon::Information);
        return;
    }
    if (const QString why = addLibrary(name); !why.isEmpty()) {
        tell(why);
        return;
    }
    if (!m_data3.requery(Query::libraryList())) {
        tell(m_data3.lastError());
        return;
    }
    librariesReread();
    // Set after librariesReread(), which clears the selection. A name not found gives -1, which is
    // no selection.
    m_selectedLibrary = int(m_libraries.lastIndexOf(name));
    Q_EMIT changed();
}

void LibraryEditor::deleteLibrary()
{
    // Nothing is deleted here: the character explains and the window is asked to open the deletion
    // window. The tour's step 6 comes through here too.
    m_character.speak(
        latin("Double click on the list box to select the library you would like to delete."));
    Q_EMIT deleteLibraryRequested();
}

// The tour -------------------------------------------------------------------------------

void LibraryEditor::startTour()
{
    if (!m_controls[cmdNivra].visible)
        return;
    // The tour enters a problem of its own: what the person is typing is never dropped unasked.
    if (editing()) {
        const Dialogs::Answer answer = m_dialogs.messageBox(
            m_dialogParent,
            QStringLiteral("The tour puts away the problem you are working on, without saving "
                           "it. Start the tour?"),
            QStringLiteral("Nivra Math"), Dialogs::Buttons::YesNoDefaultNo,
            Dialogs::Icon::Question);
        if (answer != Dialogs::Answer::Yes)
            return;
        // After the Yes this drops a new problem or forgets a change, so the tour starts from the
        // browsing state.
        runCancel();
    }
    m_character.stop();
    set(cmdNivra, &ControlState::visible, false);
    set(cmdStop, &ControlState::visible, true);
    m_character.play(QStringLiteral("GetAttention"));
    // The speech drives the tour: its marks come back through bookmark(), which acts only while
    // Stop is visible, so the buttons are swapped beforehand.
    m_character.speak(tourNarration());
    Q_EMIT changed();
}

void LibraryEditor::stopTour()
{
    if (!m_controls[cmdStop].visible)
        return;
    // Only the speech and the buttons are reset. A problem the tour has begun stays in the boxes,
    // for the person to save or cancel.
    m_character.stopAll();
    set(cmdStop, &ControlState::visible, false);
    set(cmdNivra, &ControlState::visible, true);
    Q_EMIT changed();
}

void LibraryEditor::bookmark(int n)
{
    // A box the learner has open stays the only thing that acts: the tour's steps would change
    // the set under it or open a window over it.
    if (!m_controls[cmdStop].visible || m_dialogs.boxOpen())
        return;
    // The steps use the run methods, not the handlers behind the buttons: those call personActs(),
    // which would see Stop visible and end the tour at its own first step.
    switch (n) {
    case 1:
        // Every problem shown, so that the new one is the last of the set when it is saved.
        m_data1.dropNew();
        requeryBoth(Query::wholeProblemTable());
        runNew();
        break;
    case 2:
        runOption(optTimes);
        break;
    case 3:
        setBox(txtWord, QStringLiteral("6"));
        setBox(txtWord2, QStringLiteral("6"));
        setBox(txtWordAnswer, QStringLiteral("36"));
        break;
    case 4:
        setBox(txtWeek, QStringLiteral("Nivra"));
        // Called directly, because the tour writes the box without the focus ever leaving it.
        lookupLibrary();
        break;
    case 5:
        runSave();
        break;
    case 6:
        deleteLibrary();
        break;
    case 7:
        runEdit();
        break;
    case 8:
        // The second number is still 6 from step 3, so the problem becomes 10 x 6 with the answer
        // 60. runSave() works the answer out again in any case.
        setBox(txtWord, QStringLiteral("10"));
        setBox(txtWordAnswer, QStringLiteral("60"));
        runSave();
        break;
    case 9:
        // A successful save has already locked the boxes, so this then repeats the same state
        // without harm.
        runLock();
        break;
    // The last mark stands at the very end of the narration, so only the buttons are swapped and
    // no speech has to be stopped.
    case 10:
        set(cmdStop, &ControlState::visible, false);
        set(cmdNivra, &ControlState::visible, true);
        break;
    default:
        break;
    }
    Q_EMIT changed();
}

} // namespace nivra
