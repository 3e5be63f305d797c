// Whether this program is built with AddressSanitizer: GCC says so with __SANITIZE_ADDRESS__, clang
// through __has_feature. HURLBANE_UNDER_ASAN is defined for the preprocessor (code that must not be
// compiled under it, such as an allocator of its own); kUnderAddressSanitizer is for plain code.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define HURLBANE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HURLBANE_UNDER_ASAN 1
#endif
#endif

#ifdef HURLBANE_UNDER_ASAN
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
