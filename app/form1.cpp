#include "form1.h"

#include "boxguard.h"
#include "clickguard.h"
#include "clock.h"
#include "database.h"
#include "dialogs.h"
#include "documentprinting.h"
#include "form1widgets.h"
#include "frmabout.h"
#include "frmagent.h"
#include "frmedit.h"
#include "frmprint.h"
#include "frmprogress.h"
#include "frmselctlibrary.h"
#include "frmspeaks.h"
#include "frmtest.h"
#include "printerpage.h"
#include "printsurface.h"
#include "random.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QtMath>
#include <QWindow>

namespace nivra {

namespace {

// Design rectangles in pixels of the 644 x 443 layout (9660 x 6645 twips, 15 to a pixel).
const QRect kIsland(56, 0, 550, 188);
const QRect kChapter(70, 8, 260, 28);
const QRect kCounters[4] = {
    {345, 36, 48, 28}, {411, 36, 48, 28}, {477, 36, 48, 28}, {543, 36, 48, 28}};
const QRect kClouds[CloudIsland::CloudCount] = {
    {68, 78, 128, 100}, {202, 78, 128, 100}, {336, 78, 128, 100}, {470, 78, 128, 100}};
// The problem, its feedback and the answer box in one column; the right or wrong picture
// beside the problem on their right, clear of the character's home on the left.
const QRect kProblem(196, 198, 340, 56);
const QRect kFeedback(196, 254, 340, 44);
const QRect kFeedbackPicture(544, 202, 92, 92);
const QRect kAnswer(284, 302, 164, 40);
const QRect kPad(200, 350, 420, 44);
// The button row starts left of the problem, clear of the character's home above it, so that
// each caption fits on one line at 16 px on the smallest screen.
const QRect kRepeat(24, 402, 254, 32);
const QRect kGiveUp(284, 402, 118, 32);
const QRect kTell(408, 402, 124, 32);
const QRect kExit(538, 402, 90, 32);
// The buttons' design font size; the help's text is never smaller than they are shown.
constexpr qreal kButtonFontPx = 12.5;

// Design rectangles where they stand on the screen.
QList<QRect> onScreen(const QList<QRect> &design, QPointF origin, qreal scale)
{
    QList<QRect> screen;
    for (const QRect &r : design)
        screen.append(QRectF(origin + QPointF(r.topLeft()) * scale, QSizeF(r.size()) * scale)
                          .toAlignedRect());
    return screen;
}

// What the learner must read while answering: the problem, the answer box and the result
// line. A balloon covers them only where the screen has no other room.
QList<QRect> mustRead(QPointF origin, qreal scale, bool problemShown, bool feedbackShown)
{
    QList<QRect> design{kAnswer};
    if (problemShown)
        design += kProblem;
    if (feedbackShown)
        design += {kFeedback, kFeedbackPicture};
    return onScreen(design, origin, scale);
}

// What the learner reads and clicks: a speech balloon stays off these, on the screen. The
// problem and the feedback count only while they show something.
QList<QRect> balloonObstacles(QPointF origin, qreal scale, bool problemShown, bool feedbackShown)
{
    QList<QRect> design(std::begin(kClouds), std::end(kClouds));
    design += QList<QRect>(std::begin(kCounters), std::end(kCounters));
    design += {kChapter, kPad, kRepeat, kGiveUp, kTell, kExit};
    return onScreen(design, origin, scale) + mustRead(origin, scale, problemShown, feedbackShown);
}

QString stripMnemonic(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

} // namespace

Form1::Form1(const Form1Services &services, QWidget *parent)
    : QMainWindow(parent), m_services(services), m_help(services.appDir)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Nivra Math 1.0"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // The window is black below its menu bar: the design surface fills it.
    resize(kDesignSize);

