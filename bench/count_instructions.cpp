// Counts the instructions that a program executes between two stops of its
// own, by stepping through them one at a time: how scripts/benchmark-cpu
// finds the evaluator's operations per point on a machine whose counters a
// virtual machine hides, at every instruction set (valgrind runs no AVX-512).
//
//   orv_count_instructions OUTPUT PROGRAM [ARGUMENTS...]
//
// PROGRAM stops itself with SIGSTOP before the work to count and again after
// it (orv_cpu_throughput --trace). OUTPUT gets one line "ADDRESS COUNT" per
// instruction executed in PROGRAM's own file, the address as the file's
// disassembly shows it (hexadecimal), then "outside COUNT PATH" for those of
// each other mapping (the C library, oneTBB). Only the thread that stopped
// is followed. PROGRAM's own output passes through.

#include <sched.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Mapping {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    // What to subtract from an address in it to get the file's address: the
    // start less the offset in the file, whose executable segments the
    // linker places at addresses equal to their offsets.
    std::uint64_t bias = 0;
    std::string path;
};

std::vector<Mapping> readExecutableMappings(pid_t pid)
{
    std::vector<Mapping> mappings;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions >> offset >> device >> inode;
        std::getline(fields >> std::ws, path);
        if (permissions.size() < 3 || permissions[2] != 'x')
            continue;
        Mapping mapping;
        const std::size_t dash = range.find('-');
        mapping.start = std::stoull(range.substr(0, dash), nullptr, 16);
        mapping.end = std::stoull(range.substr(dash + 1), nullptr, 16);
        mapping.bias = mapping.start - std::stoull(offset, nullptr, 16);
        mapping.path = path.empty() ? "[anonymous]" : path;
        mappings.push_back(mapping);
    }
    return mappings;
}

std::string readExecutablePath(pid_t pid)
{
    std::vector<char> buffer(4096);
    const ssize_t length =
        readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), buffer.data(), buffer.size() - 1);
    return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length)) : std::string();
}

// Waits for the traced child's next stop; false when it ended instead.
bool waitForStop(pid_t child, int& signal)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
        return false;
    signal = WSTOPSIG(status);
    return true;
}

int fail(const char* what, pid_t child)
{
    std::fprintf(stderr, "orv_count_instructions: %s\n", what);
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 1;
    }
    // The tracer and the program on one CPU: each step wakes the other side,
    // which on a virtual machine costs several times more across CPUs.
    const int cpu = sched_getcpu();
    if (cpu >= 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    const pid_t child = fork();
    if (child < 0)
        return fail("cannot fork", 0);
    if (child == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }
    int signal = 0;
    // The stop at the exec, then the program's first stop of its own.
    if (!waitForStop(child, signal) || signal != SIGTRAP)
        return fail("the program did not start", child);
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_EXITKILL);
    do {
        ptrace(PTRACE_CONT, child, nullptr, signal == SIGTRAP ? 0 : signal);
        if (!waitForStop(child, signal))
            return fail("the program ended before it stopped itself", 0);
    } while (signal != SIGSTOP);

    const std::string executable = readExecutablePath(child);
    const std::vector<Mapping> mappings = readExecutableMappings(child);
    std::unordered_map<std::uint64_t, std::uint64_t> counts;
    std::map<std::string, std::uint64_t> outside;
    const Mapping* last = nullptr;
    for (;;) {
        if (ptrace(PTRACE_SINGLESTEP, child, nullptr, nullptr) != 0 || !waitForStop(child, signal))
            return fail("the program ended before its second stop", 0);
        if (signal == SIGSTOP)
            break;
        if (signal != SIGTRAP)
            return fail("the program got a signal while counted", child);
        user_regs_struct registers{};
        ptrace(PTRACE_GETREGS, child, nullptr, &registers);
        const std::uint64_t address = registers.rip;
        if (last == nullptr || address < last->start || address >= last->end) {
            last = nullptr;
            for (const Mapping& mapping : mappings) {
                if (address >= mapping.start && address < mapping.end)
                    last = &mapping;
            }
        }
        if (last != nullptr && last->path == executable)
            ++counts[address - last->bias];
        else
            ++outside[last != nullptr ? last->path : std::string("[unmapped]")];
    }
    ptrace(PTRACE_CONT, child, nullptr, 0);
    int status = 0;
    waitpid(child, &status, 0);

    std::FILE* output = std::fopen(argv[1], "w");
    if (output == nullptr)
        return fail("cannot write the output", 0);
    std::map<std::uint64_t, std::uint64_t> sorted(counts.begin(), counts.end());
    for (const auto& [address, count] : sorted)
        std::fprintf(output, "%llx %llu\n", static_cast<unsigned long long>(address),
                     static_cast<unsigned long long>(count));
    for (const auto& [path, count] : outside)
        std::fprintf(output, "outside %llu %s\n", static_cast<unsigned long long>(count), path.c_str());
    const bool written = std::fclose(output) == 0;
    if (!written)
        return fail("cannot write the output", 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
