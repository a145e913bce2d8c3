/*
 * Keeps the character's replies as two constant tables of short scripts and turns a chosen one
 * into requests. A number from draw selects a table entry; script fills in the values and returns
 * plain steps without touching any character; reply takes the values from the TutorState and
 * passes the steps on in order. Numbers start at 1 throughout, and the table sizes alone decide
 * how many there are.
 */
#include "replies.h"

#include "random.h"
#include "tutorstate.h"

#include <array>
#include <span>

namespace nivra {

namespace {

// A step of a reply as written: play an animation, or speak a text in which {name}, {num1},
// {num2}, {word}, {answer} and {typed} stand for the values woven in, joined with nothing in
// between. The animation {congratulate} depends on the character.
struct RawStep
{
    // Does not mark an unused step: a zeroed kind equals Play, so only a null text does.
    ReplyStep::Kind kind;
    // Null in the slots a reply leaves unfilled, which is where script stops.
    const char16_t *text;
};
using RawReply = std::array<RawStep, 3>;

// Short names that keep the tables below readable.
constexpr auto Play = ReplyStep::Kind::Play;
constexpr auto Speak = ReplyStep::Kind::Speak;

constexpr RawReply kWrong[] = {
    {{{Play, u"Decline"},
      {Speak, u"No way  {name} that is not the correct answer. Try again chief."}}},
    {{{Play, u"Explain"},
      {Speak, u"What?  {name} My puppy dog could Solve this Problem with his pawes tide behind his "
              u"back. Try again buddy."}}},
    {{{Play, u"Sad"},
      {Speak, u"Did you really study these math problems ?,{name} Sit back and relax, and think, "
              u"think think! And when you are through thinking, then think think think once "
              u"again!"}}},
    {{{Play, u"Sad"}, {Speak, u"{name}  are you sleeping dude.  Try again."}}},
    {{{Play, u"Decline"},
      {Speak, u"{name} I can solve {num1} {word} {num2}better than that if I typed the answer in "
              u"with my big toe. That is, of course if I actually had a big toe. Come on sport try "
              u"again."}}},
    {{{Play, u"Explain"}, {Speak, u"That is incorrect {name} Think buddy and try again."}}},
    {{{Play, u"Decline"},
      {Speak, u"Hey, do you actually think that {num1} {word} {num2} equals {typed}Why don't you "
              u"put some ice on that pile of bricks you are balancing on your shoulders and then "
              u"try again."}}},
    {{{Play, u"Decline"},
      {Speak, u"Hey, you entered  {typed}. Not the correct answer.  Try again."}}},
    {{{Play, u"Confused"},
      {Speak, u"Good grief {name} I don't ever recall seeing {num1} {word} {num2} equalling "
              u"{typed} Why don't you try again."}}},
    {{{Play, u"GestureUp"},
      {Speak, u"What I have to do to teach these kids math. Come on {name} concentrate and try "
              u"again."}}},
    {{{Play, u"GetAttention"},
      {Speak, u"Hell Low?{name} Is anyone home out there.  Your answer was waay off sport.  Try "
              u"again."}}},
    {{{Play, u"StopListening"},
      {Speak, u"I don't believe my ears {name} Do you really think {num1} {word} {num2} equals "
              u"{typed}"}}},
    {{{Play, u"Uncertain"},
      {Speak, u"{name} you really need to put in more study time.  Try again."}}},
    {{{Play, u"Explain"},
      {Speak,
       u"A good knowledge of math is a wonderful asset for you to possess. {name} I want you "
       u"to know all these math problems. Why don't you try again."}}},
    {{{Play, u"Sad"},
      {Speak, u"I know you can do better.{name} Take a deep breath and really try to think."}}},
    {{{Play, u"Explain"},
      {Speak, u"{name} When I am having trouble with my math, I usually bang myself over the head "
              u"with a feather pillow. Perhaps you should give it a try. {typed} is the incorrect "
              u"answer"}}},
    {{{Play, u"GetAttention"},
      {Speak, u"{name} Am I talking too fast for you {name} "},
      {Speak, u"\\Spd=50\\Maybe I should talk a bit slower."}}},
    {{{Speak, u"{name} Let me think about this for a moment{name}"},
      {Play, u"Process"},
      {Speak, u". Noope, your answer is wrong. Try again. "}}},
};

// Entries 9 and 12 choose their animation by character through {congratulate}; those with a plain
// "Congratulate" play that name for every character. Spacing around placeholders is part of the
// text: "is equal to{answer}" with 12 gives "is equal to12".
constexpr RawReply kRight[] = {
    {{{Play, u"Congratulate"},
      {Speak, u"Very good  {name}  {num1}  {word} {num2} is equal to{answer}"}}},
    {{{Play, u"Suggest"}, {Speak, u"Way to go  {name} That was absolutely excellent"}}},
    {{{Play, u"Surprised"}, {Speak, u"Excellent {name} Man you know your stuff buddy."}}},
    {{{Play, u"Announce"}, {Speak, u"You da man  {name}  You da mannnnnnnnnnnnnnnn."}}},
    {{{Play, u"Pleased"},
      {Speak, u"Incredible  {name} You Solved, {num1}  {word}  {num2} perfectly, wow absolutely "
              u"ausome sport"}}},
    {{{Play, u"Pleased"},
      {Speak, u"Right on target {name}{num1} {word} {num2} is {answer} perfect! ausome!"}}},
    {{{Play, u"Surprised"},
      {Speak, u"Wow! man I am impressed {name} Your knowledge of math is incredibly impressive.  I "
              u"have just never seen such a great effort."}}},
    {{{Play, u"Think"},
      {Speak, u"Humm, as I remember, That is indeed the answer {answer} {name} you are really "
              u"becoming a great mathematician"}}},
    {{{Play, u"{congratulate}"},
      {Speak, u"Stupendous {name} You are doing just wonderfully, I am very pround of you."}}},
    {{{Play, u"Congratulate"},
      {Speak, u"{name} Your answer of {answer} is simply amazing. Keep up the good work."}}},
    {{{Play, u"Think"},
      {Speak, u"{name} I am trying to remember the last time I witnessed a mathematical problem "
              u"being answered with such passion and emotion."}}},
    {{{Play, u"{congratulate}"},
      {Speak, u"I can't believe that I am in the presence of such a great Mathmatishin. Truely, an "
              u"amazing feat"}}},
    {{{Play, u"Suggest"},
      {Speak, u"{name} Here is a small token of my overwelming respect for your high degree of "
              u"mathematical knowledge."}}},
    {{{Play, u"Congratulate"},
      {Speak, u"{name} You possess all the characteristics of a great mathmatician. Your answer of "
              u"{answer} is simply astounding."}}},
    {{{Play, u"StartListening"},
      {Speak, u"{name} If I heard you correctly, that was one of the finest examples of "
              u"mathematical knowledge that I have ever been privlaged to witness. {answer} is "
              u"indeed the correct answer!"}}},
    {{{Play, u"Surprised"}, {Speak, u"Wo baby ! {name} Your hot today!"}}},
};

// The span points into constant arrays that last as long as the program, so returning it by value
// is enough. Every outcome other than Wrong gets the table of right answers.
std::span<const RawReply> table(Replies::Outcome outcome)
{
    if (outcome == Replies::Outcome::Wrong)
        return kWrong;
    return kRight;
}

// Fills in the values in one pass, so a value is never itself read as a placeholder.
QString expand(QStringView text, const ReplyValues &v)
{
    // Holds pointers to the caller's strings, so nothing is copied until a placeholder is found.
    // Each entry includes its closing brace, so none can be the beginning of another and their
    // order does not matter.
    const std::pair<QStringView, const QString *> names[] = {
        {u"{name}", &v.name}, {u"{num1}", &v.num1},     {u"{num2}", &v.num2},
        {u"{word}", &v.word}, {u"{answer}", &v.answer}, {u"{typed}", &v.typed},
    };
    QString out;
    // The 64 extra characters are only a starting allowance for the values; longer ones make the
    // string grow.
    out.reserve(text.size() + 64);
    qsizetype i = 0;
    while (i < text.size()) {
        // With "{num1} {word} {num2}" and the values 7, plus and 5, each round copies the text
        // before a brace, then the value, giving "7 plus 5". A learner named "{typed}" is spoken
        // as that very text, since the search goes on in the template and not in the output.
        const qsizetype open = text.indexOf(u'{', i);
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        // Parks i on the brace, so that the test after the loop can tell whether a placeholder
        // moved it on.
        i = open;
        for (const auto &[placeholder, value] : names) {
            if (text.mid(open).startsWith(placeholder)) {
                out += *value;
                i = open + placeholder.size();
                break;
            }
        }
        if (i == open) { // a brace that is no placeholder is spoken as it stands
            out += u'{';
            // Stepping past the brace keeps the loop moving. For "a{b" the rounds add "a" and "{",
            // then "b" as the remainder.
            ++i;
        }
    }
    return out;
}

// Only the whole name {congratulate} is replaced; any other placeholder in a Play step would reach
// the character unexpanded.
QString animation(QStringView name, const ReplyValues &v)
{
    if (name != u"{congratulate}")
        return name.toString();
    // Case is ignored, so "Peedy" matches too. Any other agent, an empty one included, gets
    // Congratulate_2.
    const bool ownCongratulate = v.agent.compare(u"peedy", Qt::CaseInsensitive) == 0 ||
                                 v.agent.compare(u"robby", Qt::CaseInsensitive) == 0;
    return ownCongratulate ? QStringLiteral("Congratulate") : QStringLiteral("Congratulate_2");
}

} // namespace

ReplyValues ReplyValues::from(const TutorState &state)
{
    // Names, operands and typed answers are read as typed, never as speech tags.
    return {literalSpeech(state.txtName.text()),
            literalSpeech(state.Num1.text()),
            literalSpeech(state.Num2.text()),
            state.get(TutorState::txtType),
            literalSpeech(state.txtWord.text()),
            literalSpeech(state.get(TutorState::txtSpell)),
            state.txtAgent.text()};
}

// The state is held by reference and must outlive this object. The character may be left out here
// and given later through setCharacter.
Replies::Replies(TutorState &state, CharacterHandle character)
    : m_state(state), m_character(std::move(character))
{
}

int Replies::count(Outcome outcome)
{
    return int(table(outcome).size());
}

// The result is counted from 1, as script and reply expect, and must not be used as a table index
// directly.
int Replies::draw(Outcome outcome, Random &random)
{
    return random.oneTo(count(outcome));
}

QList<ReplyStep> Replies::script(Outcome outcome, int number, const ReplyValues &values)
{
    QList<ReplyStep> steps;
    // Checked before the conversion to size_t below, where number 0 would turn into a huge index.
    // For wrong answers 1 to 18 pass and 0 or 19 give an empty list.
    if (number < 1 || number > count(outcome))
        return steps;
    for (const RawStep &raw : table(outcome)[size_t(number - 1)]) {
        // Unfilled slots come last, so the first null text ends the reply: a two-step script stops
        // at its third slot.
        if (!raw.text)
            break;
        const QStringView text(raw.text);
        // Animation names and spoken text take different routes: only speech has the learner's
        // values woven in.
        steps.append({raw.kind, raw.kind == ReplyStep::Kind::Play ? animation(text, values)
                                                                  : expand(text, values)});
    }
    return steps;
}

void Replies::reply(Outcome outcome, int number)
{
    // The values are read once, before the first step, so all steps of a reply speak of the same
    // problem even if the state changes meanwhile. A number out of range yields no steps, and the
    // character is left alone.
    for (const ReplyStep &step : script(outcome, number, ReplyValues::from(m_state))) {
        if (step.kind == ReplyStep::Kind::Play)
            m_character.play(step.text);
        else
            m_character.speak(step.text);
    }
}

} // namespace nivra
