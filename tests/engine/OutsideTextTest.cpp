// The bounded look at outside JSON before the framework's parser, and the bounded read of a file:
// what each lets through, and that hostile texts and files (deep nesting, numbers the parser
// overflows on, text cut off, a FIFO or a folder in a file's place) are refused. The XML side is
// checked with the project state it has always guarded (tests/plugin/StateTextCheckTest.cpp).
#include "engine/OutsideText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using gw::outsidetext::FileRead;
using gw::outsidetext::Verdict;

namespace
{
constexpr gw::outsidetext::JsonBounds bounds { 4096, 8, 16 };

Verdict jsonVerdict (const std::string& text)
{
    return gw::outsidetext::checkJson (text.data(), text.size(), bounds);
}

std::string repeated (const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string members (int count)
{
    std::string text = "{";
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? ",\"m" : "\"m") + std::to_string (i) + "\":1";
    return text + "}";
}

/** A fresh folder for one test, removed with what the test put there. */
struct Folder
{
    Folder()
    {
        char name[] = "/tmp/gw-outside-text-XXXXXX";
        path = mkdtemp (name) != nullptr ? name : "";
    }
    ~Folder()
    {
        const std::string command = "rm -rf '" + path + "'";
        if (! path.empty())
            (void) std::system (command.c_str());
    }
    std::string file (const char* name) const { return path + "/" + name; }
    std::string path;
};

void writeBytes (const std::string& path, const std::string& bytes)
{
    auto* f = std::fopen (path.c_str(), "wb");
    ASSERT_NE (f, nullptr);
    std::fwrite (bytes.data(), 1, bytes.size(), f);
    std::fclose (f);
}
} // namespace

TEST (OutsideText, JsonVerdicts)
{
    struct Case { std::string text; Verdict verdict; };
    const Case cases[] = {
        { "{\"v\":1,\"songs\":{\"a\":[[0.35,2],[1e-3,1],[-2.5E+2,0]]}}", Verdict::readable },
        { " \r\n\t[ true , false, null, \"x\\\"y\\\\\", 'single', \"\\u00e9\\uD83D\\uDE00\", -0.5 ] ", Verdict::readable },
        { "{}", Verdict::readable },
        { "[]", Verdict::readable },
        // The parser takes a comma before the end, and stops after its top value.
        { "[1,2,]", Verdict::readable },
        { "{\"a\":1,}", Verdict::readable },
        { "{\"a\":1} trailing [[[", Verdict::readable },
        { repeated ("[", 8) + repeated ("]", 8), Verdict::readable },
        { repeated ("[", 9) + repeated ("]", 9), Verdict::tooDeep },
        { repeated ("{\"a\":", 9) + "1" + repeated ("}", 9), Verdict::tooDeep },
        { repeated ("[", 4000), Verdict::tooDeep },
        { members (16), Verdict::readable },
        { members (17), Verdict::tooMany },
        { std::string (4097, ' ') + "[]", Verdict::tooLarge },
        // The parser reads past the end of the text after a lone minus, and sums digits unchecked.
        { "[-", Verdict::unsupported },
        { "[-]", Verdict::unsupported },
        { "[- 1]", Verdict::unsupported },
        { "[999999999999999999]", Verdict::readable },
        { "[9999999999999999999]", Verdict::unsupported },
        { "[99999999999999999999.5]", Verdict::unsupported },
        { "[1e9999]", Verdict::readable },
        { "[1e99999]", Verdict::unsupported },
        { "[1e]", Verdict::unsupported },
        { "[.5]", Verdict::unsupported },
        { "[1.5.3]", Verdict::unsupported },
        // Cut off, or not JSON the parser reads.
        { "", Verdict::unsupported },
        { "   ", Verdict::unsupported },
        { "\"text\"", Verdict::unsupported },
        { "42", Verdict::unsupported },
        { "{\"a\":1", Verdict::unsupported },
        { "{\"a\":", Verdict::unsupported },
        { "{\"a\"", Verdict::unsupported },
        { "{\"a", Verdict::unsupported },
        { "[\"abc", Verdict::unsupported },
        { "[\"abc\\", Verdict::unsupported },
        { "[\"\\u12\"]", Verdict::unsupported },
        { "[\"\\u12g4\"]", Verdict::unsupported },
        { std::string ("[\"a\0b\"]", 7), Verdict::unsupported },
        { "{\"\":1}", Verdict::unsupported },
        { "{'a':1}", Verdict::unsupported },
        { "{a:1}", Verdict::unsupported },
        { "[tru]", Verdict::unsupported },
        { "[nul", Verdict::unsupported },
        { "[1 2]", Verdict::unsupported },
        { "[,]", Verdict::unsupported },
        { "{\"a\" 1}", Verdict::unsupported },
        { "[\xc2\xa0]", Verdict::unsupported },
    };
    for (const auto& c : cases)
        EXPECT_EQ (jsonVerdict (c.text), c.verdict) << c.text.substr (0, 80);
}

