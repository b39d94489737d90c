-- A process store as version 5 of the database library wrote it: the store of
-- version 4 (version_4_store.sql) migrated, with one set of chart limits kept
-- with its first characteristic, and its identity.
PRAGMA application_id = 2053468228;
PRAGMA user_version = 5;
BEGIN TRANSACTION;
CREATE TABLE characteristic (
    characteristic_id INTEGER PRIMARY KEY
        CONSTRAINT characteristic_id_range CHECK (characteristic_id BETWEEN 1 AND 2147483647),
    name TEXT NOT NULL UNIQUE
        CONSTRAINT name_of_1_to_255_bytes CHECK (length(CAST(name AS BLOB)) BETWEEN 1 AND 255)
        CONSTRAINT name_not_all_digits CHECK (name GLOB '*[^0-9]*'),
    unit TEXT NOT NULL DEFAULT ''
        CONSTRAINT unit_of_at_most_31_bytes CHECK (length(CAST(unit AS BLOB)) <= 31),
    upper_bound REAL CONSTRAINT upper_bound_finite CHECK (abs(upper_bound) <= 1.7976931348623157e308),
    lower_bound REAL CONSTRAINT lower_bound_finite CHECK (abs(lower_bound) <= 1.7976931348623157e308),
    upper_limit REAL CONSTRAINT upper_limit_finite CHECK (abs(upper_limit) <= 1.7976931348623157e308),
    lower_limit REAL CONSTRAINT lower_limit_finite CHECK (abs(lower_limit) <= 1.7976931348623157e308),
    target REAL CONSTRAINT target_finite CHECK (abs(target) <= 1.7976931348623157e308), key_unit TEXT
    CONSTRAINT key_unit_known CHECK (key_unit IN ('second', 'minute', 'hour', 'day')), key_origin TEXT
    CONSTRAINT key_origin_is_yyyy_mm_ddThh_mm_ss
        CHECK (key_origin IS strftime('%Y-%m-%dT%H:%M:%S', julianday(key_origin)))
    CONSTRAINT key_origin_given_with_key_unit CHECK ((key_origin IS NULL) = (key_unit IS NULL)),
    CONSTRAINT lower_bound_not_above_upper_bound CHECK (lower_bound <= upper_bound),
    CONSTRAINT lower_limit_not_above_upper_limit CHECK (lower_limit <= upper_limit),
    CONSTRAINT target_within_limits CHECK (target >= lower_limit AND target <= upper_limit)
) STRICT;
INSERT INTO characteristic VALUES(1,'diameter','mm',12.5,9.5,10.30000000000000071,9.8000000000000007105,10.0,NULL,NULL);
INSERT INTO characteristic VALUES(2,'closure_defects','',NULL,NULL,NULL,NULL,NULL,NULL,NULL);
INSERT INTO characteristic VALUES(3,'weekly_weight','g',NULL,NULL,NULL,NULL,NULL,'minute','1970-01-01T00:00:00');
CREATE TABLE definition (
    definition_key INTEGER PRIMARY KEY
        CONSTRAINT definition_key_range CHECK (definition_key BETWEEN 1 AND 2147483647),
    counting_mode INTEGER NOT NULL
        CONSTRAINT counting_mode_0_or_1 CHECK (counting_mode IN (0, 1)),
    name TEXT NOT NULL DEFAULT ''
        CONSTRAINT definition_name_of_at_most_255_bytes CHECK (length(CAST(name AS BLOB)) <= 255)
) STRICT;
INSERT INTO definition VALUES(1,1,'measured');
INSERT INTO definition VALUES(2,0,'inspected lots');
CREATE TABLE subgroup (
    subgroup_id INTEGER PRIMARY KEY
        CONSTRAINT subgroup_id_range CHECK (subgroup_id BETWEEN 1 AND 2147483647),
    characteristic_id INTEGER NOT NULL REFERENCES characteristic (characteristic_id),
    definition_key INTEGER NOT NULL REFERENCES definition (definition_key),
    interval_key INTEGER NOT NULL
        CONSTRAINT interval_key_range CHECK (interval_key BETWEEN -2147483648 AND 2147483647),
    stored_count INTEGER NOT NULL
        CONSTRAINT stored_count_range CHECK (stored_count BETWEEN 0 AND 2147483647),
    recorded_at TEXT NOT NULL
        CONSTRAINT recorded_at_is_yyyy_mm_ddThh_mm_ss
        CHECK (recorded_at IS strftime('%Y-%m-%dT%H:%M:%S', julianday(recorded_at)))
, value_count INTEGER NOT NULL DEFAULT 0
    CONSTRAINT value_count_range CHECK (value_count BETWEEN 0 AND 2147483647)) STRICT;