    m_data1 = new DataSource(services.db, this);
    m_data2 = new DataSource(services.db, this);
    m_state = new TutorState(*m_data1, *m_data2, this);
    m_agent1 = new AgentConnection(services.characters, this);
    // A character file that cannot be loaded, in this window or any other, is told in a box.
    services.characters.setFaultReporter([this](const QString &message) {
        m_services.dialogs.messageBox(this, message, QStringLiteral("Nivra Math"),
                                      Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
    });
    m_commands = new MainCommands(*m_state, services.dialogs, services.sound, services.clock,
                                  services.random,
                                  QDir(services.appDir).filePath(QStringLiteral("pop.wav")), this);
    m_commands->setDialogParent(this);
    m_testRun = new TestRun(*m_state, {}, services.random, services.clock, services.sound,
                            QDir(services.appDir).filePath(QStringLiteral("pop.wav")), this);
    // A progress window left open shows each answer and give-up as it is stored.
    connect(m_testRun, &TestRun::attemptRecorded, this, [this] {
        if (m_progress)
            m_progress->setReport(
                readProgressReport(m_services.db, m_services.clock.now().date()));
    });

    m_testSet = new TestSetCommands(*m_state, *m_testRun, services.dialogs, services.clock,
                                    services.random, this);
    m_testSet->setDialogParent(this);

    // The documents read the page of the printer the preview's surface composes for: load()
    // asks the printing system which that is.
    m_documents = new DocumentPrinting(
        *m_state, [this]() -> PreviewWindow & { return printPreview(); },
        PrintSurface::environmentPageSize(), this);

    m_returns = new ReturnWatch(this);
    // A double-click whose first click closes the window over this one does not click here.
    ClickGuard::installOnApplication();
    // No window closes, and so goes, while a box of its own waits for its answer.
    BoxGuard::installOnApplication();
    services.characters.setControlFinder(activeWindowControls);
    buildControls();
    buildMenus();

    connect(m_state, &TutorState::changed, this, &Form1::showField);
    connect(m_state, &TutorState::fxlabWordChanged, this, &Form1::showFeedback);
    connect(m_testRun, &TestRun::feedbackChanged, this, &Form1::showFeedback);
    connect(m_state, &TutorState::focusAnswerRequested, this, [this] { txtSpell->setFocus(); });
    connect(m_state, &TutorState::menusChanged, this, [this] {
        mnuShowNivra->setVisible(m_state->mnuShowNivraVisible());
        mnuHide->setVisible(!m_state->mnuShowNivraVisible());
    });
    connect(m_testRun, &TestRun::storeFailed, this, &Form1::reportStoreFailure);
    for (DataSource *ds : {m_data1, m_data2})
        connect(ds, &DataSource::rowRemoved, this, &Form1::reportStoreFailure);
    connect(m_commands, &MainCommands::storeFailed, this, &Form1::reportStoreFailure);
    connect(m_testSet, &TestSetCommands::storeFailed, this, &Form1::reportStoreFailure);
    connect(m_commands, &MainCommands::openLibrarySelection, this, &Form1::showLibrarySelection);
    connect(m_testSet, &TestSetCommands::openLibrarySelection, this, &Form1::showLibrarySelection);
    connect(m_testSet, &TestSetCommands::openBigTest, this, &Form1::showBigTest);
    connect(m_commands, &MainCommands::openEditor, this, &Form1::showLibraryEditor);
    connect(m_commands, &MainCommands::endTimerRequested, this, [this](int ms) {
        Timer2.setInterval(ms);
        Timer2.start();
    });
    connect(m_commands, &MainCommands::endProgram, this,
            [this] { QCoreApplication::exit(endStatus()); });
    connect(m_surface, &DesignSurface::mappingChanged, this, [this](QPointF origin, qreal scale) {
        m_services.characters.setScreenMapping(origin, scale);
        m_mapping = {origin, scale};
        updateBalloonObstacles();
        m_help.setTextPixelSize(qCeil(kButtonFontPx * scale));
    });

    // Time1 follows the clock from one whole second to the next.
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &Form1::tickTime);
    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer2.setSingleShot(true);
    connect(&Timer2, &QTimer::timeout, m_commands, &MainCommands::endTimerFired);
    tickTime();
}

Form1::~Form1()
{
    m_services.characters.setFaultReporter({});
    m_help.CloseHelp();
}

QString Form1::picture(const QString &file) const
{
    return QDir(m_services.appDir).filePath(QStringLiteral("pics/") + file);
}

void Form1::buildControls()
{
    m_surface = new DesignSurface(kDesignSize, this);
    m_surface->setObjectName(QStringLiteral("designSurface"));
    setCentralWidget(m_surface);

    auto named = [](QWidget *w, const char *name, const QString &accessible) {
        w->setObjectName(QString::fromLatin1(name));
        w->setAccessibleName(accessible);
    };

    FXImage1 = new PictureLabel;
    named(FXImage1, "FXImage1", QStringLiteral("Control island"));
    FXImage1->setPictureFile(picture(QStringLiteral("island.jpg")));
    m_surface->place(FXImage1, kIsland);
    connect(FXImage1, &PictureLabel::hovered, this, [this] {
        m_island.overIsland();
        showClouds();
    });

    lblChapter = new QLabel;
    named(lblChapter, "lblChapter", QStringLiteral("Library"));
    lblChapter->setAlignment(Qt::AlignCenter);
    lblChapter->setStyleSheet(QStringLiteral("color: #2B2140; font-weight: bold;"));
    lblChapter->setMouseTracking(true);
    lblChapter->installEventFilter(this);
    m_surface->place(lblChapter, kChapter, 16);

    const char *counterNames[4] = {"txtRight", "txtWrong", "txtTotal", "txtScore"};
    const char *counterTips[4] = {"Number Of Problems Answered Correctly",
                                  "Number Of Problems Answered Incorrectly",
                                  "Total Problems Asked So Far", "This Is Your Score"};
    QLineEdit **counters[4] = {&txtRight, &txtWrong, &txtTotal, &txtScore};
    for (int i = 0; i < 4; ++i) {
        auto *box = new QLineEdit;
        const QString tip = QString::fromLatin1(counterTips[i]);
        named(box, counterNames[i], tip);
        box->setToolTip(tip);
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        box->setAlignment(Qt::AlignCenter);
        box->setStyleSheet(
            QStringLiteral("QLineEdit { background: #FFFFFF; color: #2B2140; font-weight: bold;"
                           " border: 2px solid #2B2140; border-radius: 6px; }"));
        m_surface->place(box, kCounters[i], 17);
        *counters[i] = box;
    }

    const char *cloudNames[4] = {"FXImage2", "FXImage5", "FXImage3", "FXImage4"};
    const char *cloudTips[4] = {"Starts Math Test", "Choose a Library Chapter",
                                "Edit the math problem database", "Change your name."};
    PictureLabel **cloudFields[4] = {&FXImage2, &FXImage5, &FXImage3, &FXImage4};
    for (int i = 0; i < CloudIsland::CloudCount; ++i) {
        const auto cloud = CloudIsland::Cloud(i);
        auto *label = new PictureLabel;
        const QString tip = QString::fromLatin1(cloudTips[i]);
        named(label, cloudNames[i], tip);
        label->setToolTip(tip);
        label->setCursor(Qt::PointingHandCursor);
        label->setFocusPolicy(Qt::TabFocus);
        m_surface->place(label, kClouds[i]);
        connect(label, &PictureLabel::pressed, this, [this, cloud] {
            m_island.press(cloud);
            showCloud(cloud);
        });
        connect(label, &PictureLabel::released, this, [this, cloud] {
            m_island.release(cloud);
            showCloud(cloud);
        });
        connect(label, &PictureLabel::hovered, this, [this, cloud] {
            m_island.hover(cloud);
            showClouds();
        });
        m_clouds[i] = label;
        *cloudFields[i] = label;
    }
    showClouds();

    connect(FXImage2, &PictureLabel::clicked, this, [this] {
        if (!bigTestHolds())
            m_testRun->startTest();
    });
    connect(FXImage5, &PictureLabel::clicked, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_commands->libraryCloud();
        QApplication::restoreOverrideCursor();
    });
    connect(FXImage3, &PictureLabel::clicked, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_commands->editCloud();
        QApplication::restoreOverrideCursor();
    });
    connect(FXImage4, &PictureLabel::clicked, this, [this] { m_commands->renameLearner(true); });

    pod1 = new QLabel;
    named(pod1, "pod1", QStringLiteral("Problem"));
    pod1->setAlignment(Qt::AlignCenter);
    pod1->setStyleSheet(QStringLiteral("color: #7EC8F2; font-weight: bold;"));
    m_surface->place(pod1, kProblem, 34);

    fxlabWord = new FeedbackLabel;
    named(fxlabWord, "fxlabWord", QStringLiteral("Feedback"));
    m_surface->place(fxlabWord, kFeedback, 28);

    picFeedback = new FeedbackPicture;
    picFeedback->setObjectName(QStringLiteral("picFeedback"));
    m_surface->place(picFeedback, kFeedbackPicture);
    picFeedback->hide();

    txtSpell = new QLineEdit;
    named(txtSpell, "txtSpell", QStringLiteral("Your answer"));
    txtSpell->setAlignment(Qt::AlignCenter);
    txtSpell->setMaxLength(MaxAnswerLength);
    // Black with cyan bold 12-point text, framed so a child finds it.
    txtSpell->setStyleSheet(
        QStringLiteral("QLineEdit { background: #000000; color: #00FFFF; font-weight: bold;"
                       " border: 3px solid #7EC8F2; border-radius: 8px; }"
                       "QLineEdit:focus { border-color: #FFC93C; }"));
    m_surface->place(txtSpell, kAnswer, 22);
    txtSpell->installEventFilter(this);
    connect(txtSpell, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString rewritten = m_testRun->answerEdited(text);
        if (rewritten != text) {
            txtSpell->setText(rewritten);
            txtSpell->setCursorPosition(int(rewritten.size()));
            return;
        }
        m_state->set(TutorState::txtSpell, text);
    });

    Mh3dFrame1 = new PictureLabel;
    named(Mh3dFrame1, "Mh3dFrame1", QStringLiteral("Digit pad"));
    Mh3dFrame1->setPictureFile(picture(QStringLiteral("pad.jpg")));
    m_surface->place(Mh3dFrame1, kPad);
    connect(Mh3dFrame1, &PictureLabel::hovered, this, [this] { m_testRun->digitPad().leave(); });
    DigitPad &pad = m_testRun->digitPad();
    for (int d = 0; d < DigitPad::kDigits; ++d) {
        auto *key = new DigitKey;
        named(key, DigitPad::labelName(d).toLatin1().constData(), QString::number(d));
        key->setCursor(Qt::PointingHandCursor);
        m_surface->place(key, QRect(kPad.x() + 4 + 41 * d, kPad.y() + 4, 40, 36), 20);
        connect(key, &DigitKey::pressed, this, [&pad, d] { pad.press(d); });
        connect(key, &DigitKey::released, this, [&pad, d] { pad.release(d); });
        connect(key, &DigitKey::clicked, this, [&pad, d] { pad.click(d); });
        connect(key, &DigitKey::hovered, this, [&pad, d] { pad.hover(d); });
        digitKeys[size_t(d)] = key;
        showDigit(d);
    }
    connect(&pad, &DigitPad::keyChanged, this, &Form1::showDigit);

    auto button = [&](QPushButton *&field, const char *name, const char *caption, QRect rect) {
        field = new QPushButton(QString::fromLatin1(caption));
        named(field, name, stripMnemonic(field->text()));
        field->setStyleSheet(islandButtonStyle());
        field->setCursor(Qt::PointingHandCursor);
        m_surface->place(field, rect, kButtonFontPx);
    };
    button(cmdRepeat, "cmdRepeat", "&Ask Nivra To Repeat Problem", kRepeat);
    button(cmdShow, "cmdShow", "I &Give Up", kGiveUp);
    button(Command3, "Command3", "&Tell Nivra", kTell);
    button(Command1, "Command1", "E&xit", kExit);
    connect(cmdRepeat, &QPushButton::clicked, this, [this] {
        if (!bigTestHolds())
            m_testRun->repeat();
    });
    connect(cmdShow, &QPushButton::clicked, this, [this] {
        if (!bigTestHolds())
            m_testRun->giveUp();
    });
    connect(Command3, &QPushButton::clicked, this, [this] {
        if (!bigTestHolds())
            m_testRun->checkAnswer();
    });
    connect(Command1, &QPushButton::clicked, this, &Form1::exitProgram);

    for (TutorState::Field f : {TutorState::lblChapter, TutorState::pod1, TutorState::txtRight,
                                TutorState::txtWrong, TutorState::txtTotal, TutorState::txtScore})
        showField(f);
    showFeedback();
}

