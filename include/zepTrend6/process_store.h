/*
 * process_store.h -- the database library's own operations: opening process
 * stores, importing CSV files into them and finding characteristics.
 *
 * A process store is one SQLite file of characteristics, definitions,
 * subgroups, values and counted keys (docs/database-library.md describes the
 * schema and the CSV format). The trend library reads a store through the
 * operations of host/database_library.h; the `source` handle that
 * OpenProcessStore returns is what a host passes as the trend export's
 * `source`, and a characteristic id is its `selector_1`.
 *
 * Messages: every operation below, and SelectStoredData,
 * FetchSelectedEntries, CollectEntryKeys, CountDefinitionEntries,
 * ReadDefinitionEntries and OpenCharacteristicRecords of the host contract,
 * first clear the calling thread's message and, when they fail, leave one
 * there that says what is wrong (and names the file where there is one).
 * Several stores may be open at once, also the same file twice; handles are
 * never reused within a process.
 */
#ifndef ZEP_PROCESS_STORE_H
#define ZEP_PROCESS_STORE_H

#include "host/database_library.h"
#include "host/host_linkage.h"

/* ---- Opening and closing --------------------------------------------- */

/*
 * Opens the store file at `path`. read_only 1 opens it for reading only, and
 * then nothing is created or changed on disk; 0 opens it for reading and
 * writing. A missing file is never created here (ImportProcessData creates
 * stores).
 * Returns a source handle > 0, or 0 when the path is null, the file is
 * missing or not a regular file, is not a SQLite database, is not a process
 * store, or is a process store of another schema version.
 */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL OpenProcessStore(const char *path, int32_t read_only);

/* Closes the store of `source`. Returns 1, or 0 for an unknown handle. Record
 * handles of OpenCharacteristicRecords stay readable after the close. */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL CloseProcessStore(int32_t source);

/* The calling thread's latest message, "" when the latest operation
 * succeeded. The text stays valid until the thread's next store operation. */
ZEP_HOST_EXTERN const char *ZEP_HOST_CALL GetStoreError(void);

/* ---- Importing -------------------------------------------------------- */

/* Reports the progress of an import: bytes of the CSV files read so far and
 * their total size. Called at the start, at least every 64 KiB, and at the
 * end (bytes_done == bytes_total). */
typedef void(ZEP_HOST_CALL *ZEP_IMPORT_PROGRESS)(void *context, int64_t bytes_done,
                                                 int64_t bytes_total);

/*
 * Creates the store at `store_path` when it is missing (or an empty file),
 * then imports the `csv_count` CSV files of `csv_paths`, in that order, in
 * ONE transaction. `progress` may be null; `context` is passed to it.
 * Returns 1 on success. Returns 0 when an argument is null or negative, the
 * store is refused as OpenProcessStore refuses it, a CSV file cannot be
 * read, or a line is malformed: GetStoreError() then names the file, the
 * line and the reason ("data.csv:12: value: field value is not a finite
 * number: 'x'"). On failure the store is as it was, and a store that this call
 * created is removed again.
 */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ImportProcessData(const char *store_path,
                                                        const char *const *csv_paths,
                                                        int32_t csv_count,
                                                        ZEP_IMPORT_PROGRESS progress,
                                                        void *context);

/* ---- Importing measurements ------------------------------------------- */

/* Which settings of a PROCESS_MEASURED_CHARACTERISTIC are given. */
enum {
    PROCESS_GIVEN_UNIT = 1,
    PROCESS_GIVEN_UPPER_LIMIT = 2,
    PROCESS_GIVEN_LOWER_LIMIT = 4,
    PROCESS_GIVEN_TARGET = 8
};

#pragma pack(push, 4)

/* A characteristic that measurements are imported for. */
typedef struct PROCESS_MEASURED_CHARACTERISTIC {
    char name[256];       /*   0 its name; a new one is created, an existing one
                                 extended                                   */
    char unit[32];        /* 256 with PROCESS_GIVEN_UNIT                      */
    int32_t given;        /* 288 PROCESS_GIVEN_* bits                         */
    int32_t reserved_292; /* 292 0                                            */
    double upper_limit;   /* 296 with PROCESS_GIVEN_UPPER_LIMIT               */
    double lower_limit;   /* 304 with PROCESS_GIVEN_LOWER_LIMIT               */
    double target;        /* 312 with PROCESS_GIVEN_TARGET                    */
    char key_unit[8];     /* 320 "second", "minute", "hour" or "day": the
                                 subgroups' interval keys count these since
                                 key_origin; "": the keys follow the
                                 subgroups' order                           */
    char key_origin[20];  /* 328 "YYYY-MM-DDTHH:MM:SS" UTC, with key_unit     */
    int32_t reserved_348; /* 348 0                                            */
} PROCESS_MEASURED_CHARACTERISTIC;

/* One subgroup of measurements. */
typedef struct PROCESS_MEASURED_SUBGROUP {
    int32_t characteristic; /*  0 index into the characteristics            */
    int32_t interval_key;   /*  4 with a key unit; not read without one       */
    int32_t first_value;    /*  8 index of its first value in the values     */
    int32_t value_count;    /* 12 its values, stored at positions 1, 2, ...  */
    char recorded_at[20];   /* 16 "YYYY-MM-DDTHH:MM:SS" UTC                    */
} PROCESS_MEASURED_SUBGROUP;

#pragma pack(pop)

