#pragma once

#include "LiveWindow.h"
#include "PmtSetupForm.h"

namespace varnox::screens {

// "PMT": the PMT set-up parameters (offset, good can and leaker calibration, gain,
// sensitivity, the two automatic modes) and the live PMT data, through the CAL PORT. Online
// each change goes into the set-up record and to the board at once; offline only into the
// record, and only while offline editing is enabled.
class frmSetup : public LiveWindow {
    Q_OBJECT

public:
    explicit frmSetup(shell::ShellContext& context, QWidget* parent = nullptr);

protected:
    void activate() override;
    shell::ServiceLoop::Pace serviceStep() override;
    void unload() override;

private:
    void connectControls();

    shell::ServiceLoop::Pace cycleStart();
    shell::ServiceLoop::Pace passStep();
    void onlineEnabling();
    void offlineState();
    void offlinePass();
    // Reads the item's cell and shows it; false when the pass must stop.
    bool readItem(int item);
    void showItem(int item, long long value, long long sign);
    void endAllEditing();

    void showTab(int tab);
    void tabClicked(int tab);
    void autoOffsetChanged(int state);
    void autoGainChanged(int state);
    void writeAutoOffset(bool checked, int disableBit);
    void writeAutoGain(bool checked, int disableBit);
    void setEntryLocked(int entry, bool locked);
    void commitEntry(int entry, long long value);
    void alarmReset();
    void wakeForOfflineEditing();

    bool mayEdit() const;
    long long parameter(int number) const;
    void setParameter(int number, long long value);
    bool writeWanted() const;
    void write(const char* address, long long value);

    bool m_portOk = false;
    bool m_offlineShown = false;
    bool m_tabChanged = false;
    bool m_checkBoxesSet = false;
    bool m_offlineEditingSeen = false;
    int m_firstItem = SetupTabFirstItem;
    int m_lastItem = SetupTabLastItem;
    int m_passItem = -1;  // the next item of the online pass; -1 at the start of a cycle

    PmtSetupForm m_form;
};

}  // namespace varnox::screens