void Form1::buildMenus()
{
    auto action = [this](QMenu *menu, const char *name, const char *caption) {
        QAction *a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    mnuOpen = action(file, "mnuOpen", "Open A Problem Library");
    file->addSeparator();
    mnuResults = action(file, "mnuResults", "Print Test Results");
    file->addSeparator();
    mnuPrintList = action(file, "mnuPrintList", "Print List Of Currently Displayed Test Problems");
    mnuAnswerSheets = action(file, "mnuAnswerSheets", "Print Test Sheets");
    file->addSeparator();
    QMenu *flash = file->addMenu(QStringLiteral("Print Flashcards"));
    flash->setObjectName(QStringLiteral("mnuFlashMenu"));
    mnuFlash = flash->menuAction();
    mnuFlash->setObjectName(QStringLiteral("mnuFlash"));
    mnuSide1 = action(flash, "mnuSide1", "Print Side One Of Flashcards");
    mnuSide2 = action(flash, "mnuSide2", "Print Side Two Of Flash Cards");
    file->addSeparator();
    mnuSpeaks = action(file, "mnuSpeaks", "Open Nivra Speaks Window");
    file->addSeparator();
    mnuTest = action(file, "mnuTest", "Take The Big Test");
    file->addSeparator();
    mnuEnd = action(file, "mnuEnd", "End");

    QMenu *library = menuBar()->addMenu(QStringLiteral("&Library"));
    library->setObjectName(QStringLiteral("mnuLibrary"));
    mnuSelectLibrary = action(library, "mnuSelectLibrary", "Select Library");
    library->addSeparator();
    mnuEditList = action(library, "mnuEditList", "Edit Math Problem Libraries");

    QMenu *options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("mnuOptions"));
    mnuChangeNivra = action(options, "mnuChangeNivra", "Change Nivra's Appearance");
    options->addSeparator();
    mnuHide = action(options, "mnuHide", "Hide Nivra");
    mnuShowNivra = action(options, "mnuShowNivra", "Show Nivra");
    mnuShowNivra->setVisible(false);
    options->addSeparator();
    mnuThisTest = action(options, "mnuThisTest", "Review Problems Missed In This Test");
    options->addSeparator();
    mnuFriend = action(options, "mnuFriend", "Change Friend's Name");
    mnuChangeLearner = action(options, "mnuChangeLearner", "Change Learner");
    options->addSeparator();
    mnuProgress = action(options, "mnuProgress", "Show Progress");
    // A small flat button in the menu bar's corner, far from the island and the digit pad.
    cmdProgress = new QPushButton(QStringLiteral("Progress"));
    cmdProgress->setObjectName(QStringLiteral("cmdProgress"));
    cmdProgress->setToolTip(QStringLiteral("For parents: what your child knows and keeps missing"));
    cmdProgress->setFocusPolicy(Qt::NoFocus);
    cmdProgress->setFlat(true);
    menuBar()->setCornerWidget(cmdProgress, Qt::TopRightCorner);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    mnuContents = action(help, "mnuContents", "Contents");
    help->addSeparator();
    mnuAbout = action(help, "mnuAbout", "About");

    connect(mnuOpen, &QAction::triggered, m_testSet, &TestSetCommands::openLibrary);
    connect(mnuThisTest, &QAction::triggered, this, [this] {
        if (!bigTestHolds())
            m_testSet->reviewMissed();
    });
    connect(mnuSelectLibrary, &QAction::triggered, m_testSet, &TestSetCommands::selectLibrary);
    connect(mnuTest, &QAction::triggered, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_testSet->takeBigTest();
        QApplication::restoreOverrideCursor();
    });
    connect(mnuResults, &QAction::triggered, m_documents, &DocumentPrinting::printTestResults);
    connect(mnuPrintList, &QAction::triggered, m_documents, &DocumentPrinting::printProblemList);
    connect(mnuAnswerSheets, &QAction::triggered, m_documents, &DocumentPrinting::printTestSheets);
    connect(mnuSide1, &QAction::triggered, this,
            [this] { m_documents->printFlashcards(FlashcardSide::Problems); });
    connect(mnuSide2, &QAction::triggered, this,
            [this] { m_documents->printFlashcards(FlashcardSide::Answers); });
    connect(mnuEditList, &QAction::triggered, m_commands, &MainCommands::editList);
    connect(mnuSpeaks, &QAction::triggered, this, &Form1::showStoryWindow);
    connect(mnuChangeNivra, &QAction::triggered, this, &Form1::showCharacterChoice);
    connect(mnuEnd, &QAction::triggered, this, &Form1::exitProgram);
    connect(mnuHide, &QAction::triggered, m_commands, &MainCommands::hideNivra);
    connect(mnuShowNivra, &QAction::triggered, m_commands, &MainCommands::showNivra);
    connect(mnuFriend, &QAction::triggered, this, [this] { m_commands->renameLearner(false); });
    connect(mnuChangeLearner, &QAction::triggered, this, [this] {
        // Once Exit has begun the program ends as asked.
        if (m_state->get(TutorState::txtBye) != QLatin1String("Bye"))
            m_changeLearner = true;
        exitProgram();
    });
    connect(mnuContents, &QAction::triggered, this, [this] { m_help.ShowHelpContents(); });
    connect(mnuAbout, &QAction::triggered, this, &Form1::showAbout);
    connect(mnuProgress, &QAction::triggered, this, &Form1::showProgress);
    connect(cmdProgress, &QPushButton::clicked, this, &Form1::showProgress);
}

