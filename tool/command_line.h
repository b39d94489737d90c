// The command line of zeptrend: its five commands, their options, help texts
// with examples, and the exit codes 0 (success), 1 (bad data or a computation
// that cannot be made), 2 (bad usage) and 130 (cancelled).
#ifndef ZEPTREND_COMMAND_LINE_H
#define ZEPTREND_COMMAND_LINE_H

namespace zeptrend {

// Parses the arguments, runs the command and writes its output; returns the
// exit code.
int run_command_line(int argc, char **argv);

} // namespace zeptrend

#endif
