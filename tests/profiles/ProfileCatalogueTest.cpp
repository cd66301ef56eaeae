/*
 * Checks how profile lists are read from XML and how the selected option texts turn into the
 * stored OutputSettings. Most tests write small catalogue files into a folder of their own, while
 * the last one reads the shipped files and passes each result on to EncoderOptionsFor. Dialog
 * drives the code as a user would: it loads the catalogue, fills the profile list, lets the
 * selected row choose the option lists, then collects an OptionChoice for StoreOutputSettings. The
 * catalogue arrays, profileFolder and OutputSettings are shared globals, so what a test sees
 * depends on what was loaded or stored before.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Edition.h"
#include "conversion/OutputPlan.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileCatalogue.h"
#include "profiles/MemoryList.h"

namespace quarn {
namespace {


// The dialog's part: fill the ten lists for a profile and collect what confirming would store.
struct Dialog {
    // Its rows run parallel to profileDatalists and profileFormats: one row number indexes all
    // three.
    MemoryList profiles;
    std::array<MemoryList, kOptionCount> options;

    // The catalogue has to be loaded first, since the profile list is filled from it. The option
    // lists are filled only through the callback, which runs when a first row gets selected. For
    // an edition without profiles it never runs, and the options stay as they were.
    void Open(int edition)
    {
        LoadCatalogue();
        FillProfileList(edition, profiles, [this] { OnProfileSelChange(); });
    }
    void OnProfileSelChange()
    {
        // Needs a selected row: -1 cast to size_t would index far past the end. The group is a
        // reference into profileDatalists, so that vector must not change while the loop runs.
        const std::string& group = profileDatalists[static_cast<size_t>(profiles.SelectedRow())];
        for (int k = 0; k < kOptionCount; ++k) FillOptionList(group, kOptionKeys[k], options[k]);
    }
    // Runs the change handler itself after selecting, so the options belong to the new row before
    // Choice reads them. The row must exist in the list.
    void SelectProfile(int row)
    {
        profiles.Select(row);
        OnProfileSelChange();
    }
    OptionChoice Choice() const
    {
        OptionChoice choice;
        choice.profileRow = profiles.SelectedRow();
        for (int k = 0; k < kOptionCount; ++k) choice.texts[k] = options[k].SelectedText();
        // Channels travel as a row number besides their text, because the settings take the count
        // from the row: row 1 gives 2 channels whatever it says.
        choice.channelsRow = options[kAudioChannels].SelectedRow();
        return choice;
    }
};

class ProfileCatalogueTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the folder, so no test finds another's files. Removing the
        // folder before creating it also drops what an earlier run left, which matters to the test
        // that expects missing files.
        folder = testing::TempDir() + "catalogue_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        profileFolder = folder;
    }
    // These globals outlive a test within one process; without the reset, the next one could pass
    // or fail on leftover rows or settings.
    void TearDown() override
    {
        OutputSettings = {};
        profileDatalists.clear();
        profileFormats.clear();
    }
    void Write(const char* name, const std::string& text)
    {
        // The temporary stream closes at the end of this statement, so the text is completely on
        // disk before LoadCatalogue reads it.
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
    }
    std::string folder;
};

TEST_F(ProfileCatalogueTest, ProfilesAreTheFirstProfileAndAllItsFollowingSiblings)
{
    Write("Data.xml",
          "<xml><datalist><psp><profile name=\"Small\" datalist=\"g1\" format=\"psp\"/>"
          "<profile name=\"Big\" datalist=\"g2\" format=\"mp4\"/>"
          "<profile name=\"Third\" datalist=\"g1\"/><extra name=\"Odd\"/></psp>"
          "<avi><profile name=\"Avi\"/></avi></datalist></xml>");
    Write("Data2.xml", "<xml><datalist><g1><vcodec>H.264</vcodec></g1></datalist></xml>");
    Dialog dialog;
    dialog.Open(3);
    // Siblings count whatever their element name, so "extra" becomes the row "Odd", while the
    // profile under avi stays out. Attributes that are absent still add an empty string to the
    // arrays, which keeps them as long as the list.
    EXPECT_EQ(dialog.profiles.rows, (std::vector<std::string>{"Small", "Big", "Third", "Odd"}));
    EXPECT_EQ(profileDatalists, (std::vector<std::string>{"g1", "g2", "g1", ""}));
    EXPECT_EQ(profileFormats, (std::vector<std::string>{"psp", "mp4", "", ""}));
    EXPECT_EQ(dialog.profiles.selected, 0);
    // Row 0 is selected on opening and names group g1, so its codec is already shown without any
    // call to SelectProfile.
    EXPECT_EQ(dialog.options[kVideoCodec].rows, std::vector<std::string>{"H.264"});
    EXPECT_FALSE(dialog.options[kVideoSize].enabled) << "missing option: empty and disabled";

    // An edition without profiles leaves the list empty and the arrays alone.
    MemoryList list;
    // A row from before shows that the list is emptied even when there is nothing to fill it with.
    list.AddRow("stale");
    FillProfileList(4, list, [] { FAIL() << "no selection without profiles"; });
    EXPECT_TRUE(list.rows.empty());
    EXPECT_EQ(profileFormats.size(), 4u);
}

TEST_F(ProfileCatalogueTest, OptionRowsAndDefaults)
{
    Write("Data2.xml",
          "<xml><datalist><g>"
          "<vsize default=\"1\">320x240;480x272;</vsize>"
          "<framerate default=\"5\">25;29.97;15</framerate>"
          "<vbitrate>256 kbps;512 kbps</vbitrate>"
          "<aspect default=\" +2x\">a;b;c</aspect>"
          "<acodec default=\"-1\">MP3</acodec>"
          "<achannel default=\"abc\">Mono;Stereo</achannel>"
          "</g></datalist></xml>");
    // Each case isolates one rule. A trailing semicolon adds an empty last row. A default outside
    // the rows, such as 5 of three or -1, selects nothing. A missing default or one without digits
    // gives row 0. Leading space, a plus sign and trailing letters are tolerated, so " +2x"
    // selects row 2.
    LoadCatalogue();
    struct Case {
        const char* key;
        std::vector<std::string> rows;
        int selected;
    } cases[] = {
        {"vsize", {"320x240", "480x272", ""}, 1},
        {"framerate", {"25", "29.97", "15"}, -1},
        {"vbitrate", {"256 kbps", "512 kbps"}, 0},
        {"aspect", {"a", "b", "c"}, 2},
        {"acodec", {"MP3"}, -1},
        {"achannel", {"Mono", "Stereo"}, 0},
    };
    for (const Case& c : cases) {
        MemoryList list;
        FillOptionList("g", c.key, list);
        EXPECT_EQ(list.rows, c.rows) << c.key;
        EXPECT_EQ(list.selected, c.selected) << c.key;
        EXPECT_TRUE(list.enabled) << c.key;
    }
}

// Builds a choice without any lists. The texts stand in the order of the option keys: video codec,
// size, frame rate, video bitrate, aspect, audio codec, channels, audio bitrate, sample rate,
// volume. A shorter initializer leaves the remaining texts empty. The profile row is fixed at 0,
// so profileFormats needs at least one entry for the store to succeed.
OptionChoice Choose(std::array<std::string, kOptionCount> texts, int channelsRow)
{
    OptionChoice choice;
    choice.profileRow = 0;
    choice.texts = std::move(texts);
    choice.channelsRow = channelsRow;
    return choice;
}

TEST_F(ProfileCatalogueTest, SelectedTextsTranslateIntoOutputSettings)
{
    profileFormats = {"mp4"};
    // Set beforehand to show that storing a choice leaves this field alone.
    OutputSettings.applied = 1;

    ASSERT_TRUE(StoreOutputSettings(Choose({" H.264 ", "720x480(NTSC)", "29.97", "512 kbps", "16:9",
                                            "AAC", "Stereo", "128 kbps", "48000", "150%"}, 1)));
    // A reference, not a copy, so the checks after the second store read the new values.
    const OutputSettingsRecord& s = OutputSettings;
    EXPECT_EQ(s.videoCodec, "libx264");
    EXPECT_EQ(s.width, 720);
    EXPECT_EQ(s.height, 480);
    EXPECT_DOUBLE_EQ(s.frameRate, 29.97);
    EXPECT_EQ(s.videoBitrate, 512);
    EXPECT_EQ(s.aspect, "16:9");
    EXPECT_EQ(s.audioCodec, "libfaac");
    EXPECT_EQ(s.format, "mp4") << "a video profile keeps its container";
    EXPECT_EQ(s.audioChannels, 2) << "row 1, whatever its text";
    EXPECT_EQ(s.audioBitrate, 128.0);
    EXPECT_EQ(s.sampleRate, 48000);
    // Volume is scaled so that 100 percent is 256: 150 * 256 / 100 = 384.
    EXPECT_EQ(s.volume, 384);
    EXPECT_EQ(s.videoDescription, "Video: H.264 720x480, 512 kbps") << "one form for every summary";
    EXPECT_EQ(s.audioDescription, "Audio: AAC 128 kbps 2 channels");
    EXPECT_EQ(s.applied, 1);

    // Audio only: an unknown video codec gives no video, and the audio codec picks the container.
    ASSERT_TRUE(StoreOutputSettings(Choose({"None", "Original", "Original", "", "Original", "MP3",
                                            "Mono", "96", "", "100"}, 0)));
    EXPECT_EQ(s.videoCodec, "");
    // "Original" holds no number and so becomes 0, in the size as in the frame rate. This also
    // shows that the 720x480 of the first store is overwritten, not kept.
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.height, 0);
    EXPECT_EQ(s.frameRate, 0.0);
    EXPECT_EQ(s.aspect, "");
    EXPECT_EQ(s.audioCodec, "libmp3lame");
    // profileFormats still says mp4; the codec's own container wins only because there is no
    // video.
    EXPECT_EQ(s.format, "mp3");
    EXPECT_EQ(s.audioChannels, 1);
    EXPECT_EQ(s.volume, 256);
    EXPECT_EQ(s.videoDescription, "");
    EXPECT_EQ(s.audioDescription, "Audio: MP3 96 kbps 1 channel");
}

TEST_F(ProfileCatalogueTest, CodecTablesAndNumberRules)
{
    profileFormats = {"avi"};
    // Video codec names have surrounding whitespace stripped and are then matched exactly, case
    // included: "\tXviD\n" is found, "h.264" is not.
    const std::pair<const char*, const char*> videoCodecs[] = {
        {"H.264", "libx264"}, {"H.264(AVC)", "libx264"}, {"H.263", "h263"}, {"MPEG-4", "libxvid"},
        {"XviD", "libxvid"}, {"FLV", "flv"}, {"WMV", "wmv2"}, {"WMV8", "wmv2"}, {"WMV9", "wmv3"},
        {"MPEG-2", "mpeg2video"}, {"MPEG-1", "mpeg1video"}, {"3GP", "libxvid"}, {"3G2", "libxvid"},
        {"h.264", ""}, {"\tXviD\n", "libxvid"},
    };
    for (const auto& [display, encoder] : videoCodecs) {
        ASSERT_TRUE(StoreOutputSettings(Choose({display}, 1)));
        EXPECT_EQ(OutputSettings.videoCodec, encoder) << display;
    }
    // The third member is the container expected without video. Where it is "avi", the codec
    // brings no container and the profile's own stays. WAV and AC3 do the reverse: no encoder
    // name, but their own container. Audio names are matched untrimmed, so " MP3" counts as
    // unknown.
    struct Audio {
        const char* display;
        const char* codec;
        const char* audioOnlyFormat;
    } audioCodecs[] = {
        {"AAC-LC", "libfaac", "aac"}, {"AAC", "libfaac", "aac"}, {"MP3", "libmp3lame", "mp3"},
        {"M4A", "libfaac", "m4a"}, {"WAV", "", "wav"}, {"AC3", "", "ac3"}, {"WMA", "wmav2", "wma"},
        {"WMA8", "wmav2", "wma"}, {"WMA9", "wmav3", "avi"}, {"AMR", "libamr_nb", "amr"},
        {"MP2", "mp2", "avi"}, {"OGG", "ogg", "ogg"}, {" MP3", "", "avi"}, {"Opus", "", "avi"},
    };
    for (const Audio& a : audioCodecs) {
        ASSERT_TRUE(StoreOutputSettings(Choose({"MPEG-4", "", "", "", "", a.display}, 1)));
        EXPECT_EQ(OutputSettings.audioCodec, a.codec) << a.display;
        EXPECT_EQ(OutputSettings.format, "avi") << a.display << ": video keeps the container";
        ASSERT_TRUE(StoreOutputSettings(Choose({"", "", "", "", "", a.display}, 1)));
        EXPECT_EQ(OutputSettings.format, a.audioOnlyFormat) << a.display;
    }
    // The text is split at a lowercase x, and each side is read up to its first non-digit. Without
    // an x the whole text is the height, so "576" gives 0 by 576, and "320X240" gives a height of
    // 320 because reading stops at the capital X.
    struct Size {
        const char* text;
        int width, height;
    } sizes[] = {
        {"720x480(NTSC)", 720, 480}, {"Original", 0, 0}, {"x240", 0, 240}, {"320x", 320, 0},
        {"576", 0, 576}, {"320X240", 0, 320}, {"", 0, 0}, {"176x144 (QCIF)", 176, 144},
    };
    for (const Size& z : sizes) {
        ASSERT_TRUE(StoreOutputSettings(Choose({"", z.text}, 1)));
        EXPECT_EQ(OutputSettings.width, z.width) << z.text;
        EXPECT_EQ(OutputSettings.height, z.height) << z.text;
    }
    // Fractions are cut off: 33 * 256 / 100 is 84.48 and gives 84. Negative values pass through,
    // and an empty text gives 0.
    const std::pair<const char*, int> volumes[] = {{"150%", 384}, {"100", 256}, {"33", 84},
                                                   {"-50%", -128}, {"", 0}};
    for (const auto& [text, volume] : volumes) {
        ASSERT_TRUE(StoreOutputSettings(Choose({"", "", "", "", "", "", "", "", "", text}, 1)));
        EXPECT_EQ(OutputSettings.volume, volume) << text;
    }
    // Frame rate and audio bitrate keep their decimals, and a unit after the number is ignored.
    ASSERT_TRUE(StoreOutputSettings(Choose({"", "", "14.985 fps", "", "", "", "", "12.2 kbps"}, -1)));
    EXPECT_DOUBLE_EQ(OutputSettings.frameRate, 14.985);
    EXPECT_DOUBLE_EQ(OutputSettings.audioBitrate, 12.2);
    EXPECT_EQ(OutputSettings.audioChannels, 0) << "no channel selection";
}

TEST_F(ProfileCatalogueTest, ConfirmingWithoutAProfileStoresNothing)
{
    // Fills the record first, so that a store which cleared it could be told from one that left it
    // alone.
    ApplyEditionDefaults(OutputSettings, 7);
    const OutputSettingsRecord before = OutputSettings;
    profileFormats.clear();
    // Row 0 is refused because profileFormats has no entry for it; below, row -1 stands for no
    // selection.
    OptionChoice choice = Choose({"H.264"}, 1);
    EXPECT_FALSE(StoreOutputSettings(choice));
    choice.profileRow = -1;
    EXPECT_FALSE(StoreOutputSettings(choice));
    EXPECT_EQ(OutputSettings.videoCodec, before.videoCodec);
    EXPECT_EQ(OutputSettings.videoDescription, before.videoDescription);
}

TEST_F(ProfileCatalogueTest, MissingOrBrokenFilesGiveEmptyLists)
{
    Dialog dialog;
    // Nothing has been written to the folder yet, so loading must cope with absent files.
    dialog.Open(7);
    EXPECT_TRUE(dialog.profiles.rows.empty());
    // Keeps whatever is printed while reading the broken file out of the test's output; the
    // captured text is fetched below only to end the capture.
    testing::internal::CaptureStdout();
    Write("Data.xml", "<xml><datalist><pocketpc><profile name=\"A\" datalist=\"g\"/>"
                      "<profile name=\"B\" broken/><profile name=\"C\"/></pocketpc></datalist></xml>");
    // An attribute without a value is not well-formed XML, so reading ends inside B and C is never
    // reached.
    dialog.Open(7);
    testing::internal::GetCapturedStdout();
    // What was read before the error, the broken element included with what it had so far.
    EXPECT_EQ(dialog.profiles.rows, (std::vector<std::string>{"A", "B"}));
}

// The files the program ships: every edition has profiles, and every profile's preselected
// options translate into settings the argument builder turns into a complete vector.
TEST(ShippedProfilesTest, EveryEditionsProfilesGiveUsableSettings)
{
    profileFolder = QUARN_SHIPPED_PROFILES;
    // The empty name admits audio-only profiles. The audio set has none, so each profile that is
    // not a copy needs an audio encoder.
    const std::set<std::string> videoCodecs = {"", "libx264", "libx265", "libxvid", "h263", "flv", "wmv2",
                                               "wmv3"};
    const std::set<std::string> audioCodecs = {"libfaac", "libmp3lame", "wmav2", "wmav3",
                                               "libamr_nb"};
    const std::set<std::string> formats = {"avi", "mp4", "mkv", "psp", "3gp", "asf", "flv", "mp3", "m4a",
                                           "amr", "wma"};
    for (int edition = 0; edition < kEditionCount; ++edition) {
        Dialog dialog;
        dialog.Open(edition);
        ASSERT_GE(dialog.profiles.RowCount(), 3) << "edition " << edition;
        for (int row = 0; row < dialog.profiles.RowCount(); ++row) {
            // Adds the edition and profile name to every failure message inside the loop body.
            SCOPED_TRACE(std::to_string(edition) + " " + dialog.profiles.rows[row]);
            dialog.SelectProfile(row);
            EXPECT_FALSE(dialog.profiles.rows[row].empty());
            for (int k = 0; k < kOptionCount; ++k) {
                const MemoryList& list = dialog.options[k];
                // A disabled list means the group lacks that option, so nothing can be selected.
                // In an enabled one, -1 would mean that the file's default points outside its
                // rows.
                if (list.enabled) {
                    EXPECT_GE(list.selected, 0) << kOptionKeys[k] << ": its default is a row";
                }
            }
            ASSERT_TRUE(StoreOutputSettings(dialog.Choice()));
            const OutputSettingsRecord& s = OutputSettings;
            // Copies are checked apart and skip the rest, since their empty audio codec would fail
            // the checks below.
            if (IsCopy(s)) {
                // The disc as it is: nothing encoded, every stream into MKV, with chapters.
                EXPECT_EQ(s.format, "mkv");
                EXPECT_TRUE(s.chapters);
                EXPECT_EQ(s.audioCodec, "");
                EXPECT_NE(s.videoDescription, "");
                const EncoderOptions options = EncoderOptionsFor(s, {720, 480, 4, 3}, kAspectPad, "/out/file");
                EXPECT_FALSE(options.video || options.audio);
                EXPECT_EQ(CheckEncoderOptions(options), "");
                continue;
            }
            EXPECT_TRUE(videoCodecs.count(s.videoCodec)) << s.videoCodec;
            EXPECT_TRUE(audioCodecs.count(s.audioCodec)) << s.audioCodec;
            EXPECT_TRUE(formats.count(s.format)) << s.format;
            if (s.squarePixels) {
                // The files for today's players: the DVD's own size, constant quality, chapters.
                EXPECT_TRUE(s.format == "mp4" || s.format == "mkv") << s.format;
                EXPECT_GT(s.quality, 0);
                EXPECT_TRUE(s.chapters);
                EXPECT_EQ(s.audioBitrate, 160.0);
                EXPECT_EQ(s.audioChannels, 2);
            } else if (!s.videoCodec.empty()) {
                // An empty or "Original" text would translate into 0, so these checks demand real
                // numbers from profiles that set their own size and bitrate.
                EXPECT_GT(s.width, 0);
                EXPECT_GT(s.height, 0);
                EXPECT_GT(s.videoBitrate, 0);
            }
            if (!s.videoCodec.empty()) EXPECT_NE(s.videoDescription, "");
            EXPECT_GE(s.audioChannels, 1);
            EXPECT_GT(s.audioBitrate, 0.0);
            // 256 is 100 percent, so no shipped profile changes the loudness by default.
            EXPECT_EQ(s.volume, 256);

            const EncoderOptions options = EncoderOptionsFor(s, {720, 480, 4, 3}, kAspectPad, "/out/file");
            // An empty string is the result for options without a complaint; otherwise the text
            // appears in the failure.
            EXPECT_EQ(CheckEncoderOptions(options), "") << "every shipped profile gives options an encoder takes";
            EXPECT_EQ(options.output, "/out/file");
        }
    }
}

}  // namespace
}  // namespace quarn
