#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral(" Support System"));
    window.setCentralWidget(new QLabel(QStringLiteral("qorv")));
    window.show();
    return app.exec();
}
