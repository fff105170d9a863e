/*
 * Sends listeners each parameter's current value unchanged, and tells which wrapper type needs
 * such a report.
 */
#include "HostValueReport.h"

void reportAllParameterValues (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

bool wrapperReportsOnlyChangedValues (juce::AudioProcessor::WrapperType wrapper) noexcept
{
    return wrapper == juce::AudioProcessor::wrapperType_LV2;
}
