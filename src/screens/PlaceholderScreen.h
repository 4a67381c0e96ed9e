#pragma once

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace varnox::screens {

// A machine screen whose controls are not built yet: its caption and a plain note.
class PlaceholderScreen : public QWidget {
    Q_OBJECT

public:
    PlaceholderScreen(const QString& objectName, const QString& caption, QWidget* parent = nullptr)
        : QWidget(parent) {
        setObjectName(objectName);
        setWindowTitle(caption);
        auto* layout = new QVBoxLayout(this);
        auto* note = new QLabel(caption + "\n\nThis screen is not available in this version yet.");
        note->setAlignment(Qt::AlignCenter);
        layout->addWidget(note);
    }
};

}  // namespace varnox::screens
