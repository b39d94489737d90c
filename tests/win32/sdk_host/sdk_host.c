/* A Windows host built from the SDK alone: it links all five exports through
 * the import library, so that the loader must find each of them in the DLL
 * by name, and runs the autocorrelation worked example through the DLL and
 * the host's sibling DLLs: 1, 2, 3, 4, 5 give 0.4, -0.1 and -0.4. */
#include <zepTrend6.h>

#include <math.h>
#include <stdio.h>

typedef void (*export_address)(void);

int main(void)
{
    const export_address exports[] = {(export_address)OLMTRD_PROC,
                                      (export_address)OLMTRD_PROCESS_LT,
                                      (export_address)OLMTRD_CONF_ELLIPSE,
                                      (export_address)OLMTRD_SLR, (export_address)OLMTRD_AUTOCOR};
    const double values[] = {1.0, 2.0, 3.0, 4.0, 5.0};
    const double expected[] = {0.4, -0.1, -0.4};
    double coefficients[3] = {0.0, 0.0, 0.0};
    int lag;
    size_t i;

    for (i = 0; i < sizeof exports / sizeof exports[0]; ++i) {
        if (exports[i] == NULL) {
            fprintf(stderr, "export %u not bound\n", (unsigned)i);
            return 1;
        }
    }
    OLMTRD_AUTOCOR(values, 5, coefficients, 3);
    for (lag = 0; lag < 3; ++lag) {
        if (fabs(coefficients[lag] - expected[lag]) > 1e-15) {
            fprintf(stderr, "lag %d: coefficient %.17g, expected %g\n", lag + 1, coefficients[lag],
                    expected[lag]);
            return 1;
        }
    }
    printf("zepTrend6.dll from the SDK: five exports bound, autocorrelation right\n");
    return 0;
}
