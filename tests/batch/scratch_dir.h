// A test that works in a fresh scratch directory of its own: made under /tmp
// and entered before the test, left and removed after it, so files written
// by the test never meet those of another.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

class InScratchDir : public ::testing::Test {
protected:
    // `prefix` names the directory, e.g. "partikum-rel" for /tmp/partikum-rel-XXXXXX.
    void enter_scratch_dir(const std::string& prefix) {
        std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
        ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
        dir = tmpl;
        ASSERT_NE(getcwd(old, sizeof old), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void leave_scratch_dir() {
        if (dir.empty()) return;
        if (chdir(old) != 0) ADD_FAILURE() << "cannot return to " << old;
        std::system(("rm -rf " + dir).c_str());
    }
    std::string dir;
    char old[4096] = "";
};
