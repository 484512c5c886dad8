#include "ui/editor/editor_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Fusion draws the small controls of the editor crisply and the same on
    // every desktop.
    QApplication::setStyle(QStringLiteral("Fusion"));
    EditorWindow window;
    window.show();
    return QApplication::exec();
}
