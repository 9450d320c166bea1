// Fuzz target: the program-option parser. The input is split at newlines
// into an argument vector (the first argument is the program path).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "io/options.h"
#include "measure/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words{"partikum"};
    std::string cur;
    for (size_t i = 0; i < size; i++) {
        char c = static_cast<char>(data[i]);
        if (c == '\n') {
            words.push_back(cur);
            cur.clear();
        } else if (c != '\0') {
            cur += c;
        }
    }
    if (!cur.empty()) words.push_back(cur);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    static FILE* sink = std::fopen("/dev/null", "w");
    partikum::startup_s s;
    int rc = partikum::parse_options(static_cast<int>(words.size()), argv.data(), s, sink);
    if (rc == -1 && (s.N < 1 || s.N > 3000 || s.init < 0 || s.init > 16)) __builtin_trap();
    if (rc == -1 && s.protocol.size() > 250) __builtin_trap();
    // an accepted protocol name takes every suffix; a refused value is said
    if (rc == -1 && !s.protocol.empty() && !partikum::protocol_name_fits(s.protocol.c_str())) __builtin_trap();
    for (const auto& p : s.problems)
        if (p.what.empty() || p.fallback.empty()) __builtin_trap();
    return 0;
}
