// The built LV2 with its own window in a small host of our own (lilv, an X window under the
// virtual display), which does what LV2 hosts do with control ports: it owns their values, gives
// them to the plug-in every block and takes what the plug-in's window writes to them. Checks
//   - a state restored by the host (values the ports never had) reaches the host's ports once the
//     window is open, and the ports' new values do not change the processor (its state comes back
//     byte for byte);
//   - a port the host changes afterwards reaches the processor;
//   - with the window open, a state restored later reaches the ports too.
//
//   gw_lv2_window_ports BUNDLE.lv2 STATE-A VALUES-A STATE-B VALUES-B [gtest options]
// STATE-x holds a processor state as the LV2 stores it (JUCE's base64 text), VALUES-x the
// parameters' values inside it ("ride=80 source=1 ...").

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <utility>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace
{
constexpr const char* pluginUri = "https://fernwick.audio/plugins/gainwright";
constexpr uint32_t blockSize = 512;
constexpr std::size_t eventBytes = 64 * 1024;

struct Args
{
    std::string bundle, stateA, stateB;
    std::map<std::string, float> valuesA, valuesB;
} args;

std::string readText (const std::string& path)
{
    std::ifstream in (path);
    std::stringstream s;
    s << in.rdbuf();
    auto text = s.str();
    while (! text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::map<std::string, float> parseValues (const std::string& text)
{
    std::map<std::string, float> out;
    std::istringstream in (text);
    for (std::string pair; in >> pair;)
        if (const auto eq = pair.find ('='); eq != std::string::npos)
            out[pair.substr (0, eq)] = std::stof (pair.substr (eq + 1));
    return out;
}

class Host
{
public:
    Host()
    {
        world = lilv_world_new();
        auto dir = args.bundle;
        if (dir.back() != '/')
            dir += '/';
        LilvNode* bundleNode = lilv_new_file_uri (world, nullptr, dir.c_str());
        lilv_world_load_bundle (world, bundleNode);
        lilv_node_free (bundleNode);
        LilvNode* uri = lilv_new_uri (world, pluginUri);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        if (plugin == nullptr)
            return;

        maxBlock = (int32_t) blockSize;
        sequenceSize = (int32_t) eventBytes;
        options = { { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &maxBlock },
                    { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &minBlock },
                    { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), map (LV2_ATOM__Int), &sequenceSize },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        mapFeature = { LV2_URID__map, &uridMap };
        optionsFeature = { LV2_OPTIONS__options, options.data() };
        boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        features = { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

        instance = lilv_plugin_instantiate (plugin, 48000.0, features.data());
        if (instance == nullptr)
            return;
        connectPorts();
        lilv_instance_activate (instance);
    }

    ~Host()
    {
        closeWindow();
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        if (display != nullptr)
            XCloseDisplay (display);
        lilv_world_free (world);
    }

    bool loaded() const { return instance != nullptr; }

    uint32_t portOf (const std::string& symbol) const
    {
        LilvNode* s = lilv_new_string (world, symbol.c_str());
        const LilvPort* port = lilv_plugin_get_port_by_symbol (plugin, s);
        lilv_node_free (s);
        return port != nullptr ? lilv_port_get_index (plugin, port) : UINT32_MAX;
    }

    float& control (const std::string& symbol) { return controls.at (portOf (symbol)); }

    /** Sets a control port as a host's own control does: an open window is told of the change. */
    void set (const std::string& symbol, float value)
    {
        const auto port = portOf (symbol);
        controls.at (port) = value;
        if (window != nullptr)
            windowDescriptor->port_event (window, port, sizeof (float), 0, &controls[port]);
    }

    float declaredDefault (const std::string& symbol) const { return defaults.at (portOf (symbol)); }

    /** One block: the window's writes land on the ports first, as a host applies them. */
    void run()
    {
        for (const auto& [port, value] : pendingWrites)
            controls[port] = value;
        pendingWrites.clear();
        auto* in = reinterpret_cast<LV2_Atom_Sequence*> (eventsIn.data());
        in->atom = { sizeof (LV2_Atom_Sequence_Body), map (LV2_ATOM__Sequence) };
        in->body = { 0, 0 };
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (eventsOut.data());
        out->atom = { (uint32_t) (eventBytes - sizeof (LV2_Atom)), map (LV2_ATOM__Chunk) };
        lilv_instance_run (instance, blockSize);
    }

    /** Blocks and window idles for a while (the window's message loop runs in its idle). */
    void runFor (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            run();
            if (windowIdle != nullptr && window != nullptr)
                windowIdle->idle (window);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    bool restore (const std::string& text)
    {
        restoring = text;
        const auto* state = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        return state != nullptr && state->restore (lilv_instance_get_handle (instance), retrieve, this, 0, features.data()) == LV2_STATE_SUCCESS;
    }

    std::string save()
    {
        saved.clear();
        const auto* state = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        if (state != nullptr)
            state->save (lilv_instance_get_handle (instance), store, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
        return saved;
    }

    bool openWindow()
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 800, 0, 0, 0);
        XMapWindow (display, parent);
        XFlush (display);

        LilvUIs* uis = lilv_plugin_get_uis (plugin);
        const LilvUI* ui = nullptr;
        LILV_FOREACH (uis, i, uis)
            ui = lilv_uis_get (uis, i);
        if (ui == nullptr)
            return false;
        char* binary = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
        char* bundle = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (ui)), nullptr);
        library = dlopen (binary, RTLD_NOW);
        lilv_free (binary);
        auto* entry = library != nullptr ? reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor")) : nullptr;
        windowDescriptor = entry != nullptr ? entry (0) : nullptr;
        lilv_uis_free (uis);
        if (windowDescriptor == nullptr)
        {
            lilv_free (bundle);
            return false;
        }

        instanceFeature = { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance) };
        parentFeature = { LV2_UI__parent, reinterpret_cast<void*> (parent) };
        idleFeature = { LV2_UI__idleInterface, nullptr };
        windowFeatures = { &mapFeature, &optionsFeature, &instanceFeature, &parentFeature, &idleFeature, nullptr };
        LV2UI_Widget widget = nullptr;
        window = windowDescriptor->instantiate (windowDescriptor, pluginUri, bundle, write, this, &widget, windowFeatures.data());
        lilv_free (bundle);
        windowIdle = static_cast<const LV2UI_Idle_Interface*> (windowDescriptor->extension_data (LV2_UI__idleInterface));
        // Hosts tell a new window what its control ports hold.
        for (uint32_t port = 0; window != nullptr && port < controls.size(); ++port)
            windowDescriptor->port_event (window, port, sizeof (float), 0, &controls[port]);
        return window != nullptr && windowIdle != nullptr;
    }

    void closeWindow()
    {
        if (window != nullptr)
            windowDescriptor->cleanup (window);
        window = nullptr;
    }

    std::map<uint32_t, int> writesByPort;

private:
    LV2_URID map (const char* uri)
    {
        auto [it, added] = urids.emplace (uri, (LV2_URID) urids.size() + 1);
        return it->second;
    }

    static LV2_URID mapUri (LV2_URID_Map_Handle h, const char* uri) { return static_cast<Host*> (h)->map (uri); }

    static const void* retrieve (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        auto* self = static_cast<Host*> (h);
        if (key != self->map ((std::string (pluginUri) + ":StateString").c_str()))
            return nullptr;
        *size = self->restoring.size() + 1;
        *type = self->map (LV2_ATOM__String);
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return self->restoring.c_str();
    }

    static LV2_State_Status store (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t, uint32_t)
    {
        auto* self = static_cast<Host*> (h);
        if (key == self->map ((std::string (pluginUri) + ":StateString").c_str()) && size > 0)
            self->saved.assign (static_cast<const char*> (value), size - 1);
        return LV2_STATE_SUCCESS;
    }

    static void write (LV2UI_Controller c, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
    {
        auto* self = static_cast<Host*> (c);
        if (protocol == 0 && size == sizeof (float))
        {
            float v;
            std::memcpy (&v, buffer, sizeof v);
            self->pendingWrites.emplace_back (port, v);
            ++self->writesByPort[port];
        }
    }

    void connectPorts()
    {
        const uint32_t n = lilv_plugin_get_num_ports (plugin);
        controls.assign (n, 0.0f);
        audio.assign (n, std::vector<float> (blockSize, 0.0f));
        std::vector<float> mins (n), maxs (n), defs (n);
        lilv_plugin_get_port_ranges_float (plugin, mins.data(), maxs.data(), defs.data());
        defaults = defs;
        LilvNode* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
        LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
        LilvNode* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
        for (uint32_t i = 0; i < n; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
            if (lilv_port_is_a (plugin, port, audioClass))
                lilv_instance_connect_port (instance, i, audio[i].data());
            else if (lilv_port_is_a (plugin, port, atomClass))
                lilv_instance_connect_port (instance, i, lilv_port_is_a (plugin, port, inputClass) ? eventsIn.data() : eventsOut.data());
            else
            {
                controls[i] = std::isnan (defs[i]) ? 0.0f : defs[i];
                lilv_instance_connect_port (instance, i, &controls[i]);
            }
        }
        lilv_node_free (audioClass);
        lilv_node_free (atomClass);
        lilv_node_free (inputClass);
    }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::map<std::string, LV2_URID> urids;
    LV2_URID_Map uridMap { this, mapUri };
    int32_t maxBlock = 0, minBlock = 1, sequenceSize = 0;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, optionsFeature {}, boundedFeature {}, instanceFeature {}, parentFeature {}, idleFeature {};
    std::vector<const LV2_Feature*> features, windowFeatures;
    std::vector<float> controls, defaults;
    std::vector<std::vector<float>> audio;
    std::vector<uint64_t> eventsIn = std::vector<uint64_t> (eventBytes / 8), eventsOut = std::vector<uint64_t> (eventBytes / 8);
    std::vector<std::pair<uint32_t, float>> pendingWrites;
    std::string restoring, saved;
    Display* display = nullptr;
    Window parent = 0;
    void* library = nullptr;
    const LV2UI_Descriptor* windowDescriptor = nullptr;
    LV2UI_Handle window = nullptr;
    const LV2UI_Idle_Interface* windowIdle = nullptr;
};

void expectPortsHold (Host& host, const std::map<std::string, float>& values, const char* when)
{
    for (const auto& [symbol, value] : values)
        EXPECT_NEAR (host.control (symbol), value, 1e-4) << symbol << " " << when;
}

TEST (Lv2WindowPorts, TheWindowTellsTheHostWhatTheProcessorHolds)
{
    Host host;
    ASSERT_TRUE (host.loaded());
    host.runFor (4);
    // A state restored by the host with ports that still show the defaults (the state brought
    // no port values): the processor keeps the state's values.
    const auto stateA = readText (args.stateA);
    ASSERT_TRUE (host.restore (stateA));
    host.runFor (4);
    EXPECT_EQ (host.save(), stateA) << "the ports' defaults changed the restored state";

    ASSERT_TRUE (host.openWindow());
    host.runFor (200);
    expectPortsHold (host, args.valuesA, "once the window is open");
    // Only the ports that did not hold the processor's value were written, each once.
    for (const auto& [symbol, value] : args.valuesA)
        EXPECT_EQ (host.writesByPort[host.portOf (symbol)], value == host.declaredDefault (symbol) ? 0 : 1) << symbol;
    // The window's writes came back to the processor as port values: no change to its state.
    EXPECT_EQ (host.save(), stateA) << "the window's writes changed the processor";

    // A value the host sets afterwards reaches the processor and stays.
    host.control ("ride") = 33.0f;
    host.runFor (50);
    EXPECT_NEAR (host.control ("ride"), 33.0f, 1e-4);
    EXPECT_NE (host.save(), stateA);

    // Values off the steps, as Ardour lets a script or an older session set them: the window
    // writes back what the processor holds (choices round halves to the even index).
    const std::map<std::string, std::pair<float, float>> offSteps { { "ride", { 80.4f, 80.0f } }, { "source", { 2.5f, 2.0f } },
                                                                     { "character", { 1.5f, 2.0f } }, { "aimMode", { 0.6f, 1.0f } } };
    for (const auto& [symbol, sentHeld] : offSteps)
        host.set (symbol, sentHeld.first);
    host.runFor (200);
    for (const auto& [symbol, sentHeld] : offSteps)
        EXPECT_NEAR (host.control (symbol), sentHeld.second, 1e-4) << symbol << " set to " << sentHeld.first;

    // With the window open, a state the host restores reaches its ports too.
    ASSERT_TRUE (host.restore (readText (args.stateB)));
    host.runFor (200);
    expectPortsHold (host, args.valuesB, "after a state restored with the window open");
    host.closeWindow();
    host.runFor (2);
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (argc < 6)
    {
        std::fprintf (stderr, "usage: %s BUNDLE.lv2 STATE-A VALUES-A STATE-B VALUES-B\n", argv[0]);
        return 2;
    }
    args = { argv[1], argv[2], argv[4], parseValues (argv[3]), parseValues (argv[5]) };
    return RUN_ALL_TESTS();
}
