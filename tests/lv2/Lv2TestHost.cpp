/*
 * Gives the tests a small LV2 host on top of lilv. One world holds the bundle and one URID map;
 * metadata queries go straight to the world, while running a plug-in goes through an instance that
 * create() builds, connects and activates. Non-audio ports are tied once to the instance's own
 * array of floats, so setting a value is a plain write that the plug-in reads on its next run.
 * Audio ports are connected by process() or connectBuffers(), one of which must come before
 * running. The host has to outlive its instances, which use its world and its map.
 */
#include "Lv2TestHost.h"

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace
{
// Owns a node that lilv hands to the caller and frees it at the end of the scope. Copying is
// deleted because two owners would free the same node twice; nodes that lilv keeps for itself must
// not be wrapped.
struct Node
{
    explicit Node (LilvNode* n)
        : node (n)
    {
    }
    ~Node() { lilv_node_free (node); }
    Node (const Node&) = delete;
    LilvNode* node;
    operator const LilvNode*() const { return node; }
};

// A null node, which is how lilv reports a missing statement, becomes an empty string, so callers
// need no check of their own.
std::string asText (const LilvNode* node)
{
    if (node == nullptr)
        return {};

    if (lilv_node_is_uri (node))
        return lilv_node_as_uri (node);

    return lilv_node_as_string (node);
}

// Integers count as well, because a value written as 5 rather than 5.0 in the bundle's Turtle is
// read as an integer node. Missing or non-numeric nodes give the fallback.
float asFloat (const LilvNode* node, float otherwise)
{
    return node != nullptr && (lilv_node_is_float (node) || lilv_node_is_int (node))
               ? lilv_node_as_float (node)
               : otherwise;
}
} // namespace

UridMap::UridMap()
{
    // Both feature structs carry this object's address, so a map must stay where it was built: a
    // copy would still call back into the first one.
    mapData.handle = this;
    mapData.map = [] (LV2_URID_Map_Handle handle, const char* uri)
    { return static_cast<UridMap*> (handle)->map (uri); };
    unmapData.handle = this;
    unmapData.unmap = [] (LV2_URID_Unmap_Handle handle, LV2_URID urid) -> const char*
    {
        auto& self = *static_cast<UridMap*> (handle);
        return urid >= 1 && urid <= self.uris.size() ? self.uris[urid - 1].c_str() : nullptr;
    };
}

// Numbers start at 1, since LV2 reserves 0 for "no URID": the first name is stored at uris[0] and
// gets 1, the second gets 2. A name seen before keeps its number.
LV2_URID UridMap::map (const std::string& uri)
{
    if (const auto found = ids.find (uri); found != ids.end())
        return found->second;

    uris.push_back (uri);
    return ids[uri] = (LV2_URID)uris.size();
}

HostOption HostOption::int32 (const std::string& key, int32_t value)
{
    HostOption option { key, LV2_ATOM__Int, std::vector<unsigned char> (sizeof (value)) };
    std::memcpy (option.value.data(), &value, sizeof (value));
    return option;
}

// The key's type says Int while all eight bytes are kept, so the option list reports a size of 8
// beside a type that normally means 4.
HostOption HostOption::int64AsInt (const std::string& key, int64_t value)
{
    HostOption option { key, LV2_ATOM__Int, std::vector<unsigned char> (sizeof (value)) };
    std::memcpy (option.value.data(), &value, sizeof (value));
    return option;
}

HostOption HostOption::float32 (const std::string& key, float value)
{
    HostOption option { key, LV2_ATOM__Float, std::vector<unsigned char> (sizeof (value)) };
    std::memcpy (option.value.data(), &value, sizeof (value));
    return option;
}

