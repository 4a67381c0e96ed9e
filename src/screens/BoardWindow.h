#pragma once

#include <map>

#include <string>
#include <string_view>

#include "LiveWindow.h"
#include "core/CablePort.h"

namespace varnox::screens {

// A live window that reads the board through one cable port. Every cycle first looks at
// the link: a failed link takes the program OFFLINE, an alerted one makes the window check
// its port again. Online, the port is checked once (asking for the cable until it is right
// or the user gives up), then each step reads one item of the pass; offline, one cheap pass
// shows the set-up record.
class BoardWindow : public LiveWindow {
    Q_OBJECT

public:
    BoardWindow(shell::ShellContext& context, const QString& objectName, const QString& caption,
                core::CablePort port, QWidget* parent = nullptr);

protected:
    // The cable is on the window's port: enable the controls for online work.
    virtual void enableOnline() = 0;
    // Put the controls into their offline state; the next offline pass fills them.
    virtual void showOffline() = 0;
    // One pass over the set-up record while OFFLINE.
    virtual void offlinePass() = 0;
    // The items of the online pass, read in order from first to last.
    virtual int firstPassItem() const = 0;
    virtual int lastPassItem() const = 0;
    // Reads the item's cell and shows it; false when the pass must stop.
    virtual bool readPassItem(int item) = 0;
    // Whether the pass may read its next item (it always stops when the window is unloaded
    // or the program goes OFFLINE).
    virtual bool passMayGoOn() { return true; }

    // Activation: the port check online, the offline state otherwise.
    void activate() override;
    widgets::ServiceLoop::Pace serviceStep() final;

    // Checks the port; when the cable is right, enables the window for online work.
    void onlineEnabling();
    void offlineState();
    // The next offline cycle puts the controls into their offline state again.
    void reshowOfflineState() { m_offlineShown = false; }

    // A cell read by a step of the online pass.
    struct PassRead {
        // The link failed or raised an alert: the pass ends here.
        bool stop = false;
        // Empty when the read failed otherwise (a wrong echo): what shows the cell keeps its
        // last value, never the 0 the link stands in for it.
        std::string text;
        long long number = 0;  // the value the text spells

        bool failed() const { return stop || text.empty(); }
        long long value() const { return number; }
    };
    PassRead readForPass(std::string_view address);

    // Offline, the next cycle puts the controls into their offline state again as soon as
    // offline editing is switched on or off.
    void followOfflineEditing();
    // Offline the record is edited only while offline editing is enabled.
    bool mayEditRecord() const;

    // Writes the value unless the link has failed: after a failed write the rest of a
    // command's writes are skipped. The journal gets the value the window showed before.
    void writeUnlessFailed(std::string_view address, long long value);

    // The working set-up record's parameter (0 beyond the record's end).
    long long parameter(int number) const;
    void setParameter(int number, long long value);

private:
    // What the window showed in the cell before this write, for the journal; empty for a
    // cell that is no parameter of the record.
    std::string shownBefore(std::string_view address, long long value) const;

    widgets::ServiceLoop::Pace cycleStart();
    widgets::ServiceLoop::Pace passStep();

    core::CablePort m_port;
    // Each parameter's value before the window last set it, so a write that follows the
    // edit journals the value the user saw.
    std::map<int, long long> m_valueBeforeSet;
    bool m_portOk = false;
    bool m_offlineShown = false;
    int m_passItem = -1;  // the next item of the online pass; -1 at the start of a cycle
};

}  // namespace varnox::screens
