#pragma once

#include <QDialog>

// Placeholder until the About window is built.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);
};
