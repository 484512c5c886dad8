#include "editor_window.h"

EditorWindow::EditorWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Quelmar Save State Editor v1.0"));
}
