/*
 * Checks an XML parser that keeps what it read before an error, and the reader that loads files
 * into it and looks elements up by path. String tests go through Parse(), which pairs the result
 * code with the text printed on standard output, and Describe() flattens a tree into one string so
 * that a whole structure is compared at once. File tests share a fixture that writes a temporary
 * file, resets the reader and loads it. Result 0 stands for success and -1 for failure throughout,
 * and several tests inspect the partial tree left after a -1.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include "profiles/DOMReader.h"

namespace quarn {
namespace {

struct Parsed {
    int result;
    std::string output;  // what the parser wrote to standard output
};

// The capture has to begin before LoadString(), since the messages go to standard output.
// GoogleTest allows one stdout capture at a time, so calls must not be nested inside another
// capture.
Parsed Parse(DOMDocument& document, const std::string& text)
{
    testing::internal::CaptureStdout();
    const int result = document.LoadString(text.c_str());
    return {result, testing::internal::GetCapturedStdout()};
}

std::string Attribute(const DOMElement* element, const char* name)
{
    // The start value shows up in a failed comparison when the lookup writes nothing, which an
    // empty string would hide.
    std::string value = "<unset>";
    element->GetAttribute(name, value);
    return value;
}

// Names of a subtree in document order, with depth, for comparing trees.
void Describe(const DOMElement& element, std::string& out)
{
    // The root has depth 0 and gets no indent, and each level adds one blank. A root that was
    // never named and has no children therefore gives just "\n", which the failure table below
    // relies on.
    out += std::string(static_cast<size_t>(element.Depth()), ' ') + element.GetName();
    for (const auto& [key, value] : element.Attributes()) out += " " + key + "=" + value;
    // An element without text prints no brackets, so it differs from one whose text is present but
    // empty.
    if (element.Text()) out += " [" + *element.Text() + "]";
    out += "\n";
    for (size_t i = 0; i < element.ChildCount(); ++i) Describe(*element.Child(i), out);
}

// Pins down how forgiving the tag scanner is. In double_quote_found_first the key x ends at the
// first equals sign, but the value starts at the first double quote, which belongs to y, so x
// becomes 2 and y is no attribute. In gt_inside_value_ends_tag the tag stops at the first ">",
// which leaves x with an unclosed quote and fails.
TEST(DOMDocumentTest, TagsAttributesAndTexts)
{
    struct Case {
        const char* name;
        const char* tag;  // parsed as the only child of <r>
        int result;
        std::vector<std::pair<const char*, const char*>> attributes;
    } cases[] = {
        {"two_attributes", R"(<a x="1" y="2"/>)", 0, {{"x", "1"}, {"y", "2"}}},
        {"single_quote_closes_double", R"(<a x="3'/>)", 0, {{"x", "3"}}},
        {"double_quote_found_first", R"(<a x='1' y="2"/>)", 0, {{"x", "2"}}},
        {"key_and_value_trimmed", R"(<a x = " v " />)", 0, {{"x", "v"}}},
        {"first_value_wins", R"(<a x="1" x="2"/>)", 0, {{"x", "1"}}},
        {"gt_inside_value_ends_tag", R"(<a x="1>2"/>)", -1, {}},
        {"word_without_equals", R"(<a b/>)", -1, {}},
        {"no_quotes", R"(<a x=1/>)", -1, {}},
        {"unclosed_quote", R"(<a x="1/>)", -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DOMDocument document;
        // The wrapping <r> makes the tag under test a child, so the root's own tag handling stays
        // out of the result.
        const Parsed parsed = Parse(document, std::string("<r>") + c.tag + "</r>");
        EXPECT_EQ(parsed.result, c.result);
        if (c.result == 0) {
            // An ASSERT, because Child(0) is dereferenced right after it.
            ASSERT_EQ(document.Root().ChildCount(), 1u);
            const DOMElement* a = document.Root().Child(0);
            EXPECT_EQ(a->GetName(), "a");
            // The size check catches extra entries that the loop below would miss:
            // first_value_wins must leave one attribute, not two.
            EXPECT_EQ(a->Attributes().size(), c.attributes.size());
            for (const auto& [key, value] : c.attributes) EXPECT_EQ(Attribute(a, key), value);
        } else {
            EXPECT_EQ(parsed.output, "") << "malformed tags fail without a message";
        }
    }
    DOMDocument document;
    // The tag fails on the word without an equals sign, yet its element was already attached to
    // <r>, so callers can meet it in the tree after a -1.
    EXPECT_EQ(Parse(document, "<r><a b></a></r>").result, -1);
    ASSERT_EQ(document.Root().ChildCount(), 1u) << "the failed child stays in the tree";
}

// Each row fixes the message and the tree left behind, because callers may still read a tree whose
// parse failed. Elements opened before the error stay: in wrong_end_tag, <b> meets </a>, so the
// error names b while a and b both remain. An end tag must match exactly, so "</a >" does not
// close <a>, though the text "1" before it is already stored.
TEST(DOMDocumentTest, FailuresReportAndKeepWhatWasParsed)
{
    struct Case {
        const char* name;
        const char* text;
        const char* output;
        const char* tree;  // Describe() of the root afterwards
    } cases[] = {
        {"no_tag", "hello", "ERROR: It is not XML Document.\n", "\n"},
        {"no_tag_after_declaration", "<?xml version=\"1.0\"?> text",
         "ERROR: It is not XML Document.\n", "\n"},
        {"empty_root_tag", "<>", "ERROR: There is no tag name int the XML root.\n", "\n"},
        {"unclosed_root_tag", "<xml", "ERROR: There is no tag name int the XML root.\n", "\n"},
        {"root_never_closed", "<xml><a/>", "ERROR: Root tag nomatch.\n", "xml\n"},
        {"text_ends_in_element", "<xml><a><b/>  </xml", "Error: Without a finish tag for <a>.\n",
         "xml\n a\n  b\n"},
        {"end_tag_with_blank", "<xml><a>1</a ></xml>", "ERROR: Can't find a end tag for <a>.\n",
         "xml\n a [1]\n"},
        {"wrong_end_tag", "<xml><a><b></a></xml>", "ERROR: Can't find a end tag for <b>.\n",
         "xml\n a\n  b\n"},
        {"empty_inner_tag", "<xml><a><></a></xml>", "", "xml\n a\n"},
        {"text_after_last_tag", "<xml><a/>/xml tail", "Error: Without a finish tag for <xml>.\n",
         "xml\n a\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DOMDocument document;
        const Parsed parsed = Parse(document, c.text);
        EXPECT_EQ(parsed.result, -1);
        // Compared as a whole, so wording, letter case and the final newline all count, and the
        // empty string means that nothing may be printed.
        EXPECT_EQ(parsed.output, c.output);
        std::string tree;
        Describe(document.Root(), tree);
        EXPECT_EQ(tree, c.tree);
    }
    DOMDocument document;
    // Called directly, since Parse() takes a std::string and one cannot be built from a null
    // pointer.
    EXPECT_EQ(document.LoadString(nullptr), -1);
}

// Covers what a successful parse yields: text runs, sibling and parent links, depth, and the
// version and encoding with their defaults of 1.0 and GB2312.
TEST(DOMDocumentTest, TextsDeclarationAndSiblings)
{
    DOMDocument document;
    ASSERT_EQ(Parse(document, "<xml><a>  hello  </a><b>first<c/>second\n</b></xml>").result, 0);
    EXPECT_EQ(document.Version(), "1.0");
    EXPECT_EQ(document.Encoding(), "GB2312");
    const DOMElement* a = document.Root().Child(0);
    const DOMElement* b = document.Root().Child(1);
    EXPECT_EQ(a->Text().value_or("<none>"), "hello  ") << "leading blanks dropped, trailing kept";
    EXPECT_EQ(b->Text().value_or("<none>"), "second\n") << "the later text run wins";
    // An element without text holds no value at all, which callers can tell from an empty string.
    EXPECT_FALSE(b->Child(0)->Text().has_value());
    EXPECT_EQ(a->NextSibling(), b);
    EXPECT_EQ(b->PrevSibling(), a);
    EXPECT_EQ(b->Child(0)->Depth(), 2);
    EXPECT_EQ(b->Child(0)->Parent(), b);

    // The last row expects both defaults although it names an encoding: without a version, the
    // encoding is not taken either.
    struct Declaration {
        const char* text;
        const char* version;
        const char* encoding;
    } declarations[] = {
        {"<?xml version=\"1.1\" encoding=\"UTF-8\"?><x></x>", "1.1", "UTF-8"},
        {"<?xml version='1.0' encoding='UTF-8'?><x></x>", "1.0", "UTF-8"},
        {"<?xml version=\"\" encoding=\"\"?><x></x>", "\" encoding=", "GB2312"},
        {"<?xml version=\"2.0\"?><x></x>", "2.0", "GB2312"},
        {"<?xml encoding=\"UTF-8\"?><x></x>", "1.0", "GB2312"},
    };
    for (const Declaration& d : declarations) {
        // A new document for each row, so that no version or encoding from the row before can pass
        // for a default.
        DOMDocument doc;
        EXPECT_EQ(Parse(doc, d.text).result, 0) << d.text;
        EXPECT_EQ(doc.Version(), d.version) << d.text;
        EXPECT_EQ(doc.Encoding(), d.encoding) << d.text;
    }
}

// Tests both sides of the nesting limit. <xml> has depth 0, so nested(kMaxDepth) puts its
// innermost <a> at exactly kMaxDepth, which must still parse. 100000 levels must end in one
// message and -1 instead of exhausting the stack.
TEST(DOMDocumentTest, DeepNestingFailsInsteadOfOverflowing)
{
    // Builds depth elements inside the root: nested(2) gives <xml><a><a></a></a></xml>.
    auto nested = [](int depth) {
        std::string text = "<xml>";
        for (int i = 0; i < depth; ++i) text += "<a>";
        for (int i = 0; i < depth; ++i) text += "</a>";
        return text + "</xml>";
    };
    DOMDocument document;
    EXPECT_EQ(Parse(document, nested(DOMDocument::kMaxDepth)).result, 0);
    // Parsed into the same document on purpose, so the deep text also has to replace a tree that
    // is already there.
    const Parsed deep = Parse(document, nested(100000));
    EXPECT_EQ(deep.result, -1);
    EXPECT_EQ(deep.output, "ERROR: Elements nest too deeply at <a>.\n");
}

// Gives each test a reader and a temporary file of its own. Load() leaves its outcome in result
// and its file in path, so a test can load the same file again or derive a name that does not
// exist.
class DOMReaderTest : public testing::Test {
protected:
    void Load(const std::string& text)
    {
        // A name of this process's own: ctest runs the cases as processes side by side.
        path = testing::TempDir() + "dom_reader_test_" + std::to_string(::getpid()) + ".xml";
        // The temporary stream closes at the end of this statement, so the text is fully on disk
        // before the reader opens the file.
        std::ofstream(path, std::ios::binary) << text;
        reader.Reset();
        // Parser messages are captured and dropped to keep them out of the test log; the string
        // tests above check their wording.
        testing::internal::CaptureStdout();
        result = reader.Load(path);
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        // The path stays empty in tests that never call Load(), and then there is nothing to
        // delete.
        if (!path.empty()) std::remove(path.c_str());
    }
    DOMReader reader;
    std::string path;
    int result = 0;
};

// Follows the cursor rules: a plain path searches below the cursor, a leading slash or backslash
// searches from the root, and NextSibling(true) moves the cursor when there is a next sibling. The
// root's own name may be the first segment, as in "xml/a".
TEST_F(DOMReaderTest, PathsSearchFromRootOrCursorAndWalkSiblings)
{
    Load("<xml><a>1</a><a>2</a><list><item v=\"x\"/><other/></list></xml>");
    ASSERT_EQ(result, 0);
    DOMElement* first = reader.FindElement("xml/a");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first->Text(), "1");
    DOMDocument& document = reader.Document();
    document.SetCursor(first);
    DOMElement* second = document.NextSibling(true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(*second->Text(), "2");
    EXPECT_EQ(document.Cursor(), second);

    // Relative lookups start at the cursor, whose subtree holds no "item".
    EXPECT_EQ(reader.FindElement("item"), nullptr);
    // A failed lookup also clears the remembered element, so Found() cannot hand out the match of
    // an earlier search.
    EXPECT_EQ(reader.Found(), nullptr);
    // A leading "/" or "\" starts at the root; empty segments do no harm.
    std::string value;
    EXPECT_TRUE(reader.GetElementAttribute("/xml//list/item/", "v", value));
    EXPECT_EQ(value, "x");
    // The two kinds of miss differ. An element without the attribute returns true and empties the
    // value, while a path without an element, tried next, returns false and leaves the value as it
    // was.
    EXPECT_TRUE(reader.GetElementAttribute("\\item", "missing", value));
    EXPECT_EQ(value, "");
    value = "untouched";
    EXPECT_FALSE(reader.GetElementAttribute("/nothing", "v", value));
    EXPECT_EQ(value, "untouched");
    EXPECT_EQ(reader.FindElement(""), nullptr);
    EXPECT_EQ(reader.FindElement("/"), nullptr);
    EXPECT_EQ(document.Cursor(), second) << "lookups do not move the cursor";

    // Segments may skip levels: the first match in document order wins.
    document.ResetCursor();
    EXPECT_EQ(reader.FindElement("xml/other"), document.Root().Child(2)->Child(1));
    document.SetCursor(document.Root().Child(2)->Child(1));
    // "other" is the last child of <list>. With no sibling to go to, the call returns null and the
    // cursor stays, so a loop can stop without losing its place.
    EXPECT_EQ(document.NextSibling(true), nullptr);
    EXPECT_EQ(document.Cursor(), document.Root().Child(2)->Child(1));

    std::string text = "old";
    // Starting from "old" proves that the empty text is written, not merely left alone.
    EXPECT_TRUE(reader.GetElementText("/xml/list", text));
    EXPECT_EQ(text, "") << "an element without text reads as empty";
}

TEST_F(DOMReaderTest, ReloadGivesTheSameTreeAndMissingFilesGiveAnEmptyOne)
{
    Load("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml><a k=\"1\">t</a><b><c/></b></xml>");
    std::string first;
    Describe(reader.Document().Root(), first);
    // Goes to the reader directly and skips the Reset() in the fixture's Load(), so loading itself
    // has to drop the old tree. Otherwise the second description would differ from the first.
    result = reader.Load(path);
    std::string second;
    Describe(reader.Document().Root(), second);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(first, second);
    // The literal guards against two descriptions that agree because both are empty or both are
    // wrong.
    EXPECT_EQ(first, "xml\n a k=1 [t]\n b\n  c\n");

    // A failed open must discard the tree loaded before it, or lookups would answer from the
    // earlier file.
    EXPECT_EQ(reader.Load(path + ".missing"), -1);
    EXPECT_EQ(reader.Document().Root().ChildCount(), 0u);
    EXPECT_EQ(reader.FindElement("xml"), nullptr);
    Load("");
    EXPECT_EQ(result, -1);
}

// What is no plain file is not read: a folder (the stream would throw), a FIFO (the open would
// block), an endless device (the read would never end); each gives an empty tree at once.
TEST_F(DOMReaderTest, OnlyPlainFilesAreRead)
{
    const std::string folder = testing::TempDir() + "dom_reader_special";
    // Clears leftovers of an aborted run, because mkfifo() fails when its path already exists.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/Data.xml");
    const std::string fifo = folder + "/fifo.xml";
    // Nothing writes to this FIFO, so an ordinary blocking open for reading would hang the test
    // here instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& special : {folder + "/Data.xml", fifo, std::string("/dev/zero")}) {
        EXPECT_EQ(reader.Load(special), -1) << special;
        EXPECT_EQ(reader.Document().Root().ChildCount(), 0u) << special;
    }
    std::filesystem::remove_all(folder);
}

// Counts through the untyped argument, which must point to an int. A return value other than 0
// ends the walk and becomes the result of Traverse().
int CountA(DOMElement* element, void* argument)
{
    if (element->GetName() == "stop") return 7;
    if (element->GetName() == "a") ++*static_cast<int*>(argument);
    return 0;
}

TEST(DOMDocumentTest, TraverseVisitsPreOrderUntilTheCallbackStops)
{
    DOMDocument document;
    ASSERT_EQ(Parse(document, "<xml><a><a/></a><stop/><a/></xml>").result, 0);
    int count = 0;
    // The walk meets xml, a, the nested a and then stop, so it ends with 7 at a count of 2, and
    // the last <a> is not reached.
    EXPECT_EQ(document.Traverse(CountA, &document.Root(), &count), 7);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(document.Traverse(nullptr, &document.Root(), &count), -1);
}

// Inputs the fuzzer found; each must give an answer, never a crash or a read outside the text.
TEST(DOMDocumentTest, FuzzRegressionInputs)
{
    const std::filesystem::path folder = QUARN_FUZZ_REGRESSIONS;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        DOMDocument document;
        const Parsed parsed = Parse(document, bytes);
        // Either result will do, since malformed input may parse or fail; what counts is that the
        // call returns with one of the two documented codes.
        EXPECT_TRUE(parsed.result == 0 || parsed.result == -1) << entry.path();
        ++files;
    }
    // Without this check an empty folder would let the test pass with no input tried.
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace quarn
