// A short, repeatable run of the state-block fuzz target inside `make test`: the seed
// corpus, then seeded random inputs of every kind of length, including mutated seeds.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
void endFuzzWorld();

TEST (StateFuzzReplay, SeedCorpusAndRandomInputsNeverCrash)
{
    // Initialisation takes null argc and argv and must report 0 before any input is fed; the guard
    // below calls endFuzzWorld when the test leaves scope, even when an ASSERT returns early.
    ASSERT_EQ (LLVMFuzzerInitialize (nullptr, nullptr), 0);
    struct TEND_WORLD
    {
        ~TEND_WORLD() { endFuzzWorld(); }
    } end_world;

    // Each corpus file is first run unchanged, then kept so that the even rounds can mutate it.
    std::vector<juce::MemoryBlock> seeds;
    for (auto& file : juce::File (TRELVIK_FUZZ_CORPUS)
                          .findChildFiles (juce::File::findFiles, false))
    {
        juce::MemoryBlock block;
        ASSERT_TRUE (file.loadFileAsData (block));
        LLVMFuzzerTestOneInput (static_cast<const uint8_t*> (block.getData()), block.getSize());
        seeds.push_back (block);
    }
    // An empty corpus must fail here, because the even rounds pick a seed modulo the number of
    // seeds.
    ASSERT_FALSE (seeds.empty());

    // The fixed seed makes every run feed the same 300 inputs.
    juce::Random random (1310);
    // The lengths sit on and beside 664 and 13152, the two sizes a state block may have.
    const size_t lengths[] = { 0, 1, 663, 664, 665, 13151, 13152, 13153, 20000 };
    for (int round = 0; round < 300; ++round)
    {
        std::vector<uint8_t> input;
        // Even rounds overwrite up to 16 random bytes of seed round / 2; odd rounds fill a length
        // picked as round / 2 modulo 9, so round 7 gives index 3 and 664 random bytes.
        if (round % 2 == 0)
        {
            const auto& seed = seeds[(size_t) round / 2 % seeds.size()];
            const auto* bytes = static_cast<const uint8_t*> (seed.getData());
            input.assign (bytes, bytes + seed.getSize());
            for (int flips = 0; flips < 16 && ! input.empty(); ++flips)
                input[(size_t) random.nextInt ((int) input.size())] = (uint8_t) random.nextInt (256);
        }
        else
        {
            input.resize (lengths[(size_t) round / 2 % std::size (lengths)]);
            for (auto& byte : input)
                byte = (uint8_t) random.nextInt (256);
        }
        LLVMFuzzerTestOneInput (input.data(), input.size());
    }
    // The test passes when no input crashed or hung the target.
    SUCCEED();
}
