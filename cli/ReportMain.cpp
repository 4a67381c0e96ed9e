// varnox-cli-report: the report command of varnox-cli, in a program of its own so that the
// other commands start without Qt's GUI libraries. varnox-cli runs it with its own arguments.
#include <QGuiApplication>
#include <iostream>

#include "CliOptions.h"
#include "Console.h"
#include "ReportCommand.h"

int main(int argc, char** argv) {
    using namespace varnox;
    const auto parsed = cli::parseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
    const auto* options = std::get_if<cli::CliOptions>(&parsed);
    if (!options || options->command != cli::Command::Report) {
        std::cerr << "varnox-cli-report: run by varnox-cli for its report command\n";
        return cli::exitRefused;
    }
    // The report draws its pages with Qt Gui's fonts; it needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return cli::runReport(*options);
}
