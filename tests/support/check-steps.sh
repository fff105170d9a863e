# Named checks for the shell scripts that check builds and release files:
# each prints PASS or FAIL with the time it took, then what it said,
# indented. Sourced; the caller sets `scratch` to a folder of its own and
# ends with check_summary.
passed=0
failed=0

# Runs one check (a function) in a subshell that stops at its first failing
# command, and reports it with the time it took.
check() { # description function [arguments...]
    local description="$1" start status
    shift
    start=$(date +%s)
    set +e
    (
        set -e
        "$@"
    ) >"$scratch/check.log" 2>&1
    status=$?
    set -e
    if [ "$status" -eq 0 ]; then
        passed=$((passed + 1))
        echo "PASS  $description ($(($(date +%s) - start)) s)"
    else
        failed=$((failed + 1))
        echo "FAIL  $description ($(($(date +%s) - start)) s)"
    fi
    sed 's/^/      /' "$scratch/check.log"
}

# Ends a check, saying why.
die() {
    echo "$*"
    exit 1
}

# The closing count (NAME: N passed, N failed); fails if any check did.
check_summary() { # name
    echo "$1: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
