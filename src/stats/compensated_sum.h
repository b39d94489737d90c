#ifndef TRD_COMPENSATED_SUM_H
#define TRD_COMPENSATED_SUM_H

/* A sum as Ogita, Rump and Oishi's Sum2 keeps it ("Accurate sum and dot
 * product", SIAM J. Sci. Comput. 26(6), 2005): s, the sum rounded at every
 * step, which is the plain double sum, and c, the sum of the steps' exact
 * rounding errors (TwoSum). s + c is as accurate as a sum in twice the
 * working precision. Its operations are those of double_double.h. */
struct trd_compensated_sum {
    double s = 0.0;
    double c = 0.0;
};

#endif