// Packs the values end to end and lets each entry point into that block. Two int32 options and a
// float take 12 bytes at offsets 0, 4 and 8, and give four entries including the terminator.
HostOptionList::HostOptionList (UridMap& urids, const std::vector<HostOption>& options)
{
    size_t bytes = 0;

    for (const auto& option : options)
        bytes += option.value.size();

    // The full size is reserved before the first pointer is taken; growing the storage inside the
    // loop could move it and leave earlier entries dangling.
    storage.resize (bytes);
    size_t offset = 0;

    for (const auto& option : options)
    {
        std::memcpy (storage.data() + offset, option.value.data(), option.value.size());
        list.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.map (option.key), (uint32_t)option.value.size(),
                          urids.map (option.type), storage.data() + offset });
        offset += option.value.size();
    }

    list.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
}

Lv2TestHost::Lv2TestHost (const std::string& bundlePath)
    : world (lilv_world_new())
{
    // The path must not be empty, as back() is called on it. lilv expects a bundle URI to end in a
    // slash, so one is added where it is missing.
    auto path = bundlePath;

    if (path.back() != '/')
        path += "/";

    Node uri (lilv_new_file_uri (world, nullptr, path.c_str()));
    lilv_world_load_bundle (world, uri);
}

Lv2TestHost::~Lv2TestHost()
{
    lilv_world_free (world);
}

// The result belongs to the world and must not be freed; it is null when the bundle has no plug-in
// with this URI.
const LilvPlugin* Lv2TestHost::plugin (const std::string& uri) const
{
    Node node (lilv_new_uri (world, uri.c_str()));
    return lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
}

std::vector<std::string> Lv2TestHost::values (const std::string& pluginUri,
                                              const std::string& predicate) const
{
    Node subject (lilv_new_uri (world, pluginUri.c_str()));
    Node property (lilv_new_uri (world, predicate.c_str()));
    std::vector<std::string> result;
    // The null object is a wildcard, so each value stated for this subject and predicate is found.
    auto* nodes = lilv_world_find_nodes (world, subject, property, nullptr);

    LILV_FOREACH (nodes, i, nodes)
    result.push_back (asText (lilv_nodes_get (nodes, i)));

    lilv_nodes_free (nodes);
    return result;
}

std::vector<PortDescription> Lv2TestHost::ports (const std::string& pluginUri) const
{
    const auto* p = plugin (pluginUri);

    if (p == nullptr)
        throw std::runtime_error ("no plug-in " + pluginUri);

    Node inputClass (lilv_new_uri (world, LV2_CORE__InputPort));
    Node audioClass (lilv_new_uri (world, LV2_CORE__AudioPort));
    Node controlClass (lilv_new_uri (world, LV2_CORE__ControlPort));
    Node designation (lilv_new_uri (world, LV2_CORE__designation));
    Node unit (lilv_new_uri (world, "http://lv2plug.in/ns/extensions/units#unit"));

    std::vector<PortDescription> result;

    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (p); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (p, i);
        PortDescription d;
        d.index = i;
        // The symbol stays the plug-in's property and is only read, whereas the name is a new node
        // that the caller has to free, hence the Node around it.
        d.symbol = asText (lilv_port_get_symbol (p, port));
        Node name (lilv_port_get_name (p, port));
        d.name = asText (name);
        d.input = lilv_port_is_a (p, port, inputClass);
        d.audio = lilv_port_is_a (p, port, audioClass);
        d.control = lilv_port_is_a (p, port, controlClass);

        // These start as null because a port may state no range. A missing bound then reads as 0,
        // which callers cannot tell from a stated 0.
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range (p, port, &def, &min, &max);
        d.defaultValue = asFloat (def, 0);
        d.minimum = asFloat (min, 0);
        d.maximum = asFloat (max, 0);
        lilv_node_free (def);
        lilv_node_free (min);
        lilv_node_free (max);

        auto* properties = lilv_port_get_properties (p, port);
        LILV_FOREACH (nodes, j, properties)
        d.properties.push_back (asText (lilv_nodes_get (properties, j)));
        lilv_nodes_free (properties);

        Node designated (lilv_port_get (p, port, designation));
        d.designation = asText (designated);
        Node unitOf (lilv_port_get (p, port, unit));
        d.unit = asText (unitOf);

        // Ports without scale points give null here. The values and labels belong to the
        // collection, so they are copied out before it is freed.
        if (auto* points = lilv_port_get_scale_points (p, port))
        {
            LILV_FOREACH (scale_points, j, points)
            {
                const auto* point = lilv_scale_points_get (points, j);
                d.scalePoints.emplace_back (lilv_node_as_float (lilv_scale_point_get_value (point)),
                                            asText (lilv_scale_point_get_label (point)));
            }

            lilv_scale_points_free (points);
        }

        result.push_back (d);
    }

    return result;
}

