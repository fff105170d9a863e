// The Windows VST3 module's state calls, probed under Wine by the Linux
// build's Windows tests: each component state given goes into a new
// instance set to distinct values, through the component's and the
// controller's state calls (whole, and from a stream that does not tell its
// size), and one line says whether any value changed.
//
//   grux-vst3-state-probe BUNDLE STATE...

#include "DirectVst3Host.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: grux-vst3-state-probe BUNDLE STATE...\n";
        return 2;
    }

    try
    {
        const Vst3ModuleLoad module { juce::File (argv[1]) };

        for (int i = 2; i < argc; ++i)
        {
            juce::MemoryBlock data;
            const juce::File file (argv[i]);

            if (!file.loadFileAsData (data))
                throw std::runtime_error ("cannot read " + file.getFullPathName().toStdString());

            const auto* bytes = static_cast<const uint8_t*> (data.getData());
            const Bytes state (bytes, bytes + data.getSize());
            DirectVst3Plugin plugin (module);
            plugin.setDistinctValues();
            const auto before = plugin.values();

            for (const auto shape : { StreamShape {}, StreamShape { SIZE_MAX, false } })
            {
                plugin.loadComponentState (state, shape);
                plugin.setControllerState (state, shape);
            }

            std::cout << file.getFileName() << (plugin.values() == before ? " unchanged" : " changed")
                      << "\n";
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << "grux-vst3-state-probe: " << e.what() << "\n";
        return 1;
    }

    return 0;
}
