// The LV2 binary's entry points. JUCE's LV2 wrapper offers the parameters only as patch
// properties, which several hosts cannot show (Ardour keeps a property's value only from its own
// sets; jalv's console lists and sets ports only). The bundle therefore also declares one input
// control port a parameter, after JUCE's own ports, and these entry points wrap JUCE's (renamed
// at compile time) to carry the ports' values to the processor as patch:Set messages in JUCE's
// event input, and to take the processor's own changes out of JUCE's event output. The plug-in's
// window writes those changes to the ports, which is how an LV2 host learns of them.
#include "JuceLV2Defines.h"
#include "processor/Lv2PortSync.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

// The LV2 headers JUCE ships are not warning-free under our flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

extern "C" const LV2_Descriptor* juce_lv2_descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* juce_lv2ui_descriptor (uint32_t index);

namespace
{
// JUCE's ports for two inputs and two outputs: audio 0..3, events in 4 and out 5, latency 6,
// free-wheeling 7, enabled 8. The bundle's description is checked against this at build time.
constexpr uint32_t eventsInPort = 4;
constexpr uint32_t eventsOutPort = 5;
constexpr uint32_t firstParameterPort = GW_LV2_FIRST_PARAMETER_PORT;
constexpr std::size_t parameterCount = static_cast<std::size_t> (ids::count);
constexpr std::size_t leastEventRoom = 64 * 1024;

/** A patch:Set of one float property, laid out as the atom forge writes it. */
struct SetEvent
{
    LV2_Atom_Event event;
    LV2_Atom_Object_Body object;
    LV2_Atom_Property_Body propertyKey;
    uint32_t property;
    uint32_t padProperty;
    LV2_Atom_Property_Body valueKey;
    float value;
    uint32_t padValue;
};
static_assert (sizeof (SetEvent) == 72, "a patch:Set event is 72 bytes");

struct Urids
{
    LV2_URID sequence = 0, object = 0, floatType = 0, urid = 0, patchSet = 0, patchProperty = 0, patchValue = 0;
    std::array<LV2_URID, parameterCount> parameters {};

    explicit Urids (const LV2_URID_Map& map)
    {
        const auto get = [&map] (const char* uri) { return map.map (map.handle, uri); };
        sequence = get (LV2_ATOM__Sequence);
        object = get (LV2_ATOM__Object);
        floatType = get (LV2_ATOM__Float);
        urid = get (LV2_ATOM__URID);
        patchSet = get (LV2_PATCH__Set);
        patchProperty = get (LV2_PATCH__property);
        patchValue = get (LV2_PATCH__value);
        for (std::size_t i = 0; i < parameterCount; ++i)
            parameters[i] = get ((std::string (JucePlugin_LV2URI) + ":" + ids::all[i]).c_str());
    }

    int parameterIndex (LV2_URID property) const noexcept
    {
        for (std::size_t i = 0; i < parameterCount; ++i)
            if (parameters[i] == property)
                return static_cast<int> (i);
        return -1;
    }
};

std::vector<float> declaredDefaults()
{
    return { std::begin (ids::defaults), std::end (ids::defaults) };
}

const void* findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}

/** The host's event buffer size, when it says, so that our copy of its events always fits. */
std::size_t hostSequenceSize (const LV2_Feature* const* features, const LV2_URID_Map& map)
{
    const auto* options = static_cast<const LV2_Options_Option*> (findFeature (features, LV2_OPTIONS__options));
    const auto sizeKey = map.map (map.handle, LV2_BUF_SIZE__sequenceSize);
    const auto intType = map.map (map.handle, LV2_ATOM__Int);
    for (auto* o = options; o != nullptr && o->key != 0; ++o)
        if (o->key == sizeKey && o->type == intType && o->value != nullptr)
            return static_cast<std::size_t> (std::max (0, *static_cast<const int32_t*> (o->value)));
    return 0;
}

struct Instance
{
    const LV2_Descriptor* juce = nullptr;
    LV2_Handle inner = nullptr;
    Urids urids;
    // The processor's parameters on their own, asked what the processor holds for a value the
    // host sets (and not given to the processor: JUCE's wrapper makes that one).
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> held = GainwrightProcessor::createParameters();
    gw::lv2::PortSync sync { declaredDefaults(), [this] (std::size_t i, float v) { return heldFromHost (*held[i], v); } };
    std::array<const float*, parameterCount> ports {};
    const LV2_Atom_Sequence* hostEvents = nullptr;
    LV2_Atom_Sequence* hostOutput = nullptr;
    std::vector<uint64_t> events; // 8-byte aligned, as atoms are
    std::atomic<bool> hasRun { false };

