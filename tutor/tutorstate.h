#pragma once

#include "datasource.h"

#include <QObject>
#include <QString>

#include <array>

namespace nivra {

// The main window's shared fields, under their names and with their initial texts, held as
// text. Owned by Form1 and handed to every window and command that reads or writes them;
// Form1 shows the visible ones as they change.
class TutorState : public QObject
{
    Q_OBJECT

public:
    enum Field {
        txtPass,
        txtIGiveUp,
        txtType,
        txtPosition,
        txtReview,
        txtBye,
        lblChapter,
        pod1,
        fxlabWord,
        txtRight,
        txtWrong,
        txtTotal,
        txtScore,
        txtSpell,
        Date1,
        Time1,
        FieldCount
    };

    // Data1: the profile; Data2: the TestSet.
    TutorState(DataSource &data1, DataSource &data2, QObject *parent = nullptr);

    QString get(Field field) const { return m_values[field]; }
    void set(Field field, const QString &value);
    static QString fieldName(Field field);

    // fxlabWord's visibility and text effect (1 while feedback is shown, 0 at rest).
    bool fxlabWordVisible() const { return m_fxlabWordVisible; }
    void setFxlabWordVisible(bool visible);
    int fxlabWordEffect() const { return m_fxlabWordEffect; }
    void setFxlabWordEffect(int effect);
    // The feedback label's resting state.
    void restFxlabWord() { setFxlabWordEffect(0); }

    // Shown exactly while the learner has hidden the character.
    bool mnuShowNivraVisible() const { return m_mnuShowNivraVisible; }
    void setMnuShowNivraVisible(bool visible);

    DataSource &data1() const { return m_data1; }
    DataSource &data2() const { return m_data2; }

    // Fields bound to the profile and to the current problem of the TestSet.
    BoundField txtName, txtAgent;
    BoundField Num1, Num2, txtWord, txtType2, txtSnoop, txtElephant, txtCorrect, txtWeek, chkCap;

Q_SIGNALS:
    void changed(nivra::TutorState::Field field);
    void fxlabWordChanged();
    void menusChanged();
    // A handler asks for the keyboard focus in the answer box.
    void focusAnswerRequested();

private:
    DataSource &m_data1;
    DataSource &m_data2;
    std::array<QString, FieldCount> m_values;
    bool m_fxlabWordVisible = true;
    int m_fxlabWordEffect = 0;
    bool m_mnuShowNivraVisible = false;
};

} // namespace nivra
