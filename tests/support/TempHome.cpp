/*
 * Swaps both variables for the whole process in the constructor and puts them back in the
 * destructor.
 */
#include "tests/support/TempHome.h"

#include <QDir>

namespace quarn::test {

TempHome::TempHome()
    : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME"))
{
    qputenv("HOME", dir_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir_.path() + "/config").toUtf8());
    QDir(dir_.path()).mkpath("config");
}

TempHome::~TempHome()
{
    qputenv("HOME", oldHome_);
    // A null array means the variable was unset, an empty one that it was set to nothing.
    if (oldConfig_.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", oldConfig_);
    }
}

}  // namespace quarn::test
