#!/usr/bin/env bash
# How the sanitizer builds are configured and run; sourced by test.sh and
# fuzz.sh.

# AddressSanitizer with UndefinedBehaviorSanitizer, built with Clang so that
# the same folder also holds the libFuzzer targets.
grux_configure_sanitizer_build() { # build-folder
    cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DGRUX_SANITIZER=address,undefined -DGRUX_FUZZ=ON ${GRUX_CMAKE_ARGS:-}
}

grux_configure_thread_sanitizer_build() { # build-folder
    cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DGRUX_SANITIZER=thread ${GRUX_CMAKE_ARGS:-}
}

# Every report is a failure; the few suppressed ones carry their reasons in
# the suppression files.
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/tests/sanitizers/undefined.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/sanitizers/thread.supp"
