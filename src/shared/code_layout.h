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
