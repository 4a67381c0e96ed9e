#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace varnox::shell {

// Numbers and dates as the technicians' program has always read and written them.

// The number a box holds: decimal, blanks around it and a leading sign allowed; nothing
// when the text is not a number.
std::optional<double> numericValue(const QString& text);

// Rounded to the nearest whole number, halves to the even neighbour (12.5 is 12, 13.5 is 14).
long long roundHalfEven(double value);

// The box's number rounded to a whole one; nothing when it is not a number or lies far
// outside any range the program uses.
std::optional<long long> wholeValue(const QString& text);

// A whole number with the regional thousands separator and no decimals (1,234,567). The
// default locale is the system's unless a test sets another.
QString groupedNumber(long long value, const QLocale& locale = QLocale());

// An offset from its magnitude and its sign cell: "-" when the sign is above 0, else "+".
QString signedText(long long sign, const QString& magnitude);

// A date format with its two-digit year widened to four digits ("dd.MM.yy" becomes
// "dd.MM.yyyy"); text in quotes stays as it is.
QString withFourDigitYear(const QString& format);

// The date in the region's short format, with a four-digit year: a two-digit year is
// ambiguous on set-ups and reports kept for decades.
QString shortDate(const QDate& date, const QLocale& locale = QLocale());

// Date and time in the general date format: short date (four-digit year) and long time.
QString generalDate(const QDateTime& when, const QLocale& locale = QLocale());

}  // namespace varnox::shell
