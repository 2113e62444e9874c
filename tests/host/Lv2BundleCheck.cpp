// Reads the built LV2 bundle with lilv, as LV2 hosts do, and checks that its description agrees
// with the processor: every parameter is an input control port in the processor's order with its
// name, range and default, every choice's label at the index the processor reads, the units hosts
// show, whole steps where the processor holds only those; no parameter is also declared as a patch
// property; no preset without a name; the maker's fields; and the window's sizing as hosts read it.
//
//   gw_lv2_bundle_check BUNDLE.lv2 [gtest options]

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <lilv/lilv.h>

#include <limits>
#include <map>
#include <memory>
#include <string>

namespace
{
std::string bundlePath;

constexpr const char* lv2Ns = "http://lv2plug.in/ns/lv2core#";
constexpr const char* unitsNs = "http://lv2plug.in/ns/extensions/units#";
constexpr const char* patchWritable = "http://lv2plug.in/ns/ext/patch#writable";
constexpr const char* patchReadable = "http://lv2plug.in/ns/ext/patch#readable";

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

    static Node property (const juce::String& id) { return uri (std::string (JucePlugin_LV2URI) + ":" + id.toStdString()); }

    /** label -> value of a port's scale points. */
    static std::map<std::string, float> scalePoints (const LilvPort* port)
    {
        std::map<std::string, float> out;
        LilvScalePoints* points = lilv_port_get_scale_points (plugin, port);
        LILV_FOREACH (scale_points, i, points)
        {
            const LilvScalePoint* point = lilv_scale_points_get (points, i);
            out[lilv_node_as_string (lilv_scale_point_get_label (point))] = lilv_node_as_float (lilv_scale_point_get_value (point));
        }
        lilv_scale_points_free (points);
        return out;
    }

