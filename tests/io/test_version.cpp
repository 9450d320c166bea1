// --version: the version of the one place in the build agrees with the
// program's own texts, and the arithmetic line tells the truth about the
// processor the test runs on.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "engine/pairs.h"
#include "io/options.h"
#include "io/version.h"
#include "partikum_version.h"

using namespace partikum;

namespace {

std::string captured(void (*write)(FILE*)) {
    char buf[4096] = {};
    FILE* f = fmemopen(buf, sizeof buf - 1, "w");
    write(f);
    std::fclose(f);
    return buf;
}

TEST(Version, OnePlace) {
    // "2025.09" is the September 2025 of the texts: "PARTIKUM 09/2025"
    std::smatch m;
    const std::string v = PARTIKUM_VERSION;
    ASSERT_TRUE(std::regex_match(v, m, std::regex("([0-9]{4})\\.([0-9]{2})"))) << v;
    EXPECT_EQ(std::string(PARTIKUM_RELEASE), m[2].str() + "/" + m[1].str());
    const std::string usage = captured([](FILE* f) { print_usage(f, 10); });
    EXPECT_EQ(usage.rfind(std::string("PARTIKUM ") + PARTIKUM_RELEASE + " options", 0), 0u) << usage;
}

TEST(Version, NamesTheArithmetic) {
    const std::string text = captured([](FILE* f) { print_version(f, "partikum"); });
    EXPECT_EQ(text.rfind(std::string("partikum ") + PARTIKUM_VERSION + " (PARTIKUM " + PARTIKUM_RELEASE + ")\n", 0),
              0u)
        << text;
    EXPECT_NE(text.find("\narithmetic: "), std::string::npos) << text;
    // the licence, as the About box and the LICENSE file give it
    EXPECT_NE(text.find(std::string("\n") + LICENCE_LINE + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.rfind('\n', text.size() - 2) + 1, text.find(LICENCE_LINE)) << "not the last line: " << text;
    EXPECT_NE(std::string(LICENCE_LINE).find("MIT licence"), std::string::npos);
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // the loops in use on this very processor
    EXPECT_EQ(text.find("AVX2 and FMA loops in use") != std::string::npos, cpu_avx2() && cpu_fma()) << text;
    EXPECT_EQ(text.find("no AVX2") != std::string::npos, !cpu_avx2()) << text;
#endif
}

}  // namespace
