# Reads zeptrend's own help, so that the man page and the bash completion
# follow the commands and options that the tool has. Sourced by the scripts
# that make them and by their tests.

# The subcommands, one a line, from the "Subcommands:" section of --help.
zeptrend_subcommands()
{
    "$1" --help | awk '/^Subcommands:/ { listed = 1; next }
                       listed && /^$/  { exit }
                       listed && /^  [^ ]/ { print $1 }'
}

# The options of one subcommand, one a line: the option's long name and what
# its value is: "flag" (none), "file", "value" (anything), or "choice"
# followed by the choices, which are the {a,b,c} of its type or the names
# that its description lists as "name (code)".
zeptrend_options()
{
    "$1" "$2" --help | awk '
        function finish() {
            if (name == "") return
            if (choices == "" && description ~ /[a-z-]+ \([0-9]+\), /) {
                rest = description
                while (match(rest, /[a-z][a-z-]* \([0-9]+\)/)) {
                    entry = substr(rest, RSTART, RLENGTH)
                    sub(/ \(.*/, "", entry)
                    choices = choices " " entry
                    rest = substr(rest, RSTART + RLENGTH)
                }
            }
            if (choices != "") print name, "choice" choices
            else print name, kind
            name = ""
        }
        /^Options:/ { listed = 1; next }
        !listed { next }
        /^  -/ {
            finish()
            line = substr($0, 3)
            split(line, parts, /   */)
            head = parts[1]
            description = parts[2]
            split(head, words, / /)
            name = words[1]
            sub(/^-[a-zA-Z],/, "", name)
            type = words[2]
            choices = ""
            # A flag has nothing after its name but notes on its use.
            if (type ~ /^(REQUIRED|Needs:|Excludes:)?$/) kind = "flag"
            else if (type ~ /^(FILE|CSV)/) kind = "file"
            else kind = "value"
            if (match(type, /\{[^}]*\}/)) {
                # The choices are listed with commas between them, so an
                # empty piece followed by another is the choice ",".
                count = split(substr(type, RSTART + 1, RLENGTH - 2), pieces, ",")
                for (i = 1; i <= count; i++) {
                    if (pieces[i] == "" && i < count && pieces[i + 1] == "") {
                        choices = choices " ,"
                        i++
                    } else if (pieces[i] ~ /[^ \t]/) {
                        choices = choices " " pieces[i]
                    }
                }
            }
            next
        }
        /^    / { description = description " " $0; next }
        /^$/ { finish(); exit }
        END { finish() }'
}
