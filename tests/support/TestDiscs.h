#pragma once

// The DVD discs authored by tests/fixtures/make_test_dvds.py, and the manifest it writes
// beside each one describing what the disc holds.

#include <string>

#include <QJsonObject>

namespace quarn::test {

// Folder holding the authored discs (the build tree's test-discs, or $QUARN_TEST_DISCS).
std::string DiscRoot();

// The DVD folder of a disc ("menu-ntsc", "pal-wide", "no-audio", "streams-ntsc", "long-main").
std::string DiscPath(const std::string& name);

// The disc's manifest; an empty object (and a test failure) when it cannot be read.
QJsonObject DiscManifest(const std::string& name);

}  // namespace quarn::test
