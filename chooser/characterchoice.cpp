#include "characterchoice.h"

#include "previewplacement.h"
#include "printsurface.h"
#include "querycatalogue.h"
#include "storydocument.h"
#include "tutorstate.h"

namespace nivra {

namespace {

struct Member
{
    const char16_t *name;
    QPoint place;               // where the choosing window stands it
    const char16_t *acceptance; // its words when chosen
};

// In loading order: Agent1 to Agent4.
constexpr Member kMembers[CharacterLineUp::Count] = {
    {u"genie",
     {200, 125},
     u"Your choice is flawless. Your wish to be a superior mathematician will be completey "
     u"granted. I will be your faithful and dilegent tutor. Please restart the program so that "
     u"I may appear. "},
    {u"robby",
     {440, 125},
     u"You can see by my high tech design, that I am truely the superior choice over all the "
     u"others. I shall perform my duties flawlessly. Please restart the program so I can begin "
     u"working with you."},
    {u"peedy",
     {300, 125},
     u"The rest of this crew is for the birds. You have made an excellent decision.  Please "
     u"restart this program so I may perch by your side."},
    {u"merlin",
     {100, 125},
     u"Thank you for choosing me. I will not let you down. I am indeed the wisest of all that "
     u"stand here before you.  In order to benefit from my wistom and knowledge, you must first "
     u"restart this program."},
};

const Member *memberNamed(const QString &name)
{
    for (const Member &m : kMembers) {
        if (name == QStringView(m.name))
            return &m;
    }
    return nullptr;
}

} // namespace

QString CharacterLineUp::nameOf(int agent)
{
    return QString::fromUtf16(kMembers[agent].name);
}

CharacterLineUp::CharacterLineUp(CharacterService &service, QObject *parent)
    : QObject(parent), m_service(service)
{
    for (int i = 0; i < Count; ++i) {
        auto *agent = new AgentConnection(service, this);
        agent->setObjectName(QStringLiteral("Agent%1").arg(i + 1));
        connect(agent, &AgentConnection::dblClick, this, &CharacterLineUp::dblClick);
        m_agents[size_t(i)] = agent;
    }
}

void CharacterLineUp::load()
{
    for (int i = 0; i < Count; ++i) {
        const QString name = nameOf(i);
        // Each of the four stands in its own place, or the place stays empty.
        m_agents[size_t(i)]->load(name, m_service.characterFile(name),
                                  AgentConnection::Missing::LoadNothing);
        m_characters[size_t(i)] = m_agents[size_t(i)]->character(name);
        m_characters[size_t(i)].setBalloonStyle(BalloonStyle);
    }
}

CharacterHandle CharacterLineUp::character(const QString &name) const
{
    for (int i = 0; i < Count; ++i) {
        if (nameOf(i) == name)
            return m_characters[size_t(i)];
    }
    return {};
}

void CharacterLineUp::stopAll()
{
    for (CharacterHandle c : m_characters)
        c.stopAll();
}

void CharacterLineUp::moveAll(int x, int y)
{
    for (CharacterHandle c : m_characters)
        c.moveTo(x, y);
}

CharacterChoice::CharacterChoice(TutorState &state, CharacterService &service, QObject *parent)
    : QObject(parent), m_state(state), m_lineUp(new CharacterLineUp(service, this))
{
    connect(m_lineUp, &CharacterLineUp::dblClick, this, &CharacterChoice::choose);
}

QString CharacterChoice::invitation()
{
    return QStringLiteral("Double click on one of us to change Nivra's appearance");
}

QString CharacterChoice::acceptance(const QString &name)
{
    const Member *m = memberNamed(name);
    return m ? QString::fromUtf16(m->acceptance) : QString();
}

QPoint CharacterChoice::placeOf(const QString &name)
{
    const Member *m = memberNamed(name);
    return m ? m->place : QPoint();
}

void CharacterChoice::load()
{
    m_lineUp->load();
    m_running = m_state.txtAgent.text();
    if (const CharacterHandle running = m_lineUp->character(m_running)) {
        m_runningPlace = running.position();
        // Shown unless the learner hid it from the Options menu.
        m_runningShown = !m_state.mnuShowNivraVisible();
    }
    // Only one of them speaks at a time: whatever the main window's own character was saying
    // ends before genie invites the learner.
    m_lineUp->stopAll();
    for (int i = 0; i < CharacterLineUp::Count; ++i) {
        CharacterHandle c = m_lineUp->character(i);
        const QPoint at = kMembers[i].place;
        c.show();
        c.moveTo(at.x(), at.y());
    }
    m_lineUp->character(QStringLiteral("genie")).speak(invitation());
}

void CharacterChoice::standInPlace()
{
    for (int i = 0; i < CharacterLineUp::Count; ++i) {
        CharacterHandle c = m_lineUp->character(i);
        const QPoint at = kMembers[i].place;
        if (!c.isVisible())
            c.show();
        if (c.position() != at)
            c.moveTo(at.x(), at.y());
    }
}

void CharacterChoice::choose(const QString &name)
{
    const Member *m = memberNamed(name);
    if (!m)
        return;
    m_lineUp->stopAll();
    // Cutting them off also cuts a glide to the line-up short, or drops one still waiting behind
    // what a character was doing when the window opened: each goes on to its place first.
    standInPlace();
    m_lineUp->character(name).speak(QString::fromUtf16(m->acceptance));
    m_state.txtAgent.setText(name);
}

bool CharacterChoice::updateAndLeave()
{
    // The chosen one's acceptance ends with the window: it does not stand and talk beside the
    // running program's character until it is done.
    m_lineUp->stopAll();
    for (int i = 0; i < CharacterLineUp::Count; ++i) {
        CharacterHandle c = m_lineUp->character(i);
        if (m_runningShown && c.name() == m_running) {
            c.moveTo(m_runningPlace.x(), m_runningPlace.y());
        } else {
            c.hide();
        }
    }
    DataSource &profile = m_state.data1();
    if (!profile.requery(Query::profileSource())) {
        m_lastError = profile.lastError();
        return false;
    }
    return true;
}

StoryReader::StoryReader(TutorState &state, CharacterService &service, PreviewProvider preview,
                         QObject *parent)
    : QObject(parent), m_state(state), m_preview(std::move(preview)),
      m_lineUp(new CharacterLineUp(service, this))
{
}

QString StoryReader::reminder(const QString &learnerName)
{
    return u"Hey " + literalSpeech(learnerName) +
           u" You did not type anything into the text box. Try again.";
}

void StoryReader::load()
{
    m_txtAgent = m_state.txtAgent.text();
    m_lineUp->load();
    // None is shown here: the learner's own, shown by the main window, is the one seen. Each
    // is heard all the same, one after another, as each reads the story.
    for (int i = 0; i < CharacterLineUp::Count; ++i)
        m_lineUp->agent(i).setHeardUnseen(true);
    m_lineUp->moveAll(1, 130);
}

bool StoryReader::speak(const QString &story)
{
    const bool typed = !story.isEmpty();
    const QString text = typed ? literalSpeech(story) : reminder(m_state.txtName.text());
    for (int i = 0; i < CharacterLineUp::Count; ++i)
        m_lineUp->character(i).speak(text);
    return typed;
}

void StoryReader::print(const QString &story)
{
    PreviewWindow &preview = m_preview();
    preview.setTxtShow(QStringLiteral("Speaks"));
    m_lineUp->moveAll(520, 50);
    const QString name = m_state.txtName.text();
    composeStoryDocument(preview.surface(), name, story);
    preview.setTitle(storyDocumentTitle(name));
    preview.showPreview();
    placeCharacterForPreview(PreviewDocument::Story, m_state,
                             m_lineUp->character(QStringLiteral("genie")));
}

void StoryReader::leave()
{
    m_lineUp->stopAll();
}

} // namespace nivra