void Form1::load()
{
    // Reading the icon and asking the printing system for its page wait until the window has
    // first been painted (see main()); neither is in its first picture.
    setWindowIcon(QIcon(picture(QStringLiteral("nivra.png"))));
    m_documents->setMainPage(currentPrinterPageSize());
    m_help.SetupHelp(this);
    m_state->set(TutorState::Date1, QString());
    m_state->set(TutorState::Date1,
                 QLocale(QLocale::English)
                     .toString(m_services.clock.now().date(), QStringLiteral("MMMM d, yyyy")));
    m_services.random.seedFromClock(m_services.clock);
    if (!m_data2->requery(Query::startupSet()))
        reportStoreFailure(m_data2->lastError());
    if (!m_data1->requery(Query::profileSource()))
        reportStoreFailure(m_data1->lastError());

    const QString agent = m_state->txtAgent.text();
    if (agent == QLatin1String("robby"))
        robby();
    else if (agent == QLatin1String("merlin"))
        merlin();
    else if (agent == QLatin1String("peedy"))
        peedy();
    else if (agent == QLatin1String("genie"))
        bert();
    m_commands->greet();
}

void Form1::loadCharacter(const QString &name, bool balloonVisible)
{
    m_agent1->load(name, m_services.characters.characterFile(name));
    m_character = m_agent1->character(name);
    if (!balloonVisible)
        m_character.setBalloonVisible(false);
    m_commands->setCharacter(m_character);
    m_testRun->setCharacter(m_character);
    m_testSet->setCharacter(m_character);
    m_documents->setCharacter(m_character);
}