    Instance (const LV2_Descriptor* juceIn, LV2_Handle innerIn, const LV2_URID_Map& map, std::size_t hostSize)
        : juce (juceIn), inner (innerIn), urids (map),
          events ((std::max (leastEventRoom, hostSize) + parameterCount * sizeof (SetEvent)) / sizeof (uint64_t) + 1)
    {
        juce->connect_port (inner, eventsInPort, events.data());
    }

    std::size_t eventCapacity() const noexcept { return events.size() * sizeof (uint64_t) - sizeof (LV2_Atom); }

    void appendSet (LV2_Atom_Sequence& seq, std::size_t index, float value) noexcept
    {
        auto* e = reinterpret_cast<SetEvent*> (reinterpret_cast<uint8_t*> (&seq.body) + seq.atom.size);
        *e = {};
        e->event.time.frames = 0;
        e->event.body.size = sizeof (SetEvent) - sizeof (LV2_Atom_Event);
        e->event.body.type = urids.object;
        e->object.otype = urids.patchSet;
        e->propertyKey.key = urids.patchProperty;
        e->propertyKey.value = { sizeof (uint32_t), urids.urid };
        e->property = urids.parameters[index];
        e->valueKey.key = urids.patchValue;
        e->valueKey.value = { sizeof (float), urids.floatType };
        e->value = value;
        seq.atom.size += sizeof (SetEvent);
    }

    /** JUCE's event input for this block: the ports' news first, then the host's own events. */
    void prepareEvents() noexcept
    {
        auto& seq = *reinterpret_cast<LV2_Atom_Sequence*> (events.data());
        const bool hostGaveEvents = hostEvents != nullptr && hostEvents->atom.type == urids.sequence
                                    && hostEvents->atom.size >= sizeof (LV2_Atom_Sequence_Body);
        const uint32_t hostBytes = hostGaveEvents ? hostEvents->atom.size - static_cast<uint32_t> (sizeof (LV2_Atom_Sequence_Body)) : 0;
        seq.atom.type = urids.sequence;
        seq.atom.size = sizeof (LV2_Atom_Sequence_Body);
        seq.body.unit = hostGaveEvents ? hostEvents->body.unit : 0;
        seq.body.pad = 0;

        if (seq.atom.size + hostBytes + parameterCount * sizeof (SetEvent) > eventCapacity())
        {
            // More events than the host said it would send: JUCE reads the host's own buffer this
            // once, and the ports' news wait for the next block.
            juce->connect_port (inner, eventsInPort, const_cast<LV2_Atom_Sequence*> (hostEvents));
            return;
        }
        juce->connect_port (inner, eventsInPort, &seq);
        sync.takeHostValues (ports.data(), [this, &seq] (std::size_t i, float v) { appendSet (seq, i, v); });
        if (hostBytes > 0)
        {
            std::memcpy (reinterpret_cast<uint8_t*> (&seq.body) + seq.atom.size, hostEvents + 1, hostBytes);
            seq.atom.size += hostBytes;
        }
    }