OLMTRD_CHECK_SIZE(PROCESS_MEASURED_CHARACTERISTIC, 352);
OLMTRD_CHECK_OFFSET(PROCESS_MEASURED_CHARACTERISTIC, name, 0);
OLMTRD_CHECK_OFFSET(PROCESS_MEASURED_CHARACTERISTIC, unit, 256);
OLMTRD_CHECK_OFFSET(PROCESS_MEASURED_CHARACTERISTIC, given, 288);
OLMTRD_CHECK_OFFSET(PROCESS_MEASURED_CHARACTERISTIC, reserved_292, 292);
OLMTRD_CHECK_OFFSET(PROCESS_MEASURED_CHARACTERISTIC, upper_limit, 296);
OLMTRD_CHECK_OFFSET(PROCESS_MEASURED_CHARACTERISTIC, lower_limit, 304);
OLMTRD_CHECK_OFFSET(PROCESS_MEASURED_CHARACTERISTIC, target, 312);
OLMTRD_CHECK_OFFSET(PROCESS_MEASURED_CHARACTERISTIC, key_unit, 320);
OLMTRD_CHECK_OFFSET(PROCESS_MEASURED_CHARACTERISTIC, key_origin, 328);
OLMTRD_CHECK_OFFSET(PROCESS_MEASURED_CHARACTERISTIC, reserved_348, 348);
OLMTRD_CHECK_SIZE(PROCESS_MEASURED_SUBGROUP, 36);
OLMTRD_CHECK_OFFSET(PROCESS_MEASURED_SUBGROUP, characteristic, 0);
OLMTRD_CHECK_OFFSET(PROCESS_MEASURED_SUBGROUP, interval_key, 4);
OLMTRD_CHECK_OFFSET(PROCESS_MEASURED_SUBGROUP, first_value, 8);
OLMTRD_CHECK_OFFSET(PROCESS_MEASURED_SUBGROUP, value_count, 12);
OLMTRD_CHECK_OFFSET(PROCESS_MEASURED_SUBGROUP, recorded_at, 16);

/*
 * Creates the store at `store_path` when it is missing (or an empty file) and
 * appends the `subgroup_count` subgroups of `subgroups`, with their values
 * from `values`, to the characteristics they name, in ONE transaction. A
 * characteristic that the store lacks is created with the next free id and
 * the given unit, limits, target and key unit; an existing one keeps its
 * settings, and a given setting must equal the stored one. New subgroup ids
 * follow the largest stored one, in the order of `subgroups`; without a key
 * unit, a characteristic's subgroups get the interval keys after its largest
 * stored key, 1, 2, ... for a new one. Every subgroup has the definition
 * "measurements" (counting mode 1, each accepted value counts), created when
 * the store has none.
 * Returns 1 on success. Returns 0, with GetStoreError() saying why, when an
 * argument is null or out of range, the store is refused as OpenProcessStore
 * refuses it, a characteristic's given settings or key unit differ from the
 * stored ones (keys that are time-based and keys that are not never mix in
 * one characteristic), or the store rejects a row; the store is then as it
 * was.
 */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL
ImportMeasurements(const char *store_path, const PROCESS_MEASURED_CHARACTERISTIC *characteristics,
                   int32_t characteristic_count, const PROCESS_MEASURED_SUBGROUP *subgroups,
                   int32_t subgroup_count, const double *values, int32_t value_count);

/* ---- Moving a store ---------------------------------------------------- */

/* Copies everything that the store `from` holds (characteristics with their
 * settings and key time, definitions, counted keys, subgroups with their ids
 * and inspection sizes, values with their positions and keys, the import
 * log, every limit setting and the chart limits kept) into the store `to`, in one
 * transaction of `to`; either may be a file or a server's URI. `to` is
 * created when it is missing and must hold no characteristic and no
 * definition.
 * Returns 1 on success. Returns 0, with GetStoreError() saying why, when a
 * locator is null, `from` is refused as OpenProcessStore refuses it, `to`
 * holds data or refuses a row; `to` is then as it was.
 */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL CopyProcessStore(const char *from, const char *to);

/* ---- Watching what a selection delivers ------------------------------- */

/* Sees the `count` (> 0) entries of `kind` (PROCESS_ENTRY_SUBGROUPS or
 * PROCESS_ENTRY_VALUES) that a FetchSelectedEntries call has just written to
 * `entries`, its caller's buffer, which need not be aligned (a C++ watcher
 * reads them with zep_store::for_each_entry below). */
typedef void(ZEP_HOST_CALL *ZEP_ENTRY_WATCHER)(void *context, const void *entries, int32_t count,
                                               int32_t kind);

/*
 * From now on, every FetchSelectedEntries of this process that delivers
 * entries calls `watcher` with `context` and those entries, on the fetching
 * thread, before it returns: so a host sees what the trend library reads
 * without reading the store again. A null watcher ends the watching. The
 * watcher must not call this library. Returns 1.
 *
 * Threads: a process has one selection (SelectStoredData to EndSelection)
 * and one watcher at a time, and both belong to the thread that made them.
 * While a thread has a selection of any entries open or a watcher set,
 * another thread's SelectStoredData or WatchSelectedEntries with a watcher
 * waits until the first thread has ended both; so two
 * threads' selections run one after the other, and neither sees the
 * other's entries. Only the thread that made a selection fetches from it
 * and ends it, and a null watcher from another thread ends nothing. A
 * thread that leaves a selection open or a watcher set holds the others up
 * until it ends them.
 */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL WatchSelectedEntries(ZEP_ENTRY_WATCHER watcher,
                                                           void *context);