void Form1::bert()
{
    loadCharacter(QStringLiteral("genie"), true);
}

void Form1::merlin()
{
    loadCharacter(QStringLiteral("merlin"), false);
}

void Form1::peedy()
{
    loadCharacter(QStringLiteral("peedy"), false);
}

void Form1::robby()
{
    loadCharacter(QStringLiteral("robby"), false);
}

void Form1::updateBalloonObstacles()
{
    // The character choice covers the island: its four stand and speak over it alone.
    if (m_agentChoice && m_agentChoice->isVisible()) {
        m_services.characters.setBalloonObstacles(m_agentChoice->lineUpInSight(), {});
        return;
    }
    const bool problem = !pod1->text().isEmpty();
    const bool feedback = fxlabWord->isVisible() && !fxlabWord->text().isEmpty();
    m_services.characters.setBalloonObstacles(
        balloonObstacles(m_mapping.first, m_mapping.second, problem, feedback),
        mustRead(m_mapping.first, m_mapping.second, problem, feedback));
}

void Form1::showField(TutorState::Field field)
{
    const QString value = m_state->get(field);
    switch (field) {
    case TutorState::lblChapter:
        lblChapter->setText(value);
        lblChapter->setAccessibleName(value.isEmpty() ? QStringLiteral("Library") : value);
        break;
    case TutorState::pod1:
        pod1->setText(value);
        pod1->setAccessibleName(value.isEmpty() ? QStringLiteral("Problem") : value);
        updateBalloonObstacles();
        break;
    case TutorState::txtRight:
        txtRight->setText(value);
        break;
    case TutorState::txtWrong:
        txtWrong->setText(value);
        break;
    case TutorState::txtTotal:
        txtTotal->setText(value);
        break;
    case TutorState::txtScore:
        txtScore->setText(value);
        break;
    case TutorState::txtSpell:
        if (txtSpell->text() != value)
            txtSpell->setText(value);
        break;
    case TutorState::fxlabWord:
        showFeedback();
        break;
    default:
        break;
    }
}

