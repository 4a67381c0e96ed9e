#pragma once

#include <QDialog>
#include <functional>

#include "link/EventPump.h"

class QLabel;

namespace varnox::shell {

// The small please-wait window without control box that stands on the screen while the
// report is generated.
class frmWaitDisplay : public QDialog {
    Q_OBJECT

public:
    explicit frmWaitDisplay(QWidget* parent = nullptr);

    // Loads the window centred on the screen, runs `job` while it is shown, then hides and
    // unloads it, whatever came of the job. Input to the other windows waits meanwhile.
    static void showWhile(QWidget* parent, link::EventPump& events,
                          const std::function<void()>& job);

private:
    QLabel* lblWaitDisplay = nullptr;
};

}  // namespace varnox::shell
