// Where a file name lands: the messages about written files name the folder
// in full, since a relative name means the working directory, which the user
// of a window does not see.
#pragma once

#include <string>

namespace partikum {

// The part of `path` after its last '/' (the whole path when there is none).
const char* base_name(const char* path);

// The absolute folder of `path` ("dir/x.csv" -> "/work/dir", "x.csv" -> the
// working directory), symbolic links resolved where the folder exists.
std::string folder_of(const char* path);

}  // namespace partikum
