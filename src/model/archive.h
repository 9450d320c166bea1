// One pass over a module's state for an exact checkpoint (io/checkpoint.h).
//
// Every module whose state carries history that later steps depend on (the
// particles, the random generator, the thermostat and barostat variables,
// the neighbour lists in their build order, the recording's sums) has an
// `..._archive(archive_s&)` function that names its variables once; the
// same function writes them (saving) and reads them back (loading), so the
// two directions cannot drift apart. Values are copied as their bytes, so
// a number comes back exactly as it was; pointers are never written, only
// what they stand for (names as text, a chosen function as a flag).
//
// Reading never goes past the data: a short or inconsistent checkpoint sets
// `failed` and gives zeros, and the reader throws the state away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace partikum {

struct archive_s {
    bool saving = true;
    std::string data;   // the bytes written, or those being read
    size_t pos = 0;     // read position
    bool failed = false;

    void bytes(void* p, size_t n) {
        if (saving) {
            data.append(static_cast<const char*>(p), n);
            return;
        }
        if (failed || data.size() - pos < n) {
            failed = true;
            std::memset(p, 0, n);
            return;
        }
        std::memcpy(p, data.data() + pos, n);
        pos += n;
    }
    template <class T>
    void pod(T& x) {
        static_assert(std::is_trivially_copyable<T>::value, "a value copied as its bytes");
        bytes(&x, sizeof x);
    }
    template <class T>
    void array(T* p, size_t n) {
        static_assert(std::is_trivially_copyable<T>::value, "values copied as their bytes");
        bytes(p, n * sizeof(T));
    }
    // A vector; on reading, one longer than `limit` elements fails.
    template <class T>
    void vec(std::vector<T>& v, size_t limit = size_t(1) << 28) {
        static_assert(std::is_trivially_copyable<T>::value, "values copied as their bytes");
        uint64_t n = v.size();
        pod(n);
        if (!saving) {
            if (failed || n > limit || n > (data.size() - pos) / sizeof(T)) {
                failed = true;
                return;
            }
            v.resize(static_cast<size_t>(n));
        }
        if (n) bytes(v.data(), static_cast<size_t>(n) * sizeof(T));
    }
    // A whole number that must lie in lo ... hi when read.
    void bounded(int& x, int lo, int hi) {
        pod(x);
        if (!saving && (x < lo || x > hi)) {
            failed = true;
            x = lo;
        }
    }
    // A constant string (a quantity's name, a label): its text; read back as
    // a string that lives as long as the program (the registry keeps names
    // as pointers and compares them as text).
    void name(const char*& s) {
        int32_t n = s ? static_cast<int32_t>(std::strlen(s)) : -1;
        pod(n);
        if (saving) {
            if (n > 0) data.append(s, static_cast<size_t>(n));
            return;
        }
        if (n < 0 || failed) {
            s = nullptr;
            return;
        }
        if (static_cast<size_t>(n) > data.size() - pos) {
            failed = true;
            s = nullptr;
            return;
        }
        s = intern(std::string(data, pos, static_cast<size_t>(n)));
        pos += static_cast<size_t>(n);
    }
    static const char* intern(const std::string& text) {
        static std::set<std::string> names;  // nodes never move: their text stays put
        return names.insert(text).first->c_str();
    }
};

}  // namespace partikum
