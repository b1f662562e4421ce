// What glibc's own build gives its float sin/cos sources; they are compiled
// here for the web build only (scripts/web-deps.sh).
#pragma once
#define __glibc_likely(c) __builtin_expect((c), 1)
#define __glibc_unlikely(c) __builtin_expect((c), 0)
#define attribute_hidden
