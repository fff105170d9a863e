#pragma once

#include "CrossoverHandle.h"
#include "DrawingKit.h"
#include "engine/CrossoverResponse.h"

#include <juce_audio_processors/juce_audio_processors.h>

class GruxProcessor;

namespace controls
{
/** A crossover frequency as the display prints it: whole hertz below 1 kHz
    ("120 Hz"), kilohertz with two decimals from there on ("6.20 kHz"). */
juce::String formatFrequency (float frequency);

/** The display and editor of the two crossover frequencies. It draws the three
    bands' responses as the engine's own filters produce them at the current
    sample rate, on a logarithmic axis from 20 Hz to 20 kHz, marks both
    frequencies with dashed lines and triangles and prints them below.

    A press grabs the nearer of the two handles (the high one on a tie) and
    drags it; shift makes the movement ten times finer; a double-click resets
    the nearer handle to its default. For the keyboard, screen readers and
    hosts each handle is also a control of its own (CrossoverHandle), lying
    over the display; a press focuses the handle it drags. */
class Crossover : public juce::Component
{
public:
    using Handle = CrossoverHandle::Which;

    Crossover (GruxProcessor& processor, const Typefaces& typefaces);
    ~Crossover() override;

    void resized() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** Where a frequency lies on the axis: 20 Hz at x = 0, 20 kHz at the right edge. */
    float frequencyToX (float frequency) const;
    /** The frequency at x on the axis, 20 Hz to 20 kHz. */
    float xToFrequency (float x) const;

    float getLowFrequency() const noexcept { return lowFrequency; }
    float getHighFrequency() const noexcept { return highFrequency; }
    /** The rate the kernels were last designed for. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** The handle nearer to x; the high one on a tie. */
    Handle nearerHandle (float x) const;
    juce::ParameterAttachment& attachmentOf (Handle handle);
    juce::RangedAudioParameter& parameterOf (Handle handle) const;
    CrossoverHandle& controlOf (Handle handle);
    bool isDragging() const noexcept { return dragging; }
    /** The bottom of the plot; the frequencies are printed below it. */
    float getPlotBottom() const;

private:
    static constexpr Handle lowHandle = CrossoverHandle::low;
    static constexpr Handle highHandle = CrossoverHandle::high;

    void setFrequencyFromPosition (const juce::MouseEvent& event);
    void designKernels();
    void updateKernels();

    void paintResponses (juce::Graphics& g, float plotBottom);
    void paintHandle (juce::Graphics& g, float frequency, float plotBottom) const;

    GruxProcessor& processor;
    const Typefaces& typefaces;
    float lowFrequency = 0.0f; // both set by the attachments' first reports
    float highFrequency = 0.0f;
    float dragStartX = 0.0f;
    float dragStartFrequency = 0.0f;
    double sampleRate = 44100.0;
    Handle activeHandle = lowHandle;
    bool dragging = false;
    LowPassKernel lowKernel {};
    LowPassKernel highKernel {};
    CrossoverResponse response;
    juce::ParameterAttachment lowAttachment;
    juce::ParameterAttachment highAttachment;
    // After the attachments, which they use until they are gone.
    CrossoverHandle lowHandleControl { *this, lowHandle };
    CrossoverHandle highHandleControl { *this, highHandle };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Crossover)
};
} // namespace controls
