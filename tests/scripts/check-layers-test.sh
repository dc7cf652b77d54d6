#!/usr/bin/env bash
# The layer check passes on the real tree and fails on a copy of it with one planted
# upward include, for each kind of fault it must catch.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/scripts/check-layers.sh" "$root/src" >/dev/null || {
    echo "FAIL: the project's own tree does not pass"
    exit 1
}

# file to plant into | line planted | what the check must report
cases=(
    'imaging/core/Bitmap32.cpp|#include "app/window/MainWindow.h"|which imaging/core may not use'
    'imaging/files/JpegFormat.cpp|#include <QImage>|JpegFormat.cpp: includes Qt'
    'platform/KeyStore.cpp|#include "settings/Settings.h"|which platform may not use'
    'app/document/Document.cpp|#include "app/view/ImageView.h"|which app/document may not use'
    'features/scanner/InstallScanner.cpp|#include "features/save/SaveOptionsDialog.h"|which features/scanner may not use'
    'cli/InfoCommand.cpp|#include "app/document/Document.h"|which cli may not use'
)
failed=0
for case in "${cases[@]}"; do
    IFS='|' read -r file line expected <<<"$case"
    rm -rf "$work/src"
    cp -r "$root/src" "$work/src"
    printf '%s\n' "$line" >>"$work/src/$file"
    if output=$("$root/scripts/check-layers.sh" "$work/src" 2>&1); then
        echo "FAIL: $line in $file passed the check"
        failed=1
    elif ! grep -qF "$expected" <<<"$output"; then
        echo "FAIL: $line in $file: expected '$expected', got: $output"
        failed=1
    fi
done
[ $failed -eq 0 ] && echo "1 passed, 0 failed" || { echo "0 passed, 1 failed"; exit 1; }