    static bool portIs (const LilvPort* port, const std::string& classOrProperty, bool isProperty)
    {
        const auto node = uri (std::string (lv2Ns) + classOrProperty);
        return isProperty ? lilv_port_has_property (plugin, port, node.get()) : lilv_port_is_a (plugin, port, node.get());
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

TEST_F (Lv2Bundle, EveryParameterIsAControlPortThatAgreesWithTheProcessor)
{
    ASSERT_NE (plugin, nullptr);
    GainwrightProcessor processor;
    const auto writable = uri (patchWritable);
    const auto readable = uri (patchReadable);
    const auto pluginUri = uri (JucePlugin_LV2URI);
    const auto params = processor.getParameters();
    EXPECT_EQ (lilv_plugin_get_num_ports (plugin), (uint32_t) (GW_LV2_FIRST_PARAMETER_PORT + params.size()));
    for (auto* p : params)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        const auto id = ranged->getParameterID();
        SCOPED_TRACE (id.toStdString());
        const Node symbol { lilv_new_string (world, id.toRawUTF8()) };
        const LilvPort* port = lilv_plugin_get_port_by_symbol (plugin, symbol.get());
        ASSERT_NE (port, nullptr);
        EXPECT_EQ (lilv_port_get_index (plugin, port), (uint32_t) (GW_LV2_FIRST_PARAMETER_PORT + p->getParameterIndex()));
        EXPECT_TRUE (portIs (port, "InputPort", false) && portIs (port, "ControlPort", false));
        // Only the port: a host would show a property of the same parameter beside it.
        EXPECT_FALSE (lilv_world_ask (world, pluginUri.get(), writable.get(), property (id).get()));
        EXPECT_FALSE (lilv_world_ask (world, pluginUri.get(), readable.get(), property (id).get()));

        const Node name { lilv_port_get_name (plugin, port) };
        ASSERT_NE (name, nullptr);
        EXPECT_EQ (juce::String (lilv_node_as_string (name.get())), ranged->getName (1024));

        LilvNode *def = nullptr, *lo = nullptr, *hi = nullptr;
        lilv_port_get_range (plugin, port, &def, &lo, &hi);
        const Node defaultNode { def }, minimum { lo }, maximum { hi };
        ASSERT_TRUE (def != nullptr && lo != nullptr && hi != nullptr);
        const auto& range = ranged->getNormalisableRange();
        const float defaultValue = ranged->convertFrom0to1 (ranged->getDefaultValue());
        EXPECT_FLOAT_EQ (lilv_node_as_float (lo), range.start);
        EXPECT_FLOAT_EQ (lilv_node_as_float (hi), range.end);
        EXPECT_FLOAT_EQ (lilv_node_as_float (def), defaultValue);
        EXPECT_FLOAT_EQ (ids::defaults[p->getParameterIndex()], defaultValue);

        // Every choice's label sits at the value the processor reads as that choice, and the
        // default's label is the processor's default text; hosts offer whole numbers only.
        if (p->isDiscrete())
        {
            EXPECT_TRUE (portIs (port, "integer", true));
            EXPECT_TRUE (portIs (port, "enumeration", true));
            const auto points = scalePoints (port);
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

        // A number in whole steps says so, and one in finer steps says how many values it
        // holds, so that a host offers no value the processor would not hold.
        if (! p->isDiscrete())
        {
            EXPECT_EQ (portIs (port, "integer", true), range.interval == 1.0f) << "interval " << range.interval;
            LilvNodes* steps = lilv_port_get_value (plugin, port, uri ("http://lv2plug.in/ns/ext/port-props#rangeSteps").get());
            const LilvNode* count = steps != nullptr && lilv_nodes_size (steps) > 0 ? lilv_nodes_get_first (steps) : nullptr;
            if (range.interval == 1.0f)
                EXPECT_EQ (count, nullptr);
            else
                EXPECT_TRUE (count != nullptr && lilv_node_as_int (count) == (int) std::lround ((range.end - range.start) / range.interval) + 1)
                    << "interval " << range.interval;
            lilv_nodes_free (steps);
        }

        // Percentages and decibels carry their unit.
        const auto text = p->getText (p->getDefaultValue(), 1024);
        LilvNodes* units = lilv_port_get_value (plugin, port, uri (std::string (unitsNs) + "unit").get());
        const LilvNode* unit = units != nullptr && lilv_nodes_size (units) > 0 ? lilv_nodes_get_first (units) : nullptr;
        if (text.endsWith ("%"))
            EXPECT_TRUE (unit != nullptr && lilv_node_equals (unit, uri (std::string (unitsNs) + "pc").get()));
        else if (text.endsWith (" dB"))
            EXPECT_TRUE (unit != nullptr && lilv_node_equals (unit, uri (std::string (unitsNs) + "db").get()));
        else
            EXPECT_EQ (unit, nullptr);
        lilv_nodes_free (units);
    }
}

TEST_F (Lv2Bundle, ListsNoPresetWithoutAName)
{
    ASSERT_NE (plugin, nullptr);
    const auto presetClass = uri ("http://lv2plug.in/ns/ext/presets#Preset");
    const auto label = uri ("http://www.w3.org/2000/01/rdf-schema#label");
    LilvNodes* presets = lilv_plugin_get_related (plugin, presetClass.get());
    LILV_FOREACH (nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get (presets, i);
        lilv_world_load_resource (world, preset);
        LilvNodes* labels = lilv_world_find_nodes (world, preset, label.get(), nullptr);
        const LilvNode* first = labels != nullptr && lilv_nodes_size (labels) > 0 ? lilv_nodes_get_first (labels) : nullptr;
        EXPECT_TRUE (first != nullptr && *lilv_node_as_string (first) != 0) << lilv_node_as_uri (preset);
        lilv_nodes_free (labels);
    }
    lilv_nodes_free (presets);
}

// GTK hosts (jalv, Ardour) follow the plug-in's window down as well as up only with a window the
// user may not resize, and they ask lilv whether the UI says so before anything has read the UI's
// own file: the answer must already be in what a host has loaded by then.
TEST (Lv2BundleUi, SaysTheUserDoesNotResizeItBeforeTheHostReadsTheUisFile)
{
    // A world of its own, as a host's is when it asks: the others' tests read more of the bundle.
    LilvWorld* fresh = lilv_world_new();
    const auto node = [] (LilvNode* n) { return Node { n }; };
    {
        auto dir = bundlePath;
        if (dir.empty() || dir.back() != '/')
            dir += '/';
        const auto bundle = node (lilv_new_file_uri (fresh, nullptr, dir.c_str()));
        lilv_world_load_bundle (fresh, bundle.get());
        const auto pluginUri = node (lilv_new_uri (fresh, JucePlugin_LV2URI));
        const auto optional = node (lilv_new_uri (fresh, LILV_NS_LV2 "optionalFeature"));
        const auto noUserResize = node (lilv_new_uri (fresh, "http://lv2plug.in/ns/extensions/ui#noUserResize"));
        const LilvPlugin* p = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (fresh), pluginUri.get());
        LilvUIs* uis = p != nullptr ? lilv_plugin_get_uis (p) : nullptr;
        EXPECT_TRUE (uis != nullptr && lilv_uis_size (uis) == 1);
        if (uis != nullptr && lilv_uis_size (uis) == 1)
        {
            const LilvUI* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
            LilvNodes* found = lilv_world_find_nodes (fresh, lilv_ui_get_uri (ui), optional.get(), noUserResize.get());
            EXPECT_NE (found, nullptr) << "a host would make a window the user resizes, which keeps its largest size";
            lilv_nodes_free (found);
        }
        lilv_uis_free (uis);
    }
    lilv_world_free (fresh);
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
