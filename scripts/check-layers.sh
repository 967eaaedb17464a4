#!/bin/sh
# Fails when a file includes a header of a layer above its own (docs/architecture.md).
# The table: a folder, then the folders its files may include. Lowest layer first.
# Tests and tools may include anything; a header listed as private is for its own folder.
cd "$(dirname "$0")/.."
allowed='
runtime     runtime
variant     variant
cdi         runtime cdi
recompiled  runtime recompiled
os9         runtime cdi os9
host        runtime variant cdi os9 host
app         runtime variant cdi os9 host app
programs    app
'
private='os9/kernel.h os9/io.h'

find runtime variant cdi recompiled os9 host app programs -name '*.cpp' -o -name '*.h' -o -name '*.inc' |
  sort | xargs grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' |
  awk -v allowed="$allowed" -v private="$private" '
    BEGIN {
        n = split(allowed, lines, "\n")
        for (i = 1; i <= n; i++) {
            k = split(lines[i], w, " ")
            for (j = 2; j <= k; j++) may[w[1], w[j]] = 1
        }
        k = split(private, p, " ")
        for (j = 1; j <= k; j++) own[p[j]] = 1
    }
    {
        file = $0; sub(/:.*/, "", file)
        header = $0; sub(/^[^"]*"/, "", header); sub(/".*/, "", header)
        from = file; sub(/\/.*/, "", from)
        to = header; sub(/\/.*/, "", to)
        if (!((from, to) in may)) {
            printf "%s includes \"%s\": %s/ may not include %s/\n", file, header, from, to
            bad = 1
        } else if ((header in own) && from != to) {
            printf "%s includes \"%s\": a header private to %s/\n", file, header, to
            bad = 1
        }
    }
    END { exit bad }
  ' || { echo "check-layers: includes against the layer order (see docs/architecture.md)"; exit 1; }
echo "check-layers: every include follows the layer order"
