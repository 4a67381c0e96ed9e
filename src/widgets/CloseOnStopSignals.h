#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QSocketNotifier;

namespace varnox::widgets {

// Closes a window the normal way when SIGTERM or SIGINT arrives (a logout, `kill`, Ctrl+C in
// the terminal that started the program), so its shutdown runs as File > Exit runs it: the
// unsaved set-up asked about, the board released. The handler only writes a byte to a pipe;
// the window is closed from the event loop. One instance per process; the signals' default
// actions come back when it goes.
class CloseOnStopSignals final : public QObject {
    Q_OBJECT

public:
    explicit CloseOnStopSignals(QWidget* window, QObject* parent = nullptr);
    ~CloseOnStopSignals() override;
    CloseOnStopSignals(const CloseOnStopSignals&) = delete;
    CloseOnStopSignals& operator=(const CloseOnStopSignals&) = delete;

private:
    static void noted(int);
    void closeWindow();

    QPointer<QWidget> m_window;
    QSocketNotifier* m_notifier = nullptr;
    bool m_closing = false;
};

}  // namespace varnox::widgets
