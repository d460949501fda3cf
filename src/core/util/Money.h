// Tessaly worker client — reading and writing money amounts, in double precision, for every screen.
#pragma once

#include <QString>
#include <QStringView>

namespace money {

// The amount a server text holds: its leading numeric part as a C library reads it (white space, sign,
// digits, one decimal point, an exponent), 0 when there is none. "131072.01" reads 131072.01 exactly as
// far as a double can hold it; "12.3元" reads 12.3; "abc", "" and a null text read 0.
double readAmount(QStringView text);

enum class Rounding {
    Nearest,   // half away from zero on the decimal digits: 12.345 -> "12.35", -3.995 -> "-4.00"
    TowardZero // further digits cut off: 12.345 -> "12.34", -3.999 -> "-3.99"
};

// `amount` with exactly `decimals` digits after the point (no grouping, no unit). The rounding works on
// the shortest decimal text of the double, so what the server wrote is what gets rounded.
QString fixed(double amount, int decimals = 2, Rounding rounding = Rounding::Nearest);

// "%.2f元": the amount to the nearest cent followed by "元" (12.345 -> "12.35元").
QString yuanText(double amount);

} // namespace money
