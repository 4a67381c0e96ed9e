#include "GroupedNumber.h"

namespace varnox::qtcore {

// Live windows group a number on every read: the grouping locale is made once per locale.
QString groupedNumber(long long value, const QLocale& locale) {
    thread_local QLocale from = locale;
    thread_local QLocale grouping = [&] {
        QLocale made = locale;
        made.setNumberOptions(made.numberOptions() & ~QLocale::OmitGroupSeparator);
        return made;
    }();
    if (locale != from || locale.numberOptions() != from.numberOptions()) {
        from = locale;
        grouping = locale;
        grouping.setNumberOptions(grouping.numberOptions() & ~QLocale::OmitGroupSeparator);
    }
    return grouping.toString(value);
}

}  // namespace varnox::qtcore
