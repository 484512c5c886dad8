#include "about_window.h"

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {}
