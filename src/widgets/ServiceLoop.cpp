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
    const Pace pace = m_step();
    if (!self) return;
    m_inStep = false;
    emit stepFinished();
    if (self) schedule(m_woken ? Pace::Continue : pace);
}

}  // namespace varnox::widgets
