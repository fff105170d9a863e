#pragma once

// A small LV2 host on lilv, for the tests: it loads one bundle (and nothing
// else installed on the machine), makes instances with the features and
// options a test chooses, drives their ports, saves and restores their state
// and opens their editor in a window of its own.

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/** Names to numbers and back, as a host's URID map. */
class UridMap
{
public:
    UridMap();

    LV2_URID map (const std::string& uri);
    const LV2_URID_Map* mapFeatureData() const noexcept { return &mapData; }
    const LV2_URID_Unmap* unmapFeatureData() const noexcept { return &unmapData; }

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
    LV2_URID_Map mapData;
    LV2_URID_Unmap unmapData;
};

/** One option as a host passes it: key, type and the raw bytes of the value. */
struct HostOption
{
    std::string key, type;
    std::vector<unsigned char> value;

    static HostOption int32 (const std::string& key, int32_t value);
    /** An atom:Int of 8 bytes, as some hosts send block lengths. */
    static HostOption int64AsInt (const std::string& key, int64_t value);
    static HostOption float32 (const std::string& key, float value);
};

/** Options laid out as the options feature passes them, ending in the
    terminating zero entry. */
class HostOptionList
{
public:
    HostOptionList (UridMap& urids, const std::vector<HostOption>& options);

    const LV2_Options_Option* data() const noexcept { return list.data(); }

private:
    std::vector<unsigned char> storage;
    std::vector<LV2_Options_Option> list;
};

/** A port as the bundle describes it. */
struct PortDescription
{
    uint32_t index = 0;
    std::string symbol, name;
    bool input = false, audio = false, control = false;
    float defaultValue = 0, minimum = 0, maximum = 0;
    std::vector<std::string> properties; // lv2:portProperty URIs
    std::string designation, unit;
    std::vector<std::pair<float, std::string>> scalePoints;
};

class Lv2TestHost
{
public:
    /** Loads the bundle at this path and nothing else. */
    explicit Lv2TestHost (const std::string& bundlePath);
    ~Lv2TestHost();

    const LilvPlugin* plugin (const std::string& uri) const;
    std::vector<PortDescription> ports (const std::string& pluginUri) const;

    /** The plug-in's class, project, version and other statements, as text. */
    std::string classLabel (const std::string& pluginUri) const;
    std::vector<std::string> values (const std::string& pluginUri, const std::string& predicate) const;

    LilvWorld* getWorld() const noexcept { return world; }
    UridMap& getUrids() noexcept { return urids; }

private:
    LilvWorld* world = nullptr;
    UridMap urids;
};

/** One instance with every port connected to the host's own buffers. */
class Lv2TestInstance
{
public:
    /** nullptr when the plug-in refuses to instantiate. `options` are passed
        as the options feature; `withMap` decides whether a URID map is given
        at all. */
    static std::unique_ptr<Lv2TestInstance> create (Lv2TestHost& host, const std::string& pluginUri,
                                                    double sampleRate, const std::vector<HostOption>& options,
                                                    bool withMap = true);
    ~Lv2TestInstance();

    int getNumAudioInputs() const noexcept { return (int)audioInputs.size(); }

    /** Sets a control input by its symbol, as the host's own value. */
    void set (const std::string& symbol, float value);
    float get (const std::string& symbol) const;

    /** Takes a control port's buffer away from the plug-in (connects it to
        nothing), and gives it back. */
    void disconnect (const std::string& symbol);
    void reconnect (const std::string& symbol);

    /** Runs the input through in runs of `runLength` frames; returns the
        output. An input channel without samples is left unconnected. */
    std::vector<std::vector<float>> process (const std::vector<std::vector<float>>& input, int runLength);

    /** Connects every audio port to buffers of `frames` samples of the host's
        own (inputs filled with noise), for `runConnected`. */
    void connectBuffers (uint32_t frames);
    /** One run over the connected buffers: nothing in the host allocates. */
    void runConnected();

    /** The state as the host saves it, and restored from a saved one. */
    LilvState* saveState (const std::string& folder);
    void restoreState (const LilvState* state);

    /** One property of the plug-in's own state, as its state interface
        stores it and as a host hands it back. */
    struct StateProperty
    {
        uint32_t key = 0, type = 0, flags = 0;
        std::vector<char> value;
    };

    /** The plug-in's state interface called directly, without lilv: what it
        stores, and what it answers when handed these properties back. */
    std::vector<StateProperty> saveProperties();
    LV2_State_Status restoreProperties (const std::vector<StateProperty>& properties);

    LilvInstance* getInstance() const noexcept { return instance; }
    uint32_t portIndex (const std::string& symbol) const;

private:
    Lv2TestInstance (Lv2TestHost& host, const LilvPlugin* plugin);
    const LV2_State_Interface& stateInterface() const;

    Lv2TestHost& host;
    const LilvPlugin* plugin;
    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    std::map<std::string, uint32_t> symbols;
    std::vector<uint32_t> audioInputs, audioOutputs;
    std::vector<std::vector<float>> inputBuffers, outputBuffers;
    uint32_t connectedFrames = 0;
    std::optional<HostOptionList> optionList;
};
