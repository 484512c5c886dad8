#include "ui/editor/editor_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    EditorWindow window;
    window.show();
    return QApplication::exec();
}
