// The VST3 build restoring component states that end in the framework client's private
// section (a zero word, the private data, its size, the marker) whose stated size is right,
// too large or too small, through the test host as a host sends them. A size that does not
// describe the section leaves the instance as it was, and working; the right one restores
// both our block and the client's bypass.
#include "engine/preset.h"
#include "tests/plugin_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

namespace
{
constexpr char MARKER[] = "JUCEPrivateData";
constexpr size_t INTERPOLATION_OFFSET = offsetof (TPRESET, interpolation);
constexpr char LINEAR_INTERPOLATION = 1;

// The private data as the client writes it: a tree holding only the bypass.
juce::MemoryBlock privateData (bool bypassed)
{
    juce::ValueTree tree (MARKER);
    tree.setProperty ("Bypass", bypassed, nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

// block, then the section with this private data and this stated size.
juce::MemoryBlock withSection (const juce::MemoryBlock& block, const juce::MemoryBlock& data, uint64_t statedSize)
{
    juce::MemoryOutputStream out;
    out.write (block.getData(), block.getSize());
    out.writeInt64 (0);
    out.write (data.getData(), data.getSize());
    out.writeInt64 ((juce::int64) statedSize);
    out.write (MARKER, sizeof (MARKER) - 1);
    return out.getMemoryBlock();
}

// A stated size, from the true size of the private data and of the whole state.
struct TTRAILER_CASE
{
    const char* label;
    uint64_t (*stated) (uint64_t dataSize, uint64_t stateSize);
    bool restores;
};

const TTRAILER_CASE TRAILER_CASES[] = {
    { "too much: one byte",               [] (uint64_t d, uint64_t) { return d + 1; },                  false },
    { "too much: its zero word as well",  [] (uint64_t d, uint64_t) { return d + 8; },                  false },
    { "too much: the whole state",        [] (uint64_t, uint64_t s) { return s; },                      false },
    { "too much: past the state",         [] (uint64_t, uint64_t s) { return s + 1; },                  false },
    { "too much: 2 GiB",                  [] (uint64_t, uint64_t) { return uint64_t (1) << 31; },       false },
    { "too much: 1 TiB and the data",     [] (uint64_t d, uint64_t) { return (uint64_t (1) << 40) + d; }, false },
    { "too much: negative as a signed",   [] (uint64_t, uint64_t) { return uint64_t (1) << 63; },       false },
    { "too much: all bits set",           [] (uint64_t, uint64_t) { return std::numeric_limits<uint64_t>::max(); }, false },
    { "too little: one byte",             [] (uint64_t d, uint64_t) { return d - 1; },                  false },
    { "too little: a single byte",        [] (uint64_t, uint64_t) { return uint64_t (1); },             false },
    { "too little: none",                 [] (uint64_t, uint64_t) { return uint64_t (0); },             false },
    { "exactly right",                    [] (uint64_t d, uint64_t) { return d; },                      true },
};

class PrivateDataTrailer : public TLOADED_PLUGIN_TEST
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE (load (TPLUGIN_FORMAT::vst3));
        ASSERT_TRUE (plugin->prepare (44100.0, 512));
        ASSERT_EQ (found.getSize(), (size_t) PRESET_SIZE);
        ASSERT_NE (found[INTERPOLATION_OFFSET], LINEAR_INTERPOLATION);
        ASSERT_EQ (plugin->bypassed(), std::optional<bool> (false));

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                audio.setSample (ch, i, 0.25f * std::sin (0.01f * (float) (i + 7 * ch)));
    }

    juce::AudioBuffer<float> audio { 2, 512 };   // a block the instance must hand back as it is
};
} // namespace

TEST_F (PrivateDataTrailer, OnlyTheRightSizeRestoresTheStateAndTheBypass)
{
    // Each case asks for linear interpolation and the bypass on.
    auto changed = found;
    changed[INTERPOLATION_OFFSET] = LINEAR_INTERPOLATION;
    const auto bypassOn = privateData (true);
    const auto bypassOff = privateData (false);
    const auto stateSize = (uint64_t) withSection (changed, bypassOn, 0).getSize();

    for (const auto& c : TRAILER_CASES)
    {
        SCOPED_TRACE (c.label);

        // Back to the block found, bypass off, through a right section.
        const auto reset = withSection (found, bypassOff, bypassOff.getSize());
        plugin->setState (reset.getData(), (int) reset.getSize());
        ASSERT_TRUE (sameApartFromIdentity (state(), found));
        ASSERT_EQ (plugin->bypassed(), std::optional<bool> (false));

        const auto sent = withSection (changed, bypassOn, c.stated ((uint64_t) bypassOn.getSize(), stateSize));
        plugin->setState (sent.getData(), (int) sent.getSize());

        EXPECT_TRUE (sameApartFromIdentity (state(), c.restores ? changed : found));
        EXPECT_EQ (plugin->bypassed(), std::optional<bool> (c.restores));
        EXPECT_TRUE (passesUntouched (audio, 512));
        EXPECT_EQ (state().getSize(), (size_t) PRESET_SIZE);
    }
}

TEST_F (PrivateDataTrailer, ARightSizeWithOtherPrivateDataRestoresTheBlockAndKeepsTheBypass)
{
    auto changed = found;
    changed[INTERPOLATION_OFFSET] = LINEAR_INTERPOLATION;

    // Trees the client never writes: another property, a child, a nesting deeper than any
    // stack, a count of children no memory holds. Their size is right, so the block before
    // them restores, but the bypass stays as it was.
    juce::ValueTree other (MARKER);
    other.setProperty ("Bypass", true, nullptr);
    other.setProperty ("Other", 1, nullptr);

    juce::ValueTree withChild (MARKER);
    withChild.setProperty ("Bypass", true, nullptr);
    withChild.appendChild (juce::ValueTree ("Child"), nullptr);

    juce::MemoryOutputStream deep;   // each level: a type, no property, one child
    for (int level = 0; level < 200000; ++level)
    {
        deep.writeString ("T");
        deep.writeCompressedInt (0);
        deep.writeCompressedInt (1);
    }

    juce::MemoryOutputStream countless;   // the marker's type, then two billion children
    countless.writeString (MARKER);
    countless.writeCompressedInt (0);
    countless.writeCompressedInt (std::numeric_limits<int>::max());

    auto written = [] (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    };
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "another property", written (other) },
        { "a child", written (withChild) },
        { "nested 200000 deep", deep.getMemoryBlock() },
        { "two billion children", countless.getMemoryBlock() },
    };

    const auto bypassOff = privateData (false);
    for (const auto& [label, data] : cases)
    {
        SCOPED_TRACE (label);
        const auto reset = withSection (found, bypassOff, bypassOff.getSize());
        plugin->setState (reset.getData(), (int) reset.getSize());
        ASSERT_TRUE (sameApartFromIdentity (state(), found));
        ASSERT_EQ (plugin->bypassed(), std::optional<bool> (false));

        const auto sent = withSection (changed, data, data.getSize());
        plugin->setState (sent.getData(), (int) sent.getSize());

        EXPECT_TRUE (sameApartFromIdentity (state(), changed));
        EXPECT_EQ (plugin->bypassed(), std::optional<bool> (false));
        EXPECT_TRUE (passesUntouched (audio, 512));
    }
}
