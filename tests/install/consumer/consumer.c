/* Calls the installed libraries through their installed headers: the lag-1
 * coefficient of 1, 2, 3, 4, 5 is 0.4; the database library refuses a
 * missing store with a message; no busy period was cancelled. */
#include <busy_indicator.h>
#include <process_store.h>
#include <zepTrend6.h>

#include <math.h>
#include <stdio.h>

int main(void)
{
    const double values[] = {1.0, 2.0, 3.0, 4.0, 5.0};
    double coefficients[1] = {0.0};
    OLMTRD_AUTOCOR(values, 5, coefficients, 1);
    if (fabs(coefficients[0] - 0.4) > 1e-12) {
        fprintf(stderr, "lag-1 coefficient %g, expected 0.4\n", coefficients[0]);
        return 1;
    }
    if (OpenProcessStore("no such store.db", 1) != 0 || GetStoreError()[0] == '\0') {
        fprintf(stderr, "a missing store was not refused with a message\n");
        return 1;
    }
    if (WasCancelRequested() != 0) {
        fprintf(stderr, "a cancel reported with no busy period\n");
        return 1;
    }
    return 0;
}
