// Main of the skin's tests: an offscreen application with the skin loaded, as the program
// starts.

#include <gtest/gtest.h>

#include <QApplication>

#include "ui/SkinResources.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quarn::InitSkin();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    quarn::FreeSkin();
    return result;
}
