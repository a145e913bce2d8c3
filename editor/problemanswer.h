#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace nivra {

// How the editor reads the numbers typed into its boxes and computes a problem's answer.
namespace problemanswer {

// The number at the start of a text: leading blanks skipped, then the longest prefix that reads
// as a decimal number with an optional sign and fraction (ASCII digits only); 0 when there is
// none. Long digit runs read as the huge numbers they are.
double leadingValue(QStringView text);

// The nearest whole number, halves to the even neighbour, when it fits 16 bits.
std::optional<qint16> toInt16(double value);

// The whole text is one number: optional sign, digits, optional point and fraction, optional
// exponent, blanks around it allowed. Empty text is not a number.
bool isNumeric(QStringView text);

// The answer for num1 and num2 under an operation code, or nothing when the answer is to stay
// as it was: an empty first number, an unknown code, a number or a result outside 16 bits, or
// a division by zero.
std::optional<QString> compute(const QString &num1, const QString &num2, const QString &code);

// A quotient as the editor writes it: up to 15 significant digits, no trailing zeros.
QString quotientText(double value);

} // namespace problemanswer

} // namespace nivra
