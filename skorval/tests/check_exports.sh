#!/bin/sh
# Compares the functions a shared library exports with those its header
# declares: check_exports.sh LIBRARY HEADER. Any difference is printed and fails.
set -eu
library=$1
header=$2
exported=$(nm -D --defined-only "$library" | awk '{print $3}' | sed 's/@.*//' | sort -u)
declared=$(grep -o 'Skorval[A-Za-z]* *(' "$header" | sed 's/ *($//' | sort -u)
if [ "$exported" != "$declared" ]; then
    echo "exported but not declared:"
    printf '%s\n' "$exported" | grep -vxF "$declared" | head -20 || true
    echo "declared but not exported:"
    printf '%s\n' "$declared" | grep -vxF "$exported" || true
    exit 1
fi
echo "$(printf '%s\n' "$exported" | wc -l) functions exported, as declared"
