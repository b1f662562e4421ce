/*
 * Empty assembly statements keep the compiler from optimising a computed value away.
 */
#pragma once
#define math_opt_barrier(x) ({ __typeof(x) __x = (x); __asm__("" : "+r"(__x)); __x; })
#define math_force_eval(x) ({ __typeof(x) __x = (x); __asm__ __volatile__("" : : "r"(__x)); })
