// The saved state: JUCE's XML block ("VC2!", a length, the GRUX_STATE tree as
// XML, a zero byte). Good blocks restore every value; damaged or foreign ones
// change nothing.

#include "ProcessorValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace
{
using Values = ParameterValues;

const Values defaults { 70, 0, 0, 100, 100, 0, 0, 0, 120, 6200, 1 };
const Values customised { 12.5f, 33.0f, -7.25f, 150, 20, 4.5f, -3, 11.75f, 333.3f, 9876.5f, 2 };

juce::MemoryBlock saved (GruxProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** A block in JUCE's XML format around the given text; the length field
    can be set apart from the text to build damaged blocks. The bytes are
    taken as they are, so that blocks with broken UTF-8 can be built. */
juce::MemoryBlock xmlBlock (const std::string& xml, std::optional<uint32_t> lengthField = {},
                            uint32_t magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int)magic);
    out.writeInt ((int)lengthField.value_or ((uint32_t)xml.size()));
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock savedBlock (const char* name)
{
    juce::MemoryBlock block;

    if (!juce::File (GRUX_TEST_DATA).getChildFile (name).loadFileAsData (block) || block.isEmpty())
        throw std::runtime_error (std::string ("cannot read the test block ") + name);

    return block;
}

std::string stateXml (const std::string& rootTag, const std::string& modeValue = "2")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootTag +
           "><PARAM id=\"amount\" value=\"12.5\"/><PARAM id=\"mode\" value=\"" + modeValue + "\"/></" +
           rootTag + ">";
}

void expectAllFiniteAndInRange (GruxProcessor& processor)
{
    for (const auto* definition : parameter_table::inOrder)
    {
        const auto* id = definition->id;
        auto* p = processor.parameters.getParameter (id);
        const auto raw = processor.parameters.getRawParameterValue (id)->load();
        ASSERT_TRUE (std::isfinite (raw)) << id;
        ASSERT_TRUE (std::isfinite (p->getValue())) << id;
        ASSERT_GE (raw, p->convertFrom0to1 (0.0f)) << id;
        ASSERT_LE (raw, p->convertFrom0to1 (1.0f)) << id;
    }
}
} // namespace

TEST (State, SavingAndLoadingRestoresEveryValue)
{
    GruxProcessor source, target;
    setValues (source, customised);
    const auto block = saved (source);

    target.setStateInformation (block.getData(), (int)block.getSize());
    const auto restored = valuesOf (target);

    for (size_t i = 0; i < restored.size(); ++i)
        EXPECT_NEAR (restored[i], customised[i], 0.051f) << parameter_table::inOrder[i]->id;

    EXPECT_EQ (restored, valuesOf (source));
    EXPECT_EQ (restored[10], 2.0f);
}

TEST (State, AFreshInstanceSavesTheDefaultsInJucesXmlBlock)
{
    GruxProcessor processor;
    const auto block = saved (processor);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (length + 9u, block.getSize());
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto xml = juce::parseXML (juce::String::fromUTF8 ((const char*)bytes + 8, (int)length));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "GRUX_STATE");
    EXPECT_EQ (xml->getNumChildElements(), (int)numParameters);

    for (size_t i = 0; i < defaults.size(); ++i)
    {
        const auto* child = xml->getChildByAttribute ("id", parameter_table::inOrder[i]->id);
        ASSERT_NE (child, nullptr) << parameter_table::inOrder[i]->id;
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ ((float)child->getDoubleAttribute ("value"), defaults[i])
            << parameter_table::inOrder[i]->id;
    }
}

