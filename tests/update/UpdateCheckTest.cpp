// The update check: the version file's rules as a table, and the fetch against a scripted HTTP
// server on 127.0.0.1 that behaves well, badly or not at all.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "base/Edition.h"
#include "base/Settings.h"
#include "update/CWebWorld.h"
#include "update/UpdateCheck.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;

TEST(VersionFileTest, EntriesKeysAndValues)
{
    const std::string key = "Quarn DVD to PPC Converter Version";
    // page is a std::string because one page holds a NUL byte, which a plain literal would end at;
    // the length 5 passed with it keeps the byte.
    struct Case {
        const char* name;
        std::string page;
        const char* value;
    } cases[] = {
        {"plain", key + "=2010.01.01;", "2010.01.01"},
        {"lower_case_key", "quarn dvd to ppc converter version=2010.01.01;", "2010.01.01"},
        {"blanks_and_line_breaks", "\r\n  Other = 1 ;\r\n\t " + key + " \t=\r\n 2010.02.03 \r\n;\r\n",
         "2010.02.03"},
        {"first_of_two_wins", key + "=2010.01.01;" + key + "=2011.01.01;", "2010.01.01"},
        {"value_ends_at_next_equals", key + "=2010.01.01=junk;", "2010.01.01"},
        {"no_equals_yields_nothing", key + ";", ""},
        {"empty_value", key + "=;", ""},
        {"other_edition_only", "Quarn DVD to PSP Converter Version=2010.01.01;", ""},
        {"last_entry_without_semicolon", "a=1;" + key + "=2012.12.12", "2012.12.12"},
        {"nul_bytes", std::string("a=1;\0", 5) + key + "=2010.01.01;", ""},
        {"empty_page", "", ""},
    };
    for (const Case& c : cases) {
        CWebWorld web;
        web.SetPageText(c.page);
        EXPECT_EQ(web.FindSetting(key), c.value) << c.name;
    }

    std::vector<std::string> pieces;
    CWebWorld::SplitText("a;;b;", pieces, ";");
    // Empty pieces are kept: three separators give four pieces. The next call shows that the
    // vector is emptied first, as only one piece is left in it.
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "", "b", ""}));
    CWebWorld::SplitText("", pieces, ";");
    EXPECT_EQ(pieces, std::vector<std::string>{""});
}

TEST(VersionFileTest, NewerIsTextOrderIgnoringCase)
{
    // Versions compare character by character, not as numbers. 2009.1.5 beats 2009.01.01 because 1
    // follows 0 at the sixth character, and 2009.10.01 loses to 2009.9.01 because 1 comes before
    // 9, so months and days need two digits to sort by date.
    struct Case {
        const char* ours;
        const char* server;
        bool newer;
    } cases[] = {
        {"2009.01.01", "2010.01.01", true},  {"2010.01.01", "2010.01.01", false},
        {"2011.01.01", "2010.01.01", false}, {"2009.01.01", "2009.1.5", true},
        {"2009.9.01", "2009.10.01", false},  {"2009.01.01", "", false},
        {"2009.01.01b", "2009.01.01B", false}, {"2009.01.01", "2009.01.01a", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNewerVersion(c.ours, c.server), c.newer) << c.ours << " vs " << c.server;
    }
}

// An HTTP server on 127.0.0.1 that answers every connection with a script.
class ScriptedServer {
public:
    using Script = std::function<void(int socket)>;

    // The socket is listening before the thread starts, so a client may connect as soon as the
    // constructor returns and waits in the backlog until Serve accepts it.
    explicit ScriptedServer(Script script) : script_(std::move(script))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // The port is left at 0, so the system picks a free one, and getsockname reads back which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        ::listen(listener_, 8);
        thread_ = std::thread([this] { Serve(); });
    }
    // stop_ is set first so that a thread still in its script leaves the loop afterwards; the
    // shutdown wakes one that waits in accept. The join lasts until a running script has returned,
    // so a script must end by itself.
    ~ScriptedServer()
    {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/updateinfo.ini"; }
    // The head of the latest connection's request. Serve stores it without a lock but before the
    // script answers, so it is to be read once the fetch has returned.
    std::string Request() const { return request_; }

    // A client that has given up closes its end; without MSG_NOSIGNAL a later send could raise
    // SIGPIPE and end the test program.
    static void Send(int socket, const std::string& bytes) { ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

private:
    void Serve()
    {
        while (!stop_) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[1024];
            // A request may arrive in several parts, so it is collected until the blank line that
            // ends its headers.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<size_t>(got));
            }
            request_ = request;
            script_(client);
            ::close(client);
        }
    }

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::string request_;
};

