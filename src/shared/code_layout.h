// Hints that keep the frame's hot paths short: code that runs once an instance out of their way,
// and the expected way of a test. GCC and Clang take them; any other compiler builds the same code
// without them.
#pragma once

#if defined(__GNUC__)
#define QN_RARELY_CALLED [[gnu::cold, gnu::noinline]]
#define QN_LIKELY(condition) __builtin_expect(static_cast<bool>(condition), 1)
#elif defined(_MSC_VER)
#define QN_RARELY_CALLED __declspec(noinline)
#define QN_LIKELY(condition) (condition)
#else
#define QN_RARELY_CALLED
#define QN_LIKELY(condition) (condition)
#endif

// On a declaration of one of the module's own globals: it lives in the module itself, so the code
// reaches it directly and not through a slot the loader fills, as a shared object must assume of
// any global it only declares. Windows reaches a DLL's own globals directly anyway.
#if defined(__GNUC__) && !defined(_WIN32)
#define QN_MODULE_LOCAL __attribute__((visibility("hidden")))
#else
#define QN_MODULE_LOCAL
#endif
