// The threads of the pair loops (see threads.h).
#include "engine/threads.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace partikum {

int threads = 0;

void set_threads(int k) { threads = k < 0 ? 0 : k > THREADS_MAX ? THREADS_MAX : k; }

int threads_available() {
#ifdef _OPENMP
    return omp_get_num_procs();
#else
    return 1;
#endif
}

}  // namespace partikum
