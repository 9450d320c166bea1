// Where the program finds its manual: the installation's share/partikum
// first, then the program's own folder (the build tree), then the working
// directory; the alert names every place tried. The window icon likewise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/manual.h"

using namespace partikum;

namespace {

TEST(Manual, PlacesInOrder) {
    struct Case {
        const char* exe;
        const char* cwd;
        std::vector<std::string> places;
    } cases[] = {
        // installed: <prefix>/bin/partikum -> <prefix>/share/partikum
        {"/usr/bin/partikum", "/home/student",
         {"/usr/share/partikum/partikum.html", "/usr/bin/partikum.html", "/home/student/partikum.html"}},
        {"/usr/local/bin/partikum", "/tmp",
         {"/usr/local/share/partikum/partikum.html", "/usr/local/bin/partikum.html", "/tmp/partikum.html"}},
        // a build folder, started from the root directory
        {"/home/t/partikum/build/partikum", "/",
         {"/home/t/partikum/share/partikum/partikum.html", "/home/t/partikum/build/partikum.html", "/partikum.html"}},
        // a program in the root directory
        {"/partikum", "/x", {"/share/partikum/partikum.html", "/partikum.html", "/x/partikum.html"}},
        // nothing known about the program or the working directory
        {"", "", {"partikum.html"}},
        {"partikum", "/w", {"/w/partikum.html"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exe) + " in " + c.cwd);
        EXPECT_EQ(manual_candidates(c.exe, c.cwd), c.places);
    }
}

TEST(Manual, RunningProgram) {
    // the test program itself, found from /proc/self/exe
    const std::string exe = executable_path();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe[0], '/');
    EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "test_io");
    const std::vector<std::string> places = manual_candidates();
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[1], exe.substr(0, exe.rfind('/')) + "/partikum.html");
    // the window icon: the installation's hicolor theme, then the build's rendering
    const std::string bin = exe.substr(0, exe.rfind('/'));
    const std::vector<std::string> icons = icon_candidates();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0], bin.substr(0, bin.rfind('/')) + "/share/icons/hicolor/48x48/apps/partikum.png");
    EXPECT_EQ(icons[1], bin + "/data/icons/48x48/partikum.png");
}

TEST(Manual, AlertNamesEveryPlace) {
    const std::vector<std::string> tried = {"/usr/share/partikum/partikum.html", "/usr/bin/partikum.html",
                                            "/home/s/partikum.html"};
    const std::string text = missing_manual_message(tried, "https://example.org/get");
    EXPECT_EQ(text.rfind("Missing manual \"partikum.html\".\n", 0), 0u) << text;
    for (const std::string& path : tried) EXPECT_NE(text.find("  " + path + "\n"), std::string::npos) << path;
    EXPECT_NE(text.find("download it from\nhttps://example.org/get."), std::string::npos) << text;
}

}  // namespace
