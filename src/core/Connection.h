#pragma once

#include <optional>

#include "CablePort.h"
#include "ReconnectWatch.h"
#include "link/Prompter.h"
#include "link/RSComm.h"
#include "link/SerialPort.h"

namespace varnox::core {

// What a long operation keeps off the board while it runs: the shown window's service
// loops (a transfer, the target board window, the print job), the background poll (the
// program dump), or both (shutdown).
enum class HoldOff { Windows, Poll, All };

// What the program shows of the connection and does to keep the board free; the shell
// implements it.
class ConnectionObserver {
public:
    virtual ~ConnectionObserver() = default;
    // The link is about to close: a window lowers a flag it raised on the board.
    virtual void linkClosing() = 0;
    // The mode was applied: the status bar and the View menu show it.
    virtual void modeApplied(bool online) = 0;
    // The windows' service loops, or the background poll, are held off the board from now
    // on (true) or may take it again (false).
    virtual void windowsHeld(bool held) = 0;
    virtual void pollHeld(bool held) = 0;
};

// The program's one owner of the connection to the board: it goes ONLINE (opening the port
// and probing the board) and OFFLINE (releasing the board and closing the port), checks the
// cable before a window reads, turns a failed link into OFFLINE, and holds the board for a
// long operation. Windows and commands ask it; the link's own operations aside, nothing else
// changes the link's OnlineMode or CommError.
class Connection {
public:
    // Keeps what the hold names off the board until it is destroyed. Holds nest: the
    // board is free again once the last hold of each kind has gone.
    class Hold {
    public:
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&&) = delete;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold();

    private:
        friend class Connection;
        Hold(Connection& connection, HoldOff what);

        Connection* m_connection;
        HoldOff m_what;
    };

    Connection(link::RSComm& link, link::SerialPort& port, link::Prompter& prompter);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Not owned; nullptr detaches it.
    void setObserver(ConnectionObserver* observer) { m_observer = observer; }

    bool online() const { return m_link.OnlineMode; }
    // The link has failed and fails every operation until it is opened again.
    bool linkFailed() const { return m_link.CommError; }

    // View > Online Data: opens the port and probes the board.
    void goOnline();
    // The same after forgetting an earlier failure of the link.
    void goOnlineAfresh();
    // The link failed or the user gave up: the whole program goes OFFLINE. A link that
    // failed while ONLINE leaves the loss to show and, where allowed, the board watched for.
    void goOffline();
    // View > Offline Data: OFFLINE by the user's choice, which ends any watch for the board.
    void chooseOffline();
    void toggleMode();
    // Opens or closes the port as the link's OnlineMode says (a dump leaves it set as the
    // board's state requires), and shows the mode.
    void applyMode();
    // A long operation (the program dump and upload) marks the mode the board's state leaves
    // the program in; applyMode() carries it out when the operation has ended.
    void markMode(bool online) { m_link.OnlineMode = online; }
    // Goes OFFLINE when the link has failed; true when it did.
    bool offlineIfLinkFailed();

    // Whether the cable is on `port`; a user who gives up takes the program OFFLINE.
    bool cableOnPort(CablePort port);

    // The comm port window rewrites the settings with the port closed and opens it again
    // if the program was ONLINE; the mode shown stays as it is. True when the link is back.
    void closeForSettings();
    bool reopenAfterSettings();

    // ---- reconnecting ------------------------------------------------------------------------
    // Edit > Reconnect Automatically (on unless turned off): a device that goes away fails
    // the link at once without the no-reply box, and after a loss the board is watched for.
    void setReconnectAutomatically(bool on);
    bool reconnectsAutomatically() const { return m_reconnect; }
    // Why the program went OFFLINE on its own, until it is ONLINE again or the user chooses
    // OFFLINE; none otherwise.
    const std::optional<LinkLoss>& linkLoss() const { return m_loss; }
    bool watching() const { return m_watch.watching(); }
    // One look for the board while watching (the caller's timer, about once a second), skipped
    // while the link is busy or held; an answer takes the program ONLINE as View > Online Data
    // does (the shown window then checks its cable). True when it went ONLINE.
    bool lookForBoard();
    const ReconnectWatch& watch() const { return m_watch; }

    [[nodiscard]] Hold hold(HoldOff what);
    bool windowsHeld() const { return m_windowHolds > 0; }
    bool pollHeld() const { return m_pollHolds > 0; }

private:
    void setMode(bool online);
    // After the mode was applied: a link that failed since the last look, while the program
    // was ONLINE, is a loss.
    void followLoss(bool wasOnline);
    void take(HoldOff what);
    void release(HoldOff what);

    link::RSComm& m_link;
    link::SerialPort& m_port;
    link::Prompter& m_prompter;
    ConnectionObserver* m_observer = nullptr;
    int m_windowHolds = 0;
    int m_pollHolds = 0;
    bool m_reconnect = true;
    // The mode last applied (shown).
    bool m_appliedOnline = false;
    std::uint64_t m_failuresSeen = 0;
    std::optional<LinkLoss> m_loss;
    ReconnectWatch m_watch;
};

}  // namespace varnox::core
