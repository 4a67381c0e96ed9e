#include "DateText.h"

namespace varnox::qtcore {

QString withFourDigitYear(const QString& format) {
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c) ++run;
        // A doubled quote is a quote character, not the start or end of quoted text.
        if (c == '\'' && run % 2 == 1) quoted = !quoted;
        // Text in quotes is shown as it stands, even a "yy" in it.
        const bool twoDigitYear = !quoted && c == 'y' && run == 2;
        result += twoDigitYear ? QStringLiteral("yyyy") : format.mid(i, run);
        i += run;
    }
    return result;
}

QString shortDate(const QDate& date, const QLocale& locale) {
    return locale.toString(date, withFourDigitYear(locale.dateFormat(QLocale::ShortFormat)));
}

QString generalDate(const QDateTime& when, const QLocale& locale) {
    return shortDate(when.date(), locale) + " " + locale.toString(when.time(), QLocale::LongFormat);
}

}  // namespace varnox::qtcore
