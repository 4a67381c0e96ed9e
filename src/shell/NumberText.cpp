/*
 * Converts between box text and numbers using the C locale's decimal point, rounds halves to even
 * within a wide clamp, and formats grouped and signed numbers.
 */
#include "NumberText.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace varnox::shell {
namespace {

// Far beyond any range of the program, and still exact when stepped by 1.
constexpr double wholeLimit = 1e12;

}  // namespace

std::optional<double> numericValue(const QString& text) {
    QString trimmed = text.trimmed();
    // A leading '+' is dropped, so "+5" and "5" give the same value.
    if (trimmed.startsWith('+')) trimmed.remove(0, 1);
    bool ok = false;
    // The C locale reads '.' as the decimal point whatever the system's region.
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString leadingNumberText(const QString& text) {
    // For example, " +12.5abc" gives "12.5" and "-.5" gives "-.5"; the '+' is matched but left
    // outside the capture, and text with no leading number gives "0".
    static const QRegularExpression leading(QStringLiteral("^\\s*\\+?(-?(\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch match = leading.match(text);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("0");
}

long long roundHalfEven(double value) {
    // The clamp keeps the cast within long long's range; 1e20 becomes 1000000000000.
    const double clamped = std::clamp(value, -wholeLimit, wholeLimit);
    // The default rounding mode of the floating point unit rounds halves to even.
    return static_cast<long long>(std::nearbyint(clamped));
}

std::optional<long long> wholeValue(const QString& text) {
    const auto value = numericValue(text);
    // Values past the limit give nothing here, rather than the clamped value that roundHalfEven
    // would return.
    if (!value || std::abs(*value) > wholeLimit) return std::nullopt;
    return roundHalfEven(*value);
}

QString groupedNumber(long long value, const QLocale& locale) {
    QLocale grouping = locale;
    // Clearing OmitGroupSeparator on a copy makes separators appear even for locales such as
    // QLocale::c() whose default omits them.
    grouping.setNumberOptions(grouping.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouping.toString(value);
}

QString signedText(long long sign, const QString& magnitude) {
    // For example, sign 1 with "25" gives "-25", while sign 0 or -1 gives "+25".
    return (sign > 0 ? "-" : "+") + magnitude;
}

}  // namespace varnox::shell
