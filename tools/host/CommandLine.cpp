/*
 * Sorts an argument vector into one command word, positional arguments, valued options and flags,
 * then answers queries about them. The constructor does the sorting in a single pass and throws
 * UsageError for a malformed option, while argument counts and number ranges are tested only when
 * a caller asks for them. Valued options go into two stores: one yields the last value given for a
 * name, the other keeps repeats in their order.
 */
#include "CommandLine.h"

CommandLine::CommandLine (int argc, const char* const* argv, const juce::StringArray& optionsWithValues,
                          const juce::StringArray& flags)
{
    for (int i = 1; i < argc; ++i)
    {
        const auto arg = juce::String::fromUTF8 (argv[i]);

        // The bare word "help" counts only before a command has been read; after one it is an
        // ordinary positional.
        if (arg == "--help" || arg == "-h" || (commandName.isEmpty() && arg == "help"))
        {
            help = true;
            continue;
        }

        // Arguments with a single dash, and "--" on its own, land here as well, so "--" does not
        // end the options.
        if (!arg.startsWith ("--") || arg == "--")
        {
            if (commandName.isEmpty())
                commandName = arg;
            else
                positionals.add (arg);

            continue;
        }

        auto name = arg.substring (2).upToFirstOccurrenceOf ("=", false, false);

        if (flags.contains (name))
        {
            if (arg.contains ("="))
                throw UsageError ("--" + name + " takes no value");

            flagsGiven.add (name);
            continue;
        }

        if (!optionsWithValues.contains (name))
            throw UsageError ("unknown option '" + arg + "'");

        juce::String value;

        // Only the first "=" splits, so "--set=a=3" gives "a=3". Without one, the next argument is
        // consumed whatever it looks like, even if it starts with "--".
        if (arg.contains ("="))
            value = arg.fromFirstOccurrenceOf ("=", false, false);
        else if (i + 1 < argc)
            value = juce::String::fromUTF8 (argv[++i]);
        else
            throw UsageError ("--" + name + " needs a value");

        lastValues.set (name, value);
        allValues.add ({ name, value });
    }

    if (commandName.isEmpty() && !help)
        throw UsageError ("no command given");
}

juce::String CommandLine::command() const
{
    return commandName;
}

void CommandLine::expectPositionals (int minimum, int maximum) const
{
    if (positionals.size() < minimum)
        throw UsageError (commandName + " needs " + juce::String (minimum) + " file argument" +
                          (minimum == 1 ? "" : "s"));

    // The command itself is not counted, and indexes start at 0, so the element at `maximum` is
    // the first surplus argument.
    if (positionals.size() > maximum)
        throw UsageError ("unexpected argument '" + positionals[maximum] + "'");
}

std::optional<juce::String> CommandLine::option (const juce::String& name) const
{
    if (lastValues.containsKey (name))
        return lastValues[name];

    return std::nullopt;
}

juce::StringArray CommandLine::options (const juce::String& name) const
{
    juce::StringArray result;

    for (const auto& [key, value] : allValues)
        if (key == name)
            result.add (value);

    return result;
}

int CommandLine::intOption (const juce::String& name, int fallback, int minimum, int maximum) const
{
    const auto text = option (name);

    if (!text.has_value())
        return fallback;

    // Nine characters at most keep the value below the limit of a 32-bit int. The empty test is
    // needed because containsOnly() accepts an empty text.
    if (!text->trim().containsOnly ("0123456789") || text->trim().isEmpty() || text->length() > 9 ||
        text->getIntValue() < minimum || text->getIntValue() > maximum)
        throw UsageError ("--" + name + " must be a whole number from " + juce::String (minimum) + " to " +
                          juce::String (maximum) + ", not '" + *text + "'");

    return text->getIntValue();
}

double CommandLine::doubleOption (const juce::String& name, double fallback, double minimum,
                                  double maximum) const
{
    const auto text = option (name);

    if (!text.has_value())
        return fallback;

    const auto trimmed = text->trim();
    const auto value = trimmed.getDoubleValue();

    // An empty text would otherwise read as 0, and the character list keeps out words such as
    // "nan".
    if (trimmed.isEmpty() || !trimmed.containsOnly ("0123456789.eE+-") || value < minimum || value > maximum)
        throw UsageError ("--" + name + " must be a number from " + juce::String (minimum) + " to " +
                          juce::String (maximum) + ", not '" + *text + "'");

    return value;
}
