// Fuzz target: the built LV2 plug-in through its descriptor, driven by a
// hostile host. The input is a script: instantiate one of the two plug-ins
// at some rate, then any of: set a control port to any float (NaN,
// infinities, far out of range), connect any port (or one past the last) to
// any buffer or to none, run any number of frames with any samples, restore
// a state of any bytes, type and size under the state key, save, activate,
// deactivate; each plug-in has loaded the inputs before, as a host keeps its
// plug-ins from one session to the next. Nothing may crash or read outside what it was given; every
// output sample is finite; the latency port reads 256 after a run; a saved
// state is a portable string, and restored into a new instance it saves the
// same again.

#include "FuzzCheck.h"
#include "lv2/Lv2Ports.h"
#include "lv2/Lv2Uris.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <dlfcn.h>

namespace
{
// Beyond the block length announced, and several of the plug-in's own
// chunks of 1024 frames.
constexpr uint32_t largestRun = 5000;
constexpr int32_t announcedBlockLength = 4096;

/** The fuzz input, read a piece at a time; zeros once it runs out. */
class Script
{
public:
    Script (const uint8_t* d, size_t s)
        : data (d)
        , size (s)
    {
    }

    bool finished() const { return position >= size; }

    uint8_t byte() { return position < size ? data[position++] : 0; }

    uint32_t integer (int bytes)
    {
        uint32_t value = 0;

        for (int i = 0; i < bytes; ++i)
            value |= (uint32_t)byte() << (8 * i);

        return value;
    }

    float anyFloat()
    {
        const auto bits = integer (4);
        float value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }

