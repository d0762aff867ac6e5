// The Qt printing tests share one QApplication and run on the Qt platform.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/qt/QtPlatform.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tavo::qt::UseQtPlatform();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
