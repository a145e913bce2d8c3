#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace nivra {

// How the editor reads the numbers typed into its boxes and works out a problem's answer. One
// reading serves both the answer shown when a box is left and the answer Save stores.
namespace problemanswer {

// The smallest and largest number a problem can hold, its answer included.
constexpr int kSmallest = -32768;
constexpr int kLargest = 32767;

// The whole text is one number: optional sign, digits, optional point and fraction, optional
// exponent, blanks around it allowed. Empty text is not a number.
bool isNumeric(QStringView text);

// A whole number as a person writes it: blanks around, an optional sign, ASCII digits, and
// nothing else; nothing when the text is not one or lies outside kSmallest .. kLargest.
std::optional<int> wholeNumber(QStringView text);

// What the editor makes of two numbers under an operation code.
struct Worked
{
    enum Fault
    {
        None,
        // The first or the second number, or the operation, is what cannot be used.
        First,
        Second,
        Operation,
    };
    // When there is no fault: the two numbers as they are stored (no blanks, plus sign or
    // leading zeros) and the answer.
    QString first, second;
    QString answer;
    QString refusal; // else why the problem cannot be kept, as the person is told
    Fault fault = None;
    bool ok() const { return fault == None; }
};

// The answer of num1 <op> num2 for the codes "add", "sub", "time" and "div" ("+", "-", "x" and
// the division sign are the signs named in the refusals). Refused: a number that is not a
// whole number (fractions and exponents included), a number or an answer outside the range, a
// division by zero, a division that does not come out even, and an unknown code.
Worked work(QStringView num1, QStringView num2, QStringView code);

} // namespace problemanswer

} // namespace nivra
