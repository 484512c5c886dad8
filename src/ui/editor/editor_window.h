#pragma once

#include <QMainWindow>

// Placeholder until the editor window is built.
class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit EditorWindow(QWidget* parent = nullptr);
};
