#include "StateBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <set>
#include <string_view>

namespace
{
const juce::Identifier idProperty { "id" }, valueProperty { "value" };

/** The bytes of the block's text, as JUCE's reader takes them: after the
    eight-byte header, as many as the length field claims and the block holds. */
std::string_view textOf (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return {}; // too short to hold text; JUCE rejects it by itself

    const auto length = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto textBytes = juce::jmin<juce::uint32> (length, (juce::uint32)sizeInBytes - 8);
    return { static_cast<const char*> (data) + 8, (size_t)textBytes };
}

/** JUCE's string and XML readers step past the end of text that is not
    valid UTF-8 (a damaged block can corrupt the host's memory that way),
    so the text is checked before anything reads it. */
bool isValidUtf8 (std::string_view text)
{
    return juce::CharPointer_UTF8::isValidString (text.data(), (int)text.size());
}

/** JUCE's XML reader never finishes a comment or a processing instruction
    followed by text inside an element ("<E><?x?>text"): it steps back over
    what it skipped and reads it again, for ever, and the host hangs opening
    the project. The processor writes neither, only the declaration at the
    start, so a block holding one is damaged and nothing reads it. */
bool holdsOnlyTheDeclarationAndElements (std::string_view text)
{
    text = text.substr (0, text.find ('\0'));
    auto rest = text.find_first_not_of (" \t\r\n");

    if (rest != std::string_view::npos && text.compare (rest, 5, "<?xml") == 0)
        rest = text.find ("?>", rest);

    if (rest == std::string_view::npos)
        return true;

    return text.find ("<?", rest) == std::string_view::npos &&
           text.find ("<!", rest) == std::string_view::npos;
}

/** XML forbids an attribute twice in one element. JUCE reads such a block,
    but its parameters take one of the two values while the saved tree keeps
    the other, so the block would not load the same way twice: it counts as
    damaged. */
bool repeatsAnAttribute (const juce::XmlElement& element)
{
    juce::StringArray names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        if (names.contains (element.getAttributeName (i)))
            return true;

        names.add (element.getAttributeName (i));
    }

    for (const auto* child : element.getChildIterator())
        if (repeatsAnAttribute (*child))
            return true;

    return false;
}

/** Each parameter takes its value from the first child naming it, while a
    saved copy keeps every child. With a parameter named twice, a host's
    later value would be saved into the first child and the second would win
    when the project reopens: such a block counts as damaged. */
bool namesAParameterTwice (const juce::ValueTree& state)
{
    std::set<juce::String> ids;

    for (const auto& child : state)
        if (child.hasProperty (idProperty) && !ids.insert (child[idProperty].toString()).second)
            return true;

    return false;
}

/** What the processor saves from a state must read back as the same state,
    or a project saved after loading it would reopen with other values. JUCE
    reads some damaged text (a tag name holding an overlong UTF-8 sequence,
    for one) that its writer passes on as it is and its reader then refuses
    as a whole: such a block counts as damaged. */
bool readsBackTheSame (const juce::ValueTree& state)
{
    const auto xml = state.createXml();

    if (xml == nullptr)
        return false;

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    const auto reread = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
    return reread != nullptr && juce::ValueTree::fromXml (*reread).isEquivalentTo (state);
}

void dropNaNValues (juce::ValueTree& state)
{
    for (auto child : state)
        if (child.hasProperty (valueProperty) && std::isnan (static_cast<float> (child[valueProperty])))
            child.removeProperty (valueProperty, nullptr);
}
} // namespace

juce::ValueTree StateBlock::read (const void* data, int sizeInBytes, const juce::Identifier& stateType)
{
    if (data == nullptr || sizeInBytes <= 0)
        return {};

    if (const auto text = textOf (data, sizeInBytes);
        !isValidUtf8 (text) || !holdsOnlyTheDeclarationAndElements (text))
        return {};

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || !xml->hasTagName (stateType.toString()) || repeatsAnAttribute (*xml))
        return {};

    auto state = juce::ValueTree::fromXml (*xml);

    if (namesAParameterTwice (state))
        return {};

    dropNaNValues (state);
    return readsBackTheSame (state) ? state : juce::ValueTree();
}
