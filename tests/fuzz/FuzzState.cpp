// Fuzz target: arbitrary bytes as a saved state. Loading must never crash,
// read outside the block or leave a parameter that is not finite or outside
// its range, and what loads must save and load again to the same values.

#include "FuzzCheck.h"
#include "JuceOnce.h"
#include "processor/GruxProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
void checkParameters (GruxProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto normalised = parameter->getValue();
        check (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    initialiseJuceOnce();

    GruxProcessor processor;
    processor.setStateInformation (data, (int)std::min<size_t> (size, 1 << 24));
    checkParameters (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    GruxProcessor reloaded;
    reloaded.setStateInformation (saved.getData(), (int)saved.getSize());

    for (int i = 0; i < processor.getParameters().size(); ++i)
        check (processor.getParameters()[i]->getValue() == reloaded.getParameters()[i]->getValue());

    return 0;
}
