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

}  // namespace
}  // namespace quarn
