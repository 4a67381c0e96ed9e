#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "link/FileDialogs.h"

namespace varnox::shell {

// Open and Save dialogs as QFileDialog. A name typed without an extension gets none added.
class QtFileDialogs final : public link::FileDialogs {
public:
    explicit QtFileDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    std::optional<link::FileDialogResult> show(const link::FileDialogRequest& request) override;

private:
    QPointer<QWidget> m_parent;
};

// "Setup Files(*.sdt)|*.sdt|" as Qt's name filters, one per pair: "Setup Files(*.sdt)".
QStringList qtNameFilters(const std::string& filter);

}  // namespace varnox::shell