const std::string kKey = "Quarn DVD to PPC Converter Version";

// Each header passed in must bring its own line break. The body is sent as given, so a chunked one
// has to be framed by the caller.
std::string Response(const std::string& headers, const std::string& body)
{
    return "HTTP/1.1 200 OK\r\n" + headers + "Connection: close\r\n\r\n" + body;
}

struct Fetched {
    std::string page;
    std::chrono::milliseconds took;
};

Fetched Fetch(const std::string& url)
{
    const auto start = std::chrono::steady_clock::now();
    // Short limits keep the bad servers from slowing the run; the second, 1.5 s, is the deadline
    // for the whole fetch.
    CWebWorld web(500ms, 1500ms);
    Fetched result{web.FetchPage(url), {}};
    result.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return result;
}

TEST(WebFetchTest, WellFormedFileIsReadWithTheProgramsAgent)
{
    // Declared before the server because the script uses it by reference on the server's thread,
    // which is joined only when the server is destroyed.
    const std::string body = kKey + "=2010.01.01;\r\n";
    ScriptedServer server([&](int s) {
        ScriptedServer::Send(s, Response("Content-Length: " + std::to_string(body.size()) + "\r\n", body));
    });
    const Fetched fetched = Fetch(server.Url());
    EXPECT_EQ(fetched.page, body);
    EXPECT_NE(server.Request().find("GET /updateinfo.ini HTTP/1.1"), std::string::npos);
    EXPECT_NE(server.Request().find("User-Agent: CodeguruBrowser1.0"), std::string::npos);
}

