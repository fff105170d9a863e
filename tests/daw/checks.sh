# The real-host scripts' PASS and FAIL lines, counted for their summaries.
# Sourced; the caller prints "$passes passed, $failures failed" at the end.
failures=0
passes=0
pass() {
    echo "PASS  $*"
    passes=$((passes + 1))
}
fail() {
    echo "FAIL  $*"
    failures=$((failures + 1))
}
