/*
 * Hands the arguments to run_command_line, whose result becomes the exit status.
 */
#include "command_line.h"

int main(int argc, char **argv) { return zeptrend::run_command_line(argc, argv); }
