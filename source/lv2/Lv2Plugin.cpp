#include "Lv2Plugin.h"

#include "Lv2Ports.h"

#include <lv2/buf-size/buf-size.h>

#include <cmath>
#include <cstring>

namespace
{
// What the engine is prepared for when the host does not say; it processes
// any block length whatever it was told.
constexpr int assumedMaximumBlockSize = 4096;

juce::AudioProcessor::BusesLayout layoutFor (int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return layout;
}

int maximumBlockSizeFrom (const HostOptions& options)
{
    const auto announced = options.integer (LV2_BUF_SIZE__maxBlockLength);
    return announced && *announced > 0 && *announced <= (1 << 24) ? (int)*announced : assumedMaximumBlockSize;
}
} // namespace

std::unique_ptr<Lv2Plugin> Lv2Plugin::create (int channels, double sampleRate,
                                              const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*> (findFeature (features, LV2_URID__map));
    const HostLog log (features, map);

    // The one thing it cannot run without: a rate its filters can be made for.
    if (!(sampleRate > 0.0 && sampleRate <= 1.0e7))
    {
        log.error ("cannot run at a sample rate of " + std::to_string (sampleRate) + " Hz");
        return nullptr;
    }

    try
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_LV2;
        return std::unique_ptr<Lv2Plugin> (new Lv2Plugin (channels, sampleRate, features, map));
    }
    catch (const std::exception& e)
    {
        log.error (std::string ("cannot start: ") + e.what());
        return nullptr;
    }
}

Lv2Plugin::Lv2Plugin (int channelCount, double rate, const LV2_Feature* const* features,
                      const LV2_URID_Map* map)
    : channels (channelCount)
    , sampleRate (rate)
    , maximumBlockSize (maximumBlockSizeFrom (HostOptions (features, map)))
    , controlPorts (processor)
    , state (map)
{
    processor.setBusesLayout (layoutFor (channels));

    for (size_t c = 0; c < staged.size(); ++c)
        stagedPointers[c] = staged[c].data();
}

void Lv2Plugin::connect (uint32_t port, void* data) noexcept
{
    if (lv2_ports::isParameter (port))
        controlPorts.connect (port, static_cast<const float*> (data));
    else if (port == lv2_ports::enabled)
        enabledPort = static_cast<const float*> (data);
    else if (port == lv2_ports::latency)
        latencyPort = static_cast<float*> (data);
    else if (port >= lv2_ports::firstAudioInput && port < lv2_ports::firstAudioOutput (channels))
        inputs[port - lv2_ports::firstAudioInput] = static_cast<const float*> (data);
    else if (port >= lv2_ports::firstAudioOutput (channels) && port < lv2_ports::count (channels))
        outputs[port - lv2_ports::firstAudioOutput (channels)] = static_cast<float*> (data);
}

void Lv2Plugin::activate()
{
    processor.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);

    // Prepared with the first block, once the ports' values are known, so
    // that the engine starts on them instead of gliding there from the
    // defaults. Preparing allocates nothing and takes no lock.
    preparePending = true;
}

void Lv2Plugin::deactivate()
{
    preparePending = false;
    processor.releaseResources();
}

void Lv2Plugin::run (uint32_t frames) noexcept
{
    controlPorts.apply();

    if (preparePending)
    {
        processor.prepareToPlay (sampleRate, maximumBlockSize);
        preparePending = false;
    }

    if (latencyPort != nullptr)
        *latencyPort = (float)processor.getLatencySamples();

    for (int c = 0; c < channels; ++c)
        if (outputs[(size_t)c] == nullptr)
            return;

    for (uint32_t start = 0; start < frames; start += chunkFrames)
        processChunk (start, std::min (chunkFrames, frames - start));
}

void Lv2Plugin::processChunk (uint32_t start, uint32_t length) noexcept
{
    for (size_t c = 0; c < (size_t)channels; ++c)
    {
        if (inputs[c] != nullptr)
            std::memcpy (staged[c].data(), inputs[c] + start, length * sizeof (float));
        else
            std::memset (staged[c].data(), 0, length * sizeof (float));
    }

    // Refers to the staged samples: no allocation for up to two channels.
    juce::AudioBuffer<float> buffer (stagedPointers.data(), channels, (int)length);

    // The host's own bypass: lv2:enabled at 0. A value that is not a number
    // leaves the plug-in on.
    if (enabledPort != nullptr && *enabledPort < 0.5f)
        processor.processBlockBypassed (buffer, midi);
    else
        processor.processBlock (buffer, midi);

    for (size_t c = 0; c < (size_t)channels; ++c)
        std::memcpy (outputs[c] + start, staged[c].data(), length * sizeof (float));
}

LV2_State_Status Lv2Plugin::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    return state.save (processor, controlPorts, store, handle);
}

LV2_State_Status Lv2Plugin::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    return state.restore (processor, controlPorts, retrieve, handle);
}
