/*
 * Drives a board window's service loop. Each step either starts a cycle or reads the next pass
 * item. Starting a cycle checks for a link failure and for alerts, then chooses between the online
 * port check, the first pass item and an offline pass. m_passItem carries the pass from step to
 * step, and -1 makes the next step start a cycle. setParameter keeps each parameter's earlier
 * value so that a later write journals what the user saw.
 */
#include "BoardWindow.h"

#include <string>

#include "core/SetupRecord.h"
#include "link/Numbers.h"
#include "link/Text.h"

namespace varnox::screens {

using Pace = widgets::ServiceLoop::Pace;

BoardWindow::BoardWindow(shell::ShellContext& context, const QString& objectName,
                         const QString& caption, core::CablePort port, QWidget* parent)
    : LiveWindow(context, objectName, caption, parent), m_port(port) {}

void BoardWindow::activate() {
    // Takes in alerts raised before activation, so the first cycle does not count them as new and
    // check the port again.
    linkAlertedSinceLastLook();
    if (m_context.link.OnlineMode) {
        onlineEnabling();
    } else {
        offlineState();
    }
}

Pace BoardWindow::serviceStep() {
    return m_passItem < 0 ? cycleStart() : passStep();
}

Pace BoardWindow::cycleStart() {
    const link::RSComm& link = m_context.link;
    // A link failure or an alert clears m_portOk, so the next online cycle checks the cable again.
    if (m_context.connection.offlineIfLinkFailed()) m_portOk = false;
    // After a link alert the cable is checked again.
    if (linkAlertedSinceLastLook()) m_portOk = false;
    if (link.OnlineMode) {
        m_offlineShown = false;
        if (!m_portOk) {
            onlineEnabling();
            // The cycle ends after the port check; m_passItem is still -1, so the next step starts
            // a fresh cycle.
            return Pace::Continue;
        }
        m_passItem = firstPassItem();
        return passStep();
    }
    // The offline state is shown once per offline spell. Going online or reshowOfflineState clears
    // the flag.
    if (!m_offlineShown) offlineState();
    m_portOk = false;
    offlinePass();
    return Pace::Rest;
}

Pace BoardWindow::passStep() {
    const bool goOn = running() && m_context.link.OnlineMode && passMayGoOn();
    // The pass ends when it may not go on, a read fails, or it moves past the last item. If it may
    // not go on, readPassItem is not called. For items 3 to 5, after item 5 the index becomes 6,
    // which is past the end, so it goes back to -1.
    if (!goOn || !readPassItem(m_passItem) || ++m_passItem > lastPassItem()) m_passItem = -1;
    return Pace::Continue;
}

void BoardWindow::onlineEnabling() {
    // Wrong cable: m_portOk stays false and the next online cycle checks again.
    if (!m_context.cableOnPort(m_port)) return;
    m_portOk = true;
    enableOnline();
}

void BoardWindow::offlineState() {
    m_offlineShown = true;
    showOffline();
}

BoardWindow::PassRead BoardWindow::readForPass(std::string_view address) {
    link::RSComm& link = m_context.link;
    const link::BoardRead cell = link.readCell(address);
    PassRead read;
    read.text = cell.text();
    read.number = cell.value.value_or(0);
    // An alert also ends the pass, even when this cell was read.
    read.stop = cell.linkFailed || link.CommErrorAlert;
    return read;
}

void BoardWindow::followOfflineEditing() {
    connect(&m_context.state, &shell::ProgramState::offlineEditingChanged, this, [this] {
        reshowOfflineState();
        // Offline the loop is woken so the controls are reset now rather than at the loop's
        // resting pace.
        if (!m_context.link.OnlineMode) loop().wake();
    });
}

bool BoardWindow::mayEditRecord() const {
    return m_context.link.OnlineMode || m_context.state.OfflineEditing;
}

void BoardWindow::writeUnlessFailed(std::string_view address, long long value) {
    // CommError stays set after a failed write, so the command's remaining writes are skipped.
    if (m_context.link.CommError) return;
    m_context.link.RSWrite(address, std::to_string(value), shownBefore(address, value));
}

// A window sets the record and then writes, or writes and then sets it: the record holds
// the new value in the first case (the value before the set is the one shown), the old one
// in the second.
std::string BoardWindow::shownBefore(std::string_view address, long long value) const {
    // The addresses are compared ignoring case, and the first matching row decides.
    for (int row = 0; row < core::ParamCount; ++row) {
        if (!link::equalNoCase(core::parameterAddress(row), address)) continue;
        const auto before = m_valueBeforeSet.find(row);
        // Example: setting row 2 from 10 to 20 and then writing 20 finds 20 == value and journals
        // the saved 10. Writing 20 first finds the record still at 10 and journals 10 as well.
        if (parameter(row) == value && before != m_valueBeforeSet.end()) {
            return std::to_string(before->second);
        }
        return std::to_string(parameter(row));
    }
    return {};
}

long long BoardWindow::parameter(int number) const {
    const auto& values = m_context.state.CurrentSetup().ParamValue;
    return number >= 0 && number < int(values.size()) ? values[number] : 0;
}

void BoardWindow::setParameter(int number, long long value) {
    // Saved before the document changes, while parameter() still returns the old value.
    m_valueBeforeSet[number] = parameter(number);
    m_context.state.document().setParameter(number, static_cast<std::int32_t>(value));
}

}  // namespace varnox::screens