    std::vector<uint8_t> bytes (size_t count)
    {
        count = std::min (count, size - std::min (position, size));
        std::vector<uint8_t> result (data + position, data + position + count);
        position += count;
        return result;
    }

private:
    const uint8_t* data;
    size_t size, position = 0;
};

/** A host's URID map: every URI gets the next number. */
struct UridMap
{
    std::vector<std::string> uris;
    LV2_URID_Map feature { this,
                           [] (LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID
                           {
                               auto& self = *static_cast<UridMap*> (handle);

                               for (size_t i = 0; i < self.uris.size(); ++i)
                                   if (self.uris[i] == uri)
                                       return (LV2_URID)(i + 1);

                               self.uris.emplace_back (uri);
                               return (LV2_URID)self.uris.size();
                           } };

    LV2_URID operator() (const char* uri) { return feature.map (this, uri); }
};

const LV2_Descriptor* (*descriptorOf) (uint32_t) = nullptr;
UridMap* urids = nullptr;

/** One saved property: what the plug-in stored under the state key. */
struct Saved
{
    std::vector<uint8_t> value;
    uint32_t type = 0, flags = 0;
    bool stored = false;
};

/** What a retrieve call hands out: a property of the script's choosing. */
struct Offered
{
    std::vector<uint8_t> value;
    uint32_t type = 0, flags = 0;
    bool present = true;
};

class Instance
{
public:
    Instance (const LV2_Descriptor& d, int channelCount, double rate)
        : descriptor (d)
        , channels (channelCount)
    {
        const LV2_URID intType = (*urids) (LV2_ATOM__Int), floatType = (*urids) (LV2_ATOM__Float);
        sampleRate = (float)rate;
        options = { { { LV2_OPTIONS_INSTANCE, 0, (*urids) (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                        intType, &announcedBlockLength },
                      { LV2_OPTIONS_INSTANCE, 0, (*urids) (LV2_PARAMETERS__sampleRate), sizeof (float),
                        floatType, &sampleRate },
                      { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } } };
        mapFeature = { LV2_URID__map, &urids->feature };
        optionsFeature = { LV2_OPTIONS__options, options.data() };
        handle = descriptor.instantiate (&descriptor, rate, "/nowhere", features.data());

        if (handle == nullptr)
            return;

        state = static_cast<const LV2_State_Interface*> (descriptor.extension_data (LV2_STATE__interface));
        check (state != nullptr);

        reset();
    }

    /** Every port to its own buffer, active. */
    void reset()
    {
        for (uint32_t port = 0; port < lv2_ports::count (channels); ++port)
            connect (port, 0);

        setActive (true);
    }

    ~Instance()
    {
        if (handle != nullptr)
        {
            if (active)
                descriptor.deactivate (handle);

            descriptor.cleanup (handle);
        }
    }

    bool exists() const { return handle != nullptr; }

    /** A control port to any control cell, an audio port to any audio
        buffer (in place, or one the other channel uses), either to none;
        ports past the last must be ignored. The choice 0 keeps the port's
        own. */
    void connect (uint32_t port, uint32_t choice)
    {
        const auto audioPorts = (uint32_t)(lv2_ports::count (channels) - lv2_ports::firstAudioInput);
        int target = -1;
        void* where = nullptr;

        if (port < lv2_ports::firstAudioInput && choice % 5 != 4)
        {
            target = (int)((port + choice) % lv2_ports::firstAudioInput);
            where = &controls[(size_t)target];
        }
        else if (port >= lv2_ports::firstAudioInput && port < lv2_ports::count (channels) && choice % 5 != 4)
        {
            target = (int)((port - lv2_ports::firstAudioInput + choice) % audioPorts);
            where = audio[(size_t)target].data();
        }

        if (port < connections.size())
            connections[port] = target;

        descriptor.connect_port (handle, port, where);
    }

    void setControl (uint32_t cell, float value) { controls[cell % controls.size()] = value; }

    void run (uint32_t frames, Script& script, uint8_t inputKind)
    {
        for (auto port = lv2_ports::firstAudioInput; port < lv2_ports::firstAudioOutput (channels); ++port)
            if (connections[port] >= 0)
                for (uint32_t i = 0; i < frames; ++i)
                    audio[(size_t)connections[port]][i] = inputKind == 0
                                                              ? std::sin ((float)i * 0.01f * (float)port)
                                                          : inputKind == 1 ? script.anyFloat()
                                                                           : 0.0f;

        const auto latencyCell = connections[lv2_ports::latency];

        if (latencyCell >= 0)
            controls[(size_t)latencyCell] = -1.0f;

        descriptor.run (handle, frames);

        if (latencyCell >= 0)
            check (controls[(size_t)latencyCell] == 256.0f);

        const auto allOutputsConnected = connections[lv2_ports::firstAudioOutput (channels)] >= 0 &&
                                         connections[lv2_ports::count (channels) - 1] >= 0;

        if (allOutputsConnected)
            for (auto port = lv2_ports::firstAudioOutput (channels); port < lv2_ports::count (channels);
                 ++port)
                for (uint32_t i = 0; i < frames; ++i)
                    check (std::isfinite (audio[(size_t)connections[port]][i]));
    }

    void setActive (bool shouldBeActive)
    {
        if (shouldBeActive && !active)
            descriptor.activate (handle);
        else if (!shouldBeActive && active)
            descriptor.deactivate (handle);

        active = shouldBeActive;
    }

    LV2_State_Status restore (const Offered& offered)
    {
        struct Retrieval
        {
            const Offered& offered;
            LV2_URID key;
        } retrieval { offered, (*urids) (lv2_uris::stateBlock) };

        const auto retrieve = [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type,
                                  uint32_t* flags) -> const void*
        {
            const auto& r = *static_cast<Retrieval*> (h);

            if (key != r.key || !r.offered.present)
                return nullptr;

            *size = r.offered.value.size();
            *type = r.offered.type;
            *flags = r.offered.flags;
            return r.offered.value.data();
        };

        return state->restore (handle, retrieve, &retrieval, 0, nullptr);
    }

    Saved save()
    {
        Saved saved;
        const auto store = [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size,
                               uint32_t type, uint32_t flags) -> LV2_State_Status
        {
            auto& s = *static_cast<Saved*> (h);
            check (key == (*urids) (lv2_uris::stateBlock) && !s.stored);
            const auto* bytes = static_cast<const uint8_t*> (value);
            s.value.assign (bytes, bytes + size);
            s.type = type;
            s.flags = flags;
            s.stored = true;
            return LV2_STATE_SUCCESS;
        };

        check (state->save (handle, store, &saved, 0, nullptr) == LV2_STATE_SUCCESS);
        return saved;
    }

private:
    const LV2_Descriptor& descriptor;
    const int channels;
    float sampleRate = 0;
    std::array<LV2_Options_Option, 3> options {};
    LV2_Feature mapFeature {}, optionsFeature {};
    std::array<const LV2_Feature*, 3> features { &mapFeature, &optionsFeature, nullptr };
    LV2_Handle handle = nullptr;
    const LV2_State_Interface* state = nullptr;
    bool active = false;
    std::array<float, lv2_ports::firstAudioInput> controls {};
    std::array<std::array<float, largestRun>, 4> audio {};
    std::array<int, lv2_ports::count (2)> connections {}; // per port: its cell or buffer, or -1
};

constexpr double rates[] = { 44100.0, 48000.0, 96000.0, 8000.0, 1234.5678, 192000.0, 0.0, -1.0, NAN, 1.0e12 };

/** The instances for every plug-in and rate, kept from input to input as a
    host keeps its plug-ins from one session to the next: making one is slow
    (JUCE starts up for it). Each input starts with every port connected to
    its own buffer and the instance active. */
Instance& instanceFor (int channels, size_t rateIndex, bool forReloading)
{
    // Never destroyed: libFuzzer ends with exit(), after which the plug-in's
    // own statics may already be gone.
    static auto& instances = *new std::map<std::tuple<int, size_t, bool>, std::unique_ptr<Instance>>();
    auto& kept = instances[{ channels, rateIndex, forReloading }];

    if (kept == nullptr)
        kept = std::make_unique<Instance> (*descriptorOf ((uint32_t)(channels == 1)), channels,
                                           rates[rateIndex]);

    if (kept->exists())
        kept->reset();

    return *kept;
}

/** A saved state is a portable, zero-terminated string, and restored into
    another instance it saves the same again. */
void checkSavedState (int channels, size_t rateIndex, const Saved& saved)
{
    check (saved.stored && saved.type == (*urids) (LV2_ATOM__String));
    check ((saved.flags & LV2_STATE_IS_PORTABLE) != 0 && (saved.flags & LV2_STATE_IS_POD) != 0);
    check (!saved.value.empty() && saved.value.back() == 0);

    auto& other = instanceFor (channels, rateIndex, true);
    check (other.restore ({ saved.value, saved.type, saved.flags }) == LV2_STATE_SUCCESS);
    check (other.save().value == saved.value);
}

} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Kept loaded: libFuzzer ends with exit().
    auto* library = dlopen (GRUX_FUZZ_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
    check (library != nullptr);
    descriptorOf = reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)> (dlsym (library, "lv2_descriptor"));
    check (descriptorOf != nullptr);
    urids = new UridMap();

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Script script (data, size);
    const auto choice = script.byte();
    const auto channels = (choice & 1) != 0 ? 1 : 2;
    const auto rateIndex = (size_t)(choice >> 1) % std::size (rates);
    const auto rate = rates[rateIndex];
    auto& plugin = instanceFor (channels, rateIndex, false);