    /** A processor's patch:Set of one of the parameters: its index and value. */
    bool readParameterSet (const LV2_Atom_Event& ev, std::size_t& index, float& value) const noexcept
    {
        if (ev.body.type != urids.object || ev.body.size < sizeof (LV2_Atom_Object_Body))
            return false;
        const auto* obj = reinterpret_cast<const LV2_Atom_Object*> (&ev.body);
        if (obj->body.otype != urids.patchSet)
            return false;
        const LV2_Atom* property = nullptr;
        const LV2_Atom* atomValue = nullptr;
        lv2_atom_object_get (obj, urids.patchProperty, &property, urids.patchValue, &atomValue, 0);
        if (property == nullptr || atomValue == nullptr || property->type != urids.urid
            || atomValue->type != urids.floatType || atomValue->size < sizeof (float))
            return false;
        const int i = urids.parameterIndex (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
        if (i < 0)
            return false;
        index = static_cast<std::size_t> (i);
        value = reinterpret_cast<const LV2_Atom_Float*> (atomValue)->body;
        return true;
    }

    /** Takes the processor's parameter messages out of JUCE's event output: the host knows the
        parameters as ports, and hosts complain of properties they were never told of. */
    void takeProcessorValues() noexcept
    {
        if (hostOutput == nullptr || hostOutput->atom.type != urids.sequence
            || hostOutput->atom.size < sizeof (LV2_Atom_Sequence_Body))
            return;
        auto* begin = reinterpret_cast<uint8_t*> (hostOutput + 1);
        const uint32_t total = hostOutput->atom.size - static_cast<uint32_t> (sizeof (LV2_Atom_Sequence_Body));
        uint32_t read = 0, write = 0;
        while (read + sizeof (LV2_Atom_Event) <= total)
        {
            const auto& ev = *reinterpret_cast<const LV2_Atom_Event*> (begin + read);
            const uint32_t bytes = static_cast<uint32_t> (sizeof (LV2_Atom_Event)) + ev.body.size;
            if (bytes > total - read)
                break;
            const uint32_t padded = std::min (lv2_atom_pad_size (bytes), total - read);
            std::size_t index = 0;
            float value = 0.0f;
            if (readParameterSet (ev, index, value))
                sync.processorTold (index, value);
            else
            {
                if (write != read)
                    std::memmove (begin + write, begin + read, padded);
                write += padded;
            }
            read += padded;
        }
        hostOutput->atom.size = static_cast<uint32_t> (sizeof (LV2_Atom_Sequence_Body)) + write;
    }

    void connect (uint32_t port, void* data) noexcept
    {
        if (port >= firstParameterPort && port < firstParameterPort + parameterCount)
            ports[port - firstParameterPort] = static_cast<const float*> (data);
        else if (port == eventsInPort)
            hostEvents = static_cast<const LV2_Atom_Sequence*> (data);
        else
        {
            if (port == eventsOutPort)
                hostOutput = static_cast<LV2_Atom_Sequence*> (data);
            juce->connect_port (inner, port, data);
        }
    }

    void run (uint32_t frames) noexcept
    {
        prepareEvents();
        juce->run (inner, frames);
        takeProcessorValues();
        hasRun.store (true, std::memory_order_release);
    }
};

Instance* instanceOf (LV2_Handle h) { return static_cast<Instance*> (h); }

const LV2_State_Interface* juceState()
{
    static const auto* state = static_cast<const LV2_State_Interface*> (juce_lv2_descriptor (0)->extension_data (LV2_STATE__interface));
    return state;
}

LV2_State_Status saveState (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t flags,
                            const LV2_Feature* const* features)
{
    return juceState()->save (instanceOf (h)->inner, store, handle, flags, features);
}

LV2_State_Status restoreState (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                               uint32_t flags, const LV2_Feature* const* features)
{
    return juceState()->restore (instanceOf (h)->inner, retrieve, handle, flags, features);
}

const LV2_State_Interface stateInterface { saveState, restoreState };

LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char* bundle, const LV2_Feature* const* features)
{
    const auto* juce = juce_lv2_descriptor (0);
    const auto* map = static_cast<const LV2_URID_Map*> (findFeature (features, LV2_URID__map));
    if (juce == nullptr || map == nullptr)
        return nullptr;
    LV2_Handle inner = juce->instantiate (juce, rate, bundle, features);
    if (inner == nullptr)
        return nullptr;
    return new Instance (juce, inner, *map, hostSequenceSize (features, *map));
}

void cleanup (LV2_Handle h)
{
    auto* instance = instanceOf (h);
    instance->juce->cleanup (instance->inner);
    delete instance;
}

const void* extensionData (const char* uri)
{
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return juceState() != nullptr ? &stateInterface : nullptr;
    return juce_lv2_descriptor (0)->extension_data (uri);
}

// ---- the window ----------------------------------------------------------------------------
// JUCE's window reaches the processor through instance access, so it is given JUCE's own
// instance. Its handle is JUCE's; what we keep per window is looked up by it.

struct WindowLink
{
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    Instance* plugin = nullptr;
    std::array<uint32_t, parameterCount> written {};
    bool caughtUp = false;
    // What the host says its ports hold (its port events): a value they already hold is not
    // written again, which a host could take for the user touching the control.
    std::array<float, parameterCount> shown {};
    std::array<bool, parameterCount> shownKnown {};
};

std::mutex windowsLock;
std::map<LV2UI_Handle, WindowLink>& windows()
{
    static std::map<LV2UI_Handle, WindowLink> links;
    return links;
}

struct PortWrite
{
    uint32_t port;
    float value;
};
using PortWrites = std::vector<PortWrite>;

/** What to write to the ports: what the processor changed since the window last looked; the
    first time after blocks have run (the host's own port values have reached the processor by
    then), every value, so that a host that restored a state without port values shows the
    state's. A value the host already shows is left out. */
