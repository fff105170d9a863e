#pragma once

#include <stdexcept>
#include <string>

#include <juce_core/juce_core.h>

/** A failure the command-line host reports to its user as one line. */
class HostError : public std::runtime_error
{
public:
    explicit HostError (const juce::String& message)
        : std::runtime_error (message.toStdString())
    {
    }
};
