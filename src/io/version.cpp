// What `--version` tells.
#include "io/version.h"

#include <cstring>

#include "engine/pairs.h"
#include "partikum_version.h"

namespace partikum {

// Composes the version text and answers --help and --version. help_or_version scans the arguments
// and calls either the caller's usage function or print_version, which takes its second line from
// arithmetic_kind. The architecture is settled when the program is compiled; only the x86-64
// branch also asks the processor at run time.
void arithmetic_kind(char* buf, std::size_t size) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // Built for plain x86-64 (SSE2 doubles, two pairs at a time); the loops
    // for 256-bit vectors are compiled beside them and chosen at start-up.
    const char* here = cpu_avx2() ? (cpu_fma() ? "AVX2 and FMA loops in use on this processor"
                                               : "AVX2 loops in use on this processor (no FMA)")
                                  : "this processor has no AVX2: the SSE2 loops are used";
    std::snprintf(buf, size, "arithmetic: double precision, built for x86-64 (SSE2) with AVX2/FMA loops; %s", here);
#elif defined(__aarch64__)
    std::snprintf(buf, size, "arithmetic: double precision, built for AArch64 (NEON, two pairs at a time)");
#else
    std::snprintf(buf, size, "arithmetic: double precision, portable loops (two pairs at a time)");
#endif
}

const char* const LICENCE_LINE = "Released under the MIT licence: free to use, change and pass on, without warranty.";

void print_version(FILE* out, const char* program) {
    char kind[192];
    arithmetic_kind(kind, sizeof kind);
    std::fprintf(out, "%s %s (PARTIKUM %s)\n%s\n%s\n", program, PARTIKUM_VERSION, PARTIKUM_RELEASE, kind, LICENCE_LINE);
}

void print_help_version_options(FILE* out) {
    std::fputs("  --help     this text, on standard output\n"
               "  --version  the version and the processor kind of the arithmetic\n",
               out);
}

int help_or_version(int argc, char** argv, const char* program, void (*usage)(FILE* out)) {
    // argv[0] is skipped, and the first match wins: "--version --help" prints only the version.
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--help")) {
            usage(stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--version")) {
            print_version(stdout, program);
            return 0;
        }
    }
    return -1;
}

}  // namespace partikum
