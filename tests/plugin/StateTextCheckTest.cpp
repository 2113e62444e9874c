// The look at a state's text before the framework's parser: which texts it lets through, and that
// hostile ones (nesting deep enough to overflow the host thread's stack, attribute counts that
// make the value-tree reader quadratic) are refused as a corrupt state is, changing nothing.
#include "ProjectStateTestSupport.h"
#include "processor/StateTextCheck.h"

#include <gtest/gtest.h>

#include <string>

using namespace gwstate;
using gw::statetext::Verdict;

namespace
{
Verdict verdictOf (const std::string& text)
{
    return gw::statetext::check (text.data(), text.size());
}

std::string repeatedText (const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string nested (const std::string& tag, int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<" + tag + ">";
    for (int i = 0; i < depth; ++i)
        text += "</" + tag + ">";
    return text;
}

/** A state block around the given XML text, as the framework wraps it. */
juce::MemoryBlock blockOf (const std::string& xml)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.size() + 1);
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return block;
}

/** A saved state with `depth` elements nested into its parameter tree: the tree the value-tree
    reader walks recursively (a plain deep document is the parser's own recursion). */
std::string deepParameterState (int depth)
{
    GainwrightProcessor source;
    auto xml = xmlOf (save (source));
    auto text = xml->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    const auto at = text.find ("<PARAM ");
    return text.substr (0, at) + nested ("params", depth) + text.substr (at);
}
} // namespace

TEST (StateTextCheck, VerdictsOnTexts)
{
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    struct Case { std::string text; Verdict verdict; };
    const Case cases[] = {
        { header + "<Gainwright version=\"1.8.0\"/>", Verdict::readable },
        { "<Gainwright a='1' b = \"x &amp; &LT; &#233; &#x1F600; > ' \"><L s=\"1\" e=\"2\"/></Gainwright>", Verdict::readable },
        { "<!-- c --><?pi x?><G>text &gt; <![CDATA[<a><a><a>]]><!-- <a> --></G> trailing <a>", Verdict::readable },
        // The parser loops for ever over an instruction followed by text inside an element.
        { "<G><?p x?>text</G>", Verdict::unsupported },
        { "<G><?p x?><a/></G>", Verdict::unsupported },
        { nested ("a", gw::statetext::deepestNesting), Verdict::readable },
        { nested ("a", gw::statetext::deepestNesting + 1), Verdict::tooDeep },
        // Closing tags count whatever their name, as the parser closes at any "</".
        { "<a><b></x><c></y></z>", Verdict::readable },
        // What the check does not follow as the parser does is refused.
        { "<!DOCTYPE G [<!ENTITY e \"<a>\">]><G>&e;</G>", Verdict::unsupported },
        { "<G>&e;</G>", Verdict::unsupported },
        { "<G a=\"&e;\"/>", Verdict::unsupported },
        { "<G>&#0;</G>", Verdict::unsupported },
        { "<G>&#xD800;</G>", Verdict::unsupported },
        { "<G>&#x110000;</G>", Verdict::unsupported },
        { "<G>&#12345678;</G>", Verdict::unsupported },
        { "<G>&#x;</G>", Verdict::unsupported },
        { "<G>&#12</G>", Verdict::unsupported },
        { "< G/>", Verdict::unsupported },
        { "<G a/>", Verdict::unsupported },
        { "<G a=1/>", Verdict::unsupported },
        { "<G a=\"1\" <!-- x --> b=\"2\"/>", Verdict::unsupported },
        { "<G\xc3\xa9 a=\"1\"/>", Verdict::unsupported },
        { "<G a=\"1", Verdict::unsupported },
        { "<G><a>", Verdict::unsupported },
        { "<G><!-- open", Verdict::unsupported },
        { "<G><![CDATA[ open", Verdict::unsupported },
        { "<G></G", Verdict::unsupported },
        { "<G><!x></G>", Verdict::unsupported },
        { "text<G/>", Verdict::unsupported },
        { "", Verdict::unsupported },
    };
    for (const auto& c : cases)
        EXPECT_EQ (verdictOf (c.text), c.verdict) << c.text;

    std::string many = "<G";
    for (int i = 0; i < gw::statetext::mostAttributes; ++i)
        many += " a" + std::to_string (i) + "=\"\"";
    EXPECT_EQ (verdictOf (many + "/>"), Verdict::readable);
    EXPECT_EQ (verdictOf (many + " z=\"\"/>"), Verdict::tooMany);
}

TEST (StateTextCheck, EverySavedStateIsReadable)
{
    PrivateHome home;
    GainwrightProcessor fresh;
    GainwrightProcessor edited;
    {
        const GainwrightProcessor::FairLock::Scoped lock (edited.editLock);
        edited.take = variedTake (300);
        edited.edits.protects = { { 100, 900, true } };
        edited.edits.decisions[4] = gw::decisionCustom;
        edited.edits.amounts[4] = 0.25f;
        edited.edits.choruses = { { 0, 4800, false } };
        // Every character that needs escaping, and text outside ASCII.
        edited.preset = juce::String::fromUTF8 ("a\"b<c>&d'e\n\t\x01 \xc3\xa9 \xf0\x9f\x98\x80");
    }
    for (auto* p : { &fresh, &edited })
    {
        const auto block = save (*p);
        const auto* text = static_cast<const char*> (block.getData()) + 8;
        EXPECT_EQ (gw::statetext::check (text, block.getSize() - 9), Verdict::readable);
        GainwrightProcessor loaded;
        const GainwrightProcessor::FairLock::ScopedPriority lock (loaded.editLock);
        EXPECT_TRUE (loaded.restoreState (block.getData(), (int) block.getSize()));
    }
}

// The reproducers: documents deeper than the parser's recursion survives (about 26,000 nested
// elements in a Release build, 4,400 under AddressSanitizer) and a parameter tree 25,000 deep
// (seconds in the value-tree reader). Each is refused like a corrupt state: nothing changes.
TEST (StateTextCheck, DeepOrQuadraticStatesAreRefusedAndChangeNothing)
{
    PrivateHome home;
    const std::string tooDeepForTheParser[] = {
        "<Gainwright version=\"1.8.0\">" + nested ("Analysis", 27000) + "</Gainwright>",
        "<Gainwright version=\"1.8.0\">" + nested ("Analysis", 4500) + "</Gainwright>",
        deepParameterState (25000),
        deepParameterState (gw::statetext::deepestNesting), // within the bound but past it in the document
        // The parser copies a value so far at each reference in it: a million of them in one
        // value take it minutes, on the host's thread.
        "<Gainwright version=\"1.8.0\" preset=\"" + repeatedText ("&amp;", 1000000) + "\"/>",
    };
    for (const auto& xml : tooDeepForTheParser)
    {
        SCOPED_TRACE (xml.size());
        GainwrightProcessor p;
        {
            const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
            p.take = variedTake (100);
            p.edits.locks = { { 10, 20, false } };
            p.status.store (4);
        }
        const auto before = save (p);
        const auto block = blockOf (xml);
        load (p, block);
        EXPECT_EQ (save (p), before);
        EXPECT_EQ (p.status.load(), 4);
    }
}

TEST (StateTextCheck, AStateNestedJustWithinTheBoundLoads)
{
    PrivateHome home;
    // The document element and the parameter tree's own element take two of the levels.
    const auto block = blockOf (deepParameterState (gw::statetext::deepestNesting - 2));
    GainwrightProcessor p;
    const GainwrightProcessor::FairLock::ScopedPriority lock (p.editLock);
    EXPECT_TRUE (p.restoreState (block.getData(), (int) block.getSize()));
}
