/*
 * Reaches through JUCE's wrapper to the hosted plug-in's own VST3 component and asks it directly
 * for its event bus counts and tail.
 */
#include "PluginFacts.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

std::optional<Vst3ComponentFacts> readVst3ComponentFacts (juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        // JUCE makes this call for VST3 plug-ins, so the pointer stays null for other formats.
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    };

    Visitor visitor;
    instance.getExtensions (visitor);

    if (visitor.component == nullptr)
        return std::nullopt;

    using namespace Steinberg;
    auto& component = *visitor.component;
    Vst3ComponentFacts facts;
    facts.eventInputBuses = component.getBusCount (Vst::kEvent, Vst::kInput);
    facts.eventOutputBuses = component.getBusCount (Vst::kEvent, Vst::kOutput);

    void* processor = nullptr;

    if (component.queryInterface (Vst::IAudioProcessor_iid, &processor) == kResultOk && processor != nullptr)
    {
        auto* audioProcessor = static_cast<Vst::IAudioProcessor*> (processor);
        facts.tailSamples = audioProcessor->getTailSamples();
        // queryInterface added a reference, which is given back here; the component pointer is
        // borrowed and must not be released.
        audioProcessor->release();
    }

    return facts;
}