/* ---- Characteristics -------------------------------------------------- */

/* Id of the characteristic named `name_or_id` in the store of `source`: a
 * name, or a decimal id (names are never all digits). 0 when there is none
 * or the handle is unknown. */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL FindCharacteristic(int32_t source, const char *name_or_id);

/* ---- The library's own fields in the host contract's records ------------ */

/* Kinds of entry that FetchSelectedEntries hands out and CollectEntryKeys
 * reads, the one selection mode of SelectStoredData (its selector_1 a
 * characteristic id, its selector_2 0 for every subgroup or n for the latest
 * n), and the one mode of CountDefinitionEntries and ReadDefinitionEntries. */
enum {
    PROCESS_ENTRY_SUBGROUPS = 1,              /* PROCESS_SUBGROUP_ENTRY            */
    PROCESS_ENTRY_VALUES = 512,               /* PROCESS_VALUE_ENTRY               */
    PROCESS_SELECT_SUBGROUPS_WITH_VALUES = 3, /* subgroups with their values    */
    PROCESS_DEFINITIONS_OF_KEYS = 66          /* the definitions of a key list     */
};

/* Bits of characteristic_flags: which bounds of the value filter and which
 * capability parameters are set. */
enum {
    PROCESS_FLAG_UPPER_BOUND = 1, /* bit 0: upper_bound applies            */
    PROCESS_FLAG_UPPER_LIMIT = 2, /* bit 1: tolerance limit U is set       */
    PROCESS_FLAG_LOWER_LIMIT = 4, /* bit 2: tolerance limit L is set       */
    PROCESS_FLAG_TARGET = 8,      /* bit 3: target T is set                */
    PROCESS_FLAG_LOWER_BOUND = 64 /* bit 6: lower_bound applies            */
};

/* Bits of PROCESS_VALUE_ENTRY.entry_flags. */
enum {
    PROCESS_VALUE_PLACEHOLDER = 1, /* no stored value: pads the value entries */
    PROCESS_VALUE_COUNTED = 2      /* value_key is a counted key of its
                                      characteristic                         */
};

/* The records of database_library.h as this library fills them: the same
 * sizes and the same offsets of every field the trend library reads, with
 * the library's own fields named where the public header says reserved_*.
 * Text fields are NUL-terminated UTF-8; reserved fields here are 0. */
#pragma pack(push, 4)

/* DB_SUBGROUP_ENTRY, entry kind 1. */
typedef struct PROCESS_SUBGROUP_ENTRY {
    int32_t subgroup_id;       /*  0 the subgroup's id in the store           */
    int32_t characteristic_id; /*  4 its characteristic                       */
    int32_t value_count;       /*  8 its value entries, last - first + 1      */
    int32_t definition_key;    /* 12                                          */
    char recorded_at[20];      /* 16 time stamp "YYYY-MM-DDTHH:MM:SS"         */
    int32_t reserved_36;       /* 36                                          */
    int32_t interval_key;      /* 40                                          */
    int32_t stored_count;      /* 44                                          */
    int32_t reserved_48[2];    /* 48                                          */
    int32_t first_value;       /* 56                                          */
    int32_t last_value;        /* 60 first_value - 1 when it has no values    */
} PROCESS_SUBGROUP_ENTRY;

/* DB_VALUE_ENTRY, entry kind 512. */
typedef struct PROCESS_VALUE_ENTRY {
    int32_t subgroup_id;       /*  0 its subgroup's id; 0 for a placeholder   */
    int32_t position;          /*  4 its position in the subgroup, from 1     */
    int32_t characteristic_id; /*  8                                          */
    int32_t value_key;         /* 12                                          */
    int32_t entry_flags;       /* 16 PROCESS_VALUE_*                          */
    double value;              /* 20                                          */
    int32_t subgroup_index;    /* 28 index of its subgroup entry, -1 for a
                                     placeholder                              */
} PROCESS_VALUE_ENTRY;

/* DB_DEFINITION_ENTRY. */
typedef struct PROCESS_DEFINITION_ENTRY {
    int32_t definition_key;   /*  0                                          */
    int32_t reserved_4[3];    /*  4                                          */
    int32_t counting_mode;    /* 16 0 or 1                                   */
    char name[256];           /* 20                                          */
    int32_t reserved_276[19]; /* 276                                         */
} PROCESS_DEFINITION_ENTRY;

/* DB_CHARACTERISTIC_RECORD. */
typedef struct PROCESS_CHARACTERISTIC_RECORD {
    int32_t characteristic_id;       /*   0                                   */
    char name[256];                  /*   4                                   */
    char unit[32];                   /* 260 "" when none                      */
    int32_t subgroup_count;          /* 292 subgroups stored for it           */
    int32_t value_count;             /* 296 values stored for it              */
    int32_t reserved_300;            /* 300                                   */
    double capability_parameters[3]; /* 304 limits U and L, target T; 0.0
                                           when not set                       */
    int32_t reserved_328[4];         /* 328                                   */
    double upper_bound;              /* 344 0.0 when not set                  */
    double lower_bound;              /* 352 0.0 when not set                  */
    int32_t reserved_360[26];        /* 360                                   */
    int32_t characteristic_flags;    /* 464 PROCESS_FLAG_*                    */
    int32_t reserved_468[5];         /* 468                                   */
} PROCESS_CHARACTERISTIC_RECORD;

