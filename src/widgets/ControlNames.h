#pragma once

#include <QString>

namespace varnox::widgets {

// The name of one control of a control array: "txtSetup(3)".
inline QString indexed(const QString& name, int index) {
    return name + "(" + QString::number(index) + ")";
}

}  // namespace varnox::widgets
