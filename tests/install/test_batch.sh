#!/usr/bin/env bash
# test_batch.sh STAGE PREFIX: the installed headless runner, started from a
# folder of its own, records a prepared system and writes its protocol there.
. "$(dirname "$0")/common.sh"
stage=$1 prefix=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/partikum-installed.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || fail "no scratch folder"
"$stage$prefix/bin/partikum-batch" -Z5 -I10 -N200 --frames=300 --record >out.txt 2>err.txt ||
    fail "partikum-batch: exit status $? ($(cat err.txt))"
[ -s partikum.txt ] || fail "no protocol partikum.txt in the working directory"
grep -q '^PARTIKUM VERSION ' partikum.txt || fail "partikum.txt is no protocol: $(head -n3 partikum.txt)"
grep -q 'Epot' partikum.txt || fail "the protocol holds no potential energy"
grep -q 'quantity = average ± standard error' out.txt || fail "no statistics on standard output"
echo "installed partikum-batch ok: $(grep -c . partikum.txt) protocol lines"
