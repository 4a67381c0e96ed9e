#pragma once

#include <QLabel>
#include <array>
#include <initializer_list>

#include "PmtItems.h"

class QCheckBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QTabBar;

namespace varnox::link {
class Prompter;
}

namespace varnox::widgets {
class EntryBox;
class UpDownArrows;
}  // namespace varnox::widgets

namespace varnox::screens {

// The controls of the PMT set-up window and their layout, and the groups of them that the
// window's states enable and disable together.
class PmtSetupForm {
public:
    // Builds the controls into `window`. The entries give up the focus to `focusSink` without
    // being checked, and show their range messages through `prompter`.
    void setupUi(QWidget* window, QPushButton* focusSink, link::Prompter& prompter);

    // The setting tab's frames, every entry with its label and arrows, and the check boxes:
    // what offline editing enables.
    void setEditingControlsEnabled(bool enabled);
    // The data frames, the value boxes and their labels.
    void setDataControlsEnabled(bool enabled);

    QTabBar* tbsSetup = nullptr;
    std::array<QFrame*, 2> fraSetup{};
    std::array<QGroupBox*, 3> fraPMTSetup{};
    std::array<QGroupBox*, 2> fraPMTData{};
    std::array<QLabel*, PmtLabelCount> lblDescription{};
    std::array<widgets::EntryBox*, PmtEntryCount> txtSetup{};
    std::array<widgets::UpDownArrows*, PmtEntryCount> updSetup{};  // none for txtSetup(3)
    std::array<QLabel*, PmtDataBoxCount> lblData{};
    QCheckBox* chkEnableAutoOffset = nullptr;
    QCheckBox* chkEnableAutoGain = nullptr;
    std::array<QPushButton*, 2> cmdAlarmReset{};

private:
    QFrame* setupPage();
    QFrame* dataPage();
    QFrame* page(int tab, const QString& caption);
    QGroupBox* setupFrame(int frame, const QString& caption, QCheckBox* check,
                          std::initializer_list<int> entries);
    QGroupBox* dataFrame(int frame, const QString& caption, int firstBox, int lastBox);
    void addEntryRow(QGridLayout* grid, int row, int entry);
    QPushButton* alarmResetButton(int index);

    QPushButton* m_focusSink = nullptr;
    link::Prompter* m_prompter = nullptr;
};

}  // namespace varnox::screens
