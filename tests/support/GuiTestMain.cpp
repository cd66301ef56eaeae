// Main of the test programs that need a Qt application (windows, posted events, queued calls):
// offscreen, so they run without a display. Graphs show and play into the Qt outputs, as in the
// windowed program.

#include <gtest/gtest.h>

#include <QApplication>

#include "media/output/QtMediaOutputs.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quarn::UseQtMediaOutputs();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
