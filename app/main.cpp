#include <QApplication>
#include <QHBoxLayout>
#include <QMainWindow>

#include "PlayWiring.h"
#include "QtPrompts.h"
#include "TOptions.h"
#include "TPowerMeter.h"
#include "TShellFolderInfo.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velmor");
    TOptions options(TOptionsEnvironment::ForProgram(velmor::ShellFolderInfo().Personal));
    options.Load();
    Options = &options;
    QMainWindow window;
    window.setObjectName("FormMain");
    window.setWindowTitle("Velmor");
    window.resize(800, 500);

    // The playback level meter at the right edge, bound to the settings, and the play engine that feeds it; the
    // main window's play commands come to them later.
    auto* area = new QWidget(&window);
    auto* row = new QHBoxLayout(area);
    row->addStretch(1);
    auto* meter = new velmor::TPowerMeter(area);
    meter->setObjectName("PowerMeterPlay");
    meter->setFixedWidth(62);
    meter->SetMaxValue(32768);
    meter->BindOptions(options.LevelMeterRange, options.LevelMeterKeepPeak, options.LevelMeterKeepValley,
                       options.LevelMeterDSValue, options.LevelMeterMethod);
    row->addWidget(meter);
    window.setCentralWidget(area);
    velmor::QtPrompts prompts(&window);
    velmor::PlaybackEngine playEngine(prompts);
    velmor::WirePlayback(playEngine, meter, nullptr, nullptr);

    window.show();
    const int result = QApplication::exec();
    Options = nullptr;
    return result;
}
