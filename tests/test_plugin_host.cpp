// Both plug-in builds as a host sees them, loaded through the test host: identity,
// programs and parameters, bus layouts, audio passed through bit for bit, and the
// state block with its legacy and wrong-sized restores.
#include "engine/preset.h"
#include "tests/editor_fixture.h"
#include "tests/plugin_fixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Four characters packed into one 32-bit word, the first character in the top byte; both builds
// must report this as their unique id.
constexpr uint32_t PLUGIN_CODE = ('Q' << 24) | ('w' << 16) | ('v' << 8) | 't';
// Byte position of the interpolation field inside a saved block. The state tests patch this single
// byte to tell a restore that took effect from one that was ignored.
constexpr size_t INTERPOLATION_OFFSET = offsetof (TPRESET, interpolation);
// Stored and compared as a char, so it matches one byte of a juce::MemoryBlock read through
// operator[].
constexpr char LINEAR_INTERPOLATION = 1;

// What each format reports where the two differ.
struct TFORMAT_CASE
{
    TPLUGIN_FORMAT format;
    std::optional<int32_t> version_number;   // VST 2 carries one, VST3 a text only
    const char* program_name;                // VST3 hosts' conformance checks want a name
    int parameters;                          // the VST3 client adds its bypass
};

// One entry per build. INSTANTIATE_TEST_SUITE_P at the end runs every TEST_P once with each entry,
// so both builds meet the same expectations except where these fields differ.
const TFORMAT_CASE FORMAT_CASES[] = {
    { TPLUGIN_FORMAT::vst3, std::nullopt, "Trelvik_Pro", 1 },
    { TPLUGIN_FORMAT::vst2, 0x1030A,      "",            0 },
};

// How the test names and reports show a case.
void PrintTo (const TFORMAT_CASE& c, std::ostream* out)
{
    *out << formatLabel (c.format);
}

class PluginHostFormat : public TLOADED_PLUGIN_TEST, public ::testing::WithParamInterface<TFORMAT_CASE>
{
protected:
    // Runs before every test body, so each test works on an instance loaded anew in its case's
    // format.
    void SetUp() override { load (GetParam().format); }
};

// Names each instantiation by the format's label rather than by the parameter's index.
std::string caseName (const ::testing::TestParamInfo<TFORMAT_CASE>& info)
{
    return formatLabel (info.param.format);
}
} // namespace

TEST_P (PluginHostFormat, ReportsItsIdentity)
{
    EXPECT_EQ (plugin->name(), "Trelvik_Pro");
    EXPECT_EQ (plugin->vendor(), "Quorrel");
    EXPECT_EQ (plugin->version(), "1.3.10");
    EXPECT_EQ (plugin->versionNumber(), GetParam().version_number);
    // On a mismatch the reported id is printed as four characters. value_or (0) keeps that message
    // printable when no id came back at all.
    EXPECT_EQ (plugin->uniqueId(), std::optional<uint32_t> (PLUGIN_CODE))
        << fourCharacterCode (plugin->uniqueId().value_or (0));
}

TEST_P (PluginHostFormat, ReportsOneProgramNoOwnParametersNoTailNoLatency)
{
    ASSERT_TRUE (plugin->prepare (48000.0, 512));
    EXPECT_EQ (plugin->numPrograms(), 1);
    EXPECT_EQ (plugin->programName (0), GetParam().program_name);
    // Asking past the single program must give an empty name, not an error or the first program's
    // name.
    EXPECT_EQ (plugin->programName (1), "");   // no second program
    EXPECT_EQ (plugin->numParameters(), GetParam().parameters);
    EXPECT_EQ (plugin->tailSeconds(), 0.0);
    EXPECT_EQ (plugin->latencySamples(), 0);
}

