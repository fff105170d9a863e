#include "ParameterScale.h"

#include "ParameterValues.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
/** The shortest text that reads back as exactly this number, written without
    an exponent (which not every plug-in's parser reads). */
juce::String exactText (double value)
{
    char text[400];
    const auto [end, error] = std::to_chars (text, text + sizeof (text), value, std::chars_format::fixed);
    return error == std::errc() ? juce::String (text, (size_t)(end - text)) : juce::String (value);
}

/** Whether two answers of the plug-in are the same number, bit for bit: a
    plug-in that rounds values to steps gives the very same answer for every
    value that rounds to the same step. */
template <typename Number>
bool same (Number a, Number b)
{
    return std::equal_to<Number>() (a, b);
}

/** The distance from a float near `value` to the next one: the resolution of
    the float arithmetic plug-ins do their conversions in. */
double floatResolutionAt (double value)
{
    const auto f = std::abs ((float)value);
    return (double)std::nextafter (f, std::numeric_limits<float>::infinity()) - (double)f;
}

/** A parameter asked, through texts, for the normalised values of plain ones;
    a plain value is given as a proportion of the way from the minimum to the
    maximum. */
struct Probe
{
    juce::AudioProcessorParameter& parameter;
    double minimum, maximum;

    double range() const { return maximum - minimum; }

    float normalisedAt (double proportion) const
    {
        return parameter.getValueForText (exactText (minimum + proportion * range()));
    }

    /** A plug-in that does not read the ends of its own range back as 0 and
        1 says nothing about its scale through texts. */
    bool readsItsOwnEnds() const
    {
        return std::abs (normalisedAt (0.0)) <= 1.0e-6 && std::abs (normalisedAt (1.0) - 1.0) <= 1.0e-6;
    }

    double resolution() const
    {
        return 4.0 * floatResolutionAt (std::max (std::abs (minimum), std::abs (maximum)));
    }
};

/** Where the plug-in rounds to the nearest step, the smallest increase above
    the minimum that changes the normalised value is half a step. Nothing when
    every value is its own, or when the values do not step evenly. */
std::optional<double> measureStep (const Probe& probe)
{
    const auto atMinimum = probe.normalisedAt (0.0);
    double unchanged = 0.0, changed = 0.5; // proportions of the range

    if (same (probe.normalisedAt (changed), atMinimum))
        return std::nullopt;

    while (changed - unchanged > 1.0e-10)
    {
        const auto middle = 0.5 * (unchanged + changed);
        (same (probe.normalisedAt (middle), atMinimum) ? unchanged : changed) = middle;
    }

    const auto range = std::abs (probe.range());
    const auto step = simplestDecimalBetween (2.0 * unchanged * range - probe.resolution(),
                                              2.0 * changed * range + probe.resolution());

    // No larger than the float arithmetic's own resolution: no step at all.
    if (step <= probe.resolution() || changed < 1.0e-7)
        return std::nullopt;

    // Rounded to the nearest step: a quarter step off a step reads as it.
    const auto steps = [&probe, proportion = step / range] (double count)
    { return probe.normalisedAt (count * proportion); };

    if (!same (steps (0.25), atMinimum) || !same (steps (0.75), steps (1.25)) ||
        !same (steps (1.75), steps (2.25)) || same (steps (1.25), steps (1.75)))
        return std::nullopt;

    return step;
}

/** The skew of a power law through the normalised values at a half and
    checked at a quarter and three quarters of the range (on the steps, where
    there are steps). Nothing when the values follow no power law. */
std::optional<double> measureSkew (const Probe& probe, std::optional<double> step)
{
    const auto onStep = [&probe, step] (double proportion)
    {
        if (!step.has_value())
            return proportion;

        const auto range = probe.range();
        return std::round (proportion * range / *step) * *step / range;
    };

    const auto half = onStep (0.5);
    const auto normalised = (double)probe.normalisedAt (half);

    if (!(half > 0.0 && half < 1.0 && normalised > 0.0 && normalised < 1.0))
        return std::nullopt;

    // The normalised value is a float, computed in floats: a few of its last
    // bits bound the skew.
    const auto slack = 3.0 * floatResolutionAt (normalised);
    const auto skew = simplestDecimalBetween (std::log (normalised - slack) / std::log (half),
                                              std::log (normalised + slack) / std::log (half));

    for (const auto proportion : { onStep (0.25), onStep (0.75) })
        if (std::abs (std::pow (proportion, skew) - (double)probe.normalisedAt (proportion)) > 1.0e-6)
            return std::nullopt;

    return skew;
}

ParameterScale namedStepsScale (juce::AudioProcessorParameter& parameter)
{
    ParameterScale scale;
    const auto last = parameter.getNumSteps() - 1;

    for (int i = 0; i <= last; ++i)
        scale.choices.add (parameter.getText ((float)i / (float)last, 256));

    scale.minimum = 0.0;
    scale.maximum = (double)last;
    scale.step = 1.0;
    scale.skew = 1.0;
    scale.defaultValue = std::round (parameter.getDefaultValue() * (float)last);
    return scale;
}
} // namespace

double simplestDecimalBetween (double low, double high)
{
    if (low > high)
        std::swap (low, high);

    if (low <= 0.0 && high >= 0.0)
        return 0.0;

    if (high < 0.0)
        return -simplestDecimalBetween (-high, -low);

    // Coarsest power of ten first: the first multiple of one that lies in
    // the interval has the fewest digits.
    for (auto exponent = (int)std::ceil (std::log10 (high)); exponent > -40; --exponent)
    {
        const auto multiple = [exponent] (double count)
        { return exponent >= 0 ? count * std::pow (10.0, exponent) : count / std::pow (10.0, -exponent); };
        const auto candidate = multiple (std::ceil (low / multiple (1.0)));

        if (candidate <= high)
            return candidate;
    }

    return 0.5 * (low + high);
}

ParameterScale measureParameterScale (juce::AudioProcessorParameter& parameter)
{
    if (hasNamedSteps (parameter))
        return namedStepsScale (parameter);

    ParameterScale scale;
    scale.minimum = leadingNumber (parameter.getText (0.0f, 256));
    scale.maximum = leadingNumber (parameter.getText (1.0f, 256));
    scale.defaultValue = leadingNumber (parameter.getText (parameter.getDefaultValue(), 256));

    if (!scale.minimum.has_value() || !scale.maximum.has_value() || same (*scale.minimum, *scale.maximum))
        return scale;

    const auto steps = parameter.getNumSteps();

    if (parameter.isDiscrete() && steps >= 2 && steps < juce::AudioProcessor::getDefaultNumParameterSteps())
        scale.step = std::abs (*scale.maximum - *scale.minimum) / (steps - 1);

    const Probe probe { parameter, *scale.minimum, *scale.maximum };

    if (!probe.readsItsOwnEnds())
        return scale;

    if (!scale.step.has_value())
        scale.step = measureStep (probe);

    scale.skew = measureSkew (probe, scale.step);
    return scale;
}
