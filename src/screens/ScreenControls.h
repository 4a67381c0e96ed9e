#pragma once

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QString>

#include "widgets/ControlNames.h"
#include "widgets/SteadyLabel.h"

namespace varnox::screens {

using widgets::indexed;

// The size and weight of a value box's text; a size of 0 keeps the window's.
struct BoxFont {
    int pointSize = 0;
    bool bold = false;
};

// A read-only value box: bordered, centred, blue text, grey while disabled. Its text changes
// every pass, so it is held steady, and its colours are a palette rather than a style sheet:
// a style sheet is looked up again on every repaint.
inline QLabel* valueBox(const QString& name, int minimumWidth, BoxFont font = {}) {
    auto* box = new QLabel("0");
    box->setObjectName(name);
    box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumWidth(minimumWidth);
    // Only what is set here is the box's own; the rest follows its window.
    QPalette colours;
    colours.setColor(QPalette::Active, QPalette::WindowText, Qt::blue);
    colours.setColor(QPalette::Inactive, QPalette::WindowText, Qt::blue);
    colours.setColor(QPalette::Disabled, QPalette::WindowText, QColor("gray"));
    box->setPalette(colours);
    QFont text;
    if (font.pointSize > 0) text.setPointSize(font.pointSize);
    if (font.bold) text.setBold(true);
    // Figures and plain words need no ligatures or kerning, and leaving them out spares a
    // text layout on every repaint.
    text.setStyleStrategy(QFont::PreferNoShaping);
    box->setFont(text);
    widgets::markSteady(box);
    return box;
}

}  // namespace varnox::screens
