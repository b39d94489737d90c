#!/bin/sh
# Writes zeptrend's bash completion: the subcommands and their options as the
# tool's own help lists them, followed by the completion function.
# make_bash_completion.sh ZEPTREND COMPLETION_FUNCTION OUTPUT
set -eu
tool=$1
function_file=$2
output=$3
. "$(dirname "$0")/tool_help.sh"

subcommands=$(zeptrend_subcommands "$tool")
{
    echo "# bash completion for zeptrend, made from its --help when it was built"
    echo "_zeptrend_subcommands=\"$(echo $subcommands)\""
    echo "_zeptrend_option_table=\""
    for subcommand in $subcommands; do
        zeptrend_options "$tool" "$subcommand" | sed "s/^/$subcommand /"
    done
    echo "\""
    cat "$function_file"
} >"$output.tmp"
mv "$output.tmp" "$output"
