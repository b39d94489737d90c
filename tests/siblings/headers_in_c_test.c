/* The headers of the siblings' own operations are C: a plain-C host
 * includes them and sees the same record sizes. */
#include "busy_indicator.h"
#include "process_store.h"

int main(void)
{
    int same = sizeof(PROCESS_SUBGROUP_ENTRY) == 64 && sizeof(PROCESS_VALUE_ENTRY) == 32 &&
               sizeof(PROCESS_DEFINITION_ENTRY) == 352 &&
               sizeof(PROCESS_CHARACTERISTIC_RECORD) == 488 && ZEP_CURSOR_BUSY == 1;
    return same ? 0 : 1;
}
