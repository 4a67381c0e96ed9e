#pragma once

#include <QGroupBox>

#include "screens/ScreenControls.h"
#include "widgets/EntryBox.h"
#include "widgets/UpDownArrows.h"

namespace varnox::screens {

// A frame of the timing window: its caption in bold type.
inline QGroupBox* boldFrame(const QString& name, const QString& caption) {
    auto* frame = new QGroupBox(caption);
    frame->setObjectName(name);
    frame->setStyleSheet("QGroupBox { font-weight: bold; }");
    return frame;
}

// One of the timing window's small entries, `txtTmg(index)` with its arrows `updTmg(index)`:
// 0 to `maximum`, checked as typed, refused under the title "Resolver Offset"; an edit
// starts from the number the text begins with.
struct ResolverEntry {
    widgets::EntryBox* box;
    widgets::UpDownArrows* arrows;
};

inline ResolverEntry resolverEntry(int index, int maximum, link::Prompter& prompter,
                                   QWidget* focusSink) {
    widgets::EntryBox::Settings settings;
    settings.minimum = 0;
    settings.maximum = maximum;
    settings.rangeTitle = "Resolver Offset";
    settings.rangeAsTyped = true;
    settings.leadingNumberOnFocus = true;
    auto* box = new widgets::EntryBox(settings, prompter);
    box->setObjectName(indexed("txtTmg", index));
    box->setFixedWidth(50);
    box->setFocusSink(focusSink);
    auto* arrows = new widgets::UpDownArrows;
    arrows->setObjectName(indexed("updTmg", index));
    arrows->setFixedSize(18, 24);
    return {box, arrows};
}

}  // namespace varnox::screens