    if (!plugin.exists())
    {
        check (!(rate > 0.0 && rate <= 1.0e7)); // refused only for a rate it cannot run at
        return 0;
    }

    // Enough for every path through a run and the state, few enough to keep
    // inputs quick (a restore or a save reads or writes the whole block).
    uint32_t framesLeft = 4 * largestRun;
    int stateCallsLeft = 8;

    for (int steps = 0; !script.finished() && steps < 256; ++steps)
    {
        switch (script.byte() % 7)
        {
            case 0:
                plugin.setControl (script.byte(), script.anyFloat());
                break;
            case 1:
            {
                const auto frames = std::min (script.integer (2) % (largestRun + 1), framesLeft);
                framesLeft -= frames;
                plugin.run (frames, script, script.byte() % 3);
                break;
            }
            case 2:
            {
                const auto port = script.byte() % (lv2_ports::count (channels) + 2);
                plugin.connect (port, script.byte());
                break;
            }
            case 3:
            {
                if (--stateCallsLeft < 0)
                    break;

                const uint32_t types[] = { (*urids) (LV2_ATOM__String), (*urids) (LV2_ATOM__Chunk),
                                           (*urids) (LV2_ATOM__Int), 0, 12345 };
                Offered offered;
                offered.type = types[script.byte() % std::size (types)];
                offered.flags = script.byte();
                offered.present = script.byte() % 8 != 0;
                offered.value = script.bytes (script.integer (2));
                plugin.restore (offered);
                break;
            }
            case 4:
                if (--stateCallsLeft >= 0)
                    checkSavedState (channels, rateIndex, plugin.save());
                break;
            case 5:
                plugin.setActive (false);
                break;
            default:
                plugin.setActive (true);
                break;
        }
    }

    checkSavedState (channels, rateIndex, plugin.save());
    return 0;
}
