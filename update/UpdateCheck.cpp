/*
 * Runs the version check in the background. StartOnce starts a thread on which RunUpdateCheck
 * fetches the page, finds the edition's entry and compares it, so the announcer is called on that
 * thread too.
 */
#include "update/UpdateCheck.h"

#include "base/Edition.h"
#include "base/Settings.h"
#include "update/CWebWorld.h"

namespace quarn {

bool IsNewerVersion(const std::string& ours, const std::string& server)
{
    return !server.empty() && CompareIgnoringCase(ours, server) < 0;
}

std::string UpdateFileUrl()
{
    return "http://" + updateHost + "/updateinfo.ini";
}

std::string RunUpdateCheck(const std::string& url, const Announce& announce)
{
    CWebWorld web;
    const std::string page = TrimWhite(web.FetchPage(url));
    if (page.empty()) return {};
    web.SetPageText(page);
    const std::string key = std::string(CurrentEdition().productName) + " Version";
    const std::string value = web.FindSetting(key);
    if (!IsNewerVersion(versionText, value)) return {};
    if (announce) announce(value);
    return value;
}

UpdateCheck::~UpdateCheck()
{
    // Destroying a std::thread that is still joinable ends the program.
    Wait();
}

bool UpdateCheck::StartOnce(Announce announce, std::string url)
{
    // Test and set in one step: of two simultaneous calls only one starts a thread.
    if (started_.exchange(true)) return false;
    thread_ = std::thread([announce = std::move(announce), url = std::move(url)] {
        RunUpdateCheck(url, announce);
    });
    return true;
}

void UpdateCheck::Wait()
{
    if (thread_.joinable()) thread_.join();
}

}  // namespace quarn
