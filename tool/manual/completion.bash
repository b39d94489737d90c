# Completes the subcommands, then each subcommand's options, the choices of
# an option that has them (--format, --statistic) and file names where an
# option or argument names a file.
_zeptrend()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local command="" word i
    for ((i = 1; i < COMP_CWORD; i++)); do
        for word in $_zeptrend_subcommands; do
            if [[ ${COMP_WORDS[i]} == "$word" ]]; then
                command=$word
                break 2
            fi
        done
    done
    COMPREPLY=()
    if [[ -z $command ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$_zeptrend_subcommands --help --version" -- "$cur")
        return
    fi
    local options="" name kind choices
    while read -r word name kind choices; do
        [[ $word == "$command" ]] || continue
        options+=" $name"
        if [[ $name == "$prev" ]]; then
            case $kind in
                choice) mapfile -t COMPREPLY < <(compgen -W "$choices" -- "$cur") ;;
                file) mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
            esac
            [[ $kind == flag ]] || return
        fi
    done <<<"$_zeptrend_option_table"
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}
complete -o filenames -F _zeptrend zeptrend