void Form1::showFeedback()
{
    fxlabWord->setText(m_state->get(TutorState::fxlabWord));
    fxlabWord->setVisible(m_state->fxlabWordVisible());
    updateBalloonObstacles();
    FeedbackLabel::Mood mood = FeedbackLabel::Mood::Plain;
    switch (m_testRun->feedback()) {
    case TestRun::Feedback::Right:
        mood = FeedbackLabel::Mood::Right;
        break;
    case TestRun::Feedback::Wrong:
        mood = FeedbackLabel::Mood::Wrong;
        break;
    case TestRun::Feedback::Answer:
        mood = FeedbackLabel::Mood::Answer;
        break;
    case TestRun::Feedback::None:
        break;
    }
    fxlabWord->setEffect(m_state->fxlabWordEffect(), mood);
    // The picture goes with the words: hidden while the learner types the next answer, gone
    // when a new test starts.
    const bool shown = m_state->fxlabWordVisible() && !fxlabWord->text().isEmpty();
    picFeedback->setMood(shown ? mood : FeedbackLabel::Mood::Plain);
}

void Form1::showCloud(CloudIsland::Cloud cloud)
{
    m_clouds[cloud]->setPictureFile(picture(m_island.picture(cloud)));
}

void Form1::showClouds()
{
    for (int c = 0; c < CloudIsland::CloudCount; ++c)
        showCloud(CloudIsland::Cloud(c));
}

void Form1::showDigit(int digit)
{
    const DigitPad::Key &key = m_testRun->digitPad().key(digit);
    digitKeys[size_t(digit)]->setLook(key.bevel, key.foreColor, key.caption);
}

