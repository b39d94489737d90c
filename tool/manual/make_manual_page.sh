#!/bin/sh
# Writes zeptrend's man page with help2man from the tool's own --help and
# --version, each subcommand's --help in a section of its own, and the
# exit codes, files and environment of STATIC_SECTIONS; OUTPUT.gz beside it.
# make_manual_page.sh HELP2MAN ZEPTREND STATIC_SECTIONS OUTPUT
set -eu
help2man=$1
tool=$2
static_sections=$3
output=$4
. "$(dirname "$0")/tool_help.sh"

commands=$output.commands.h2m
{
    echo "[COMMANDS]"
    for subcommand in $(zeptrend_subcommands "$tool"); do
        echo ".SS \"zeptrend $subcommand\""
        # Help text as it stands: backslashes and a leading period or quote
        # escaped for roff.
        echo ".nf"
        "$tool" "$subcommand" --help | sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
        echo ".fi"
    done
} >"$commands"
"$help2man" --no-info --no-discard-stderr \
    --name "trend statistics, regression, autocorrelation and prediction ellipses" \
    --include "$commands" --include "$static_sections" --output "$output.tmp" "$tool"
rm "$commands"
mv "$output.tmp" "$output"
# Installed compressed, as Debian's policy asks.
gzip -9n -c "$output" >"$output.gz"
