#pragma once

#include <QLabel>
#include <array>

#include "BoardWindow.h"

class QComboBox;
class QGridLayout;
class QGroupBox;

namespace varnox::widgets {
class EntryBox;
class UpDownArrows;
}  // namespace varnox::widgets

namespace varnox::screens {

// "K6816DF1": the state of the K6816 DF1 serial board, through which the controller reports
// to an Allen-Bradley PLC, with its status codes decoded, and the three DF1 settings (PLC
// type, destination node and file number). Live from the board while ONLINE (cable on the
// PROG PORT), each changed setting written at once; OFFLINE the settings of the set-up
// record, editable only while offline editing is enabled.
class frm6816DF1 : public BoardWindow {
    Q_OBJECT

public:
    static constexpr int StatusBoxCount = 9;
    static constexpr int LabelCount = 12;
    static constexpr int EntryCount = 2;
    // The items of the online pass, numbered from 1.
    static constexpr int PassItemCount = 12;

    explicit frm6816DF1(shell::ShellContext& context, QWidget* parent = nullptr);

protected:
    void unload() override;
    void enableOnline() override;
    void showOffline() override;
    void offlinePass() override;
    int firstPassItem() const override { return 1; }
    int lastPassItem() const override { return PassItemCount; }
    bool readPassItem(int item) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* frame(int index, const QString& caption);
    QGroupBox* statusFrame();
    QGroupBox* linkLayerFrame();
    QGroupBox* setupFrame();
    void addStatusRow(QGridLayout* grid, int row, int box, const QString& label);
    QLabel* description(int index, const QString& text);
    void addEntryRow(QGridLayout* grid, int row, int entry, const QString& label);

    void setStatusControlsEnabled(bool enabled);
    void setSetupControlsEnabled(bool enabled);
    void forgetEditing();
    void warnIfDriverNotEnabled();

    bool showItem(int item, const PassRead& read);
    bool showLinkLayerStatus(long long status);
    void showBox(int box, const QString& text);
    void showPlcType(long long index);

    void plcTypeChosen(int index);
    void commitSetting(int entry, long long value);

    std::array<QGroupBox*, 3> fraSetup{};
    std::array<QLabel*, LabelCount> lblDescription{};
    std::array<QLabel*, StatusBoxCount> lblDisplay{};
    QComboBox* cboSetup = nullptr;
    std::array<widgets::EntryBox*, EntryCount> txtSetup{};
    std::array<widgets::UpDownArrows*, EntryCount> updSetup{};

    // The list has shown its first value since the last enabling: a choice from then on is
    // the user's.
    bool m_comboReady = false;
    // The list has the focus: the refresh leaves it alone.
    bool m_listEditing = false;
};

}  // namespace varnox::screens
