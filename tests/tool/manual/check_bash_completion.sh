#!/bin/bash
# The bash completion offers what the tool has: every subcommand that its
# help lists, each subcommand's options, the choices of --format and
# --statistic, and file names where a file is asked for.
# check_bash_completion.sh ZEPTREND COMPLETION TOOL_HELP_SH WORK_DIR
set -eu
# One order of the words offered and of those expected.
export LC_ALL=C
tool=$1
. "$2"
. "$3"
work=$4

failures=0
# completes WORD... : the words offered for the last word of "zeptrend WORD..."
completes() {
    COMP_WORDS=(zeptrend "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _zeptrend
    if ((${#COMPREPLY[@]} > 0)); then
        printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
    fi
}
expect() {
    local expected=$1
    shift
    local offered
    offered=$(completes "$@")
    if [[ $offered != "$expected" ]]; then
        echo "zeptrend $*<TAB>: offered '$offered', expected '$expected'" >&2
        failures=$((failures + 1))
    fi
}

subcommands=$(zeptrend_subcommands "$tool")
for subcommand in $subcommands; do
    expect "$subcommand " "$subcommand"
    offered=" $(completes "") "
    [[ $offered == *" $subcommand "* ]] || {
        echo "zeptrend <TAB> does not offer $subcommand" >&2
        failures=$((failures + 1))
    }
    options=$(zeptrend_options "$tool" "$subcommand" | cut -d' ' -f1 | sort | tr '\n' ' ')
    expect "$options" "$subcommand" --
done
for subcommand in import trend regress autocorrelation ellipse; do
    [[ " $(echo $subcommands) " == *" $subcommand "* ]] || {
        echo "the tool's help lists no $subcommand" >&2
        failures=$((failures + 1))
    }
done

expect "--help --version " --
expect "table " trend --format t
expect "cp cpk cpl cpm cpmk cpu " trend --statistic cp
expect "" trend --width ""
expect "--residuals " regress --re
# A flag whose help notes what it needs takes no value: options follow it.
expect "--decimal-comma " import --decimal-comma --dec
# A comma is one of the choices of the list that commas separate.
expect ", ; tab " import --delimiter ""

# File names, after an option that takes a file and for the CSV argument.
rm -rf "$work"
mkdir -p "$work"
touch "$work/plant.db" "$work/weights.csv"
expect "$work/plant.db " trend --store "$work/p"
expect "$work/weights.csv " regress "$work/w"
rm -rf "$work"

if ((failures > 0)); then
    exit 1
fi
echo "bash completion: every subcommand, its options, choices and files"
