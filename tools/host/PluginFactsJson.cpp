// The facts that `info` prints, as JSON for scripts.

#include "PluginFacts.h"

#include <charconv>
#include <cmath>

namespace
{
/** A JSON object whose keys keep the order they were given in. */
class Object
{
public:
    Object& with (const juce::Identifier& key, const juce::var& value)
    {
        // Setting a key a second time replaces its value. Returning the object itself lets calls
        // be chained on a temporary.
        object->setProperty (key, value);
        return *this;
    }

    // The var shares the reference-counted object rather than copying it, so the data outlives the
    // temporary builder. The conversion is implicit so that one Object can be given as a value to
    // another.
    operator juce::var() const { return juce::var (object.get()); }

private:
    juce::DynamicObject::Ptr object { new juce::DynamicObject() };
};

/** A number, or null for one that is unknown or not finite. */
juce::var number (std::optional<double> value)
{
    // JSON has no way to write infinity or NaN, so both become null, as a missing value does.
    return value.has_value() && std::isfinite (*value) ? juce::var (*value) : juce::var();
}

/** A float as the shortest decimal that reads back as it, so that 0.7f is
    written 0.7 rather than as its double, 0.699999988079071. */
juce::var number (float value)
{
    char text[64];
    // Without a precision argument, to_chars picks the shortest digits that read back as the same
    // float. It writes no terminating zero, so the length has to come from the end pointer.
    const auto [end, error] = std::to_chars (text, text + sizeof (text), value);

    // Infinity and NaN convert without an error, as text, and need a test of their own. The
    // explicit optional selects the other overload; passing the plain float would call this
    // function again without end.
    if (error != std::errc() || !std::isfinite (value))
        return number (std::optional<double> (value));

    return juce::String (text, (size_t)(end - text)).getDoubleValue();
}

juce::var asText (const juce::String& text)
{
    // Turns a string into a var, in the form of a function that can be handed to arrayOf.
    return text;
}

template <typename Item, typename Describe>
juce::var arrayOf (const Item& items, Describe&& describe)
{
    // No items give an empty array, not null. A caller that wants null for an empty list has to
    // test for it first, as is done for a parameter's choices.
    juce::Array<juce::var> result;

    for (const auto& item : items)
        result.add (describe (item));

    return result;
}

juce::var describe (const PluginFacts::Bus& bus)
{
    return Object()
        .with ("name", bus.name)
        .with ("layout", bus.layout)
        .with ("channels", bus.channels)
        .with ("enabledByDefault", bus.enabledByDefault);
}

juce::var describe (const PluginFacts::Parameter& p)
{
    const auto& scale = p.scale;
    // The upper limit of 1048576 is wider than that of the text output: 5000 steps are given here
    // but left out there. Outside the limits "steps" is null, which tells a script to treat the
    // parameter as continuous.
    const auto discrete = p.discrete && p.numSteps >= 2 && p.numSteps < (1 << 20);
    return Object()
        .with ("index", p.index)
        .with ("id", p.id)
        .with ("name", p.name)
        .with ("unit", p.label)
        .with ("minimum", number (scale.minimum))
        .with ("maximum", number (scale.maximum))
        .with ("skew", number (scale.skew))
        .with ("step", number (scale.step))
        .with ("steps", discrete ? juce::var (p.numSteps) : juce::var())
        .with ("choices", scale.choices.isEmpty() ? juce::var() : arrayOf (scale.choices, asText))
        .with ("default", Object()
                              .with ("plain", number (scale.defaultValue))
                              .with ("normalised", number (p.defaultNormalised))
                              .with ("text", p.defaultText))
        .with ("automatable", p.automatable)
        .with ("bypass", p.bypass);
}

juce::var describe (const Vst3ModuleInfo::ClassInfo& c)
{
    // Flags and cardinality stay plain numbers here, where the text output puts an unlimited
    // cardinality in words.
    return Object()
        .with ("classId", classIdToString (c.classId))
        .with ("category", c.category)
        .with ("name", c.name)
        .with ("subCategories", c.subCategories)
        .with ("vendor", c.vendor)
        .with ("version", c.version)
        .with ("sdkVersion", c.sdkVersion)
        .with ("flags", (int)c.classFlags)
        .with ("cardinality", c.cardinality);
}

juce::var describe (const Vst3ModuleInfo& m)
{
    return Object()
        .with ("binary", m.binary.getFullPathName())
        .with ("exports", arrayOf (m.exportedEntryPoints, asText))
        .with ("factory", Object()
                              .with ("vendor", m.vendor)
                              .with ("url", m.url)
                              .with ("email", m.email)
                              .with ("flags", m.factoryFlags))
        .with ("classes", arrayOf (m.classes, [] (const auto& c) { return describe (c); }));
}

juce::var describeTails (const PluginFacts& facts)
{
    const auto tails = arrayOf (facts.tails,
                                [] (const PluginFacts::Tail& t)
                                {
                                    // The sample count is the unrounded product, so it may have a
                                    // fraction; 0.5 s at 48000 Hz gives 24000.
                                    return Object()
                                        .with ("sampleRate", t.sampleRate)
                                        .with ("seconds", t.seconds)
                                        .with ("samples", t.seconds * t.sampleRate);
                                });
    const auto beforeSetup = facts.vst3TailSamplesBeforeSetup;
    // The raw tail is unsigned and can exceed a signed 32-bit int. Widened to 64 bits, 4294967295,
    // which VST3 uses for an endless tail, stays that number instead of turning into -1.
    return Object()
        .with ("samplesBeforeSetup",
               beforeSetup.has_value() ? juce::var ((juce::int64)*beforeSetup) : juce::var())
        .with ("byRate", tails);
}

juce::var describeEventBuses (const PluginFacts& facts)
{
    // A default var is written as null. Testing the input count covers the output count too,
    // because gatherPluginFacts sets both or neither.
    if (!facts.eventInputBuses.has_value())
        return {};

    return Object().with ("inputs", *facts.eventInputBuses).with ("outputs", *facts.eventOutputBuses);
}
} // namespace

