#include "Lv2State.h"

#include "ControlPorts.h"
#include "Lv2Uris.h"
#include "processor/GruxProcessor.h"
#include "processor/StateBlock.h"

#include <lv2/atom/atom.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
/** The processor's state block with every parameter at the value the
    plug-in runs with. The ports set those values on the audio thread, behind
    the parameter tree's back, so the tree's own values may be older. */
juce::MemoryBlock currentBlock (GruxProcessor& processor, const ControlPorts& ports)
{
    auto state = processor.parameters.copyState();

    for (size_t i = 0; i < parameter_table::inOrder.size(); ++i)
    {
        auto child = state.getChildWithProperty ("id", juce::String (parameter_table::inOrder[i]->id));

        if (child.isValid())
            child.setProperty ("value", ports.valueToRunWith (i), nullptr);
    }

    juce::MemoryBlock block;

    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, block);

    return block;
}

/** Whether every byte is 7-bit ASCII, as JUCE's base64 form always is. */
bool isAscii (std::string_view text)
{
    return std::all_of (text.begin(), text.end(), [] (char c) { return (unsigned char)c < 0x80; });
}

/** The block a text in JUCE's base64 form holds ("size.digits"), or an empty
    block for text that is damaged. The text is checked before JUCE reads it:
    JUCE's strings step past the end of bytes that are not valid UTF-8 (and
    write past their own storage), and its decoder allocates whatever a
    damaged size claims. */
juce::MemoryBlock decodedBlock (const char* text, size_t maximumLength)
{
    const std::string bytes (text, ::strnlen (text, juce::jmin<size_t> (maximumLength, 1u << 30)));

    if (!isAscii (bytes))
        return {};

    const juce::String encoded (bytes.c_str());
    const auto digits = encoded.fromFirstOccurrenceOf (".", false, false).length();
    const auto claimed = encoded.upToFirstOccurrenceOf (".", false, false).getLargeIntValue();

    juce::MemoryBlock block;

    if (!encoded.containsChar ('.') || claimed <= 0 || claimed > (juce::int64)digits * 6 / 8 + 1 ||
        !block.fromBase64Encoding (encoded))
        return {};

    return block;
}
} // namespace

Lv2State::Lv2State (const LV2_URID_Map* map)
{
    if (map != nullptr)
    {
        blockKey = map->map (map->handle, lv2_uris::stateBlock);
        stringType = map->map (map->handle, LV2_ATOM__String);
    }
}

LV2_State_Status Lv2State::save (GruxProcessor& processor, const ControlPorts& ports,
                                 LV2_State_Store_Function store, LV2_State_Handle handle) const
{
    if (blockKey == 0 || store == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    const auto text = currentBlock (processor, ports).toBase64Encoding();
    return store (handle, blockKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, stringType,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2State::restore (GruxProcessor& processor, ControlPorts& ports,
                                    LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) const
{
    if (blockKey == 0 || retrieve == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const auto* data = static_cast<const char*> (retrieve (handle, blockKey, &size, &type, &flags));

    if (data == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;

    if (type != stringType)
        return LV2_STATE_ERR_BAD_TYPE;

    const auto block = decodedBlock (data, size);

    // A damaged block changes nothing, and the ports keep their say.
    if (!StateBlock::read (block.getData(), (int)block.getSize(), processor.parameters.state.getType())
             .isValid())
        return LV2_STATE_ERR_UNKNOWN;

    processor.setStateInformation (block.getData(), (int)block.getSize());
    ports.keepRestoredValues();
    return LV2_STATE_SUCCESS;
}
