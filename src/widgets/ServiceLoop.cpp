#include "ServiceLoop.h"

#include <QPointer>

namespace varnox::widgets {

ServiceLoop::ServiceLoop(link::RSComm& link, Step step, QObject* parent)
    : QObject(parent), m_link(link), m_step(std::move(step)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ServiceLoop::runStep);
}

void ServiceLoop::start() {
    m_running = true;
    if (!m_inStep) schedule(Pace::Continue);
}

void ServiceLoop::stop() {
    m_running = false;
    m_timer.stop();
}

void ServiceLoop::wake() {
    if (!m_running) return;
    if (m_inStep) {
        m_woken = true;
        return;
    }
    if (!m_paused) m_timer.start(0);
}

void ServiceLoop::pause() {
    m_paused = true;
    m_timer.stop();
}

void ServiceLoop::resume() {
    m_paused = false;
    if (!m_inStep) schedule(Pace::Continue);
}

void ServiceLoop::schedule(Pace pace) {
    if (m_running && !m_paused) m_timer.start(pace == Pace::Continue ? 0 : m_restMs);
}

void ServiceLoop::runStep() {
    if (!m_running || m_inStep || m_paused) return;
    if (m_link.Busy()) {
        schedule(Pace::Rest);
        return;
    }
    m_inStep = true;
    m_woken = false;
    const QPointer<ServiceLoop> self(this);
    QElapsedTimer turn;
    turn.start();
    const std::uint64_t atTurnStart = m_link.statistics().exchanges;
    Pace pace = Pace::Continue;
    for (;;) {
        const std::uint64_t before = m_link.statistics().exchanges;
        pace = m_step();
        if (!self) return;
        if (pace != Pace::Continue || !mayStepOn(before, atTurnStart, turn)) break;
    }
    m_inStep = false;
    emit stepFinished();
    if (self) schedule(m_woken ? Pace::Continue : pace);
}

// The next step joins this turn only while the window goes on reading the board as before:
// a step that exchanged nothing (the window is between passes, or OFFLINE), a stop, a pause,
// a wake, a link failure or a box under way all give the event loop its turn first.
bool ServiceLoop::mayStepOn(std::uint64_t exchangesBefore, std::uint64_t exchangesAtTurnStart,
                            const QElapsedTimer& turn) const {
    const std::uint64_t exchanges = m_link.statistics().exchanges;
    return m_running && !m_paused && !m_woken && !m_link.Busy() && m_link.OnlineMode &&
           !m_link.CommError && !m_link.CommErrorAlert && exchanges > exchangesBefore &&
           exchanges - exchangesAtTurnStart < exchangesPerTurn && turn.elapsed() < longestTurnMs;
}

}  // namespace varnox::widgets
