#pragma once

#include <QString>

namespace varnox::shell {

// The name of one control of a control array: "txtSetup(3)".
inline QString indexed(const QString& name, int index) {
    return name + "(" + QString::number(index) + ")";
}

}  // namespace varnox::shell
