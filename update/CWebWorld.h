#pragma once

// Fetches the maker's version file over HTTP and reads entries from it. The file is a list of
// "key = value;" entries; keys match without regard to case, the first match wins. Only a
// response with a Content-Length header is read, and at most kPageLimit bytes of it; a connect
// timeout and an overall deadline bound every fetch. Every failure gives an empty page.
// One object serves one thread (the update check's).

#include <chrono>
#include <string>
#include <vector>

namespace quarn {

class CWebWorld {
public:
    static constexpr std::size_t kPageLimit = 4095;

    explicit CWebWorld(std::chrono::milliseconds connectTimeout = std::chrono::seconds(3),
                       std::chrono::milliseconds deadline = std::chrono::seconds(6));

    // The page at url ("" on any failure); also kept as PageText.
    std::string FetchPage(const std::string& url);
    const std::string& PageText() const { return pageText_; }
    void SetPageText(std::string text) { pageText_ = std::move(text); }

    // The trimmed value of the first entry whose trimmed key equals key (ignoring case);
    // "" when there is none, or the entry has no "=".
    std::string FindSetting(const std::string& key) const;

    // Splits text at every delimiter; the piece after the last one is always added.
    static void SplitText(const std::string& text, std::vector<std::string>& pieces,
                          const std::string& delimiter);

private:
    std::chrono::milliseconds connectTimeout_;
    std::chrono::milliseconds deadline_;
    std::string pageText_;
};

// Byte-wise comparison without regard to ASCII case: < 0, 0 or > 0.
int CompareIgnoringCase(const std::string& a, const std::string& b);

// Trims blanks, tabs and line breaks from both ends.
std::string TrimWhite(const std::string& text);

}  // namespace quarn
