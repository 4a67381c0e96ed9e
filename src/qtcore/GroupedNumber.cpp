#include "GroupedNumber.h"

namespace varnox::qtcore {

QString groupedNumber(long long value, const QLocale& locale) {
    QLocale grouping = locale;
    grouping.setNumberOptions(grouping.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouping.toString(value);
}

}  // namespace varnox::qtcore
