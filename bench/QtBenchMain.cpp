// The main of the benchmarks that draw with Qt: fonts, clipboards and QTableView need
// the application object; nothing is shown (offscreen unless QT_QPA_PLATFORM says).
#include <QApplication>
#include <benchmark/benchmark.h>

#include "platform/qt/QtPlatform.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tavo::qt::UseQtPlatform();  // the Chinese face names the grid's fonts carry
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
