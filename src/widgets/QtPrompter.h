#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "link/Prompter.h"

namespace varnox::widgets {

// Message boxes of the link and the windows as QMessageBox, with exactly the icon, buttons
// and title asked for.
class QtPrompter final : public link::Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    link::Answer ask(const link::Message& message) override;

private:
    QPointer<QWidget> m_parent;
};

// CR LF and lone CR between lines become line breaks.
QString boxText(const std::string& text);

}  // namespace varnox::widgets