void collectProcessorChanges (WindowLink& link, PortWrites& writes)
{
    if (link.plugin == nullptr || link.write == nullptr || ! link.plugin->hasRun.load (std::memory_order_acquire))
        return;
    auto& sync = link.plugin->sync;
    for (std::size_t i = 0; i < parameterCount; ++i)
    {
        const auto changes = sync.changesFromProcessor (i);
        if (link.caughtUp && changes == link.written[i])
            continue;
        link.written[i] = changes;
        const float value = sync.value (i);
        if (link.shownKnown[i] && link.shown[i] == value)
            continue;
        link.shown[i] = value;
        link.shownKnown[i] = true;
        writes.push_back ({ firstParameterPort + static_cast<uint32_t> (i), value });
    }
    link.caughtUp = true;
}

LV2UI_Handle instantiateWindow (const LV2UI_Descriptor*, const char* pluginUri, const char* bundle,
                                LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                                const LV2_Feature* const* features)
{
    const auto* juce = juce_lv2ui_descriptor (0);
    auto* plugin = static_cast<Instance*> (const_cast<void*> (findFeature (features, LV2_INSTANCE_ACCESS_URI)));

    std::vector<LV2_Feature> copies;
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        copies.push_back (**f);
    for (auto& f : copies)
        if (plugin != nullptr && std::strcmp (f.URI, LV2_INSTANCE_ACCESS_URI) == 0)
            f.data = plugin->inner;
    std::vector<const LV2_Feature*> pointers;
    for (auto& f : copies)
        pointers.push_back (&f);
    pointers.push_back (nullptr);

    LV2UI_Handle h = juce->instantiate (juce, pluginUri, bundle, write, controller, widget, pointers.data());
    if (h != nullptr && plugin != nullptr)
    {
        const std::scoped_lock lock (windowsLock);
        windows()[h] = WindowLink { write, controller, plugin, {}, false };
    }
    return h;
}

void cleanupWindow (LV2UI_Handle h)
{
    {
        const std::scoped_lock lock (windowsLock);
        windows().erase (h);
    }
    juce_lv2ui_descriptor (0)->cleanup (h);
}

void windowPortEvent (LV2UI_Handle h, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    if (format == 0 && size == sizeof (float) && buffer != nullptr && port >= firstParameterPort
        && port < firstParameterPort + parameterCount)
    {
        const std::scoped_lock lock (windowsLock);
        if (const auto it = windows().find (h); it != windows().end())
        {
            const auto i = port - firstParameterPort;
            std::memcpy (&it->second.shown[i], buffer, sizeof (float));
            it->second.shownKnown[i] = true;
        }
    }
    juce_lv2ui_descriptor (0)->port_event (h, port, size, format, buffer);
}

int windowIdle (LV2UI_Handle h)
{
    static const auto* juceIdle = static_cast<const LV2UI_Idle_Interface*> (juce_lv2ui_descriptor (0)->extension_data (LV2_UI__idleInterface));
    const int result = juceIdle != nullptr ? juceIdle->idle (h) : 0;
    // The host is called back only after the lock is let go: its write function may well tell
    // the window the port's new value straight away.
    PortWrites writes;
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    {
        const std::scoped_lock lock (windowsLock);
        const auto it = windows().find (h);
        if (it == windows().end())
            return result;
        collectProcessorChanges (it->second, writes);
        write = it->second.write;
        controller = it->second.controller;
    }
    for (const auto& w : writes)
        write (controller, w.port, sizeof (float), 0, &w.value);
    return result;
}

const LV2UI_Idle_Interface idleInterface { windowIdle };

const void* windowExtensionData (const char* uri)
{
    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idleInterface;
    return juce_lv2ui_descriptor (0)->extension_data (uri);
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0 || juce_lv2_descriptor (0) == nullptr)
        return nullptr;
    static const LV2_Descriptor descriptor {
        juce_lv2_descriptor (0)->URI,
        instantiate,
        [] (LV2_Handle h, uint32_t port, void* data) { instanceOf (h)->connect (port, data); },
        [] (LV2_Handle h) { instanceOf (h)->juce->activate (instanceOf (h)->inner); },
        [] (LV2_Handle h, uint32_t frames) { instanceOf (h)->run (frames); },
        [] (LV2_Handle h) { instanceOf (h)->juce->deactivate (instanceOf (h)->inner); },
        cleanup,
        extensionData
    };
    return &descriptor;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    if (index != 0 || juce_lv2ui_descriptor (0) == nullptr)
        return nullptr;
    static const LV2UI_Descriptor descriptor {
        juce_lv2ui_descriptor (0)->URI,
        instantiateWindow,
        cleanupWindow,
        windowPortEvent,
        windowExtensionData
    };
    return &descriptor;
}
