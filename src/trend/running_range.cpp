#include "trend/running_range.h"

/* Zero at load by static initialisation, before any code of the library
 * runs. */
int32_t trd_range_first = 0;
double trd_range_max = 0.0;
double trd_range_min = 0.0;

void trd_range_reset() { trd_range_first = 1; }

void trd_range_add(double result)
{
    if (trd_range_first == 1) {
        trd_range_min = result;
        trd_range_max = result;
        trd_range_first = 0;
    } else if (result < trd_range_min) {
        trd_range_min = result;
    } else if (result > trd_range_max) {
        trd_range_max = result;
    }
}