TEST(WebFetchTest, BadServersGiveAtMostTheCapAndFinishWithinTheDeadline)
{
    const std::string good = kKey + "=2010.01.01;";
    const std::string big = good + std::string(5000, ' ') + "tail=1;";
    struct Case {
        const char* name;
        ScriptedServer::Script script;
        std::string page;
    } cases[] = {
        {"no_length_header", [&](int s) { ScriptedServer::Send(s, Response("", good)); }, ""},
        {"chunked", [&](int s) {
             ScriptedServer::Send(s, Response("Transfer-Encoding: chunked\r\n", "5\r\nhello\r\n0\r\n\r\n"));
         }, ""},
        {"huge_length", [&](int s) {
             ScriptedServer::Send(s, Response("Content-Length: 99999999999999\r\n", good));
         }, good},
        {"negative_length", [&](int s) {
             ScriptedServer::Send(s, Response("Content-Length: -5\r\n", good));
         }, ""},
        {"short_body", [&](int s) {
             // 100 bytes are promised and 46 come before the connection closes; the part that came
             // is the page.
             ScriptedServer::Send(s, Response("Content-Length: 100\r\n", good));
         }, good},
        {"over_the_cap", [&](int s) {
             ScriptedServer::Send(s, Response("Content-Length: " + std::to_string(big.size()) + "\r\n", big));
         }, big.substr(0, CWebWorld::kPageLimit)},
        {"dripping", [&](int s) {
             ScriptedServer::Send(s, Response("Content-Length: 4000\r\n", ""));
             // One byte every 100 ms for 3 s: no single wait is long, so only the deadline for the
             // whole fetch can end it, after about 15 bytes.
             for (int i = 0; i < 30; ++i) {
                 ScriptedServer::Send(s, "x");
                 std::this_thread::sleep_for(100ms);
             }
         }, ""},
        {"stall_after_headers", [&](int s) {
             ScriptedServer::Send(s, Response("Content-Length: 50\r\n", ""));
             std::this_thread::sleep_for(2s);
         }, ""},
        {"not_found_page", [&](int s) {
             const std::string page = "<html>Not Found</html>";
             ScriptedServer::Send(s, "HTTP/1.1 404 Not Found\r\nContent-Length: " +
                                      std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
         }, ""},
        // Only a 200 answer's body is the version file, even when another one looks like it.
        {"server_error_with_a_version", [&](int s) {
             ScriptedServer::Send(s, "HTTP/1.1 500 Internal Server Error\r\nContent-Length: " +
                                      std::to_string(good.size()) + "\r\nConnection: close\r\n\r\n" + good);
         }, ""},
        {"redirect_with_a_version", [&](int s) {
             ScriptedServer::Send(s, "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: " +
                                      std::to_string(good.size()) + "\r\nConnection: close\r\n\r\n" + good);
         }, ""},
        // An answer that never ends, as fast as the server can send it.
        {"endless_chunked", [&](int s) {
             ScriptedServer::Send(s, Response("Transfer-Encoding: chunked\r\n", ""));
             // 0x4000 is 16384, and the chunk's size line gives it in hexadecimal. The loop ends
             // when the client hangs up, or after 3 s so that the server can be joined.
             const std::string chunk = "4000\r\n" + std::string(0x4000, 'x') + "\r\n";
             const auto until = std::chrono::steady_clock::now() + 3s;
             while (std::chrono::steady_clock::now() < until &&
                    ::send(s, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
             }
         }, ""},
        {"endless_with_a_length", [&](int s) {
             ScriptedServer::Send(s, Response("Content-Length: 99999999999\r\n", good));
             const std::string block(0x4000, 'x');
             const auto until = std::chrono::steady_clock::now() + 3s;
             while (std::chrono::steady_clock::now() < until &&
                    ::send(s, block.data(), block.size(), MSG_NOSIGNAL) > 0) {
             }
         }, (good + std::string(CWebWorld::kPageLimit, 'x')).substr(0, CWebWorld::kPageLimit)},
    };
    for (const Case& c : cases) {
        ScriptedServer server(c.script);
        // The time is measured inside Fetch, so the server's destructor, which may wait for a 3 s
        // script, does not count.
        const Fetched fetched = Fetch(server.Url());
        if (std::string(c.name) == "dripping") {
            // Whatever dripped in before the deadline, never the whole file.
            EXPECT_LT(fetched.page.size(), 4000u) << c.name;
            EXPECT_EQ(fetched.page.find_first_not_of('x'), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(fetched.page, c.page) << c.name;
        }
        // One second of slack for a busy machine, yet less than the 3 s that the longest scripts
        // run.
        EXPECT_LT(fetched.took, 2500ms) << c.name << ": the deadline is 1.5 s";
    }
}

TEST(WebFetchTest, RefusedConnectionIsSilentAndQuick)
{
    int port = 0;
    {
        // Starting and destroying a server yields a port that was free a moment ago and on which
        // nobody listens now.
        ScriptedServer closed([](int) {});
        // The part before the port is 17 characters long, and the port ends at the next slash:
        // with 40123 that slash is at 22, so 5 characters are read.
        port = std::stoi(closed.Url().substr(17, closed.Url().find('/', 17) - 17));
    }
    const Fetched fetched = Fetch("http://127.0.0.1:" + std::to_string(port) + "/updateinfo.ini");
    EXPECT_EQ(fetched.page, "");
    EXPECT_LT(fetched.took, 1500ms);
}

TEST(UpdateCheckTest, AnnouncesANewerVersionOnceOnItsOwnThread)
{
    editionIndex = kBuildEditionIndex;
    // Our version is no argument of StartOnce or RunUpdateCheck; it comes from this global, so it
    // must be set before the check starts.
    versionText = "2009.01.01";
    const std::string body = "\r\n" + kKey + " = 2010.01.01 ;\r\n";
    ScriptedServer server([&](int s) {
        ScriptedServer::Send(s, Response("Content-Length: " + std::to_string(body.size()) + "\r\n", body));
    });
    UpdateCheck check;
    std::string announced;
    std::thread::id announcedOn;
    // The callback writes announced and announcedOn on the check's thread, so they may be read
    // only after Wait.
    EXPECT_TRUE(check.StartOnce([&](const std::string& v) {
        announced = v;
        announcedOn = std::this_thread::get_id();
    }, server.Url()));
    EXPECT_FALSE(check.StartOnce([](const std::string&) { FAIL() << "a second check"; }, server.Url()));
    check.Wait();
    EXPECT_EQ(announced, "2010.01.01");
    EXPECT_NE(announcedOn, std::this_thread::get_id());

    for (const char* ours : {"2010.01.01", "2011.01.01"}) {
        versionText = ours;
        // An equal and then a later version of ours: the call returns without reaching the
        // callback.
        EXPECT_EQ(RunUpdateCheck(server.Url(), [](const std::string&) { FAIL() << "not newer"; }), "");
    }
    // The global outlives this test, so the older version is put back for whatever runs next.
    versionText = "2009.01.01";
}

TEST(UpdateCheckTest, AddressComesFromTheUpdateHostSetting)
{
    updateHost = std::string(kMakerHost);
    EXPECT_EQ(UpdateFileUrl(), "http://www.quarn-media.example/updateinfo.ini");
}

}  // namespace
}  // namespace quarn

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
