#include "ControlsTable.h"

namespace
{
// A title holding a comma or a quote is quoted, as CSV readers expect.
juce::String csvField (const juce::String& text)
{
    if (!text.containsAnyOf (",\"\n"))
        return text;

    return "\"" + text.replace ("\"", "\"\"") + "\"";
}
} // namespace

juce::String controlsAsCsv (const std::vector<ControlPlace>& controls)
{
    juce::String csv = "stop,title,x,y,width,height\n";
    int stop = 0;

    for (const auto& control : controls)
    {
        const auto& b = control.bounds;
        csv << ++stop << "," << csvField (control.title) << "," << b.getX() << "," << b.getY() << ","
            << b.getWidth() << "," << b.getHeight() << "\n";
    }

    return csv;
}