TEST_P (PluginHostFormat, AcceptsMonoAndStereoWithTheInputEqualToTheOutput)
{
    using SET = juce::AudioChannelSet;
    struct TCASE { SET input; SET output; bool accepted; };
    const TCASE cases[] = {
        { SET::stereo(),        SET::stereo(),        true },
        { SET::mono(),          SET::mono(),          true },
        { SET::mono(),          SET::stereo(),        false },
        { SET::stereo(),        SET::mono(),          false },
        { SET::create5point1(), SET::create5point1(), false },
        { SET::stereo(),        SET::create5point1(), false },
    };
    // Comparing with an engaged optional means a layout query the build leaves unanswered fails
    // just as a wrong answer does.
    for (const auto& c : cases)
        EXPECT_EQ (plugin->supportsLayout (c.input, c.output), std::optional<bool> (c.accepted))
            << c.input.getDescription() << " -> " << c.output.getDescription();

    // Asking leaves it in stereo, still passing audio through.
    ASSERT_TRUE (plugin->prepare (44100.0, 64));
    juce::AudioBuffer<float> input (2, 64);
    // Channel 0 ramps from 0.00 to 0.63 and channel 1 from 1.00 to 1.63, so a swapped or
    // duplicated channel shows up in the comparison.
    for (int i = 0; i < 64; ++i)
        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, i, 0.01f * (float) (i + 100 * ch));
    EXPECT_TRUE (passesUntouched (input, 64));
}

TEST_P (PluginHostFormat, HandsBackItsInputBitForBitOverBlocksOfEverySize)
{
    constexpr double rate = 48000.0;
    constexpr int largest = 4096;
    // Prepared at the largest size so every block in sizes fits. Only the oversized block at the
    // end goes past it.
    ASSERT_TRUE (plugin->prepare (rate, largest));

    auto transport = runningTransport (120.0);

    // A fixed seed feeds the same samples on every run, so a failing round can be replayed.
    juce::Random random (1234);
    juce::AudioBuffer<float> input (2, largest);
    const int sizes[] = { 1, 7, 64, 511, 512, 4096 };
    // 12 rounds of 6 sizes give 72 blocks: rounds 0 to 7 with the transport running, rounds 8 and
    // 9 stopped, rounds 10 and 11 with a default transport.
    for (int round = 0; round < 12; ++round)
    {
        // Rounds 8 and 9 stop the transport, 10 and 11 report nothing but a stop.
        if (round == 8)
            transport.playing = false;
        if (round == 10)
            transport = THOST_TRANSPORT {};

        for (const int size : sizes)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < size; ++i)
                    input.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
            // In rounds 0, 3, 6 and 9, every block longer than 7 samples also carries a note-on,
            // so pass-through is checked with MIDI input present. Blocks of 1 and 7 samples never
            // carry one.
            if (size > 7 && round % 3 == 0)
                plugin->addNoteOn (1, 60 + round, 100, size / 2);

            plugin->setTransport (transport);
            ASSERT_TRUE (passesUntouched (input, size)) << "round " << round;
            // The transport moves on by exactly the block just processed, so the position the next
            // block sees follows on without a jump even as sizes change.
            advanceTransport (transport, size, rate);
        }
    }

    // A block longer than the prepared one is refused before it reaches the plug-in.
    juce::AudioBuffer<float> oversized (2, largest + 1);
    // One sample past the prepared maximum: the host side reports failure instead of calling the
    // plug-in.
    EXPECT_FALSE (plugin->process (oversized.getArrayOfWritePointers(), 2, largest + 1));
}

TEST_P (PluginHostFormat, HandsBackNonFiniteAndExtremeSamplesUntouched)
{
    ASSERT_TRUE (plugin->prepare (44100.0, 512));
    auto transport = runningTransport (120.0);

    const float specials[] = {
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 1.0e30f, -0.0f, 0.0f, 1.0f,
    };
    juce::AudioBuffer<float> input (2, 512);
    for (int block = 0; block < 40; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                input.setSample (ch, i, specials[(size_t) (i + block + ch) % std::size (specials)]);
        plugin->setTransport (transport);
        ASSERT_TRUE (passesUntouched (input, 512)) << "block " << block;
        advanceTransport (transport, 512, 44100.0);
    }
}

