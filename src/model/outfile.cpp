// Output files replaced whole: temporary, flush, fsync, rename.
#include "model/outfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if !defined(__EMSCRIPTEN__)
#include <sys/file.h>
#define PARTIKUM_HAVE_FLOCK 1
#else
#include <emscripten.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/paths.h"

namespace partikum {

int (*out_write_fault)(const char* path) = nullptr;
void (*out_before_rename)(const char* path) = nullptr;

namespace {

// The directory part of a name ("." when there is none) and the last component.
std::string dir_of(const std::string& p) {
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

// The file a name stands for: a symbolic link is followed to the file it
// points to (replacing that keeps the link); a dangling link is replaced.
std::string resolve(const std::string& p) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    char buf[PATH_MAX];
    if (realpath(p.c_str(), buf)) return buf;
    return p;
}

// The mode of a new file, 0666 less the process's umask, read once at start
// (reading it means setting it). Compiled to WebAssembly the C library's
// umask is a fixed 0777 (every file would come out mode 0000): under node the
// process's own umask holds, in a browser, which has none, 022.
mode_t initial_file_mode() {
#ifdef __EMSCRIPTEN__
    const mode_t mask = static_cast<mode_t>(EM_ASM_INT({
        return (typeof process !== 'undefined' && process.umask) ? process.umask() : 0x12;
    }));
#else
    const mode_t mask = umask(0);
    umask(mask);
#endif
    return 0666 & ~mask;
}
const mode_t new_file_mode = initial_file_mode();

bool fail(outfile_s& o, int e) {
    if (!o.err) o.err = e ? e : EIO;
    return false;
}

bool refuse(outfile_s& o, int e) {
    o.refused = true;
    return fail(o, e);
}

// A target that is no regular file, opened for writing without waiting for
// a reader; then back to ordinary blocking writes.
bool open_special(outfile_s& o, bool append) {
    int fd = ::open(o.target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : O_TRUNC));
    if (fd < 0) return errno == ENXIO ? refuse(o, ENXIO) : fail(o, errno);
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    o.fp = fdopen(fd, append ? "a" : "w");
    if (!o.fp) {
        int e = errno;
        ::close(fd);
        return fail(o, e);
    }
    return true;
}

// The old contents into the temporary (continuing a file).
bool copy_old(outfile_s& o) {
    std::FILE* in = std::fopen(o.target.c_str(), "rb");
    if (!in) return errno == ENOENT ? true : fail(o, errno);
    char buf[65536];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0)
        if (std::fwrite(buf, 1, n, o.fp) != n) {
            ok = fail(o, errno);
            break;
        }
    if (std::ferror(in)) ok = fail(o, errno);
    std::fclose(in);
    return ok;
}

// Makes the rename itself durable: the directory entry is synchronised too.
void sync_dir(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

}  // namespace

bool out_open(outfile_s& o, const char* path, bool append) {
    o = outfile_s{};
    o.path = path ? path : "";
    if (o.path.empty()) return fail(o, ENOENT);
    o.target = resolve(o.path);
    if (std::strlen(base_name(o.path.c_str())) > FILE_NAME_MAX ||
        std::strlen(base_name(o.target.c_str())) > FILE_NAME_MAX ||
        o.target.size() >= PATH_MAX)
        return fail(o, ENAMETOOLONG);

    struct stat st;
    const bool exists = stat(o.target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        // a device or a pipe: written directly, it cannot be replaced
        if (S_ISDIR(st.st_mode)) return fail(o, EISDIR);
        return open_special(o, append);
    }
    if (exists && ((st.st_mode & 0222) == 0 || access(o.target.c_str(), W_OK) != 0))
        return refuse(o, EACCES);  // write-protected: kept as the user set it

    std::string tmpl = dir_of(o.target) + "/.partikum-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return fail(o, errno);
    o.tmp = name.data();
    // the permissions of the file it replaces, or those of a new file
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        mode = new_file_mode;
    }
    fchmod(fd, mode);
    o.fp = fdopen(fd, "w");
    if (!o.fp) {
        int e = errno;
        ::close(fd);
        out_discard(o);
        return fail(o, e);
    }
    if (append && exists && !copy_old(o)) {
        int e = o.err;
        out_discard(o);
        o.err = e;
        return false;
    }
    return true;
}

bool out_finish(outfile_s& o) {
    if (!o.fp) return o.err == 0 ? true : false;
    bool ok = true;
    if (std::fflush(o.fp) != 0 || std::ferror(o.fp)) ok = fail(o, errno);
    if (ok && out_write_fault) {
        int e = out_write_fault(o.path.c_str());
        if (e) ok = fail(o, e);
    }
    if (ok && !o.tmp.empty() && fsync(fileno(o.fp)) != 0) ok = fail(o, errno);
    if (std::fclose(o.fp) != 0 && ok) ok = fail(o, errno);
    o.fp = nullptr;
    if (!ok && !o.tmp.empty()) {
        std::remove(o.tmp.c_str());
        o.tmp.clear();
    }
    return ok;
}

bool out_rename(outfile_s& o) {
    if (o.err) return false;
    if (o.tmp.empty()) return true;  // written directly
    if (out_before_rename) out_before_rename(o.path.c_str());
    if (std::rename(o.tmp.c_str(), o.target.c_str()) != 0) {
        fail(o, errno);
        std::remove(o.tmp.c_str());
        o.tmp.clear();
        return false;
    }
    o.tmp.clear();
    sync_dir(dir_of(o.target));
    return true;
}

bool out_commit(outfile_s& o) { return out_finish(o) && out_rename(o); }

void out_discard(outfile_s& o) {
    if (o.fp) std::fclose(o.fp);
    o.fp = nullptr;
    if (!o.tmp.empty()) std::remove(o.tmp.c_str());
    o.tmp.clear();
}

const char* out_reason(const outfile_s& o) {
    if (o.refused && o.err == EACCES) return "the file is write-protected and is not replaced";
    if (o.refused && o.err == ENXIO) return "nobody reads from it, nothing is written";
    return o.err ? std::strerror(o.err) : "write error";
}

bool out_lock(out_lock_s& l, const char* path) {
    out_unlock(l);
#ifdef PARTIKUM_HAVE_FLOCK
    const std::string dir = dir_of(resolve(path ? path : ""));
    l.fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (l.fd < 0) return true;  // no folder to lock: the writes will say why they fail
    int rc;
    do rc = flock(l.fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool held = errno == EWOULDBLOCK;  // anything else: no locking here (a file system without it)
        ::close(l.fd);
        l.fd = -1;
        return !held;
    }
#else
    (void)path;
#endif
    return true;
}

void out_unlock(out_lock_s& l) {
    if (l.fd < 0) return;
#ifdef PARTIKUM_HAVE_FLOCK
    flock(l.fd, LOCK_UN);
#endif
    ::close(l.fd);
    l.fd = -1;
}

}  // namespace partikum