INSERT INTO subgroup VALUES(1,1,1,0,3,'2024-03-04T08:00:00',3);
INSERT INTO subgroup VALUES(2,1,1,1,3,'2024-03-04T09:00:00',2);
INSERT INTO subgroup VALUES(3,2,2,0,50,'2024-03-04T08:30:00',1);
CREATE TABLE value (
    subgroup_id INTEGER NOT NULL REFERENCES subgroup (subgroup_id),
    position INTEGER NOT NULL
        CONSTRAINT position_range CHECK (position BETWEEN 1 AND 2147483647),
    value_key INTEGER NOT NULL
        CONSTRAINT value_key_range CHECK (value_key BETWEEN -2147483648 AND 2147483647),
    value REAL NOT NULL CONSTRAINT value_finite CHECK (abs(value) <= 1.7976931348623157e308),
    PRIMARY KEY (subgroup_id, position)
) STRICT, WITHOUT ROWID;
INSERT INTO value VALUES(1,1,0,10.009999999999999786);
INSERT INTO value VALUES(1,2,0,9.9700000000000006394);
INSERT INTO value VALUES(1,3,0,10.039999999999999147);
INSERT INTO value VALUES(2,1,0,10.099999999999999644);
INSERT INTO value VALUES(2,2,0,9.9900000000000002131);
INSERT INTO value VALUES(3,1,7,1.0);
CREATE TABLE counted_key (
    characteristic_id INTEGER NOT NULL REFERENCES characteristic (characteristic_id),
    value_key INTEGER NOT NULL
        CONSTRAINT counted_key_range CHECK (value_key BETWEEN -2147483648 AND 2147483647),
    PRIMARY KEY (characteristic_id, value_key)
) STRICT, WITHOUT ROWID;
INSERT INTO counted_key VALUES(2,7);
CREATE TABLE stored_value_key (
    characteristic_id INTEGER NOT NULL REFERENCES characteristic (characteristic_id),
    value_key INTEGER NOT NULL,
    PRIMARY KEY (characteristic_id, value_key)
) STRICT, WITHOUT ROWID;
INSERT INTO stored_value_key VALUES(1,0);
INSERT INTO stored_value_key VALUES(2,7);
CREATE TABLE import_log (
    import_id INTEGER PRIMARY KEY
        CONSTRAINT import_id_range CHECK (import_id BETWEEN 1 AND 2147483647),
    digest TEXT NOT NULL
        CONSTRAINT digest_is_sha256_hex CHECK (length(digest) = 64 AND digest NOT GLOB '*[^0-9a-f]*'),
    source_name TEXT NOT NULL
        CONSTRAINT source_name_of_at_most_255_bytes CHECK (length(CAST(source_name AS BLOB)) <= 255),
    rows_read INTEGER NOT NULL CONSTRAINT rows_read_not_negative CHECK (rows_read >= 0),
    first_time TEXT
        CONSTRAINT first_time_is_yyyy_mm_ddThh_mm_ss
        CHECK (first_time IS strftime('%Y-%m-%dT%H:%M:%S', julianday(first_time))),
    last_time TEXT
        CONSTRAINT last_time_is_yyyy_mm_ddThh_mm_ss
        CHECK (last_time IS strftime('%Y-%m-%dT%H:%M:%S', julianday(last_time))),
    imported_at TEXT NOT NULL
        CONSTRAINT imported_at_is_yyyy_mm_ddThh_mm_ss
        CHECK (imported_at IS strftime('%Y-%m-%dT%H:%M:%S', julianday(imported_at))),
    subgroup_seconds INTEGER
        CONSTRAINT subgroup_seconds_range CHECK (subgroup_seconds BETWEEN 1 AND 2147483647),
    subgroup_origin TEXT
        CONSTRAINT subgroup_origin_is_yyyy_mm_ddThh_mm_ss
        CHECK (subgroup_origin IS strftime('%Y-%m-%dT%H:%M:%S', julianday(subgroup_origin)))
        CONSTRAINT subgroup_origin_given_with_seconds
        CHECK ((subgroup_origin IS NULL) = (subgroup_seconds IS NULL))
) STRICT;
CREATE TABLE import_characteristic (
    import_id INTEGER NOT NULL REFERENCES import_log (import_id),
    characteristic_id INTEGER NOT NULL REFERENCES characteristic (characteristic_id),
    subgroups INTEGER NOT NULL CONSTRAINT subgroups_not_negative CHECK (subgroups >= 0),
    value_total INTEGER NOT NULL CONSTRAINT value_total_not_negative CHECK (value_total >= 0),
    first_subgroup_id INTEGER,
    last_subgroup_id INTEGER,
    CONSTRAINT subgroup_ids_in_order CHECK (first_subgroup_id <= last_subgroup_id),
    PRIMARY KEY (import_id, characteristic_id)
) STRICT, WITHOUT ROWID;
CREATE TABLE limit_setting (
    setting_id INTEGER PRIMARY KEY
        CONSTRAINT setting_id_range CHECK (setting_id BETWEEN 1 AND 2147483647),
    characteristic_id INTEGER NOT NULL REFERENCES characteristic (characteristic_id),
    effective_from TEXT
        CONSTRAINT effective_from_is_yyyy_mm_ddThh_mm_ss
        CHECK (effective_from IS strftime('%Y-%m-%dT%H:%M:%S', julianday(effective_from))),
    unit TEXT NOT NULL DEFAULT ''
        CONSTRAINT setting_unit_of_at_most_31_bytes CHECK (length(CAST(unit AS BLOB)) <= 31),
    upper_limit REAL CONSTRAINT setting_upper_limit_finite CHECK (abs(upper_limit) <= 1.7976931348623157e308),
    lower_limit REAL CONSTRAINT setting_lower_limit_finite CHECK (abs(lower_limit) <= 1.7976931348623157e308),
    target REAL CONSTRAINT setting_target_finite CHECK (abs(target) <= 1.7976931348623157e308),
    set_at TEXT
        CONSTRAINT set_at_is_yyyy_mm_ddThh_mm_ss
        CHECK (set_at IS strftime('%Y-%m-%dT%H:%M:%S', julianday(set_at))),
    CONSTRAINT setting_lower_limit_not_above_upper_limit CHECK (lower_limit <= upper_limit),
    CONSTRAINT setting_target_within_limits CHECK (target >= lower_limit AND target <= upper_limit)
) STRICT;
INSERT INTO limit_setting VALUES(1,1,NULL,'mm',10.199999999999999289,9.8000000000000007105,10.0,NULL);
INSERT INTO limit_setting VALUES(2,2,NULL,'',NULL,NULL,NULL,NULL);
INSERT INTO limit_setting VALUES(3,3,NULL,'g',NULL,NULL,NULL,NULL);
INSERT INTO limit_setting VALUES(4,1,'2024-03-05T00:00:00','mm',10.30000000000000071,9.8000000000000007105,10.0,'2027-01-03T05:43:42');
CREATE TABLE chart_limits (
    limits_id INTEGER PRIMARY KEY
        CONSTRAINT limits_id_range CHECK (limits_id BETWEEN 1 AND 2147483647),
    characteristic_id INTEGER NOT NULL REFERENCES characteristic (characteristic_id),
    chart TEXT NOT NULL
        CONSTRAINT chart_known CHECK (chart IN ('own', 'xbar-r', 'xbar-s', 'i-mr', 'p', 'np', 'c', 'u')),
    statistic_code INTEGER NOT NULL
        CONSTRAINT statistic_code_range CHECK (statistic_code BETWEEN 0 AND 2147483647),
    centre REAL NOT NULL CONSTRAINT centre_finite CHECK (abs(centre) <= 1.7976931348623157e308),
    sigma REAL NOT NULL
        CONSTRAINT sigma_finite_not_negative CHECK (sigma >= 0 AND sigma <= 1.7976931348623157e308),
    baseline_from TEXT
        CONSTRAINT baseline_from_is_yyyy_mm_ddThh_mm_ss
        CHECK (baseline_from IS strftime('%Y-%m-%dT%H:%M:%S', julianday(baseline_from))),
    baseline_to TEXT
        CONSTRAINT baseline_to_is_yyyy_mm_ddThh_mm_ss
        CHECK (baseline_to IS strftime('%Y-%m-%dT%H:%M:%S', julianday(baseline_to))),
    baseline_elements INTEGER NOT NULL
        CONSTRAINT baseline_elements_range CHECK (baseline_elements BETWEEN 1 AND 2147483647),
    effective_from TEXT
        CONSTRAINT limits_effective_from_is_yyyy_mm_ddThh_mm_ss
        CHECK (effective_from IS strftime('%Y-%m-%dT%H:%M:%S', julianday(effective_from))),
    set_at TEXT NOT NULL
        CONSTRAINT limits_set_at_is_yyyy_mm_ddThh_mm_ss
        CHECK (set_at IS strftime('%Y-%m-%dT%H:%M:%S', julianday(set_at)))
) STRICT;
INSERT INTO chart_limits VALUES(1,1,'xbar-r',1,10.0,0.050000000000000002775,'2024-03-04T08:00:00','2024-03-04T10:00:00',2,'2024-03-04T08:00:00','2027-01-03T07:26:02');
CREATE INDEX subgroup_by_definition ON subgroup (definition_key);
CREATE INDEX subgroup_in_selection_order
    ON subgroup (characteristic_id, interval_key, recorded_at, subgroup_id,
                 definition_key, stored_count, value_count);
CREATE INDEX import_log_by_digest ON import_log (digest);
CREATE INDEX limit_setting_in_force_order
    ON limit_setting (characteristic_id, effective_from, setting_id);
CREATE INDEX chart_limits_in_force_order
    ON chart_limits (characteristic_id, chart, statistic_code, effective_from, limits_id);
COMMIT;
