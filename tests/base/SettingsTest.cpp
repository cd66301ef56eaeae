#include <chrono>
#include <fstream>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "base/Edition.h"
#include "base/DecimalText.h"
#include "base/Settings.h"
#include "profiles/OutputSettings.h"
#include "tests/support/TempHome.h"

namespace quarn {
namespace {

class SettingsTest : public testing::Test {
protected:
    void TearDown() override
    {
        editionIndex = kBuildEditionIndex;
        OutputSettings = {};
    }
    test::TempHome home;
};

TEST_F(SettingsTest, FirstRunLoadsTheDefaultsAndTheEditionsOutputSettings)
{
    editionIndex = 4;
    LoadSettings();
    EXPECT_EQ(outputFolder, home.path() + "/Videos/");
    EXPECT_EQ(pspFileNumber, 10001);
    EXPECT_EQ(recordMode, 0);
    EXPECT_EQ(shutDownWhenDone, 0);
    EXPECT_EQ(autoLoad, 0);
    EXPECT_EQ(needFast, 1);
    EXPECT_EQ(versionText, "2009.01.01");
    EXPECT_EQ(OutputSettings.frameRate, 14.985);
    EXPECT_EQ(OutputSettings.sampleRate, 16000);
}

TEST_F(SettingsTest, WrittenValuesLoadBackFromTheirKeys)
{
    EXPECT_TRUE(WriteSetting("\\Output", "Output Folder", "/media/films, new/"));
    EXPECT_TRUE(WriteSetting("\\Output", "Record Mode", "7"));
    EXPECT_TRUE(WriteSetting("\\Output", "PSP File Number", "10002"));
    EXPECT_TRUE(WriteSetting("", "ShutDown", "1"));
    EXPECT_TRUE(WriteSetting("", "AutoLoad", "1"));
    EXPECT_TRUE(WriteSetting("", "NeedFast", "0"));
    LoadSettings();
    EXPECT_EQ(outputFolder, "/media/films, new/");
    EXPECT_EQ(recordMode, 7) << "no range test when loading";
    EXPECT_EQ(pspFileNumber, 10002);
    EXPECT_EQ(shutDownWhenDone, 1);
    EXPECT_EQ(autoLoad, 1);
    EXPECT_EQ(needFast, 0);
}

TEST_F(SettingsTest, NumbersAreReadAsTheDecimalAtTheStartOfTheText)
{
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"1", 1},           {"  42abc", 42},       {"-12", -12},  {"+7", 7},
        {"yes", 0},         {"", 0},               {"- 3", 0},    {"\t\n 5 6", 5},
        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadDecimal(c.text), c.value) << '"' << c.text << '"';
    }
    WriteSetting("", "AutoLoad", "on");
    LoadSettings();
    EXPECT_EQ(autoLoad, 0);
}

TEST_F(SettingsTest, TextsOf512BytesOrMoreDoNotLoad)
{
    const std::string fits = "/" + std::string(509, 'a') + "/";  // 511 bytes + terminator
    WriteSetting("\\Output", "Output Folder", fits);
    LoadSettings();
    EXPECT_EQ(outputFolder, fits);
    WriteSetting("\\Output", "Output Folder", fits + "b");
    LoadSettings();
    EXPECT_EQ(outputFolder, home.path() + "/Videos/");
}

TEST_F(SettingsTest, TwoEditionsKeepSeparateSettings)
{
    editionIndex = 7;
    WriteSetting("\\Output", "PSP File Number", "20000");
    WriteSetting("", "NeedFast", "0");
    editionIndex = 3;
    LoadSettings();
    EXPECT_EQ(pspFileNumber, 10001);
    EXPECT_EQ(needFast, 1);
    EXPECT_NE(SettingsFilePath().find("Quarn DVD to PSP Converter"), std::string::npos);
    editionIndex = 7;
    LoadSettings();
    EXPECT_EQ(pspFileNumber, 20000);
    EXPECT_EQ(needFast, 0);
}

TEST_F(SettingsTest, UnwritableOrUnreadableStoreLeavesDefaultsAndStaysQuiet)
{
    // A plain file where the store's folder should be: nothing can be created there.
    const std::string config = home.path() + "/config";
    QFile::remove(QString::fromStdString(config + "/Quarn"));
    std::ofstream(config + "/Quarn") << "not a folder";
    EXPECT_FALSE(WriteSetting("", "AutoLoad", "1"));
    LoadSettings();
    EXPECT_EQ(autoLoad, 0);
    EXPECT_EQ(needFast, 1);
}

TEST_F(SettingsTest, GarbledStoreFileLoadsDefaults)
{
    const std::string path = SettingsFilePath();
    QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
    std::ofstream(path) << "\x01\x02[[[=\n\xff\xfe==\nNeedFast\n";
    LoadSettings();
    EXPECT_EQ(needFast, 1);
    EXPECT_EQ(pspFileNumber, 10001);
}

// A FIFO (or any file that is not plain) where the settings file belongs: loading gives the
// defaults at once instead of blocking, and nothing is written into it.
TEST_F(SettingsTest, ASettingsFileThatIsNoPlainFileIsLeftAlone)
{
    const std::string path = SettingsFilePath();
    QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    LoadSettings();
    EXPECT_EQ(needFast, 1);
    EXPECT_FALSE(WriteSetting("", "AutoLoad", "1"));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A lock beside the settings file left by a writer on another machine sharing the home folder
// (or a crashed one whose process number was reused): a setting is stored after a short wait,
// not after the 30 seconds it takes the lock to age.
TEST_F(SettingsTest, ALockLeftBesideTheSettingsIsTakenOver)
{
    const std::string path = SettingsFilePath();
    QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
    {
        std::ofstream lock(path + ".lock");
        lock << ::getppid() << "\nquarn-dvd\nanother-machine\n";
    }
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(WriteSetting("", "AutoLoad", "1"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    LoadSettings();
    EXPECT_EQ(autoLoad, 1);
}

// Without HOME the default output folder is the account's own Videos folder, not "//Videos/".
TEST_F(SettingsTest, WithoutHomeTheOutputFolderIsTheAccountsVideos)
{
    const QByteArray home = qgetenv("HOME");
    qunsetenv("HOME");
    const std::string folder = DefaultOutputFolder();
    qputenv("HOME", home);
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_TRUE(account);
    EXPECT_EQ(folder, QDir::cleanPath(QString::fromLocal8Bit(account->pw_dir) + "/Videos").toStdString() + "/");
    EXPECT_EQ(folder.rfind("//", 0), std::string::npos) << folder;
}

// A negative stored PSP number starts the count again instead of naming "MAQ-7".
TEST_F(SettingsTest, ANegativePspNumberStartsAgain)
{
    editionIndex = 3;
    ASSERT_TRUE(WriteSetting("\\Output", "PSP File Number", "-7"));
    LoadSettings();
    EXPECT_EQ(pspFileNumber, 10001);
}

}  // namespace
}  // namespace quarn
