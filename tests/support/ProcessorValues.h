#pragma once

// A processor's parameter values in their own units, in parameter order.

#include "processor/GruxProcessor.h"

#include <array>

using ParameterValues = std::array<float, numParameters>;

/** What the audio thread would read now. */
inline ParameterValues valuesOf (GruxProcessor& processor)
{
    ParameterValues values {};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = processor.parameters.getRawParameterValue (parameter_table::inOrder[i]->id)->load();

    return values;
}

/** Sets every parameter as a host would, notifying the listeners. */
inline void setValues (GruxProcessor& processor, const ParameterValues& values)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        auto* parameter = processor.parameters.getParameter (parameter_table::inOrder[i]->id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (values[i]));
    }
}
