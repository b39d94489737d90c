/* Calls the installed library through its installed header: the lag-1
 * coefficient of 1, 2, 3, 4, 5 is 0.4. */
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
    return 0;
}
