/*
 * Splits a path at its last slash and makes the folder part absolute, through the file system or
 * else by joining text.
 */
#include "model/paths.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace partikum {

const char* base_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

std::string folder_of(const char* path) {
    const char* base = base_name(path);
    // Still ends in its slash; the loop strips it but keeps a lone "/", the root.
    std::string folder(path, static_cast<size_t>(base - path));
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) folder = ".";
    char resolved[PATH_MAX];
    // Fails for a folder that does not exist; the name is then completed as text, with links and
    // ".." left in.
    if (realpath(folder.c_str(), resolved)) return resolved;
    if (folder[0] == '/') return folder;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return folder;
    return std::string(cwd) + "/" + folder;
}

}  // namespace partikum
