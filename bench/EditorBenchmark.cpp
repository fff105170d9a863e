// What the editor costs on the message thread: opening it, one full repaint
// at the smallest and the largest window size, and the share of a core the
// open window takes while idle and while the host automates every parameter.
// The window benchmarks need a display (xvfb-run gives a virtual one).

#include "MessageLoop.h"
#include "ThreadCpuTime.h"
#include "XlibHostSetup.h"
#include "editor/GruxEditor.h"
#include "processor/GruxProcessor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
void runMessageLoop (int milliseconds)
{
    runMessageLoopFor (milliseconds);
}

void openEditorBench (benchmark::State& state)
{
    GruxProcessor processor;

    for (auto _ : state)
    {
        GruxEditor editor (processor);
        benchmark::DoNotOptimize (&editor);
    }
}

void fullRepaintBench (benchmark::State& state)
{
    GruxProcessor processor;
    GruxEditor editor (processor);
    const auto width = (int)state.range (0);
    editor.setBoundsConstrained ({ 0, 0, width, width * 14 / 9 });
    juce::Image window (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (window);
        editor.paintEntireComponent (g, false);
    }
}

/** Moves every parameter once per audio block of 512 samples at 48 kHz, on a
    thread of its own, the way a host plays back automation lanes. */
class AutomationPlayer
{
public:
    explicit AutomationPlayer (GruxProcessor& processor)
        : thread (
              [this, &processor]
              {
                  auto phase = 0.0;
                  while (running)
                  {
                      auto index = 0;
                      for (auto* parameter : processor.getParameters())
                          parameter->setValueNotifyingHost ((float)(0.5 + 0.45 * std::sin (phase + index++)));
                      phase += 0.05;
                      std::this_thread::sleep_for (std::chrono::microseconds (10667));
                  }
              })
    {
    }

    ~AutomationPlayer()
    {
        running = false;
        thread.join();
    }

private:
    std::atomic<bool> running { true };
    std::thread thread;
};

/** An empty window of the editor's size: what JUCE and the window system
    cost on their own, the baseline for the editor's figures. */
struct BareWindow : juce::Component
{
    BareWindow()
    {
        setOpaque (true);
        setSize (405, 630);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

/** The message thread's CPU time while `window` is open on the desktop, as a
    percentage of one core. */
void measureOpenWindow (benchmark::State& state, juce::Component& window)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        state.SkipWithError ("needs a display");
        return;
    }

    window.addToDesktop (0);
    window.setVisible (true);
    runMessageLoop (500);

    constexpr int measuredMilliseconds = 5000;

    for (auto _ : state)
    {
        const auto cpuBefore = threadCpuSeconds();
        runMessageLoop (measuredMilliseconds);
        const auto cpuSeconds = threadCpuSeconds() - cpuBefore;
        state.counters["msg_thread_cpu_%"] = 100.0 * cpuSeconds / (measuredMilliseconds / 1000.0);
    }
}

void bareWindowBench (benchmark::State& state)
{
    BareWindow window;
    measureOpenWindow (state, window);
}

void idleWindowBench (benchmark::State& state)
{
    GruxProcessor processor;
    GruxEditor editor (processor);
    measureOpenWindow (state, editor);
}

void automatedWindowBench (benchmark::State& state)
{
    GruxProcessor processor;
    GruxEditor editor (processor);
    AutomationPlayer automation (processor);
    measureOpenWindow (state, editor);
}
} // namespace

BENCHMARK (openEditorBench)->Unit (benchmark::kMillisecond);
// Argument: window width (the smallest and the largest the editor allows).
BENCHMARK (fullRepaintBench)->Arg (405)->Arg (990)->Unit (benchmark::kMillisecond);
BENCHMARK (bareWindowBench)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (idleWindowBench)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (automatedWindowBench)->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    prepareXlibLikeAHost();
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