void Form1::tickTime()
{
    const QTime now = m_services.clock.now().time();
    m_state->set(TutorState::Time1, now.toString(QStringLiteral("hh:mm:ss")));
    Timer1.start(1000 - now.msec());
}

void Form1::exitProgram()
{
    // Once the goodbye is under way the end is set: pressed again, Exit would put it off.
    if (m_state->get(TutorState::txtBye) == QLatin1String("Bye"))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_commands->exitProgram();
}

void Form1::showAbout()
{
    showAboutOver(this);
}

void Form1::showAboutOver(QWidget *opener)
{
    if (!m_about)
        m_about = new frmAbout(m_services.appDir, this);
    // Asked for from the maximised editor, it stays above the editor, not only above this one.
    if (!m_about->isVisible() && m_about->winId())
        m_about->windowHandle()->setTransientParent(opener->windowHandle());
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

frmPrint &Form1::printPreview()
{
    if (!m_print) {
        m_print = new frmPrint(*m_state, m_services.dialogs, *this, this);
        m_print->installEventFilter(this);
    }
    return *m_print;
}

void Form1::showLibrarySelection()
{
    if (!m_library) {
        m_library = new frmSelctLibrary({*m_state, m_services.characters, m_services.dialogs,
                                         m_services.clock, m_services.random},
                                        this);
        // Closed, the window's layout gives the character back to the main window's.
        connect(m_library, &QObject::destroyed, m_surface, &DesignSurface::announceMapping);
        m_library->load();
    }
    m_library->showOnScreen();
}

frmSelctLibrary *Form1::librarySelection() const
{
    return m_library;
}

void Form1::showLibraryEditor()
{
    if (!m_editor) {
        m_editor =
            new frmEdit({*m_state, m_services.db, m_services.characters, m_services.dialogs}, this);
        // Closed, the editor's layout gives the character back to the main window's.
        connect(m_editor, &QObject::destroyed, m_surface, &DesignSurface::announceMapping);
        connect(m_editor, &frmEdit::helpRequested, this, [this] { m_help.ShowHelpContents(); });
        connect(m_editor, &frmEdit::aboutRequested, this, [this] { showAboutOver(m_editor); });
        m_editor->installEventFilter(this);
        m_editor->load();
    }
    m_editor->showOnScreen();
}

frmEdit *Form1::libraryEditor() const
{
    return m_editor;
}

void Form1::showBigTest()
{
    if (!m_bigTest) {
        m_bigTest =
            new frmTest(*m_state, m_services.characters, m_services.clock, *m_documents, this);
        m_bigTest->installEventFilter(this);
    }
    m_bigTest->show();
    m_bigTest->raise();
    m_bigTest->activateWindow();
}

frmTest *Form1::bigTest() const
{
    return m_bigTest;
}

bool Form1::bigTestHolds()
{
    if (!m_bigTest || m_bigTest->logic().isClosed())
        return false;
    if (m_bigTest->isVisible()) {
        m_bigTest->raise();
        m_bigTest->activateWindow();
    }
    return true;
}

void Form1::showCharacterChoice()
{
    if (!m_agentChoice) {
        // What the character was still saying would speak over the line-up: it stops, as
        // for the story window, and comes to its place at once.
        m_character.stopAll();
        m_agentChoice = new frmAgent(*m_state, m_services.characters, this);
        connect(m_agentChoice, &frmAgent::storeFailed, this, &Form1::reportStoreFailure);
    }
    m_agentChoice->show();
    m_agentChoice->raise();
    m_agentChoice->activateWindow();
}

frmAgent *Form1::characterChoice() const
{
    return m_agentChoice;
}

void Form1::showStoryWindow()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_character.show();
    m_character.stopAll();
    if (!m_speaks) {
        m_speaks = new frmSpeaks(
            *m_state, m_services.characters, [this]() -> PreviewWindow & { return printPreview(); },
            this);
        m_speaks->installEventFilter(this);
    }
    m_speaks->showOnScreen();
    m_state->restFxlabWord();
    m_state->set(TutorState::txtPosition, QStringLiteral("Speaks"));
    QApplication::restoreOverrideCursor();
}

frmSpeaks *Form1::storyWindow() const
{
    return m_speaks;
}

