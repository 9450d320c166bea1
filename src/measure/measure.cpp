// The measurement pass, the per-cycle sums and the frame accumulation.
#include "measure/measure.h"

#include <cmath>

#include "model/state.h"

namespace partikum {

double sum[NSUM];
int iblock = 0;
int block = 10;
int measureVar = 0;
double sum0[4], sums[4], sumq[4];

}  // namespace partikum
