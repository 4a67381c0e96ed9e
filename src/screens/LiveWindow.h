#pragma once

#include <QPushButton>
#include <QWidget>
#include <cstdint>

#include "shell/ShellContext.h"
#include "widgets/ServiceLoop.h"

namespace varnox::screens {

// A child window that shows the board live: once shown, its activation and then its
// refresh loop run, step by step, until the window is unloaded. Unloading while a step of the loop
// is under way (a message box of that step is open) waits for the step to return before the window
// goes.
class LiveWindow : public QWidget {
    Q_OBJECT

public:
    LiveWindow(shell::ShellContext& context, const QString& objectName, const QString& caption,
               QWidget* parent = nullptr);

    widgets::ServiceLoop& loop() { return *m_loop; }

protected:
    // Activation: put the controls into their online or offline state.
    virtual void activate() = 0;
    // One step of the refresh loop.
    virtual widgets::ServiceLoop::Pace serviceStep() = 0;
    // Unload handler: forget edits in progress and the like.
    virtual void unload() {}

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // Whether the steps may go on: the loop runs and the window was not unloaded.
    bool running() const { return m_loop->running(); }
    // Whether the link has raised an alert since the window last asked (or is raising one
    // now). An alert is over by the time a step runs, since steps wait while the link's box
    // is open; its count tells that one came.
    bool linkAlertedSinceLastLook();

    shell::ShellContext& m_context;
    QPushButton* cmdDefault = nullptr;

private:
    widgets::ServiceLoop::Pace firstOrNextStep();

    widgets::ServiceLoop* m_loop = nullptr;
    bool m_activated = false;
    std::uint64_t m_alertsSeen = 0;
};

}  // namespace varnox::screens
