/*
 * Turns "id=value" texts into normalised parameter values, sets them, and can later check that the
 * plug-in still holds them. applyParameterAssignments splits each text, lets findParameter resolve
 * the id and normalisedValueFor convert the value, then passes its settings on to
 * expectSettingsHeld. Those settings keep plain pointers to the processor's parameters, so they
 * are usable only while the processor lives. Scale measurement shares the reading of numbers from
 * texts, and render preparation shares holdsValue.
 */
#include "ParameterValues.h"

#include "HostError.h"

#include <cmath>

namespace
{
bool isWholeNumber (double value)
{
    return std::abs (value - std::round (value)) < 1.0e-9;
}

struct NumberPrefix
{
    double value;
    int length; // characters taken by the number
};

/** Reads [sign] digits [. digits] [e [sign] digits] from the start of a text. */
std::optional<NumberPrefix> numberPrefix (const juce::String& text)
{
    auto p = text.getCharPointer();
    const auto start = p;

    if (*p == '+' || *p == '-')
        ++p;

    bool digits = false;

    for (; p.isDigit(); ++p)
        digits = true;

    if (*p == '.')
        for (++p; p.isDigit(); ++p)
            digits = true;

    // At least one digit is required, before or after the point: ".5" and "5." are numbers, "-"
    // and "-inf" are not.
    if (!digits)
        return std::nullopt;

    // The exponent is taken only if a digit follows it. In "3em" the number stays "3" with length
    // 1, because p has not moved past the "e".
    if (*p == 'e' || *p == 'E')
    {
        auto exponent = p + 1;

        if (*exponent == '+' || *exponent == '-')
            ++exponent;

        if (exponent.isDigit())
            for (p = exponent; p.isDigit(); ++p)
            {
            }
    }

    const juce::String number (start, p);
    return NumberPrefix { number.getDoubleValue(), number.length() };
}

// Accepts a text only if the number fills it: "250" passes, while "250 Hz" fails because the
// number takes 3 of its 6 characters.
std::optional<double> wholeTextNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto number = numberPrefix (trimmed);

    if (!number.has_value() || number->length != trimmed.length())
        return std::nullopt;

    return number->value;
}

// Needs at least two steps, which hasNamedSteps guarantees, since the divisions are by steps - 1.
float valueForNamedStep (juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    const auto steps = parameter.getNumSteps();
    juce::StringArray names;

    for (int i = 0; i < steps; ++i)
    {
        const auto normalised = (float)i / (float)(steps - 1);
        names.add (parameter.getText (normalised, 64));

        // Names are tried before indices. With the steps "Off", "1", "2", "4", the text "4"
        // selects index 3 and gives 1.0; read as an index it would be out of range.
        if (names[i].equalsIgnoreCase (text.trim()))
            return normalised;
    }

    if (const auto index = wholeTextNumber (text); index.has_value() && isWholeNumber (*index))
    {
        if (*index >= 0.0 && *index < steps)
            return (float)(*index / (steps - 1));

        throw HostError ("value " + text + " is outside the range of '" + parameter.getName (64) +
                         "': 0 to " + juce::String (steps - 1) + " (" + names.joinIntoString (", ") + ")");
    }

    throw HostError ("'" + text + "' is not a value of '" + parameter.getName (64) + "'; use 0 to " +
                     juce::String (steps - 1) + " or one of " + names.joinIntoString (", "));
}
} // namespace

uint32_t vst3ParameterIdFor (const juce::String& stringId)
{
    uint32_t hash = 0;

    // Unsigned arithmetic wraps modulo 2^32, as the hash needs. "ab" gives 31 * 97 + 98 = 3105.
    for (auto p = stringId.getCharPointer(); !p.isEmpty();)
        hash = 31u * hash + (uint32_t)p.getAndAdvance();

    return hash & 0x7fffffffu;
}

juce::String parameterIdOf (const juce::AudioProcessorParameter& parameter)
{
    if (const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
        return hosted->getParameterID();

    if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter))
        return withId->paramID;

    return juce::String (parameter.getParameterIndex());
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    const auto& parameters = processor.getParameters();
    const auto hashed = juce::String (vst3ParameterIdFor (id));

    // Each pass covers all parameters before a looser one starts, so an exact identifier wins over
    // a hash, a suffix or a name that matches an earlier parameter.
    for (auto* p : parameters)
        if (parameterIdOf (*p) == id)
            return p;

    for (auto* p : parameters)
        if (parameterIdOf (*p) == hashed)
            return p;

    for (auto* p : parameters)
        if (const auto hostId = parameterIdOf (*p);
            hostId.endsWith (":" + id) || hostId.endsWith ("#" + id) || hostId.endsWith ("/" + id))
            return p;

    for (auto* p : parameters)
        if (p->getName (256).equalsIgnoreCase (id))
            return p;

    return nullptr;
}