TEST_P (PluginHostFormat, SavesOneBlockOf13152Bytes)
{
    // Checked before and after prepare, so the block's size does not depend on the instance having
    // been prepared.
    EXPECT_EQ (state().getSize(), (size_t) PRESET_SIZE);
    ASSERT_TRUE (plugin->prepare (44100.0, 512));
    EXPECT_EQ (state().getSize(), (size_t) PRESET_SIZE);
}

TEST_P (PluginHostFormat, ALegacyBlockRestoresOnlyItsFirst664Bytes)
{
    ASSERT_TRUE (plugin->prepare (44100.0, 512));
    const auto saved = state();
    ASSERT_EQ (saved.getSize(), (size_t) PRESET_SIZE);

    // An old project's block: the first 664 bytes, in a buffer of exactly that size,
    // here choosing linear interpolation.
    juce::MemoryBlock legacy (saved.getData(), (size_t) PRESET_LEGACY_SIZE);
    legacy[INTERPOLATION_OFFSET] = LINEAR_INTERPOLATION;
    // The saved value must differ first; otherwise finding linear interpolation afterwards would
    // prove nothing.
    ASSERT_NE (saved[INTERPOLATION_OFFSET], LINEAR_INTERPOLATION);

    plugin->setState (legacy.getData(), (int) legacy.getSize());
    auto later = state();
    EXPECT_EQ (later[INTERPOLATION_OFFSET], LINEAR_INTERPOLATION);
    // Putting the saved byte back lets the comparison check that every other byte, including all
    // those past the legacy prefix, kept its saved value.
    later[INTERPOLATION_OFFSET] = saved[INTERPOLATION_OFFSET];
    EXPECT_TRUE (sameApartFromIdentity (later, saved));
}

TEST_P (PluginHostFormat, BlocksOfOtherSizesChangeNothing)
{
    ASSERT_TRUE (plugin->prepare (44100.0, 512));
    const auto saved = state();

    // One byte either side of the legacy and full sizes the test names give (664 and 13152), two
    // tiny blocks, and 26304, which is twice 13152.
    for (const int size : { 1, 8, 663, 665, 13151, 13153, 26304 })
    {
        juce::MemoryBlock wrong ((size_t) size, false);
        // A nonzero fill, so any wrongly accepted block would show up in the saved state.
        wrong.fillWith (0x5A);
        plugin->setState (wrong.getData(), size);
        EXPECT_TRUE (sameApartFromIdentity (state(), saved)) << size << " bytes";
    }

    // While a whole block is taken.
    auto whole = saved;
    // A full-size block with the same patched byte must be taken. This shows the refusals above
    // come from the size and not from setState ignoring everything.
    whole[INTERPOLATION_OFFSET] = LINEAR_INTERPOLATION;
    plugin->setState (whole.getData(), (int) whole.getSize());
    EXPECT_TRUE (sameApartFromIdentity (state(), whole));
}

TEST_P (PluginHostFormat, OpensAndClosesItsEditorInAHostWindow)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    ASSERT_TRUE (plugin->prepare (44100.0, 512));
    ASSERT_TRUE (plugin->openEditor());
    EXPECT_TRUE (plugin->isEditorOpen());

    // The editor runs while the audio goes on.
    juce::AudioBuffer<float> input (2, 512);
    input.clear();
    for (int block = 0; block < 10; ++block)
    {
        // 20 ms of message loop per block lets the editor handle its events between blocks of
        // audio.
        runMessageLoopFor (20);
        EXPECT_TRUE (passesUntouched (input, 512));
    }

    plugin->closeEditor();
    EXPECT_FALSE (plugin->isEditorOpen());
    // Reopening after a close must succeed again.
    EXPECT_TRUE (plugin->openEditor());
    plugin->closeEditor();
}

// PrintTo above makes gtest show each case by its format label rather than as raw bytes.
INSTANTIATE_TEST_SUITE_P (PluginHost, PluginHostFormat, ::testing::ValuesIn (FORMAT_CASES), caseName);
