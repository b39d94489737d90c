/* Database library of the host: zepData6.dll / libzepData6.so. The records
 * it exchanges (DB_*) are laid out in the public header. */
#ifndef ZEP_DATABASE_LIBRARY_H
#define ZEP_DATABASE_LIBRARY_H

#include "host_linkage.h"

/* Ordinal 320. Selects stored data; a positive result N sizes both entry
 * buffers (N value entries, N subgroup entries); 0 or less: nothing. */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL SelectStoredData(int32_t owner, int32_t source,
                                                       int32_t selector_1, int32_t selector_2,
                                                       int32_t mode);

/* Ordinal 330. Writes at most `count` entries of `kind` (1 subgroups, 512
 * values) into `buffer` and returns how many it wrote. */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL FetchSelectedEntries(void *buffer, int32_t count,
                                                           int32_t kind);

/* Ordinal 340. Ends the selection. */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL EndSelection(void);

/* Ordinal 350. Collects the keys of `count` entries of `kind` into the key
 * table of `capacity` slots. */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL CollectEntryKeys(const void *entries, int32_t kind,
                                                       int32_t count, void *key_table,
                                                       int32_t capacity);

/* Ordinal 480. Request 2: the number of keys in `column`; request 4: the
 * address of its keys (int32 each). */
ZEP_HOST_EXTERN intptr_t ZEP_HOST_CALL GetKeyList(const void *key_table, int32_t zero_1,
                                                  int32_t zero_2, int32_t column, int32_t request);

/* Ordinal 744. Number of definition entries for the keys. */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL CountDefinitionEntries(int32_t owner, int32_t source,
                                                             int32_t z1, int32_t z2, int32_t z3,
                                                             int32_t z4, const int32_t *keys,
                                                             int32_t key_count, int32_t mode);

/* Ordinal 745. Writes at most `capacity` definition entries and returns how
 * many it wrote. */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ReadDefinitionEntries(int32_t owner, int32_t source,
                                                            int32_t z1, int32_t z2, int32_t z3,
                                                            int32_t z4, const int32_t *keys,
                                                            int32_t key_count, int32_t mode,
                                                            void *entries, int32_t capacity);

/* Ordinal 1572. Opens the characteristic records of the subgroups. */
ZEP_HOST_EXTERN intptr_t ZEP_HOST_CALL OpenCharacteristicRecords(int32_t source,
                                                                 const void *subgroups,
                                                                 int32_t subgroup_count,
                                                                 int32_t record_option);

/* Ordinal 1276. Fills `record` with subgroup `index`'s characteristic record. */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ReadCharacteristicRecord(intptr_t records, int32_t index,
                                                               void *record);

/* Ordinal 1277. Closes the records; accepts 0. */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL CloseCharacteristicRecords(intptr_t records);

#endif
