// partikum-batch: the simulation cycle without a window.
#include <cstdio>

#include "model/reset.h"

int main(int, char**) {
    partikum::reset_state();
    std::fprintf(stderr, "partikum-batch: not available yet\n");
    return 0;
}
