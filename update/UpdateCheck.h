#pragma once

// The once-per-run check for a newer version of the running edition: fetch the maker's version
// file on a thread of its own, look up "<product name> Version", and hand a newer version text
// to the announcer (the new-version dialog). Silent on every failure; never blocks the caller.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace quarn {

// True when the server's version text sorts after ours (ignoring case) and is not empty.
bool IsNewerVersion(const std::string& ours, const std::string& server);

// The check's steps for a given version-file address; announce runs on the calling thread
// when a newer version is found. Returns the version found newer, or "".
using Announce = std::function<void(const std::string& newVersion)>;
std::string RunUpdateCheck(const std::string& url, const Announce& announce);

// "http://" + updateHost + "/updateinfo.ini".
std::string UpdateFileUrl();

class UpdateCheck {
public:
    ~UpdateCheck();
    // Starts the check on its own thread the first time; later calls do nothing and return false.
    bool StartOnce(Announce announce, std::string url = UpdateFileUrl());
    bool Started() const { return started_; }
    // Waits for the check's thread (it is bounded by the fetch's deadline).
    void Wait();

private:
    std::atomic<bool> started_{false};
    std::thread thread_;  // touched only by the owner's thread
};

}  // namespace quarn
