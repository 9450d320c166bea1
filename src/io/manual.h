// Where the program finds the files it installs beside itself: its HTML
// manual "partikum.html" and its window icon.
//
// The manual, in this order:
//   1. <prefix>/share/partikum/ of an installation, where the program is
//      <prefix>/bin/partikum (found from /proc/self/exe, so it works from
//      any working directory and through symbolic links);
//   2. the folder of the program itself: the build copies the manual beside
//      the program it builds;
//   3. the working directory.
#pragma once

#include <string>
#include <vector>

namespace partikum {

// The file name of the manual.
constexpr const char* MANUAL = "partikum.html";

// The absolute path of the running program ("" when the system does not tell).
std::string executable_path();

// The places to try, in order, for the program at `exe` (absolute; "" skips
// the first two) and the working directory `cwd` ("" gives the bare name).
std::vector<std::string> manual_candidates(const std::string& exe, const std::string& cwd);

// The same for the running program in the current working directory.
std::vector<std::string> manual_candidates();

// The window icon (48 x 48 PNG) of the running program: the installation's
// <prefix>/share/icons/hicolor/48x48/apps/partikum.png, then the rendering
// the build makes beside the program.
std::vector<std::string> icon_candidates();

// The alert when no place holds the manual: it names every place tried and
// where the manual can be downloaded (`address`, without the full stop).
std::string missing_manual_message(const std::vector<std::string>& tried, const char* address);

}  // namespace partikum
