// quarn-dvd: the program a user starts from the desktop. Its start-up: the application folder,
// the edition's settings and profiles, the skin, the main window; with a path (a disc device, a
// DVD folder or an ISO image) it opens that DVD at once.

#include <QApplication>
#include <QFileInfo>

#include "app/CQuarnMediaDlg.h"
#include "base/AppFolder.h"
#include "base/Edition.h"
#include "base/Translation.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileCatalogue.h"
#include "ui/SkinResources.h"

int main(int argc, char** argv)
{
    using namespace quarn;
    QApplication app(argc, argv);
    InstallTranslation();
    QApplication::setApplicationName(Utf8(CurrentEdition().productName));
    QApplication::setDesktopFileName("quarn-dvd");
    // The path given is the user's, relative to where they started the program (the start-up
    // then works in the program's own folder).
    const QStringList args = app.arguments();
    const std::string path = args.size() > 1 ? QFileInfo(args.at(1)).absoluteFilePath().toStdString() : std::string();
    InitAppFolder();
    editionIndex = kBuildEditionIndex;
    LoadSettings();
    profileFolder = DataFolder();
    InitSkin();
    int result = 0;
    {
        CQuarnMediaDlg window;
        window.show();
        if (!path.empty()) window.OpenDvdPath(path);
        result = app.exec();
    }
    FreeSkin();
    return result;
}
