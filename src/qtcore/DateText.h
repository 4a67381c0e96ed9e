#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace varnox::qtcore {

// Dates as the technicians' program has always written them, shared by the windows and
// varnox-cli. The default locale is the system's unless a test sets another.

// A date format with its two-digit year widened to four digits ("dd.MM.yy" becomes
// "dd.MM.yyyy"); text in quotes stays as it is.
QString withFourDigitYear(const QString& format);

// The date in the region's short format, with a four-digit year: a two-digit year is
// ambiguous on set-ups and reports kept for decades.
QString shortDate(const QDate& date, const QLocale& locale = QLocale());

// Date and time in the general date format: short date (four-digit year) and long time.
QString generalDate(const QDateTime& when, const QLocale& locale = QLocale());

}  // namespace varnox::qtcore
