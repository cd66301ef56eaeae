#pragma once

// The main window's control and command numbers: each control keeps its number as its object
// name (tests and the desktop test find controls by it), and the buttons and menus send it as
// their command.

namespace quarn {

enum Control : int {
    // Buttons and bars of the window.
    kStopButton = 16,
    kOpenButton = 1003,
    kOutputButton = 1004,
    kDvdMenuButton = 1005,
    kStartButton = 1006,
    kEndButton = 1007,
    kWebPageLink = 1010,
    kMinimizeButton = 1011,
    kCloseButton = 1012,
    kAboutButton = 1013,
    kPlayButton = 1014,
    kPauseButton = 1015,
    kStatusButton = 1016,
    kOptionsButton = 1017,
    kPlayMenuButton = 1018,
    kOpenLink = 1019,
    kBackwardButton = 1082,
    kPreviousChapterButton = 1083,
    kNextChapterButton = 1084,
    kNextFrameButton = 1085,
    kForwardButton = 1086,
    kRootMenuButton = 1087,
    kTitleMenuButton = 1088,
    kSoundBox = 1089,
    // Menu commands.
    kTitleMenu = 32778,
    kGoToChapter = 32779,
    kRootMenu = 32781,
    kSubpictureMenu = 32782,
    kAudioMenu = 32783,
    kAngleMenu = 32784,
    kChapterMenu = 32785,
    kNextChapter = 32787,
    kPreviousChapter = 32788,
    kPlay = 32789,
    kPause = 32790,
    kStop = 32791,
    kNextFrame = 32792,
    kPlayFromTime = 32793,
    kFastForward = 32794,
    kFastBackward = 32795,
    kGoToTitle = 32797,
    kNoAudio = 32800,
    kAudioFirst = 32801,
    kAudioLast = 32808,
    kSubtitlesToggle = 32900,
    kNoSubtitles = 33000,
    kSubtitleFirst = 33001,
    kSubtitleLast = 33032,
};

}  // namespace quarn
