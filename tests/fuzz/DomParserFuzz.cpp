// libFuzzer target for the profile-file parser and path lookup.
// Build: CXX=clang++ cmake -S . -B build-fuzz -DQUARN_FUZZ=ON && cmake --build build-fuzz --target dom_parser_fuzz
// Run:   build-fuzz/bin/dom_parser_fuzz -max_total_time=300 tests/fuzz/regressions

#include <cstdint>
#include <cstdio>
#include <string>

#include "profiles/DOMReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The parser reports on standard output; keep the fuzzer's own output readable.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    quarn::DOMReader reader;
    reader.Document().LoadString(text.c_str());
    std::string value;
    reader.GetElementText("xml/datalist/pocketpc/profile", value);
    reader.GetElementAttribute("/a//b/", "default", value);
    if (quarn::DOMElement* found = reader.FindElement("\\a")) {
        reader.Document().SetCursor(found);
        while (reader.Document().NextSibling(true)) {
        }
    }
    reader.Document().LoadString(text.c_str());  // a reload must be as safe as a first load
    return 0;
}
