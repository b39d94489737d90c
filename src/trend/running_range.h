#ifndef TRD_RUNNING_RANGE_H
#define TRD_RUNNING_RANGE_H

#include <cstdint>

/* The running range of the trend extraction's results: the smallest and
 * largest result added since the last reset. Process-wide and unlocked:
 * two extractions must not run at once. All three are 0 at load. */
extern int32_t trd_range_first; /* 1 while nothing was added since a reset */
extern double trd_range_max;
extern double trd_range_min;

/* Sets trd_range_first to 1; the minimum and maximum stay as they are. */
void trd_range_reset();

/* Adds a result: the first after a reset sets both ends; later ones move
 * the minimum when strictly below it, else the maximum when strictly above. */
void trd_range_add(double result);

#endif