juce::var pluginFactsAsJson (const PluginFacts& facts)
{
    const auto& d = facts.description;
    // An overloaded name cannot be passed as an argument, so this lambda wraps it and the item's
    // type picks the overload. Those overloads must be declared above this point to be found.
    const auto describeAny = [] (const auto& item) { return describe (item); };
    // Keys are present for every plug-in, with null where there is nothing to tell, so a script
    // need not test whether they exist. With no programs, "names" is an empty array and "current"
    // is null, since index 0 would point at nothing. The unique ID is a hexadecimal string, as in
    // the text output.
    return Object()
        .with ("name", d.name)
        .with ("vendor", d.manufacturerName)
        .with ("version", d.version)
        .with ("format", d.pluginFormatName)
        .with ("category", d.category)
        .with ("identifier", d.fileOrIdentifier)
        .with ("uniqueId", juce::String::toHexString (d.uniqueId))
        .with ("kind", d.isInstrument ? "instrument" : "effect")
        .with ("module", facts.module.has_value() ? describe (*facts.module) : juce::var())
        .with ("buses", Object()
                            .with ("inputs", arrayOf (facts.inputBuses, describeAny))
                            .with ("outputs", arrayOf (facts.outputBuses, describeAny)))
        .with ("eventBuses", describeEventBuses (facts))
        .with ("layouts", arrayOf (facts.layouts, [] (const PluginFacts::Layout& l)
                                   { return Object().with ("name", l.name).with ("accepted", l.accepted); }))
        .with ("latencySamples", facts.latencySamples)
        .with ("tail", describeTails (facts))
        .with ("programs",
               Object()
                   .with ("names", arrayOf (facts.programNames, asText))
                   .with ("current", facts.numPrograms > 0 ? juce::var (facts.currentProgram) : juce::var()))
        .with ("midi", Object().with ("input", facts.acceptsMidi).with ("output", facts.producesMidi))
        .with ("parameters", arrayOf (facts.parameters, describeAny));
}
