// Everything a host does at once: its audio thread processes (now and then
// bypassed) while two other threads automate every parameter with gestures,
// another saves and restores the state, and the message thread opens the
// editor, drags and clicks its controls and closes it again. Built with
// ThreadSanitizer, any data race fails the run; without it, this is a stress
// test that must end with finite audio and sane parameters.

#include "MessageLoop.h"
#include "SyntheticMouse.h"
#include "TestSignals.h"

#include "processor/GruxProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr auto runTime = std::chrono::seconds (3);

class Threads
{
public:
    ~Threads()
    {
        running = false;

        for (auto& thread : threads)
            thread.join();
    }

    template <typename Work>
    void start (Work work)
    {
        threads.emplace_back (
            [this, work]() mutable
            {
                while (running)
                    work();
            });
    }

private:
    std::atomic<bool> running { true };
    std::vector<std::thread> threads;
};

/** Drags and clicks somewhere on every control of an open editor. */
void playWithTheControls (juce::Component& editor, juce::Random& random)
{
    auto* panel = editor.getChildComponent (0);

    for (auto* control : panel->getChildren())
    {
        juce::Component* target =
            control->getNumChildComponents() > 0
                ? control->getChildComponent (random.nextInt (control->getNumChildComponents()))
                : control;
        SyntheticMouse mouse (*target);
        const juce::Point<float> from { (float)random.nextInt (target->getWidth() + 1),
                                        (float)random.nextInt (target->getHeight() + 1) };
        mouse.dragFromTo (
            from, from.translated (random.nextFloat() * 80.0f - 40.0f, random.nextFloat() * 80.0f - 40.0f),
            random.nextBool() ? SyntheticMouse::shift : 0, 4);
        if (random.nextInt (4) == 0)
            mouse.doubleClick (from);
    }
}
} // namespace

TEST (ThreadSafety, AudioAutomationStateAndEditorAllAtOnce)
{
    GruxProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    std::atomic<long> blocks { 0 }, nonFinite { 0 };

    {
        Threads threads;

        threads.start (
            [&processor, &blocks, &nonFinite, buffer = makeNoise (2, 512, 81), midi = juce::MidiBuffer(),
             count = 0]() mutable
            {
                auto block = buffer;
                if (++count % 50 < 5)
                    processor.processBlockBypassed (block, midi);
                else
                    processor.processBlock (block, midi);
                nonFinite += allFinite (block) ? 0 : 1;
                ++blocks;
            });

        for (int seed = 1; seed <= 2; ++seed)
            threads.start (
                [&processor, random = juce::Random (seed)]() mutable
                {
                    for (auto* parameter : processor.getParameters())
                    {
                        parameter->beginChangeGesture();
                        parameter->setValueNotifyingHost (random.nextFloat());
                        parameter->endChangeGesture();
                    }
                });

        threads.start (
            [&processor]
            {
                juce::MemoryBlock state;
                processor.getStateInformation (state);
                processor.setStateInformation (state.getData(), (int)state.getSize());
            });

        // The message thread: editors come and go while all that runs.
        juce::Random random (3);
        const auto end = std::chrono::steady_clock::now() + runTime;

        while (std::chrono::steady_clock::now() < end)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->setVisible (true);

            for (int i = 0; i < 5; ++i)
            {
                playWithTheControls (*editor, random);
                runMessageLoopFor (20);
            }

            editor.reset();
            runMessageLoopFor (5);
        }
    }

    EXPECT_GT (blocks.load(), 10);
    EXPECT_EQ (nonFinite.load(), 0);

    for (auto* parameter : processor.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
}
