#pragma once

#include <QLabel>
#include <QString>

#include "widgets/ControlNames.h"
#include "widgets/SteadyLabel.h"

namespace varnox::screens {

using widgets::indexed;

// A read-only value box: bordered, centred, blue text, grey while disabled. `style` adds
// to the text's style ("font-size: 13pt"). Its text changes every pass, so it is held steady.
inline QLabel* valueBox(const QString& name, int minimumWidth, const QString& style = {}) {
    auto* box = new QLabel("0");
    box->setObjectName(name);
    box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumWidth(minimumWidth);
    box->setStyleSheet(
        QString("QLabel { color: blue; %1 } QLabel:disabled { color: gray; }").arg(style));
    widgets::markSteady(box);
    return box;
}

}  // namespace varnox::screens