#pragma pack(pop)

#define ZEP_SAME_FIELD(ours, theirs, field)                                                        \
    OLMTRD_STATIC_ASSERT(offsetof(ours, field) == offsetof(theirs, field), #ours "." #field)

OLMTRD_CHECK_SIZE(PROCESS_SUBGROUP_ENTRY, sizeof(DB_SUBGROUP_ENTRY));
ZEP_SAME_FIELD(PROCESS_SUBGROUP_ENTRY, DB_SUBGROUP_ENTRY, definition_key);
ZEP_SAME_FIELD(PROCESS_SUBGROUP_ENTRY, DB_SUBGROUP_ENTRY, interval_key);
ZEP_SAME_FIELD(PROCESS_SUBGROUP_ENTRY, DB_SUBGROUP_ENTRY, stored_count);
ZEP_SAME_FIELD(PROCESS_SUBGROUP_ENTRY, DB_SUBGROUP_ENTRY, first_value);
ZEP_SAME_FIELD(PROCESS_SUBGROUP_ENTRY, DB_SUBGROUP_ENTRY, last_value);
OLMTRD_CHECK_OFFSET(PROCESS_SUBGROUP_ENTRY, characteristic_id, 4);
OLMTRD_CHECK_OFFSET(PROCESS_SUBGROUP_ENTRY, value_count, 8);
OLMTRD_CHECK_OFFSET(PROCESS_SUBGROUP_ENTRY, recorded_at, 16);

OLMTRD_CHECK_SIZE(PROCESS_VALUE_ENTRY, sizeof(DB_VALUE_ENTRY));
ZEP_SAME_FIELD(PROCESS_VALUE_ENTRY, DB_VALUE_ENTRY, value_key);
ZEP_SAME_FIELD(PROCESS_VALUE_ENTRY, DB_VALUE_ENTRY, value);
OLMTRD_CHECK_OFFSET(PROCESS_VALUE_ENTRY, position, 4);
OLMTRD_CHECK_OFFSET(PROCESS_VALUE_ENTRY, characteristic_id, 8);
OLMTRD_CHECK_OFFSET(PROCESS_VALUE_ENTRY, entry_flags, 16);
OLMTRD_CHECK_OFFSET(PROCESS_VALUE_ENTRY, subgroup_index, 28);

OLMTRD_CHECK_SIZE(PROCESS_DEFINITION_ENTRY, sizeof(DB_DEFINITION_ENTRY));
ZEP_SAME_FIELD(PROCESS_DEFINITION_ENTRY, DB_DEFINITION_ENTRY, definition_key);
ZEP_SAME_FIELD(PROCESS_DEFINITION_ENTRY, DB_DEFINITION_ENTRY, counting_mode);
OLMTRD_CHECK_OFFSET(PROCESS_DEFINITION_ENTRY, name, 20);

OLMTRD_CHECK_SIZE(PROCESS_CHARACTERISTIC_RECORD, sizeof(DB_CHARACTERISTIC_RECORD));
ZEP_SAME_FIELD(PROCESS_CHARACTERISTIC_RECORD, DB_CHARACTERISTIC_RECORD, capability_parameters);
ZEP_SAME_FIELD(PROCESS_CHARACTERISTIC_RECORD, DB_CHARACTERISTIC_RECORD, upper_bound);
ZEP_SAME_FIELD(PROCESS_CHARACTERISTIC_RECORD, DB_CHARACTERISTIC_RECORD, lower_bound);
ZEP_SAME_FIELD(PROCESS_CHARACTERISTIC_RECORD, DB_CHARACTERISTIC_RECORD, characteristic_flags);
OLMTRD_CHECK_OFFSET(PROCESS_CHARACTERISTIC_RECORD, name, 4);
OLMTRD_CHECK_OFFSET(PROCESS_CHARACTERISTIC_RECORD, unit, 260);
OLMTRD_CHECK_OFFSET(PROCESS_CHARACTERISTIC_RECORD, subgroup_count, 292);
OLMTRD_CHECK_OFFSET(PROCESS_CHARACTERISTIC_RECORD, value_count, 296);

/*
 * Describes the characteristics of the store of `source` in ascending id
 * order, as ReadCharacteristicRecord would: writes the first
 * min(capacity, total) of them into `records` (which may be null when
 * capacity is 0) and returns the total number, so that a caller may ask
 * with capacity 0 first. Returns -1 for an unknown handle or a store that
 * cannot be read.
 */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListCharacteristics(int32_t source,
                                                          PROCESS_CHARACTERISTIC_RECORD *records,
                                                          int32_t capacity);

/*
 * Finds the characteristic `name_or_id` as FindCharacteristic does and
 * writes its record as ReadCharacteristicRecord delivers it: name, unit,
 * limits, target, bounds and flags, with subgroup_count and value_count 0
 * (ListCharacteristics counts them). Returns its id, or 0, writing nothing,
 * when there is none, the handle is unknown or `record` is null.
 */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL DescribeCharacteristic(int32_t source, const char *name_or_id,
                                                             PROCESS_CHARACTERISTIC_RECORD *record);

/* ---- Time-based interval keys and the span of stored subgroups --------- */

/* What a characteristic's interval keys count when they are time-based:
 * key k is the interval [origin + k units, origin + (k + 1) units). */
typedef struct PROCESS_KEY_TIME {
    int32_t unit_seconds; /*  0 1, 60, 3600 or 86400; 0 when the keys
                                are not time-based                       */
    char unit[8];         /*  4 "second", "minute", "hour" or "day"; ""  */
    char origin[20];      /* 12 time stamp of key 0 in UTC,
                                "YYYY-MM-DDTHH:MM:SS"; ""                */
} PROCESS_KEY_TIME;

OLMTRD_CHECK_SIZE(PROCESS_KEY_TIME, 32);
OLMTRD_CHECK_OFFSET(PROCESS_KEY_TIME, unit_seconds, 0);
OLMTRD_CHECK_OFFSET(PROCESS_KEY_TIME, unit, 4);
OLMTRD_CHECK_OFFSET(PROCESS_KEY_TIME, origin, 12);

/*
 * Fills `key_time` for the characteristic `characteristic_id` of the store
 * of `source`. Returns 1 when its keys are time-based, 0 when they are not
 * (key_time is then all zero: keys as an import gave them, or the order of
 * the subgroups), -1 for an unknown handle or characteristic or a null
 * key_time.
 */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL GetKeyTime(int32_t source, int32_t characteristic_id,
                                                 PROCESS_KEY_TIME *key_time);

/* The first and last of a characteristic's stored subgroups, by interval key
 * and by time stamp. */
typedef struct PROCESS_SUBGROUP_SPAN {
    int32_t first_interval_key; /*  0 the smallest interval key            */
    int32_t last_interval_key;  /*  4 the largest                          */
    char first_recorded_at[20]; /*  8 the earliest time stamp              */
    char last_recorded_at[20];  /* 28 the latest                           */
} PROCESS_SUBGROUP_SPAN;

OLMTRD_CHECK_SIZE(PROCESS_SUBGROUP_SPAN, 48);
OLMTRD_CHECK_OFFSET(PROCESS_SUBGROUP_SPAN, first_interval_key, 0);
OLMTRD_CHECK_OFFSET(PROCESS_SUBGROUP_SPAN, last_interval_key, 4);
OLMTRD_CHECK_OFFSET(PROCESS_SUBGROUP_SPAN, first_recorded_at, 8);
OLMTRD_CHECK_OFFSET(PROCESS_SUBGROUP_SPAN, last_recorded_at, 28);

/*
 * Fills `span` for the characteristic `characteristic_id`. Returns 1, 0 when
 * it has no subgroups (span is then all zero), -1 for an unknown handle or
 * characteristic or a null span.
 */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL GetSubgroupSpan(int32_t source, int32_t characteristic_id,
                                                      PROCESS_SUBGROUP_SPAN *span);

/*
 * The counted keys of the characteristic `characteristic_id` (the value keys
 * that the percentage codes count for it), ascending: writes the first
 * min(capacity, total) of them into `keys` (which may be null when capacity
 * is 0) and returns the total number, so that a caller may ask with capacity
 * 0 first. Returns -1 for an unknown handle or characteristic.
 */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListCountedKeys(int32_t source, int32_t characteristic_id,
                                                      int32_t *keys, int32_t capacity);

/* ---- The import log ---------------------------------------------------- */

/* Bits of PROCESS_IMPORT_SOURCE.flags. */
enum {
    PROCESS_IMPORT_AGAIN = 1 /* import input whose digest the log holds already */
};

#pragma pack(push, 4)

/* What a logged import reads: its input as the caller names and digests it. */
typedef struct PROCESS_IMPORT_SOURCE {
    char name[256];           /*   0 the input's name: a file name, "standard
                                     input"                                   */
    char digest[68];          /* 256 SHA-256 of the input's bytes, 64
                                     lowercase hexadecimal digits             */
    int32_t flags;            /* 324 PROCESS_IMPORT_*                         */
    int64_t rows_read;        /* 328 rows of the input                        */
    int32_t subgroup_seconds; /* 336 > 0: the subgroups are the rows of
                                     periods of this length from
                                     subgroup_origin; 0: not by period       */
    char subgroup_origin[20]; /* 340 "YYYY-MM-DDTHH:MM:SS" UTC; ""            */
} PROCESS_IMPORT_SOURCE;

/* One import of the log. */
typedef struct PROCESS_IMPORT_RECORD {
    int32_t import_id;         /*   0 1, 2, ... in the order of the imports    */
    char name[256];            /*   4 as the import's source named it          */
    char digest[68];           /* 260                                          */
    int64_t rows_read;         /* 328                                          */
    char first_time[20];       /* 336 the earliest and latest time stamp of   */
    char last_time[20];        /* 356 its subgroups; "" without any           */
    char imported_at[20];      /* 376 when it was imported, UTC                */
    int32_t subgroup_seconds;  /* 396 as in its source                         */
    char subgroup_origin[20];  /* 400                                          */
    int32_t subgroup_count;    /* 420 subgroups it added                       */
    int64_t value_count;       /* 424 values it added                          */
    char characteristics[512]; /* 432 the names of its characteristics, joined
                                      by ", ", cut with "..." when longer      */
} PROCESS_IMPORT_RECORD;

#pragma pack(pop)

OLMTRD_CHECK_SIZE(PROCESS_IMPORT_SOURCE, 360);
OLMTRD_CHECK_OFFSET(PROCESS_IMPORT_SOURCE, name, 0);
OLMTRD_CHECK_OFFSET(PROCESS_IMPORT_SOURCE, digest, 256);
OLMTRD_CHECK_OFFSET(PROCESS_IMPORT_SOURCE, flags, 324);
OLMTRD_CHECK_OFFSET(PROCESS_IMPORT_SOURCE, rows_read, 328);
OLMTRD_CHECK_OFFSET(PROCESS_IMPORT_SOURCE, subgroup_seconds, 336);
OLMTRD_CHECK_OFFSET(PROCESS_IMPORT_SOURCE, subgroup_origin, 340);
OLMTRD_CHECK_SIZE(PROCESS_IMPORT_RECORD, 944);
OLMTRD_CHECK_OFFSET(PROCESS_IMPORT_RECORD, import_id, 0);
OLMTRD_CHECK_OFFSET(PROCESS_IMPORT_RECORD, name, 4);
OLMTRD_CHECK_OFFSET(PROCESS_IMPORT_RECORD, digest, 260);
OLMTRD_CHECK_OFFSET(PROCESS_IMPORT_RECORD, rows_read, 328);
OLMTRD_CHECK_OFFSET(PROCESS_IMPORT_RECORD, first_time, 336);
OLMTRD_CHECK_OFFSET(PROCESS_IMPORT_RECORD, last_time, 356);
OLMTRD_CHECK_OFFSET(PROCESS_IMPORT_RECORD, imported_at, 376);
OLMTRD_CHECK_OFFSET(PROCESS_IMPORT_RECORD, subgroup_seconds, 396);
OLMTRD_CHECK_OFFSET(PROCESS_IMPORT_RECORD, subgroup_origin, 400);
OLMTRD_CHECK_OFFSET(PROCESS_IMPORT_RECORD, subgroup_count, 420);
OLMTRD_CHECK_OFFSET(PROCESS_IMPORT_RECORD, value_count, 424);
OLMTRD_CHECK_OFFSET(PROCESS_IMPORT_RECORD, characteristics, 432);

/*
 * ImportMeasurements with the import recorded in the store's import log, in
 * the same transaction: the source's name, digest, rows and subgroup
 * period, the time span of the subgroups, the time of the import, and per
 * characteristic the subgroups and values it added. When the log holds the
 * source's digest already and flags lack PROCESS_IMPORT_AGAIN, nothing is
 * written and 0 is returned, GetStoreError() naming the earlier import.
 * Returns the new import's id (> 0), or 0 as ImportMeasurements fails, the
 * store then as it was.
 */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL
ImportLoggedMeasurements(const char *store_path, const PROCESS_IMPORT_SOURCE *source,
                         const PROCESS_MEASURED_CHARACTERISTIC *characteristics,
                         int32_t characteristic_count, const PROCESS_MEASURED_SUBGROUP *subgroups,
                         int32_t subgroup_count, const double *values, int32_t value_count);

/* Writes the first min(capacity, total) imports of the log of the store of
 * `source`, oldest first, and returns the total; -1 for an unknown handle
 * or a store that cannot be read. */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListImports(int32_t source, PROCESS_IMPORT_RECORD *records,
                                                  int32_t capacity);

/*
 * ImportProcessData with each of the `csv_count` (>= 1) CSV files recorded
 * in the store's import log, in the same transaction: one entry per file,
 * of its source in `sources` (the same index; its rows_read and subgroup
 * period are not used: the entry counts the file's record lines, by no
 * period), with the time span of the
 * subgroups it added and per characteristic the subgroups and values. A
 * file whose digest the log holds already (also that of an earlier file of
 * the same call) is refused unless its source's flags hold
 * PROCESS_IMPORT_AGAIN: nothing is written and GetStoreError() names the
 * earlier import. Returns the id of the last file's import (> 0), or 0 as
 * ImportProcessData fails, the store then as it was.
 */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ImportLoggedProcessData(
    const char *store_path, const char *const *csv_paths, const PROCESS_IMPORT_SOURCE *sources,
    int32_t csv_count, ZEP_IMPORT_PROGRESS progress, void *context);

/* ---- Limits that change: the history of a characteristic's settings ----- */

#pragma pack(push, 4)

/* A characteristic's unit, limits and target from a time on. */
typedef struct PROCESS_LIMIT_SETTING {
    int32_t setting_id;        /*   0 1, 2, ... in the order they were set   */
    int32_t characteristic_id; /*   4                                         */
    int32_t given;             /*   8 PROCESS_GIVEN_*: the limits and target
                                      that are set (the unit always is)     */
    int32_t reserved_12;       /*  12 0                                       */
    double upper_limit;        /*  16 with PROCESS_GIVEN_UPPER_LIMIT          */
    double lower_limit;        /*  24 with PROCESS_GIVEN_LOWER_LIMIT          */
    double target;             /*  32 with PROCESS_GIVEN_TARGET               */
    char unit[32];             /*  40                                         */
    char effective_from[20];   /*  72 "YYYY-MM-DDTHH:MM:SS" UTC from which it
                                      holds; "" from the first subgroup on  */
    char set_at[20];           /*  92 when it was set; "" unknown (settings
                                      that a store held before it kept a
                                      history)                               */
} PROCESS_LIMIT_SETTING;

#pragma pack(pop)

OLMTRD_CHECK_SIZE(PROCESS_LIMIT_SETTING, 112);
OLMTRD_CHECK_OFFSET(PROCESS_LIMIT_SETTING, setting_id, 0);
OLMTRD_CHECK_OFFSET(PROCESS_LIMIT_SETTING, characteristic_id, 4);
OLMTRD_CHECK_OFFSET(PROCESS_LIMIT_SETTING, given, 8);
OLMTRD_CHECK_OFFSET(PROCESS_LIMIT_SETTING, reserved_12, 12);
OLMTRD_CHECK_OFFSET(PROCESS_LIMIT_SETTING, upper_limit, 16);
OLMTRD_CHECK_OFFSET(PROCESS_LIMIT_SETTING, lower_limit, 24);
OLMTRD_CHECK_OFFSET(PROCESS_LIMIT_SETTING, target, 32);
OLMTRD_CHECK_OFFSET(PROCESS_LIMIT_SETTING, unit, 40);
OLMTRD_CHECK_OFFSET(PROCESS_LIMIT_SETTING, effective_from, 72);
OLMTRD_CHECK_OFFSET(PROCESS_LIMIT_SETTING, set_at, 92);

/*
 * Adds a setting of the characteristic `characteristic_id` of the store at
 * `store_path` that holds from `effective_from` on (a time stamp; "" from
 * the start), in one transaction, keeping the earlier ones. `change->given`
 * says which of unit, limits and target it sets, `cleared` (PROCESS_GIVEN_*)
 * which limits and target it removes; the rest it takes from the setting in
 * force at that time. The characteristic's record carries its latest
 * setting. Returns the new setting's id (> 0), or 0 with GetStoreError()
 * saying why (no such characteristic, a time that is no time stamp, limits
 * that do not fit together), the store as it was.
 */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL SetCharacteristicLimits(
    const char *store_path, int32_t characteristic_id, const char *effective_from,
    const PROCESS_MEASURED_CHARACTERISTIC *change, int32_t cleared);

/* Writes the first min(capacity, total) settings of the characteristic
 * `characteristic_id` (of every one for 0) of the store of `source`, by
 * characteristic, then effective time ("" first), then setting id, and
 * returns the total; -1 for an unknown handle or a store that cannot be
 * read. */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListLimitSettings(int32_t source, int32_t characteristic_id,
                                                        PROCESS_LIMIT_SETTING *records,
                                                        int32_t capacity);

/*
 * From now on, the characteristic records that OpenCharacteristicRecords
 * gives for the store of `source` carry, for characteristic
 * `characteristic_id`, the unit, limits and target of `limits` (those of
 * its `given` bits; the others not set) in place of the stored ones: so a
 * trend is made with the limits in force for its intervals, or with limits
 * that are not stored. A null `limits` gives the stored ones again. Only
 * those records change: ListCharacteristics and DescribeCharacteristic
 * describe the store. Returns 1, 0 for an unknown handle.
 */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL UseCharacteristicLimits(int32_t source,
                                                              int32_t characteristic_id,
                                                              const PROCESS_LIMIT_SETTING *limits);

/* ---- Subgroups that cover a period -------------------------------------- */

/* A run of a characteristic's subgroups that an import grouped by period:
 * subgroup ids first to last, each covering [origin + k * seconds,
 * origin + (k + 1) * seconds) for the k of its first value. */
typedef struct PROCESS_SUBGROUP_PERIOD {
    int32_t first_subgroup_id; /*  0                                        */
    int32_t last_subgroup_id;  /*  4                                        */
    int32_t seconds;           /*  8                                        */
    char origin[20];           /* 12 "YYYY-MM-DDTHH:MM:SS" UTC               */
} PROCESS_SUBGROUP_PERIOD;

OLMTRD_CHECK_SIZE(PROCESS_SUBGROUP_PERIOD, 32);
OLMTRD_CHECK_OFFSET(PROCESS_SUBGROUP_PERIOD, first_subgroup_id, 0);
OLMTRD_CHECK_OFFSET(PROCESS_SUBGROUP_PERIOD, last_subgroup_id, 4);
OLMTRD_CHECK_OFFSET(PROCESS_SUBGROUP_PERIOD, seconds, 8);
OLMTRD_CHECK_OFFSET(PROCESS_SUBGROUP_PERIOD, origin, 12);

/* Writes the first min(capacity, total) runs of the characteristic's
 * subgroups that imports grouped by period, by subgroup id, and returns the
 * total; -1 for an unknown handle or characteristic. */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListSubgroupPeriods(int32_t source, int32_t characteristic_id,
                                                          PROCESS_SUBGROUP_PERIOD *periods,
                                                          int32_t capacity);

/* ---- Inspection sizes of counts of defects ------------------------------ */

#pragma pack(push, 4)

/* The inspection size of a subgroup whose values count defects: the units,
 * area or length inspected (n_i of the u chart), which need not be whole. */
typedef struct PROCESS_INSPECTION_SIZE {
    int32_t subgroup_id;    /*  0                                          */
    int32_t reserved_4;     /*  4 0                                        */
    double inspection_size; /*  8 > 0, finite                              */
} PROCESS_INSPECTION_SIZE;

#pragma pack(pop)

OLMTRD_CHECK_SIZE(PROCESS_INSPECTION_SIZE, 16);
OLMTRD_CHECK_OFFSET(PROCESS_INSPECTION_SIZE, subgroup_id, 0);
OLMTRD_CHECK_OFFSET(PROCESS_INSPECTION_SIZE, reserved_4, 4);
OLMTRD_CHECK_OFFSET(PROCESS_INSPECTION_SIZE, inspection_size, 8);

/*
 * ImportLoggedMeasurements with an inspection size per subgroup:
 * inspection_sizes[i] (i < subgroup_count) is that of subgroups[i], 0.0 when
 * it has none; a null `inspection_sizes` gives none any. A size that is not
 * 0.0 must be a positive finite number, else nothing is written and 0 is
 * returned, GetStoreError() naming the subgroup. Returns as
 * ImportLoggedMeasurements.
 */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ImportLoggedInspectedMeasurements(
    const char *store_path, const PROCESS_IMPORT_SOURCE *source,
    const PROCESS_MEASURED_CHARACTERISTIC *characteristics, int32_t characteristic_count,
    const PROCESS_MEASURED_SUBGROUP *subgroups, int32_t subgroup_count,
    const double *inspection_sizes, const double *values, int32_t value_count);

/* Writes the first min(capacity, total) inspection sizes of the
 * characteristic's subgroups that have one, by subgroup id, and returns the
 * total; -1 for an unknown handle or characteristic or a store that cannot
 * be read. A subgroup without one has none given. */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListInspectionSizes(int32_t source, int32_t characteristic_id,
                                                          PROCESS_INSPECTION_SIZE *records,
                                                          int32_t capacity);

/* ---- Control limits kept with a characteristic -------------------------- */

#pragma pack(push, 4)

/* The limits of one control chart of a characteristic, computed from a
 * baseline and kept for the trends of that chart from a time on: the
 * chart's centre and sigma (of one value for charts of variables; 0 for the
 * attribute charts, whose centre p-bar, c-bar or u-bar gives their limits),
 * from which each point's limits follow from its own count. */
typedef struct PROCESS_CHART_LIMITS {
    int32_t limits_id;         /*   0 1, 2, ... in the order they were kept  */
    int32_t characteristic_id; /*   4                                        */
    int32_t statistic_code;    /*   8 OLMTRD_STAT_* of the trend            */
    int32_t baseline_elements; /*  12 elements in the baseline               */
    double centre;             /*  16                                        */
    double sigma;              /*  24                                        */
    char chart[16];            /*  32 "own", "xbar-r", "xbar-s", "i-mr", "p",
                                      "np", "c" or "u"                      */
    char baseline_from[20];    /*  48 "YYYY-MM-DDTHH:MM:SS" UTC: the start of
                                      the baseline's first element; "" when
                                      its elements have no times            */
    char baseline_to[20];      /*  68 the end of its last element, or ""    */
    char effective_from[20];   /*  88 from when they hold; "" from the start */
    char set_at[20];           /* 108 when they were kept (the library sets
                                      it)                                   */
} PROCESS_CHART_LIMITS;

#pragma pack(pop)

OLMTRD_CHECK_SIZE(PROCESS_CHART_LIMITS, 128);
OLMTRD_CHECK_OFFSET(PROCESS_CHART_LIMITS, limits_id, 0);
OLMTRD_CHECK_OFFSET(PROCESS_CHART_LIMITS, characteristic_id, 4);
OLMTRD_CHECK_OFFSET(PROCESS_CHART_LIMITS, statistic_code, 8);
OLMTRD_CHECK_OFFSET(PROCESS_CHART_LIMITS, baseline_elements, 12);
OLMTRD_CHECK_OFFSET(PROCESS_CHART_LIMITS, centre, 16);
OLMTRD_CHECK_OFFSET(PROCESS_CHART_LIMITS, sigma, 24);
OLMTRD_CHECK_OFFSET(PROCESS_CHART_LIMITS, chart, 32);
OLMTRD_CHECK_OFFSET(PROCESS_CHART_LIMITS, baseline_from, 48);
OLMTRD_CHECK_OFFSET(PROCESS_CHART_LIMITS, baseline_to, 68);
OLMTRD_CHECK_OFFSET(PROCESS_CHART_LIMITS, effective_from, 88);
OLMTRD_CHECK_OFFSET(PROCESS_CHART_LIMITS, set_at, 108);

/*
 * Keeps `limits` (its limits_id and set_at not read) with the
 * characteristic `limits->characteristic_id` of the store at `store_path`,
 * in one transaction, beside the limits kept before. Returns the new id
 * (> 0), or 0 with GetStoreError() saying why (no such characteristic, a
 * chart name or time that is not one, a centre or sigma that is not a
 * finite number, a negative sigma), the store as it was.
 */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL StoreChartLimits(const char *store_path,
                                                       const PROCESS_CHART_LIMITS *limits);

/* Writes the first min(capacity, total) chart limits kept with the
 * characteristic `characteristic_id` (with every one for 0) of the store of
 * `source`, by characteristic, chart, statistic, effective time ("" first)
 * and id, and returns the total; -1 for an unknown handle or a store that
 * cannot be read. */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL ListChartLimits(int32_t source, int32_t characteristic_id,
                                                      PROCESS_CHART_LIMITS *records,
                                                      int32_t capacity);

#ifdef __cplusplus
#include <cstring>

namespace zep_store {

/* Calls `visit` with a copy of each of the `count` entries of type `Entry`
 * at `entries` (none when count <= 0), one at a time: the entries need not
 * be aligned, and no copy of the whole array is made. */
template <typename Entry, typename Visit>
inline void for_each_entry(const void *entries, int32_t count, Visit &&visit)
{
    const auto *bytes = static_cast<const unsigned char *>(entries);
    for (int32_t index = 0; index < count; ++index) {
        Entry entry;
        std::memcpy(&entry, bytes + sizeof(Entry) * static_cast<size_t>(index), sizeof entry);
        visit(entry);
    }
}

} // namespace zep_store
#endif

#endif
