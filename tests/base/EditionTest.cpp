/*
 * Checks the edition table by moving the global editionIndex and reading the row CurrentEdition()
 * then gives. Names are compared with a list kept here, picture ids are worked out from the index,
 * and the starting index is compared with a value set by the build.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/Edition.h"

namespace quarn {
namespace {

class EditionTest : public testing::Test {
protected:
    // The index outlives each test, so it goes back to the value the last test expects.
    void TearDown() override { editionIndex = kBuildEditionIndex; }
};

struct ExpectedRow {
    const char* productName;
    const char* profileFileName;
};

// The position is the edition index, so the order matters.
constexpr ExpectedRow kExpected[kEditionCount] = {
    {"Quarn DVD to AVI Converter", "/AVI.xml"},
    {"Quarn DVD to iPod Converter", "/iPod.xml"},
    {"Quarn DVD to iPhone Converter", "/iPhone.xml"},
    {"Quarn DVD to PSP Converter", "/PSP.xml"},
    {"Quarn DVD to 3GP Converter", "/3GP.xml"},
    {"Quarn DVD to Zune Converter", "/Zune.xml"},
    {"Quarn DVD to WMV Converter", "/WMV.xml"},
    {"Quarn DVD to PPC Converter", "/PocketPC.xml"},
    {"Quarn DVD to FLV Converter", "/FLV.xml"},
};

TEST_F(EditionTest, EveryRowServesItsFamilyWhenSelected)
{
    std::set<std::string_view> pages;
    for (int index = 0; index < kEditionCount; ++index) {
        SCOPED_TRACE(index);
        editionIndex = index;
        const EditionRow& row = CurrentEdition();
        EXPECT_EQ(row.productName, kExpected[index].productName);
        EXPECT_EQ(row.profileFileName, kExpected[index].profileFileName);
        // Icons, skins and idle pictures follow each other in blocks of nine: index 8 gives icon
        // 309, just before skin 310.
        EXPECT_EQ(row.iconId, 301 + index);
        EXPECT_EQ(row.skinBitmapId, 310 + index);
        EXPECT_EQ(row.idleBitmapId, 319 + index);
        EXPECT_EQ(row.webPage.substr(0, 8), "https://");
        // A set drops duplicates, so a shared page would leave it short.
        pages.insert(row.webPage);
    }
    EXPECT_EQ(pages.size(), static_cast<size_t>(kEditionCount)) << "each edition has its own page";
}

TEST_F(EditionTest, PspBuildUsesThePspRow)
{
    editionIndex = 3;
    EXPECT_EQ(CurrentEdition().productName, "Quarn DVD to PSP Converter");
    EXPECT_EQ(CurrentEdition().profileFileName, "/PSP.xml");
    EXPECT_EQ(CurrentEdition().iconId, 304);
    EXPECT_EQ(CurrentEdition().skinBitmapId, 313);
    EXPECT_EQ(CurrentEdition().idleBitmapId, 322);
}

TEST_F(EditionTest, ProcessStartsWithTheBuildsEdition)
{
    EXPECT_EQ(editionIndex, QUARN_EXPECTED_EDITION);
}

}  // namespace
}  // namespace quarn
