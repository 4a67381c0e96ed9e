#pragma once

#include <QLabel>
#include <array>

#include "BoardWindow.h"

class QFrame;
class QGridLayout;
class QGroupBox;
class QTabBar;

namespace varnox::screens {

// "Shift Data": the rejects per pocket, and the totals and rejects per pocket of the current
// and of the last shift, live from the board while ONLINE (cable on the PROG PORT) and from
// the set-up record, greyed, while OFFLINE. Two press-and-hold buttons raise a flag on the
// board while a mouse button holds them down; each "Transfer Data" logs the shift it ended.
class frmShiftData : public BoardWindow {
    Q_OBJECT

public:
    static constexpr int BoxCount = 40;

    explicit frmShiftData(shell::ShellContext& context, QWidget* parent = nullptr);

protected:
    void activate() override;
    void unload() override;
    void enableOnline() override;
    void showOffline() override;
    void offlinePass() override;
    int firstPassItem() const override;
    int lastPassItem() const override;
    bool readPassItem(int box) override;
    bool passMayGoOn() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Flag { ResetRejects, EndOfShift, FlagCount };

    QFrame* page(int tab, const QString& caption);
    QFrame* rejectsPage();
    QFrame* shiftPage(int tab, const QString& caption, int firstBox, QGroupBox*& totals,
                      const QString& totalsName, QGroupBox* buttonFrame);
    QGroupBox* buttonFrame(const QString& name, const QString& caption, QPushButton*& button,
                           const QString& buttonName, const QString& text);
    void addBox(QGridLayout* grid, int box, const QString& label, int row, int column);
    void setControlsEnabled(bool enabled);

    void showTab(int tab);
    void tabClicked(int tab);

    void press(Flag flag);
    void release(Flag flag);
    void releaseAll();
    void releaseOwed();
    // Appends the shift a "Transfer Data" ended to the shift log.
    void logClosedShift();

    QTabBar* tbsData = nullptr;
    std::array<QFrame*, 3> fraData{};
    QGroupBox* fraCurrentShift = nullptr;
    QGroupBox* fraLastShift = nullptr;
    QGroupBox* fraResetRejects = nullptr;
    QGroupBox* fraEndofShift = nullptr;
    QPushButton* cmdResetRejects = nullptr;
    QPushButton* cmdEndofShift = nullptr;
    std::array<QLabel*, BoxCount> lblData{};
    std::array<QLabel*, BoxCount> lblDescription{};

    int m_firstBox = 0;
    int m_lastBox = 11;
    bool m_tabChanged = false;
    // A flag written to 1 and not yet back to 0.
    std::array<bool, FlagCount> m_raised{};
    // A mouse button holds the button down.
    std::array<bool, FlagCount> m_held{};
};

}  // namespace varnox::screens
