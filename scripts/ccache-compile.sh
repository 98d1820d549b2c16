#!/bin/sh
# The compiler launcher of every build: compiles through ccache. A precompiled header also gets
# a checksum file beside it ("<header>.gch.sum"), which ccache hashes in place of the header
# itself (pch_external_checksum): the headers are a few hundred megabytes, and hashing one again
# for every file that uses it made a build from a full cache take longer than the links.
set -e
out=
previous=
for argument in "$@"; do
    if [ "$previous" = "-o" ]; then
        out=$argument
    fi
    previous=$argument
done
case "$out" in
    *.gch)
        rm -f "$out.sum"
        ccache "$@"
        b2sum "$out" | cut -d ' ' -f 1 > "$out.sum.tmp"
        mv "$out.sum.tmp" "$out.sum"
        ;;
    *)
        exec ccache "$@"
        ;;
esac