bool hasNamedSteps (const juce::AudioProcessorParameter& parameter)
{
    // Only the text of step 0 decides: "Off", "2x", "4x" are named steps, whereas a first text of
    // "0 dB" makes the parameter numeric.
    const auto steps = parameter.getNumSteps();
    return parameter.isDiscrete() && steps >= 2 && steps <= 1024 &&
           !leadingNumber (parameter.getText (0.0f, 64)).has_value();
}

std::optional<double> leadingNumber (const juce::String& text)
{
    if (const auto number = numberPrefix (text.trimStart()))
        return number->value;

    return std::nullopt;
}

float normalisedValueFor (juce::AudioProcessorParameter& parameter, const juce::String& valueText)
{
    if (hasNamedSteps (parameter))
        return valueForNamedStep (parameter, valueText);

    const auto value = wholeTextNumber (valueText);

    if (!value.has_value())
        throw HostError ("'" + valueText + "' is not a number (parameter '" + parameter.getName (64) + "')");

    const auto lowest = leadingNumber (parameter.getText (0.0f, 64));
    const auto highest = leadingNumber (parameter.getText (1.0f, 64));

    // The ends are sorted because a parameter's numbers may fall as its normalised value rises. If
    // either end shows no number, such as "-inf dB", this check is skipped.
    if (lowest.has_value() && highest.has_value())
    {
        const auto low = juce::jmin (*lowest, *highest), high = juce::jmax (*lowest, *highest);

        if (*value < low || *value > high)
            throw HostError ("value " + valueText.trim() + " is outside the range of '" +
                             parameter.getName (64) + "': " + juce::String (low) + " to " +
                             juce::String (high) + " " + parameter.getLabel());
    }

    return juce::jlimit (0.0f, 1.0f, parameter.getValueForText (valueText.trim()));
}

std::vector<ParameterSetting> applyParameterAssignments (juce::AudioProcessor& processor,
                                                         const juce::StringArray& assignments)
{
    std::vector<ParameterSetting> settings;

    for (const auto& assignment : assignments)
    {
        // Splits at the first "=", so any further ones belong to the value.
        const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();

        if (!assignment.contains ("=") || id.isEmpty() || text.isEmpty())
            throw HostError ("'" + assignment + "' is not of the form ID=VALUE");

        auto* parameter = findParameter (processor, id);

        if (parameter == nullptr)
            throw HostError ("unknown parameter ID '" + id + "'");

        settings.push_back ({ parameter, normalisedValueFor (*parameter, text), assignment.trim() });
    }

    // Values are set only after every assignment has converted, so a bad one leaves the parameters
    // untouched. If a parameter is assigned twice, the later value is set last.
    for (const auto& setting : settings)
        setting.parameter->setValueNotifyingHost (setting.normalised);

    return settings;
}

bool holdsValue (const juce::AudioProcessorParameter& parameter, float normalised)
{
    const auto steps = parameter.getNumSteps();
    // Just under half the spacing of the steps: with 5 steps they lie 0.25 apart and the tolerance
    // is 0.1225, so a neighbouring step never passes. Other parameters get a fixed 0.0001, which
    // also avoids dividing by zero for a single step.
    const auto tolerance =
        parameter.isDiscrete() && steps >= 2 && steps <= 1 << 20 ? 0.49f / (float)(steps - 1) : 1.0e-4f;
    return std::abs (parameter.getValue() - normalised) <= tolerance;
}

void expectSettingsHeld (const std::vector<ParameterSetting>& settings)
{
    // Collects every lost setting before throwing, so that one message names them all with their
    // current readings.
    juce::StringArray lost;

    for (const auto& setting : settings)
        if (!holdsValue (*setting.parameter, setting.normalised))
        {
            const auto reading =
                (setting.parameter->getCurrentValueAsText() + " " + setting.parameter->getLabel()).trim();
            lost.add ("--set " + setting.assignment + " ('" + setting.parameter->getName (64) + "' reads " +
                      reading + ")");
        }

    if (!lost.isEmpty())
        throw HostError ("the plug-in did not take " + lost.joinIntoString ("; "));
}
