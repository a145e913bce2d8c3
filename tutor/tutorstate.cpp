/*
 * Keeps the main window's shared texts in one array indexed by Field, and binds further fields to
 * columns of two data sources: the profile in data1 and the current problem in data2. Setters
 * compare first and signal only a real change, so repeating a value wakes no listener.
 */
#include "tutorstate.h"

namespace nivra {

TutorState::TutorState(DataSource &data1, DataSource &data2, QObject *parent)
    : QObject(parent), txtName(data1, QStringLiteral("Name")),
      txtAgent(data1, QStringLiteral("Agent")), Num1(data2, QStringLiteral("num1")),
      Num2(data2, QStringLiteral("num2")), txtWord(data2, QStringLiteral("answer")),
      txtType2(data2, QStringLiteral("type")), txtSnoop(data2, QStringLiteral("snoop")),
      txtElephant(data2, QStringLiteral("elephant")), txtCorrect(data2, QStringLiteral("correct")),
      txtWeek(data2, QStringLiteral("week")), chkCap(data2, QStringLiteral("Cap")),
      m_data1(data1), m_data2(data2)
{
    // Written straight into the array, so no changed signal goes out. Afterwards txtReview, for
    // example, reads "txtReview" and not "", so an emptiness test does not tell whether it was
    // ever set.
    for (int f = 0; f < FieldCount; ++f)
        m_values[f] = fieldName(Field(f));
    // Captions and counters start empty; the hidden fields start with their own names.
    for (Field f : {lblChapter, pod1, fxlabWord, txtRight, txtWrong, txtTotal, txtScore, txtSpell,
                    Date1, Time1})
        m_values[f].clear();
    m_values[txtPass] = QStringLiteral("Pass");
}

void TutorState::set(Field field, const QString &value)
{
    if (m_values[field] == value)
        return;
    // Stored before the signal, so a slot calling get() sees the new text, and one setting the
    // same text again stops at the comparison.
    m_values[field] = value;
    Q_EMIT changed(field);
}

QString TutorState::fieldName(Field field)
{
    // The order must match the Field enum: lblChapter is 6 and finds names[6]. FieldCount itself
    // is not a valid argument.
    static const char *const names[FieldCount] = {
        "txtPass",    "txtIGiveUp", "txtType",  "txtPosition", "txtReview", "txtBye",
        "lblChapter", "pod1",       "fxlabWord", "txtRight",   "txtWrong",  "txtTotal",
        "txtScore",   "txtSpell",   "Date1",    "Time1"};
    return QString::fromLatin1(names[field]);
}

void TutorState::setFxlabWordVisible(bool visible)
{
    if (m_fxlabWordVisible == visible)
        return;
    m_fxlabWordVisible = visible;
    Q_EMIT fxlabWordChanged();
}

// Shares its signal with the visibility setter, so changing both emits twice and a listener has to
// read both values.
void TutorState::setFxlabWordEffect(int effect)
{
    if (m_fxlabWordEffect == effect)
        return;
    m_fxlabWordEffect = effect;
    Q_EMIT fxlabWordChanged();
}

void TutorState::setMnuShowNivraVisible(bool visible)
{
    if (m_mnuShowNivraVisible == visible)
        return;
    m_mnuShowNivraVisible = visible;
    Q_EMIT menusChanged();
}

} // namespace nivra
