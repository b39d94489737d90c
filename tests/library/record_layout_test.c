/* The public header compiles as plain C, and its records have the sizes and
 * offsets of the binary contract there too (the header's static assertions
 * run in C as well as in C++). */
#include "zepTrend6.h"

int main(void)
{
    return sizeof(OLMTRD_SLR_RESULT) == 180 && sizeof(DB_KEY_TABLE) == 40000 &&
                   offsetof(DB_VALUE_ENTRY, value) == 20
               ? 0
               : 1;
}