// Works in a fixed order: look the plug-in up, read its ports, build the features, instantiate,
// connect the non-audio ports, activate. An unknown URI and a refused instantiation both give
// nullptr, and in the second case the half-built object is destroyed without touching an instance.
std::unique_ptr<Lv2TestInstance> Lv2TestInstance::create (Lv2TestHost& host, const std::string& pluginUri,
                                                          double sampleRate,
                                                          const std::vector<HostOption>& options,
                                                          bool withMap)
{
    const auto* plugin = host.plugin (pluginUri);

    if (plugin == nullptr)
        return nullptr;

    std::unique_ptr<Lv2TestInstance> created (new Lv2TestInstance (host, plugin));
    auto& self = *created;
    auto& urids = host.getUrids();

    // The options live in the instance object rather than in this function, so the values a
    // plug-in was pointed to stay valid for as long as it exists.
    self.optionList.emplace (urids, options);
    const LV2_Feature map { LV2_URID__map, const_cast<LV2_URID_Map*> (urids.mapFeatureData()) };
    const LV2_Feature unmap { LV2_URID__unmap, const_cast<LV2_URID_Unmap*> (urids.unmapFeatureData()) };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options,
                                       const_cast<LV2_Options_Option*> (self.optionList->data()) };
    std::vector<const LV2_Feature*> features;

    // Options are keyed by URIDs and mean nothing without a map, so without one they are left out
    // too and the plug-in sees an empty feature list.
    if (withMap)
    {
        features = { &map, &unmap };

        if (!options.empty())
            features.push_back (&optionsFeature);
    }

    features.push_back (nullptr);
    self.instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());

    if (self.instance == nullptr)
        return nullptr;

    // The array got its final size in the constructor and must never be resized after this,
    // because the plug-in keeps these addresses. Audio ports are skipped, as they need whole
    // buffers instead of one float.
    for (uint32_t i = 0; i < self.controls.size(); ++i)
        if (self.audioInputs.end() == std::find (self.audioInputs.begin(), self.audioInputs.end(), i) &&
            self.audioOutputs.end() == std::find (self.audioOutputs.begin(), self.audioOutputs.end(), i))
            lilv_instance_connect_port (self.instance, i, &self.controls[i]);

    lilv_instance_activate (self.instance);
    return created;
}

// Reads the ports only; the LilvInstance stays null until create() sets it. Each control value
// starts at the bundle's default, or at 0 if none is stated.
Lv2TestInstance::Lv2TestInstance (Lv2TestHost& hostToUse, const LilvPlugin* pluginToUse)
    : host (hostToUse)
    , plugin (pluginToUse)
{
    auto* world = host.getWorld();
    Node audioClass (lilv_new_uri (world, LV2_CORE__AudioPort));
    Node inputClass (lilv_new_uri (world, LV2_CORE__InputPort));

    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    controls.resize (numPorts, 0.0f);

    for (uint32_t i = 0; i < numPorts; ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);
        symbols[asText (lilv_port_get_symbol (plugin, port))] = i;

        LilvNode* def = nullptr;
        lilv_port_get_range (plugin, port, &def, nullptr, nullptr);
        controls[i] = asFloat (def, 0.0f);
        lilv_node_free (def);

        // Ports are visited by rising index, so channel c of a buffer belongs to the c-th audio
        // port of that direction, whatever other ports lie between.
        if (lilv_port_is_a (plugin, port, audioClass))
            (lilv_port_is_a (plugin, port, inputClass) ? audioInputs : audioOutputs).push_back (i);
    }
}

