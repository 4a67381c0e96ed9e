#pragma once

#include <QLocale>
#include <QString>

namespace varnox::qtcore {

// A whole number with the regional thousands separator and no decimals (1,234,567). The
// default locale is the system's unless a test sets another.
QString groupedNumber(long long value, const QLocale& locale = QLocale());

}  // namespace varnox::qtcore
