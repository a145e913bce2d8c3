#pragma once

#include "characterservice.h"

#include <QList>
#include <QString>

namespace nivra {

class Random;
class TutorState;

// What a reply weaves in, read from the main window at the moment of the reply.
struct ReplyValues
{
    QString name;   // txtName
    QString num1;   // Num1
    QString num2;   // Num2
    QString word;   // txtType: "plus", "minus", "times" or "divided by"
    QString answer; // txtWord, the expected answer
    QString typed;  // txtSpell, what the learner typed
    QString agent;  // txtAgent: peedy and robby congratulate in their own way

    static ReplyValues from(const TutorState &state);
};

// One request of a reply to the character, in the order it is queued.
struct ReplyStep
{
    enum class Kind
    {
        Play,
        Speak
    };
    Kind kind;
    QString text;

    bool operator==(const ReplyStep &) const = default;
};

// The character's answers to a wrong or right answer: 18 and 16 short scripts kept as data.
class Replies
{
public:
    enum class Outcome
    {
        Wrong,
        Right
    };

    explicit Replies(TutorState &state, CharacterHandle character = {});

    void setCharacter(CharacterHandle character) { m_character = std::move(character); }
    const CharacterHandle &character() const { return m_character; }

    // How many replies there are to choose from.
    static int count(Outcome outcome);
    // A reply number, each equally likely, from the generator that also shuffles the tests.
    static int draw(Outcome outcome, Random &random);
    // The requests of reply `number`; none for a number outside 1..count(outcome).
    static QList<ReplyStep> script(Outcome outcome, int number, const ReplyValues &values);

    // Queues reply `number` on the character with the values the main window holds now.
    void reply(Outcome outcome, int number);
    void replyWrong(int number) { reply(Outcome::Wrong, number); }
    void replyRight(int number) { reply(Outcome::Right, number); }

private:
    TutorState &m_state;
    CharacterHandle m_character;
};

} // namespace nivra
