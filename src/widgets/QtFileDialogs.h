#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "FileDialogs.h"

namespace varnox::widgets {

// Open and Save dialogs as QFileDialog. A name typed without an extension gets none added.
class QtFileDialogs final : public FileDialogs {
public:
    explicit QtFileDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    std::optional<FileDialogResult> show(const FileDialogRequest& request) override;

private:
    QPointer<QWidget> m_parent;
};

// "Setup Files(*.sdt)|*.sdt|" as Qt's name filters, one per pair: "Setup Files(*.sdt)".
QStringList qtNameFilters(const std::string& filter);

}  // namespace varnox::widgets
