/*
 * Reads numbers from box texts and writes signed offsets, always parsing with the C locale so that
 * '.' is the decimal point whatever the user's locale. wholeValue builds on numericValue, turning
 * away magnitudes beyond wholeLimit before rounding.
 */
#include "NumberText.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

#include "link/Numbers.h"

namespace varnox::widgets {
namespace {

// Far beyond any range of the program, and still exact when stepped by 1.
constexpr double wholeLimit = 1e12;

}  // namespace

std::optional<double> numericValue(const QString& text) {
    QString trimmed = text.trimmed();
    if (trimmed.startsWith('+')) trimmed.remove(0, 1);
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    // A failed parse and an infinite or NaN result are treated alike, as no number.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString leadingNumberText(const QString& text) {
    // Group 1 keeps a '-' and the digits: " +-3.5x" gives "-3.5", ".5" stays ".5" and "7." stays
    // "7.".
    static const QRegularExpression leading(QStringLiteral("^\\s*\\+?(-?(\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch match = leading.match(text);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("0");
}

long long roundHalfEven(double value) {
    return link::roundHalfEven(value);
}

std::optional<long long> wholeValue(const QString& text) {
    const auto value = numericValue(text);
    // "2.5" gives 2 and "-3.5" gives -4, while "1e13" gives nothing.
    if (!value || std::abs(*value) > wholeLimit) return std::nullopt;
    return roundHalfEven(*value);
}

QString signedText(long long sign, const QString& magnitude) {
    return (sign > 0 ? "-" : "+") + magnitude;
}

}  // namespace varnox::widgets
