#!/bin/sh
# The man page renders without a warning and describes what the tool has:
# each subcommand in a section of its own, with every one of its options,
# and the exit codes and files.
# check_manual_page.sh ZEPTREND MANUAL_PAGE TOOL_HELP_SH
set -eu
tool=$1
page=$2
. "$3"

rendered=$(MANWIDTH=80 man --warnings -l "$page" 2>&1)
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    echo "man reports: $warnings" >&2
    exit 1
fi

missing=""
# expect TEXT PATTERN: TEXT holds a line that matches the extended PATTERN.
expect() {
    if ! printf '%s\n' "$1" | grep -qE -- "$2"; then
        missing="$missing
  $2"
    fi
}
expect "$rendered" "^ +zeptrend - trend statistics"
expect "$rendered" "^EXIT STATUS"
expect "$rendered" "^ +130 +cancelled with Ctrl-C"
expect "$rendered" "^FILES"
expect "$rendered" "^ +ZEP_TRACE"
expect "$rendered" "^zeptrend $("$tool" --version | sed 's/^zeptrend //') "
for subcommand in $(zeptrend_subcommands "$tool"); do
    # The subcommand's section, up to the next subcommand or section.
    section=$(printf '%s\n' "$rendered" |
        awk -v heading="   zeptrend $subcommand" '$0 == heading { inside = 1; next }
                                                   inside && /^ {0,3}[^ ]/ { exit }
                                                   inside')
    expect "$section" "Usage: zeptrend $subcommand "
    for option in $(zeptrend_options "$tool" "$subcommand" | cut -d' ' -f1); do
        expect "$section" "^ +(-[a-z],)?$option( |$)"
    done
done
if [ -n "$missing" ]; then
    echo "the rendered man page lacks:$missing" >&2
    exit 1
fi
echo "man page: renders, with every subcommand and option"
