#pragma once

#include "PmtSetupForm.h"
#include "screens/BoardWindow.h"

namespace varnox::screens {

// "PMT": the PMT set-up parameters (offset, good can and leaker calibration, gain,
// sensitivity, the two automatic modes) and the live PMT data, through the CAL PORT. Online
// each change goes into the set-up record and to the board at once; offline only into the
// record, and only while offline editing is enabled.
class frmSetup : public BoardWindow {
    Q_OBJECT

public:
    explicit frmSetup(shell::ShellContext& context, QWidget* parent = nullptr);

protected:
    void activate() override;
    void unload() override;
    void enableOnline() override;
    void showOffline() override;
    void offlinePass() override;
    int firstPassItem() const override;
    int lastPassItem() const override;
    bool readPassItem(int item) override;
    bool passMayGoOn() override;

private:
    void connectControls();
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

    void writeParameter(int number, long long value);

    bool m_tabChanged = false;
    bool m_checkBoxesSet = false;

    PmtSetupForm m_form;
};

}  // namespace varnox::screens