TEST (OutsideText, XmlValuesWithManyReferencesAreRefused)
{
    // The parser copies a value so far at each reference in it: references times length is bounded.
    const gw::outsidetext::XmlBounds large { 1u << 30, 4, 4 };
    const auto valueWith = [] (int references, int length) {
        return "<G a=\"" + repeated ("&amp;", references) + std::string ((size_t) length, 'x') + "\"/>";
    };
    struct Case { std::string text; Verdict verdict; };
    const Case cases[] = {
        { valueWith (40, 0), Verdict::readable },
        { valueWith (0, 10000000), Verdict::readable },
        { valueWith (1, 10000000), Verdict::readable },
        { valueWith (2, 10000000), Verdict::tooMany },
        { valueWith (1000, 0), Verdict::readable },
        { valueWith (2000, 10000), Verdict::tooMany },
        { valueWith (1000000, 0), Verdict::tooMany },
    };
    for (const auto& c : cases)
        EXPECT_EQ (gw::outsidetext::checkXml (c.text.data(), c.text.size(), large), c.verdict) << c.text.size();
}

TEST (OutsideText, XmlSizeIsBounded)
{
    const std::string text = "<GainwrightPreset ride=\"55.0\"/>";
    EXPECT_EQ (gw::outsidetext::checkXml (text.data(), text.size(), { text.size(), 4, 4 }), Verdict::readable);
    EXPECT_EQ (gw::outsidetext::checkXml (text.data(), text.size(), { text.size() - 1, 4, 4 }), Verdict::tooLarge);
}

TEST (OutsideText, OnlyRegularFilesOfTheirSizeAreRead)
{
    Folder folder;
    ASSERT_FALSE (folder.path.empty());
    writeBytes (folder.file ("small.json"), "{\"a\":1}");
    writeBytes (folder.file ("large.json"), std::string (2000, ' '));
    writeBytes (folder.file ("empty.json"), "");
    ASSERT_EQ (mkdir (folder.file ("folder.json").c_str(), 0700), 0);
    ASSERT_EQ (mkfifo (folder.file ("fifo.json").c_str(), 0600), 0);
    ASSERT_EQ (symlink ("/dev/zero", folder.file ("device.json").c_str()), 0);
    ASSERT_EQ (symlink (folder.file ("small.json").c_str(), folder.file ("link.json").c_str()), 0);

    struct Case { const char* name; FileRead result; const char* bytes; };
    const Case cases[] = {
        { "small.json", FileRead::read, "{\"a\":1}" },
        { "link.json", FileRead::read, "{\"a\":1}" },
        { "empty.json", FileRead::read, "" },
        { "large.json", FileRead::tooLarge, nullptr },
        { "missing.json", FileRead::missing, nullptr },
        { "folder.json", FileRead::notAFile, nullptr },
        // Opening a FIFO to read waits for a writer for ever; it is never opened.
        { "fifo.json", FileRead::notAFile, nullptr },
        { "device.json", FileRead::notAFile, nullptr },
    };
    for (const auto& c : cases)
    {
        std::string bytes = "untouched";
        EXPECT_EQ (gw::outsidetext::readFile (folder.file (c.name).c_str(), 1000, bytes), c.result) << c.name;
        EXPECT_EQ (bytes, c.bytes != nullptr ? c.bytes : "untouched") << c.name;
    }
    std::string bytes;
    EXPECT_EQ (gw::outsidetext::readFile (folder.file ("small.json/x").c_str(), 1000, bytes), FileRead::missing);
}
