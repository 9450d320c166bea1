// Where the program finds its HTML manual and its window icon.
#include "io/manual.h"

#include <limits.h>
#include <unistd.h>

namespace partikum {

namespace {

// The folder part of an absolute path ("/usr/bin/partikum" -> "/usr/bin",
// "/partikum" -> ""), so that "folder + '/' + name" is a path again.
std::string folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string executable_path() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    buf[n] = '\0';
    return buf;
}

std::vector<std::string> manual_candidates(const std::string& exe, const std::string& cwd) {
    std::vector<std::string> places;
    if (!exe.empty() && exe[0] == '/') {
        const std::string bin = folder(exe);
        places.push_back(folder(bin) + "/share/partikum/" + MANUAL);  // installed: <prefix>/bin -> <prefix>/share
        places.push_back(bin + "/" + MANUAL);                         // the build tree
    }
    places.push_back(cwd.empty() ? std::string(MANUAL) : (cwd == "/" ? "" : cwd) + "/" + MANUAL);
    return places;
}

std::vector<std::string> manual_candidates() {
    char buf[PATH_MAX];
    const std::string cwd = getcwd(buf, sizeof buf) ? buf : "";
    return manual_candidates(executable_path(), cwd);
}

std::vector<std::string> icon_candidates() {
    const std::string exe = executable_path();
    if (exe.empty()) return {};
    const std::string bin = folder(exe);
    return {folder(bin) + "/share/icons/hicolor/48x48/apps/partikum.png", bin + "/data/icons/48x48/partikum.png"};
}

std::string missing_manual_message(const std::vector<std::string>& tried, const char* address) {
    std::string text = std::string("Missing manual \"") + MANUAL + "\".\nLooked for it as\n";
    for (const std::string& path : tried) text += "  " + path + "\n";
    text += "Run PARTIKUM from the directory where\nit has been installed, or download it from\n";
    text += address;
    text += ".";
    return text;
}

}  // namespace partikum
