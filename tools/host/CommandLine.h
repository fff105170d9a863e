#pragma once

#include "HostError.h"

#include <juce_core/juce_core.h>

#include <optional>

/** A mistake in how the command was called, as opposed to a failure of the work. */
class UsageError : public HostError
{
public:
    using HostError::HostError;
};

/** "command [positional | --option value | --option=value | --flag]..." */
class CommandLine
{
public:
    /** Throws UsageError for an option that is not in either list or lacks its value. */
    CommandLine (int argc, const char* const* argv, const juce::StringArray& optionsWithValues,
                 const juce::StringArray& flags);

    bool wantsHelp() const noexcept { return help; }
    juce::String command() const;

    juce::String positional (int index) const { return positionals[index]; }
    void expectPositionals (int minimum, int maximum) const;

    std::optional<juce::String> option (const juce::String& name) const;
    juce::StringArray options (const juce::String& name) const;
    bool flag (const juce::String& name) const { return flagsGiven.contains (name); }

    /** An integer option within [minimum, maximum], or the fallback if absent. */
    int intOption (const juce::String& name, int fallback, int minimum, int maximum) const;
    double doubleOption (const juce::String& name, double fallback, double minimum, double maximum) const;

private:
    juce::String commandName;
    juce::StringArray positionals;
    juce::StringPairArray lastValues;
    juce::Array<std::pair<juce::String, juce::String>> allValues;
    juce::StringArray flagsGiven;
    bool help = false;
};
