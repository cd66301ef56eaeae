#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/AppFolder.h"

namespace quarn {
namespace {

TEST(AppFolderTest, StartedElsewhereTheProgramMovesToItsOwnFolder)
{
    std::filesystem::current_path("/tmp");
    ASSERT_TRUE(InitAppFolder());
    const std::string expected = std::string(QUARN_TEST_EXE_DIR) + "/";
    EXPECT_EQ(appFolder, expected);
    EXPECT_EQ(std::filesystem::current_path().string() + "/", expected);
    EXPECT_EQ(DataFolder(), expected + "dvd setting");
}

// A folder the environment names relative to where the program was started keeps meaning that
// place after the move (a relative XDG_CONFIG_HOME pointed into the program's folder).
TEST(AppFolderTest, RelativeXdgFoldersKeepPointingWhereTheProgramStarted)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string previous = saved ? saved : "";
    std::filesystem::current_path("/tmp");
    ::setenv("XDG_CONFIG_HOME", "cfg/./quarn", 1);
    ASSERT_TRUE(InitAppFolder());
    EXPECT_STREQ(std::getenv("XDG_CONFIG_HOME"), "/tmp/cfg/quarn");
    if (saved) ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace quarn