// Runs before the members are destroyed, so the plug-in is gone before its control values and
// options are.
Lv2TestInstance::~Lv2TestInstance()
{
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

uint32_t Lv2TestInstance::portIndex (const std::string& symbol) const
{
    const auto found = symbols.find (symbol);

    if (found == symbols.end())
        throw std::runtime_error ("no port " + symbol);

    return found->second;
}

// Only the shared float changes; the plug-in notices on its next run. An unknown symbol throws
// from portIndex().
void Lv2TestInstance::set (const std::string& symbol, float value)
{
    controls[portIndex (symbol)] = value;
}

float Lv2TestInstance::get (const std::string& symbol) const
{
    return controls[portIndex (symbol)];
}

// The stored value survives, and set() still changes it meanwhile; reconnect() then shows the
// plug-in the latest one.
void Lv2TestInstance::disconnect (const std::string& symbol)
{
    lilv_instance_connect_port (instance, portIndex (symbol), nullptr);
}

void Lv2TestInstance::reconnect (const std::string& symbol)
{
    lilv_instance_connect_port (instance, portIndex (symbol), &controls[portIndex (symbol)]);
}

// Splits the longest channel into runs: 1000 frames at a runLength of 512 give runs of 512 and
// 488. runLength must be at least 1 or the loop would not advance. The input needs a channel for
// each audio input port, and channels that are not empty should all have the same length.
std::vector<std::vector<float>> Lv2TestInstance::process (const std::vector<std::vector<float>>& input,
                                                          int runLength)
{
    size_t frames = 0;

    for (const auto& channel : input)
        frames = std::max (frames, channel.size());

    std::vector<std::vector<float>> output (audioOutputs.size(), std::vector<float> (frames));
    // A copy, because ports take non-const pointers. It ends with this call, so connectBuffers()
    // has to be called before any later runConnected().
    auto staged = input;

    for (size_t start = 0; start < frames; start += (size_t)runLength)
    {
        const auto length = std::min ((size_t)runLength, frames - start);

        for (size_t c = 0; c < audioInputs.size(); ++c)
            lilv_instance_connect_port (instance, audioInputs[c],
                                        staged[c].empty() ? nullptr : staged[c].data() + start);

        for (size_t c = 0; c < audioOutputs.size(); ++c)
            lilv_instance_connect_port (instance, audioOutputs[c], output[c].data() + start);

        lilv_instance_run (instance, (uint32_t)length);
    }

    return output;
}

void Lv2TestInstance::connectBuffers (uint32_t frames)
{
    connectedFrames = frames;
    inputBuffers.assign (audioInputs.size(), std::vector<float> (frames));
    outputBuffers.assign (audioOutputs.size(), std::vector<float> (frames));

    for (size_t c = 0; c < audioInputs.size(); ++c)
    {
        // A repeatable pattern from -1.0 to 0.999 that differs between channels. On channel 0,
        // frame 0 gives -1.0 and frame 1 gives 7919 % 2000 = 1919, so 0.919; channel 1 starts at
        // 729, so -0.271.
        for (uint32_t i = 0; i < frames; ++i)
            inputBuffers[c][i] = (float)((i * 7919u + c * 104729u) % 2000u) / 1000.0f - 1.0f;

        lilv_instance_connect_port (instance, audioInputs[c], inputBuffers[c].data());
    }

    for (size_t c = 0; c < audioOutputs.size(); ++c)
        lilv_instance_connect_port (instance, audioOutputs[c], outputBuffers[c].data());
}

// Relies on connectBuffers() for both the buffers and the frame count, which is 0 until then.
void Lv2TestInstance::runConnected()
{
    lilv_instance_run (instance, connectedFrames);
}

// lilv gathers the plug-in's own properties and asks the callback for the port values. The caller
// owns the result and frees it with lilv_state_free().
LilvState* Lv2TestInstance::saveState (const std::string& folder)
{
    auto& urids = host.getUrids();
    const LV2_Feature map { LV2_URID__map, const_cast<LV2_URID_Map*> (urids.mapFeatureData()) };
    const LV2_Feature* features[] = { &map, nullptr };

    return lilv_state_new_from_instance (
        plugin, instance, const_cast<LV2_URID_Map*> (urids.mapFeatureData()), nullptr, folder.c_str(),
        folder.c_str(), folder.c_str(),
        [] (const char* symbol, void* self, uint32_t* size, uint32_t* type) -> const void*
        {
            // The type has to come from the same map that lilv was given above, or the number
            // would stand for another URI.
            auto& instanceSelf = *static_cast<Lv2TestInstance*> (self);
            const auto index = instanceSelf.portIndex (symbol);
            *size = sizeof (float);
            *type = instanceSelf.host.getUrids().map (LV2_ATOM__Float);
            return &instanceSelf.controls[index];
        },
        this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
}

// The plug-in's properties go to its state interface, while port values land in the controls array
// and take effect on the next run.
void Lv2TestInstance::restoreState (const LilvState* state)
{
    auto& urids = host.getUrids();
    const LV2_Feature map { LV2_URID__map, const_cast<LV2_URID_Map*> (urids.mapFeatureData()) };
    const LV2_Feature* features[] = { &map, nullptr };

    lilv_state_restore (
        state, instance,
        [] (const char* symbol, void* self, const void* value, uint32_t size, uint32_t)
        {
            // A value of any other size is skipped and leaves the port as it was, since the copy
            // must fill exactly one float.
            if (size == sizeof (float))
                std::memcpy (&static_cast<Lv2TestInstance*> (self)
                                  ->controls[static_cast<Lv2TestInstance*> (self)->portIndex (symbol)],
                             value, sizeof (float));
        },
        this, 0, features);
}

// Throws instead of returning null, so the two callers can use the result directly.
const LV2_State_Interface& Lv2TestInstance::stateInterface() const
{
    const auto* interface = static_cast<const LV2_State_Interface*> (
        lilv_instance_get_extension_data (instance, LV2_STATE__interface));

    if (interface == nullptr)
        throw std::runtime_error ("the plug-in has no state interface");

    return *interface;
}

// The store callback has no captures, as it must convert to a C function pointer; the vector
// travels through the handle. Bytes are copied because the plug-in's pointer is only good during
// the call.
std::vector<Lv2TestInstance::StateProperty> Lv2TestInstance::saveProperties()
{
    std::vector<StateProperty> stored;
    const auto store = [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                           uint32_t type, uint32_t flags)
    {
        const auto* bytes = static_cast<const char*> (value);
        static_cast<std::vector<StateProperty>*> (handle)->push_back (
            { key, type, flags, std::vector<char> (bytes, bytes + size) });
        return LV2_STATE_SUCCESS;
    };

    const auto status = stateInterface().save (lilv_instance_get_handle (instance), store, &stored,
                                               LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);

    if (status != LV2_STATE_SUCCESS)
        throw std::runtime_error ("the plug-in did not save its state");

    return stored;
}

// Answers each key the plug-in asks for from the given list and returns the plug-in's own status,
// so a test can check refusals. The pointers handed out lead into the caller's vector.
LV2_State_Status Lv2TestInstance::restoreProperties (const std::vector<StateProperty>& properties)
{
    const auto retrieve = [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                              uint32_t* flags) -> const void*
    {
        for (const auto& property : *static_cast<const std::vector<StateProperty>*> (handle))
        {
            // The first match wins if a key occurs twice. An absent key gives null and leaves
            // size, type and flags unset.
            if (property.key == key)
            {
                *size = property.value.size();
                *type = property.type;
                *flags = property.flags;
                return property.value.data();
            }
        }

        return nullptr;
    };

    return stateInterface().restore (lilv_instance_get_handle (instance), retrieve,
                                     const_cast<std::vector<StateProperty>*> (&properties),
                                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
}