void Form1::showProgress()
{
    if (!m_progress) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QDate today = m_services.clock.now().date();
        m_progress = new frmProgress(
            readProgressReport(m_services.db, today), m_state->txtName.text(), today,
            [this]() -> PreviewWindow & { return printPreview(); }, this);
        // The parents read without the character talking over them or covering the window;
        // it comes back with the main window unless the learner had hidden it, before it
        // announces a practice.
        m_character.stopAll();
        m_character.hide();
        m_characterAway = true;
        connect(m_progress, &frmProgress::practiseRequested, this,
                [this](const QList<qint64> &problems) {
            if (bigTestHolds()) {
                bringCharacterBack();
                return;
            }
            m_testSet->practiseMostMissed(problems, [this] { bringCharacterBack(); });
        });
        connect(m_progress, &frmProgress::closed, this, [this] {
            bringCharacterBack();
            show();
            raise();
            activateWindow();
        });
        QApplication::restoreOverrideCursor();
    }
    m_progress->showOnScreen();
}

void Form1::bringCharacterBack()
{
    if (!std::exchange(m_characterAway, false))
        return;
    if (!m_state->mnuShowNivraVisible())
        m_character.show();
}

frmProgress *Form1::progressWindow() const
{
    return m_progress;
}

QWidget *Form1::openerWindow(PreviewOpener opener)
{
    if (opener == PreviewOpener::Progress && m_progress)
        return m_progress;
    if (opener == PreviewOpener::Speaks && m_speaks)
        return m_speaks;
    if (opener == PreviewOpener::Test && m_bigTest)
        return m_bigTest;
    return this;
}

void Form1::showOpener(PreviewOpener opener)
{
    QWidget *window = openerWindow(opener);
    if (window == m_speaks) {
        m_speaks->showOnScreen();
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void Form1::reportStoreFailure(const QString &message)
{
    m_services.dialogs.messageBox(this, message, QStringLiteral("Nivra Math"), Dialogs::Buttons::Ok,
                                  Dialogs::Icon::Warning);
}

bool Form1::characterAway() const
{
    for (const QWidget *w : {static_cast<QWidget *>(m_editor), static_cast<QWidget *>(m_bigTest),
                             static_cast<QWidget *>(m_speaks), static_cast<QWidget *>(m_print)}) {
        if (w && w->isVisible())
            return true;
    }
    return false;
}

void Form1::comeBackLater()
{
    // Once the closed window is gone: without a window manager nothing gives any window the
    // focus back; with one, the window it chose keeps it.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !isMinimized() && !characterAway() && !QApplication::activeWindow())
            activateWindow();
    });
}

bool Form1::event(QEvent *event)
{
    // Closing one of the window's own boxes is not coming back to it, nor is the platform
    // passing activation here while a window that moved the character aside is still open,
    // nor the windows going as the program ends, while the character says goodbye.
    if (event->type() == QEvent::WindowActivate) {
        // Windows that kept the balloon off their own controls are left behind.
        updateBalloonObstacles();
        if (m_returns->takeReturn() && !characterAway() &&
            m_state->get(TutorState::txtBye) != QLatin1String("Bye"))
            m_commands->activate();
    }
    return QMainWindow::event(event);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->isWindow())
        comeBackLater();
    // The preview stays above the window it was opened from (the Big Test, the story or the
    // progress window stay open beneath it), not only above this one.
    // The event's kind first: a window being destroyed is no frmPrint any more, and the
    // pointer's comparison would cast it to one.
    if (event->type() == QEvent::Show && watched == m_print && m_print->windowHandle()) {
        const QWidget *opener = openerWindow(previewOpenerNamed(m_print->txtShowText()));
        m_print->windowHandle()->setTransientParent(opener->windowHandle());
    }
    if (watched == lblChapter && event->type() == QEvent::MouseMove) {
        m_island.overChapter();
        showCloud(CloudIsland::Start);
    } else if (watched == txtSpell && event->type() == QEvent::KeyPress) {
        const auto *press = static_cast<QKeyEvent *>(event);
        const int key = press->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (!(enter && bigTestHolds()))
            m_testRun->keyPressed(key, press->text());
        if (enter)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    m_surface->announceMapping();
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Closing the main window (its frame, Alt+F4, the window manager) leaves the program by
    // Exit, whatever else is open: the help viewer and the other windows go (a window with no
    // way out but its own command is hidden), the set and the profile are stored, and the
    // character says goodbye from this window until the end timer ends the program. Closed
    // outright, the main window would be gone while a window that refuses to close kept the
    // program running.
    event->ignore();
    m_help.CloseHelp();
    QList<QPointer<QWidget>> others;
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->isWindow() && w->isVisible())
            others.append(w);
    }
    for (const QPointer<QWidget> &w : std::as_const(others)) {
        if (w && !w->close())
            w->hide();
    }
    exitProgram();
}

} // namespace nivra
