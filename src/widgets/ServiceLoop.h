#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "link/RSComm.h"

namespace varnox::widgets {

// The refresh loop of a live window as a step machine on the event loop: each step does
// what lies between two "let pending events run" (normally one board access) and returns;
// other events are served before the next step. Online the next step follows at once (the
// blocking board access sets the pace); offline it rests between steps so an idle window
// costs nothing. A turn of the event loop runs steps one after the other until they have
// made a few dozen exchanges (a tenth of a second of wire at 9600 baud) or a tenth of a second
// has passed: input and paint are still served within about a tenth of a second, the bound
// under which a reply feels instant, while the turn itself and the repaint and relayout it
// brings are shared by many board accesses instead of costing each one. (The values a pass
// reads are shown at a pace of their own: widgets::TextPacer.)
//
// A step never re-enters itself (message boxes run nested event loops, and the next step
// is only scheduled when this one has returned), never runs after stop(), and is skipped
// while another board operation of the link waits in one of its boxes.
class ServiceLoop : public QObject {
    Q_OBJECT

public:
    enum class Pace { Continue, Rest };
    using Step = std::function<Pace()>;

    static constexpr int defaultRestMs = 250;
    // The exchanges after which a turn gives the event loop its go, and the longest a turn
    // may take whatever its steps do.
    static constexpr std::uint64_t exchangesPerTurn = 48;
    static constexpr int longestTurnMs = 100;

    ServiceLoop(link::RSComm& link, Step step, QObject* parent = nullptr);

    void start();
    void stop();
    // Something the steps show has changed: the next step runs at once instead of after
    // the rest (or right after the step under way).
    void wake();
    // A long operation holds the board (see core::Connection::hold): no step runs until
    // resume(), and then one runs at once.
    void pause();
    void resume();
    bool running() const { return m_running; }
    bool inStep() const { return m_inStep; }
    void setRestInterval(int ms) { m_restMs = ms; }

signals:
    // The steps of a turn have returned; a window whose unload waited for them can now go.
    void stepFinished();

private:
    void runStep();
    void schedule(Pace pace);
    bool mayStepOn(std::uint64_t exchangesBefore, std::uint64_t exchangesAtTurnStart,
                   const QElapsedTimer& turn) const;

    link::RSComm& m_link;
    Step m_step;
    QTimer m_timer;
    int m_restMs = defaultRestMs;
    bool m_running = false;
    bool m_inStep = false;
    bool m_woken = false;
    bool m_paused = false;
};

}  // namespace varnox::widgets
