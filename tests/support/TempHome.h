#pragma once

// Points HOME and XDG_CONFIG_HOME at a fresh temporary folder for the life of the object, so
// no test reads or writes the real user's settings.

#include <string>

#include <QByteArray>
#include <QTemporaryDir>

namespace quarn::test {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    std::string path() const { return dir_.path().toStdString(); }

private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
    QByteArray oldConfig_;
};

}  // namespace quarn::test
