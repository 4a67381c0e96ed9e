#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "qtcore/DateText.h"
#include "qtcore/GroupedNumber.h"

namespace varnox::widgets {

// Numbers and dates as the technicians' program has always read and written them.

// The number a box holds: decimal, blanks around it and a leading sign allowed; nothing
// when the text is not a number.
std::optional<double> numericValue(const QString& text);

// The number a text begins with, as written ("12.5" of "12.5abc"); "0" when it begins with
// none. Leading blanks and a "+" are dropped.
QString leadingNumberText(const QString& text);

// Rounded to the nearest whole number, halves to the even neighbour (12.5 is 12, 13.5 is 14).
long long roundHalfEven(double value);

// The box's number rounded to a whole one; nothing when it is not a number or lies far
// outside any range the program uses.
std::optional<long long> wholeValue(const QString& text);

// An offset from its magnitude and its sign cell: "-" when the sign is above 0, else "+".
QString signedText(long long sign, const QString& magnitude);

// The date and grouping helpers live with the QtCore adapters, so that varnox-cli writes
// dates and numbers alike.
using qtcore::generalDate;
using qtcore::groupedNumber;
using qtcore::shortDate;
using qtcore::withFourDigitYear;

}  // namespace varnox::widgets
