// Reads the built LV2 bundle with lilv, as LV2 hosts do, and checks that its description agrees
// with the processor: every parameter's name, range and default, every choice's label at the
// index the processor reads, the units hosts show, and the maker's fields.
//
//   gw_lv2_bundle_check BUNDLE.lv2 [gtest options]

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <limits>
#include <map>
#include <memory>
#include <string>

namespace
{
std::string bundlePath;

constexpr const char* lv2Ns = "http://lv2plug.in/ns/lv2core#";
constexpr const char* rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";
constexpr const char* rdfValue = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value";
constexpr const char* unitsNs = "http://lv2plug.in/ns/extensions/units#";
constexpr const char* patchWritable = "http://lv2plug.in/ns/ext/patch#writable";

struct NodeFree
{
    void operator() (LilvNode* n) const { lilv_node_free (n); }
};
using Node = std::unique_ptr<LilvNode, NodeFree>;

class Lv2Bundle : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        world = lilv_world_new();
        auto dir = bundlePath;
        if (dir.empty() || dir.back() != '/')
            dir += '/';
        Node bundle { lilv_new_file_uri (world, nullptr, dir.c_str()) };
        lilv_world_load_bundle (world, bundle.get());
        Node uri { lilv_new_uri (world, JucePlugin_LV2URI) };
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri.get());
    }

    static void TearDownTestSuite()
    {
        lilv_world_free (world);
        world = nullptr;
        plugin = nullptr;
    }

    static Node uri (const std::string& u) { return Node { lilv_new_uri (world, u.c_str()) }; }

    static Node get (const LilvNode* subject, const std::string& predicate)
    {
        return Node { lilv_world_get (world, subject, uri (predicate).get(), nullptr) };
    }

    static Node property (const juce::String& id) { return uri (std::string (JucePlugin_LV2URI) + ":" + id.toStdString()); }

    /** label -> value of a property's scale points. */
    static std::map<std::string, float> scalePoints (const LilvNode* prop)
    {
        std::map<std::string, float> out;
        LilvNodes* points = lilv_world_find_nodes (world, prop, uri (std::string (lv2Ns) + "scalePoint").get(), nullptr);
        LILV_FOREACH (nodes, i, points)
        {
            const LilvNode* point = lilv_nodes_get (points, i);
            const auto label = get (point, rdfsLabel);
            const auto value = get (point, rdfValue);
            if (label != nullptr && value != nullptr)
                out[lilv_node_as_string (label.get())] = lilv_node_as_float (value.get());
        }
        lilv_nodes_free (points);
        return out;
    }

    static float number (const LilvNode* prop, const char* key)
    {
        const auto n = get (prop, std::string (lv2Ns) + key);
        return n != nullptr ? lilv_node_as_float (n.get()) : std::numeric_limits<float>::quiet_NaN();
    }

    static inline LilvWorld* world = nullptr;
    static inline const LilvPlugin* plugin = nullptr;

    juce::ScopedJuceInitialiser_GUI juceInit;
};

TEST_F (Lv2Bundle, LoadsAsThePlugin)
{
    ASSERT_NE (plugin, nullptr) << "no " << JucePlugin_LV2URI << " in " << bundlePath;
    EXPECT_TRUE (lilv_plugin_verify (plugin));
}

TEST_F (Lv2Bundle, EveryParameterAgreesWithTheProcessor)
{
    ASSERT_NE (plugin, nullptr);
    GainwrightProcessor processor;
    const auto writable = uri (patchWritable);
    const auto pluginUri = uri (JucePlugin_LV2URI);
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        const auto id = ranged->getParameterID();
        SCOPED_TRACE (id.toStdString());
        const auto prop = property (id);
        EXPECT_TRUE (lilv_world_ask (world, pluginUri.get(), writable.get(), prop.get()));

        const auto label = get (prop.get(), rdfsLabel);
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (juce::String (lilv_node_as_string (label.get())), ranged->getName (1024));

        const auto& range = ranged->getNormalisableRange();
        const float defaultValue = ranged->convertFrom0to1 (ranged->getDefaultValue());
        EXPECT_FLOAT_EQ (number (prop.get(), "minimum"), range.start);
        EXPECT_FLOAT_EQ (number (prop.get(), "maximum"), range.end);
        EXPECT_FLOAT_EQ (number (prop.get(), "default"), defaultValue);

        // Every choice's label sits at the value the processor reads as that choice, and the
        // default's label is the processor's default text.
        if (p->isDiscrete())
        {
            const auto points = scalePoints (prop.get());
            const auto texts = p->getAllValueStrings();
            ASSERT_EQ ((int) points.size(), texts.size());
            for (int i = 0; i < texts.size(); ++i)
            {
                const auto it = points.find (texts[i].toStdString());
                ASSERT_NE (it, points.end()) << "no label " << texts[i];
                EXPECT_FLOAT_EQ (it->second, range.start + (float) i) << texts[i];
                EXPECT_EQ (p->getText (ranged->convertTo0to1 (it->second), 1024), texts[i]);
            }
            EXPECT_FLOAT_EQ (points.at (p->getText (p->getDefaultValue(), 1024).toStdString()), defaultValue);
        }

        // Percentages and decibels carry their unit.
        const auto text = p->getText (p->getDefaultValue(), 1024);
        const auto unit = get (prop.get(), std::string (unitsNs) + "unit");
        if (text.endsWith ("%"))
            EXPECT_TRUE (unit != nullptr && lilv_node_equals (unit.get(), uri (std::string (unitsNs) + "pc").get()));
        else if (text.endsWith (" dB"))
            EXPECT_TRUE (unit != nullptr && lilv_node_equals (unit.get(), uri (std::string (unitsNs) + "db").get()));
        else
            EXPECT_EQ (unit, nullptr);
    }
}

TEST_F (Lv2Bundle, MakerFieldsHoldNoEmptyAddress)
{
    ASSERT_NE (plugin, nullptr);
    const Node name { lilv_plugin_get_author_name (plugin) };
    ASSERT_NE (name, nullptr);
    EXPECT_STREQ (lilv_node_as_string (name.get()), "Fernwick");
    // An empty <> would resolve to the description file's own URL.
    const Node email { lilv_plugin_get_author_email (plugin) };
    if (email != nullptr)
    {
        EXPECT_TRUE (juce::String (lilv_node_as_string (email.get())).startsWith ("mailto:")) << lilv_node_as_string (email.get());
    }
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s BUNDLE.lv2 [gtest options]\n", argv[0]);
        return 2;
    }
    bundlePath = argv[1];
    return RUN_ALL_TESTS();
}
