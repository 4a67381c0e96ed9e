// The yardstick of varnox-bench-cli-start: a QCoreApplication program that does nothing.
#include <QCoreApplication>

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv);
    return 0;
}
