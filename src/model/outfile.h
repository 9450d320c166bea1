// Output files that are replaced whole, never rewritten in place.
//
// Every file the program writes (configurations, the protocol and its CSV
// files, tables, exports) goes first to a temporary file in the directory of
// its final name. Only when everything has been written, flushed and
// synchronised to the disk is the temporary renamed over the old file, in one
// step of the file system. An interruption (kill, power cut) or a full disk
// therefore leaves the old file as it was or the new one complete, never a
// cut or empty file; on any error the temporary is removed and the old file
// stays. Continuing a file (the protocol's later measurements) copies the old
// contents into the temporary first: old or new, never half.
//
// A name that is a symbolic link is followed (the file it points to is
// replaced, the link stays); a name that is no regular file (a device such
// as /dev/null or /dev/full, a pipe) is written directly, since it cannot be
// replaced by renaming. Such a target is opened without waiting: a pipe
// nobody reads is refused at once instead of blocking the program. A
// write-protected file is the user's protection, as for a shell redirect:
// it is refused, not replaced (also for root, who could).
//
// The temporary has a short name of fixed length (".partikum-XXXXXX"), so it
// fits wherever the final name fits.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace partikum {

// The longest file name (one component of a path) the usual file systems
// take, and the longest suffix the program adds to a protocol name
// ("-lammps.table", "-CRDP<k>.csv" up to k = 999999).
constexpr size_t FILE_NAME_MAX = 255;
constexpr size_t NAME_SUFFIX_MAX = 15;
// The longest protocol name: every file written under it then has a name
// the file system takes, and the name with any suffix fits files.name.
constexpr size_t PROTOCOL_NAME_MAX = FILE_NAME_MAX - NAME_SUFFIX_MAX;

struct outfile_s {
    std::FILE* fp = nullptr;  // where to write, while open
    std::string path;          // the final name
    std::string target;        // the file that is replaced (the link followed)
    std::string tmp;           // the temporary; empty when written directly
    int err = 0;               // errno of the first failure, 0 if none
    bool refused = false;      // the target itself refused (protected, a pipe nobody reads)
};

// Opens `path` for writing through a temporary. With `append` the present
// contents of the file (if there is one) are copied first. Returns false,
// with o.err set and nothing left behind, when the temporary cannot be made
// (no such directory, no permission, a name too long).
bool out_open(outfile_s& o, const char* path, bool append = false);

// Flushes, synchronises and closes the temporary. False (o.err set, the
// temporary removed, the old file untouched) when anything written was lost.
bool out_finish(outfile_s& o);

// Renames a finished temporary over the old file. False (o.err set, the
// temporary removed) when that fails.
bool out_rename(outfile_s& o);

// out_finish and out_rename: the usual end of one file.
bool out_commit(outfile_s& o);

// Gives the file up: the temporary is removed, the old file stays.
void out_discard(outfile_s& o);

// The reason of a failure, for a message.
const char* out_reason(const outfile_s& o);

// The advisory lock that makes one writer at a time of the files in one
// folder (a protocol with its CSV companions): held from reading the last
// measurement number to the last rename, so that runs sharing a folder
// queue instead of writing the same number twice. It is an flock on the
// folder itself, so no lock file is left behind and none can go stale: the
// system drops the lock of a killed process. Where the platform has no
// flock (or the folder cannot be opened for it) the lock is empty and
// always taken.
struct out_lock_s {
    int fd = -1;
};

// Takes the lock of the folder of `path` if it is free, without waiting:
// false when another run holds it. Trying again later, and how long, is the
// front end's (the core never waits).
bool out_lock(out_lock_s& l, const char* path);
void out_unlock(out_lock_s& l);

// Test seam: when set, called as each file is finished, with its final
// name; a nonzero result is taken as the errno of a failed write (ENOSPC for
// a full disk), exactly as if flushing the file had failed.
extern int (*out_write_fault)(const char* path);
// Test seam: when set, called just before each finished temporary is renamed
// over its file (a test ends the process there, as a kill would).
extern void (*out_before_rename)(const char* path);

}  // namespace partikum
