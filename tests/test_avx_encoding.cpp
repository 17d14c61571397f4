// AVX kernels hold no legacy SSE instruction. Where a function uses 256-bit registers, a
// legacy-encoded SSE instruction (the relaxed accesses' moves, inlined into the kernel)
// runs with the upper halves in use, which current Intel cores make very expensive. Both
// plug-in builds are disassembled with binutils' objdump, function by function.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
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

    static const std::regex header (R"(^[0-9a-f]+ <(.*)>:$)");
    static const std::regex instruction (R"(^\s+[0-9a-f]+:\s+(\S+)\s*(.*)$)");
    TFUNCTION_CODE* current = nullptr;
    std::string line;
    char buffer[4096];
    while (fgets (buffer, sizeof buffer, pipe.get()) != nullptr)
    {
        line = buffer;
        if (! line.empty() && line.back() == '\n')
            line.pop_back();
        std::smatch m;
        if (std::regex_match (line, m, header))
            current = &functions[m[1].str()];
        else if (current != nullptr && std::regex_match (line, m, instruction))
        {
            const std::string mnemonic = m[1].str(), operands = m[2].str();
            if (operands.find ("%ymm") != std::string::npos || operands.find ("%zmm") != std::string::npos)
                current->wide = true;
            // Every VEX or EVEX instruction on vector registers is spelled with a leading v.
            if (operands.find ("%xmm") != std::string::npos && mnemonic[0] != 'v')
                current->legacy.push_back (mnemonic + " " + operands);
        }
    }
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
