#pragma once

#include <QObject>
#include <array>

#include "shell/ShellContext.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace varnox::screens {

// The timing window's "PLS Configuration" page: the limit switch's channel count, program
// and the channels' speed compensation, as the board holds them online and as the set-up
// record holds them offline; "Reset PLS Config" writes the record's configuration back.
class PlsConfigTab : public QObject {
    Q_OBJECT

public:
    static constexpr int valueCount = 10;

    PlsConfigTab(shell::ShellContext& context, QObject* parent = nullptr);

    // fraTiming(1), holding fraTmg(4) and fraTmg(3).
    QFrame* page() const { return m_page; }
    QGroupBox* configFrame() const { return m_configFrame; }
    QGroupBox* compensationFrame() const { return m_compensationFrame; }

    // The values and their captions enabled (online) or greyed (offline); Reset waits for
    // enableReset().
    void setValuesEnabled(bool enabled);
    void enableReset(bool enabled);
    // Reads the configuration from the board and shows it, unless the link failed.
    void showBoardConfig();
    void showRecordConfig();

private:
    void resetCommand();
    void show(int index, const QString& text);

    shell::ShellContext& m_context;
    QFrame* m_page = nullptr;
    QGroupBox* m_configFrame = nullptr;        // fraTmg(4)
    QGroupBox* m_compensationFrame = nullptr;  // fraTmg(3)
    std::array<QLabel*, valueCount> m_descriptions{};
    std::array<QLabel*, valueCount> m_values{};
    QPushButton* m_reset = nullptr;
};

}  // namespace varnox::screens
