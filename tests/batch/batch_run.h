// The headless runner as a test sees it: a fresh empty working directory per
// test, partikum-batch run there with its standard output and error caught.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

class Batch : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/partikum-batch-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

    // Runs partikum-batch with `args` in the test directory; returns the exit
    // status, standard output in `out` and standard error in `err`.
    int batch(const std::string& args, std::string sub = "") { return shell(runner() + " " + args, sub); }
    // The runner under test: this build's, or another build's of the same
    // sources (the WebAssembly runner under node) named by PARTIKUM_RUNNER.
    static std::string runner() {
        const char* other = std::getenv("PARTIKUM_RUNNER");
        return other && *other ? other : PARTIKUM_BATCH;
    }
    // Any command line in the test directory, caught the same way.
    int shell(const std::string& command, std::string sub = "") {
        std::string wd = dir + (sub.empty() ? "" : "/" + sub);
        std::string cmd = "cd " + wd + " && " + command + " >out.txt 2>err.txt";
        int rc = std::system(cmd.c_str());
        out = read(wd + "/out.txt");
        err = read(wd + "/err.txt");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool exists(const std::string& name) { return access((dir + "/" + name).c_str(), F_OK) == 0; }

    std::string dir, out, err;
};
