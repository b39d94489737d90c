#ifndef TRD_TRACE_H
#define TRD_TRACE_H

/* Entry trace that every export makes: passes the module name "zepTrend"
 * and the export's name to the utility library, whose answer is ignored. */
void trd_trace_entry(const char *function_name);

#endif
