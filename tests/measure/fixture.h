// Common set-up of the measurement tests: a fresh program state, a fixed
// seed, and a scratch directory as working directory for the files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/controls.h"
#include "model/random.h"
#include "io/reset.h"

namespace partikum_test {

// Google Test runs SetUp before and TearDown after each test body, so relative file names in a
// test land in its own scratch directory.
class Measure : public ::testing::Test {
protected:
    void SetUp() override {
        partikum::reset_state();
        partikum::rndinit(0, 12345);
        // mkdtemp replaces the X's in place, so this must be a writable array, and dir points into
        // it.
        char tmpl[] = "/tmp/partikum-measure-XXXXXX";
        char* dir = mkdtemp(tmpl);
        ASSERT_NE(dir, nullptr);
        scratch = dir;
        // Taken before the chdir, since TearDown returns to this path.
        char* here = getcwd(old, sizeof old);
        ASSERT_NE(here, nullptr);
        ASSERT_EQ(chdir(scratch.c_str()), 0);
    }
    void TearDown() override {
        if (chdir(old) != 0) ADD_FAILURE() << "cannot return to " << old;
        // Without write permission on a directory, rm could not delete its entries.
        std::string cmd = "chmod -R u+w " + scratch + " && rm -rf " + scratch;
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot remove " << scratch;
    }
    std::string scratch;
    char old[4096];
};

// A file that cannot be opened gives an empty vector, just as an empty file does.
inline std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string s;
    while (std::getline(in, s)) lines.push_back(s);
    return lines;
}

inline std::string read_all(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline bool exists(const std::string& path) { return std::ifstream(path).good(); }

// Splits at one separator character.
inline std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last field has no separator after it: "a,,b," gives "a", "", "b", "", and an empty
    // string gives one empty field.
    out.push_back(cur);
    return out;
}

}  // namespace partikum_test
