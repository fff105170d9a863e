#pragma once

// The built VST3 module driven through nothing but the VST3 interfaces, as a
// host drives it: its entry points, its factory, a component and an edit
// controller connected to each other, and their state calls given streams of
// the caller's own bytes, handed out whole or in pieces, with or without
// telling their size.

#include <juce_core/juce_core.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

using Bytes = std::vector<uint8_t>;

/** How a stream hands its bytes to the plug-in. */
struct StreamShape
{
    size_t largestRead = SIZE_MAX; // bytes per read call at most
    bool tellsItsSize = true;      // offers ISizeableStream
};

/** The module loaded, entered, and its factory; left and unloaded when
    destroyed. Throws if the bundle holds no VST3 module. */
class Vst3ModuleLoad
{
public:
    explicit Vst3ModuleLoad (const juce::File& bundle);
    ~Vst3ModuleLoad();

    Steinberg::IPluginFactory& getFactory() const noexcept { return *factory; }

private:
    struct Session;
    juce::DynamicLibrary library;
    std::unique_ptr<Session> session;
    Steinberg::IPluginFactory* factory = nullptr;
};

/** One instance: the module's first component class and the controller it
    names, initialised and connected. */
class DirectVst3Plugin
{
public:
    explicit DirectVst3Plugin (const Vst3ModuleLoad& module);
    ~DirectVst3Plugin();

    Steinberg::tresult setComponentState (const Bytes& bytes, StreamShape shape = {});
    Steinberg::tresult setControllerComponentState (const Bytes& bytes, StreamShape shape = {});
    Steinberg::tresult setControllerState (const Bytes& bytes, StreamShape shape = {});

    /** A host's loading of a saved component state: to the component, then
        the same bytes to the controller. */
    void loadComponentState (const Bytes& bytes, StreamShape shape = {});

    /** A preset file loaded as JUCE's VST3 hosting loads one (the VST3
        SDK's preset file reader, given the component's class ID). */
    bool loadPresetFile (const Bytes& file);

    /** What the component saves; nothing if it refuses. */
    std::optional<Bytes> componentState();

    /** Every parameter's normalised value as the controller shows it, in
        the controller's order, and a way to set one as a host does. */
    std::vector<double> values();
    void setValue (size_t index, double normalised);

    /** Values unlike the defaults and unlike each other, set as a host sets
        them; then the controller shows them as the plug-in holds them (a
        choice on one of its steps). */
    void setDistinctValues();

    /** The host's bypass, a parameter the VST3 wrapper adds. */
    std::optional<size_t> bypassIndex();

private:
    Steinberg::TUID componentClass {};
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
};