TEST (State, DamagedOrForeignBlocksChangeNothing)
{
    const auto good = stateXml ("GRUX_STATE");
    const auto goodBlock = xmlBlock (good);

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
        std::optional<int> size; // the block's own size unless given
        bool nullData = false;
    };

    const auto truncated = [&goodBlock] (size_t bytes)
    { return juce::MemoryBlock (goodBlock.getData(), bytes); };

    // The block's very last byte, where the closing zero belongs, is the
    // start of a UTF-8 sequence that never finishes, and the length field
    // claims it as text.
    auto unfinishedAtTheEnd = xmlBlock (good, (uint32_t)good.size() + 1);
    static_cast<uint8_t*> (unfinishedAtTheEnd.getData())[unfinishedAtTheEnd.getSize() - 1] = 0xc3;

    const Case cases[] = {
        { "size 0", goodBlock, 0 },
        { "negative size", goodBlock, -5 },
        { "null data", goodBlock, 100, true },
        { "4 bytes", truncated (4), {} },
        { "8 bytes: header only", truncated (8), {} },
        { "wrong magic", xmlBlock (good, {}, 0x21324357), {} },
        { "length field 0", xmlBlock (good, 0u), {} },
        { "length field with bit 31", xmlBlock (good, 0x80000010u), {} },
        { "not XML", xmlBlock ("this is not xml at all"), {} },
        { "unterminated XML", xmlBlock ("<GRUX_STATE><PARAM id=\"amount\" value=\"1\""), {} },
        { "another root tag", xmlBlock (stateXml ("OTHER_STATE")), {} },
        { "a prefix of our tag", xmlBlock (stateXml ("GRUX")), {} },
        { "length cuts the XML short", xmlBlock (good, 20u), {} },
        { "text ends inside a UTF-8 sequence", xmlBlock (good + "\xf0"), {} },
        { "a lone UTF-8 continuation byte",
          xmlBlock (stateXml ("GRUX_STATE", "\x80"
                                            "2")),
          {} },
        { "a UTF-8 lead byte before the end tag", xmlBlock (stateXml ("GRUX_STATE", "2\xe2")), {} },
        { "the block's last byte starts a UTF-8 sequence", unfinishedAtTheEnd, {} },
        { "an attribute given twice",
          xmlBlock ("<GRUX_STATE><PARAM id=\"amount\" value=\"1\" value=\"2\"/></GRUX_STATE>"),
          {} },
        // Each parameter would take the first value, a save after a change
        // would keep the second, and the project would reopen with that.
        { "a parameter named twice",
          xmlBlock ("<GRUX_STATE><PARAM id=\"amount\" value=\"10.0\"/>"
                    "<PARAM id=\"amount\" value=\"90.0\"/></GRUX_STATE>"),
          {} },
        { "a parameter named again by another element",
          xmlBlock (
              "<GRUX_STATE><OTHER id=\"mode\" value=\"0\"/><PARAM id=\"mode\" value=\"2\"/></GRUX_STATE>"),
          {} },
        // JUCE reads the tag name with its overlong UTF-8 sequence, but could
        // not read what it would save from it, so the mode of 0 would not
        // survive a save.
        { "a tag name that does not read back once saved",
          xmlBlock ("<GRUX_STATE><PARAM id=\"mode\" value=\"0\"/><PAR\xc0\xb2/></GRUX_STATE>"),
          {} },
        { "found by fuzzing: loaded a mode that did not survive a save",
          savedBlock ("damaged-states/reloads-differently.state"),
          {} },
        // JUCE's reader would never return from these: the host would hang.
        { "a processing instruction, then text, in an element",
          xmlBlock ("<GRUX_STATE><PARAM id=\"mode\" value=\"0\"/><?x?>d</GRUX_STATE>"),
          {} },
        { "a comment, then text, in an element",
          xmlBlock ("<GRUX_STATE><PARAM id=\"mode\" value=\"0\"/><!-- -->d</GRUX_STATE>"),
          {} },
        { "found by fuzzing: never finished reading",
          savedBlock ("damaged-states/never-finishes-reading.state"),
          {} },
    };

    for (const auto& c : cases)
    {
        GruxProcessor processor;
        setValues (processor, customised);
        const auto before = valuesOf (processor);
        const auto size = c.size.value_or ((int)c.block.getSize());
        processor.setStateInformation (c.nullData ? nullptr : c.block.getData(), size);
        EXPECT_EQ (valuesOf (processor), before) << c.what;
    }
}

TEST (State, AcceptsItsTagInAnyCaseAndCutsAnOverlongLength)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };

    const Case cases[] = {
        { "lower-case tag", xmlBlock (stateXml ("grux_state")) },
        { "mixed-case tag", xmlBlock (stateXml ("Grux_State")) },
        { "length beyond the data", xmlBlock (stateXml ("GRUX_STATE"), 100000u) },
    };

    for (const auto& c : cases)
    {
        GruxProcessor processor;
        processor.setStateInformation (c.block.getData(), (int)c.block.getSize());
        const auto values = valuesOf (processor);
        EXPECT_EQ (values[0], 12.5f) << c.what;
        EXPECT_EQ (values[10], 2.0f) << c.what;
        // Parameters missing from the block return to their defaults.
        EXPECT_EQ (values[3], 100.0f) << c.what;
    }
}

TEST (State, ValuesThatAreNotNumbersNeverReachTheParameters)
{
    struct Case
    {
        const char* value;
        float expectedAmount;
    };

    // NaN falls back to the default, infinities and junk are clamped or read as 0.
    const Case cases[] = {
        { "nan", 70.0f },   { "-NaN", 70.0f },  { "inf", 100.0f }, { "-inf", 0.0f },
        { "1e39", 100.0f }, { "banana", 0.0f }, { "", 0.0f },      { "55.5", 55.5f },
    };

    for (const auto& c : cases)
    {
        GruxProcessor processor;
        setValues (processor, customised);
        const auto xml = "<GRUX_STATE><PARAM id=\"amount\" value=\"" + std::string (c.value) +
                         "\"/><PARAM id=\"mode\" value=\"nan\"/></GRUX_STATE>";
        const auto block = xmlBlock (xml);
        processor.setStateInformation (block.getData(), (int)block.getSize());

        EXPECT_EQ (valuesOf (processor)[0], c.expectedAmount) << c.value;
        EXPECT_EQ (valuesOf (processor)[10], 1.0f) << c.value;
        expectAllFiniteAndInRange (processor);
    }
}

