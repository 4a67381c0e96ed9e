#pragma once

#include <QDialog>
#include <filesystem>

#include "widgets/FileFollower.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace varnox::shell {

// View > Change Journal: the journal's entries, newest first, with a filter that keeps the
// rows any column of which contains its text. The table is read afresh when the window is
// shown and whenever the file changes (the program's own writes and the command line's).
class frmChangeJournal : public QDialog {
    Q_OBJECT

public:
    frmChangeJournal(std::filesystem::path journalFile, QWidget* parent = nullptr);

    // Reads the file again and shows it with the filter applied.
    void reload();

signals:
    // The table shows the file as it was just read.
    void reloaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void applyFilter();

    std::filesystem::path m_file;
    widgets::FileFollower m_follower;
    QLineEdit* txtJournalFilter = nullptr;
    QTableWidget* grdJournal = nullptr;
    QLabel* lblJournalStatus = nullptr;
    QPushButton* cmdClose = nullptr;
};

}  // namespace varnox::shell
