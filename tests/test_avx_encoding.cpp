// AVX kernels hold no legacy SSE instruction. Where a function uses 256-bit registers, a
// legacy-encoded SSE instruction (the relaxed accesses' moves, inlined into the kernel)
// runs with the upper halves in use, which current Intel cores make very expensive. Both
// plug-in builds are disassembled with binutils' objdump, function by function.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace
{
struct TFUNCTION_CODE
{
    bool wide = false;                      // uses a ymm or zmm register
    std::vector<std::string> legacy;        // legacy SSE instructions, as objdump prints them
};

// Runs objdump on `path`; the functions by their demangled names.
std::map<std::string, TFUNCTION_CODE> disassemble (const std::string& path, bool& ran)
{
    std::map<std::string, TFUNCTION_CODE> functions;
    const std::string command = "objdump -d -C --no-show-raw-insn '" + path + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*) (FILE*)> pipe (popen (command.c_str(), "r"), pclose);
    ran = pipe != nullptr;
    if (pipe == nullptr)
        return functions;

    TFUNCTION_CODE* current = nullptr;
    char* buffer = nullptr;   // getline: demangled names can be longer than any fixed buffer
    size_t capacity = 0;
    ssize_t length = 0;
    while ((length = getline (&buffer, &capacity, pipe.get())) > 0)
    {
        std::string_view line (buffer, (size_t) length);
        while (! line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix (1);
        if (line.empty())
            continue;
        // "0000000000125 <name>:" opens a function; "  125a3:\tmnemonic operands" is one of its instructions.
        if (line.front() != ' ')
        {
            const auto open = line.find (" <");
            current = open != std::string_view::npos && line.size() > open + 4 && line.substr (line.size() - 2) == ">:"
                          ? &functions[std::string (line.substr (open + 2, line.size() - open - 4))]
                          : nullptr;
            continue;
        }
        const auto colon = line.find (":\t");
        if (current == nullptr || colon == std::string_view::npos)
            continue;
        auto rest = line.substr (colon + 2);
        const auto space = rest.find_first_of (" \t");
        const std::string_view mnemonic = rest.substr (0, space);
        const std::string_view operands = space == std::string_view::npos ? std::string_view() : rest.substr (space + 1);
        if (mnemonic.empty())
            continue;
        if (operands.find ("%ymm") != std::string_view::npos || operands.find ("%zmm") != std::string_view::npos)
            current->wide = true;
        // Every VEX or EVEX instruction on vector registers is spelled with a leading v.
        if (operands.find ("%xmm") != std::string_view::npos && mnemonic.front() != 'v')
            current->legacy.push_back (std::string (mnemonic) + " " + std::string (operands));
    }
    free (buffer);
    ran = pclose (pipe.release()) == 0;
    return functions;
}

struct TBUILD
{
    const char* name;
    std::string path;
};

TEST (AvxEncoding, NoFunctionThatUses256BitRegistersHoldsALegacySseInstruction)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer builds take the compiler's builtins for relaxed accesses; the release builds are the ones checked";
#endif
    const TBUILD builds[] = {
        { "VST3", std::string (TRELVIK_VST3_PATH) + "/Contents/x86_64-linux/Trelvik_Pro.so" },
        { "VST 2", TRELVIK_VST2_PATH },
    };
    for (const auto& build : builds)
    {
        SCOPED_TRACE (build.name);
        bool ran = false;
        const auto functions = disassemble (build.path, ran);
        ASSERT_TRUE (ran) << "objdump could not read " << build.path;

        std::set<std::string> wide;
        for (const auto& [name, code] : functions)
        {
            if (! code.wide)
                continue;
            wide.insert (name);
            EXPECT_TRUE (code.legacy.empty()) << name << " uses 256-bit registers and holds "
                                              << code.legacy.size() << " legacy SSE instruction(s), the first: "
                                              << code.legacy.front();
        }
        // The check has something to check: the kernels that take relaxed accesses are there.
        for (const char* kernel : { "trackTruePeakAvx", "runAvx" })
        {
            bool found = false;
            for (const auto& name : wide)
                found = found || name.find (kernel) != std::string::npos;
            EXPECT_TRUE (found) << kernel << " not found among the " << wide.size() << " functions using 256-bit registers";
        }
    }
}
} // namespace