namespace
{
/** Whether a block is one the state loader must accept: JUCE's XML block
    layout checked here independently, with JUCE's XML parser. */
bool isAcceptableBlock (const juce::MemoryBlock& block)
{
    const auto size = block.getSize();
    const auto* bytes = static_cast<const uint8_t*> (block.getData());

    if (size <= 8 || juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return false;

    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length == 0 || (length & 0x80000000u) != 0)
        return false;

    const auto textBytes = (int)juce::jmin<size_t> (length, size - 8);

    // JUCE's readers must never see invalid UTF-8: it makes them read and
    // write outside the text.
    if (!juce::CharPointer_UTF8::isValidString ((const char*)bytes + 8, textBytes))
        return false;

    const auto text = juce::String::fromUTF8 ((const char*)bytes + 8, textBytes);
    const auto xml = juce::parseXML (text);
    return xml != nullptr && xml->getTagName().equalsIgnoreCase ("GRUX_STATE");
}

juce::MemoryBlock mutate (const juce::MemoryBlock& original, juce::Random& random)
{
    auto block = original;
    auto* bytes = static_cast<uint8_t*> (block.getData());
    const auto size = (int)block.getSize();

    switch (random.nextInt (8))
    {
        case 0: // flip a few bytes anywhere
            for (int i = random.nextInt (4) + 1; --i >= 0;)
                bytes[random.nextInt (size)] = (uint8_t)random.nextInt (256);
            break;
        case 1: // cut the block short
            block.setSize ((size_t)random.nextInt (size));
            break;
        case 2: // junk appended
            for (int i = random.nextInt (64); --i >= 0;)
                block.append ("\xff\x00<>\"=", (size_t)random.nextInt (6) + 1);
            break;
        case 3: // another length field
        {
            const auto length = juce::ByteOrder::swapIfBigEndian ((uint32_t)random.nextInt64());
            std::memcpy (bytes + 4, &length, sizeof (length));
            break;
        }
        case 4: // entirely random bytes
        {
            juce::MemoryBlock noise ((size_t)random.nextInt (300));
            random.fillBitsRandomly (noise.getData(), noise.getSize());
            return noise;
        }
        case 5: // bytes flipped inside the XML text only
            for (int i = random.nextInt (3) + 1; --i >= 0;)
                bytes[8 + random.nextInt (size - 9)] = (uint8_t)random.nextInt (128);
            break;
        default: // a rewritten value or ID (plain bytes: the text may already be damaged)
        {
            const char* replacements[] = { "nan", "inf", "-inf", "1e300",  "-1e300",
                                           "",    "x",   "0",    "999999", "-999999",
                                           "3",   "-1",  "0.5",  "amount", "mode" };
            std::string text ((const char*)bytes + 8, (size_t)size - 9);
            const auto at = text.find ('"', (size_t)random.nextInt (juce::jmax (1, (int)text.size())));

            if (at != std::string::npos)
            {
                const auto end = text.find ('"', at + 1);
                text = text.substr (0, at + 1) +
                       replacements[random.nextInt ((int)std::size (replacements))] +
                       text.substr (end == std::string::npos ? at + 1 : end);
            }

            juce::MemoryOutputStream out;
            out.writeInt (0x21324356);
            out.writeInt ((int)text.size());
            out.write (text.data(), text.size());
            out.writeByte (0);
            return out.getMemoryBlock();
        }
    }

    return block;
}
} // namespace

// Run under AddressSanitizer as well, which turns any read outside a block
// into a failure.
TEST (State, RandomAndMutatedBlocksNeverCorruptTheState)
{
    juce::Random random (20261215);
    GruxProcessor processor;
    GruxProcessor source;
    setValues (source, customised);
    const auto good = saved (source);
    int accepted = 0, rejected = 0;

    for (int iteration = 0; iteration < 4000; ++iteration)
    {
        // Mostly mutations of a real block, sometimes mutations of mutations.
        auto block = mutate (good, random);

        if (random.nextInt (4) == 0 && block.getSize() > 9)
            block = mutate (block, random);

        const auto before = valuesOf (processor);
        processor.setStateInformation (block.getData(), (int)block.getSize());

        if (isAcceptableBlock (block))
            ++accepted;
        else
        {
            ++rejected;
            ASSERT_EQ (valuesOf (processor), before) << "iteration " << iteration;
        }

        expectAllFiniteAndInRange (processor);

        if (HasFatalFailure())
            FAIL() << "iteration " << iteration;
    }

    // Both paths must have been exercised for the test to mean anything.
    EXPECT_GT (accepted, 200);
    EXPECT_GT (rejected, 200);
}
