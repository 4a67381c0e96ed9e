#pragma once

#include <QLabel>
#include <QWidget>

namespace varnox::widgets {

// A label whose text a live window changes on every pass (a count, a state) asks its window
// to be laid out again each time, though its size hints rarely change. Held steady, the label
// sits in a holder that takes its place in the layout and gives the layout the label's size
// hints: a new text relays the window out only when it makes those hints grow (a wider
// number); a narrower one keeps the room until the window is shown again. The text shown is
// the same. A steady label is opaque: a new text repaints the label alone, not what lies
// behind it.

// Marks a label to be held steady once its window is laid out.
void markSteady(QLabel* label);

// Holds every marked label among the window's children that sits in a layout.
void holdMarkedLabelsSteady(QWidget* window);

// Holds a label that is in no layout yet; the holder returned goes where the label would
// (a status bar's panel, which rebuilds its layout whenever a panel's text changes).
QWidget* holdSteady(QLabel* label);

}  // namespace varnox::widgets
