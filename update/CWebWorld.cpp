/*
 * Downloads a small text page and looks up settings in it. FetchPage blocks its caller while a
 * local event loop runs the transfer, then leaves the text in pageText_; FindSetting cuts that
 * text into entries with SplitText and compares trimmed keys. SetPageText can replace the page
 * between the two.
 */
#include "update/CWebWorld.h"

#include <cctype>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "base/DecimalText.h"
#include "base/WhiteSpace.h"

namespace quarn {

namespace {

constexpr const char* kAgent = "CodeguruBrowser1.0";

}  // namespace

std::string TrimWhite(const std::string& text)
{
    return std::string(TrimWhiteSpace(text));
}

int CompareIgnoringCase(const std::string& a, const std::string& b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // tolower is only defined for unsigned char values and EOF, so a negative char must be
        // cast first.
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // With one text a prefix of the other, the shorter sorts first: "1.2" comes before "1.2.1".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

CWebWorld::CWebWorld(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds deadline)
    : connectTimeout_(connectTimeout), deadline_(deadline)
{
}

std::string CWebWorld::FetchPage(const std::string& url)
{
    // Cleared first, so a failed fetch cannot leave the previous page behind.
    pageText_.clear();
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setHeader(QNetworkRequest::UserAgentHeader, kAgent);
    // A redirect is not followed: it arrives with its own status, which take below turns down.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // No data for this long (connecting included) ends the fetch.
    request.setTransferTimeout(static_cast<int>(connectTimeout_.count()));

    QNetworkReply* reply = manager.get(request);
    // Qt keeps what arrives until it is read: bounded, an endless answer (chunked, say) stops
    // being taken from the network instead of filling the memory.
    reply->setReadBufferSize(static_cast<qint64>(kPageLimit) + 1);
    QEventLoop loop;
    // The transfer timeout starts again whenever data arrives, so a slow trickle could outlast it;
    // this timer caps the whole wait.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    std::string body;
    std::size_t wanted = 0;
    bool lengthKnown = false;
    bool done = false;
    // Runs on each signal. The first call judges the headers once, later ones only add bytes; done
    // means nothing more is wanted, whether the answer was refused or read in full.
    auto take = [&] {
        if (!lengthKnown) {
            // Only a 200 answer that says its length is read (a redirect's or an error's page is
            // no version file); the length only bounds the read.
            const QByteArray header = reply->rawHeader("Content-Length");
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (header.isEmpty() || (status.isValid() && status.toInt() != 200)) {
                done = true;
                return;
            }
            lengthKnown = true;
            const int declared = ReadDecimal(header.toStdString());
            // A declared 10000 is cut to 4095, while zero or less wants nothing and ends the read
            // at once with an empty body.
            wanted = declared <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(declared), kPageLimit);
        }
        while (body.size() < wanted && reply->bytesAvailable() > 0) {
            char buffer[1024];
            // Never asks for more than is still wanted: a length of 3000, all of it already here,
            // is read as 1024, 1024 and 952 bytes.
            const qint64 got = reply->read(buffer, static_cast<qint64>(std::min<std::size_t>(sizeof buffer, wanted - body.size())));
            if (got <= 0) break;
            body.append(buffer, static_cast<std::size_t>(got));
        }
        if (body.size() >= wanted) done = true;
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        take();
        if (done) loop.quit();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        take();
        if (done) loop.quit();
    });
    deadline.start(static_cast<int>(deadline_.count()));
    // A reply that has already finished will not signal it again, so entering the loop then would
    // wait for the deadline.
    if (!reply->isFinished()) loop.exec();
    if (!done && reply->isFinished() && reply->error() == QNetworkReply::NoError) take();
    const bool usable = lengthKnown && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    reply->abort();
    // The reply belongs to manager; deleting it here, while manager still lives, takes it off that
    // list, so it is not deleted twice.
    delete reply;

    if (usable) {
        // The page is the text up to its first zero byte.
        pageText_ = body.substr(0, body.find('\0'));
    }
    return pageText_;
}

void CWebWorld::SplitText(const std::string& text, std::vector<std::string>& pieces,
                          const std::string& delimiter)
{
    pieces.clear();
    // An empty delimiter is found at every position and start would never advance, so the loop
    // below would not end.
    if (delimiter.empty()) {
        pieces.push_back(text);
        return;
    }
    std::size_t start = 0;
    // "a;b;" gives "a", "b" and an empty last piece, which FindSetting skips.
    for (std::size_t at = text.find(delimiter); at != std::string::npos;
         at = text.find(delimiter, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + delimiter.size();
    }
    pieces.push_back(text.substr(start));
}

std::string CWebWorld::FindSetting(const std::string& key) const
{
    if (pageText_.empty()) return {};
    std::vector<std::string> entries;
    SplitText(pageText_, entries, ";");
    for (const std::string& raw : entries) {
        const std::string entry = TrimWhite(raw);
        if (entry.empty()) continue;
        std::vector<std::string> parts;
        SplitText(entry, parts, "=");
        // In "Name = 2.1 ; X=3" the key "name" gives "2.1"; an entry without "=" has one part and
        // is passed over.
        if (parts.size() >= 2 && CompareIgnoringCase(TrimWhite(parts[0]), key) == 0) {
            return TrimWhite(parts[1]);
        }
    }
    return {};
}

}  // namespace quarn
