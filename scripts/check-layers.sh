#!/usr/bin/env bash
# Fails when a source file includes a header from a layer it may not look at (a layer
# above its own, or a sibling), or when the plain C++ libraries include Qt.
# The layers, from the bottom up, and what each may include, are in ARCHITECTURE.md.
set -euo pipefail
cd "$(dirname "$0")/.."
SRC=${1:-src}

# Features may use the features before them in this list (src/features/CMakeLists.txt).
FEATURES=(scanner lists effect_browser tuning_wizard save toolbar frames options image_info desktop)

# The folders a file of LAYER may include from (prefixes of paths under src/).
allowed() {
    local layer=$1
    case $layer in
    base) echo "base" ;;
    imaging/core) echo "base imaging/core" ;;
    imaging/files) echo "base imaging/core imaging/effects imaging/files" ;;
    imaging/effects) echo "base imaging/core imaging/effects" ;;
    platform) echo "base imaging platform" ;;
    settings) echo "base imaging platform settings" ;;
    widgets) echo "base imaging platform settings widgets" ;;
    app/document) echo "base imaging platform settings app/document" ;;
    app/view) echo "base imaging platform settings widgets app/view" ;;
    app/album) echo "base imaging platform settings widgets app/album" ;;
    app/window) echo "base imaging platform settings widgets app" ;;
    features/*)
        local own=${layer#features/} list="base imaging platform settings widgets app" f
        for f in "${FEATURES[@]}"; do
            list+=" features/$f"
            [ "$f" = "$own" ] && break
        done
        echo "$list"
        ;;
    program) echo "base imaging platform settings widgets app features program" ;;
    cli) echo "base imaging cli" ;;
    *) return 1 ;;
    esac
}

# Sets `layer` to the layer of a path under src/: its first folder, or the first two
# for the folders split into layers.
layer_of() {
    local path=$1 rest
    case $path in
    imaging/* | app/* | features/*)
        rest=${path#*/}
        layer="${path%%/*}/${rest%%/*}"
        ;;
    *) layer=${path%%/*} ;;
    esac
}

failures=0
declare -A rules_of=()
include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)"'
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    include=${rest#*:}
    rel=${file#"$SRC"/}
    layer_of "$rel"
    if [ -z "${rules_of[$layer]+set}" ]; then
        rules_of[$layer]=$(allowed "$layer" || echo "?")
    fi
    rules=${rules_of[$layer]}
    if [ "$rules" = "?" ]; then
        echo "$file: not in any layer"
        failures=$((failures + 1))
        continue
    fi
    [[ $include =~ $include_re ]] || continue
    target=${BASH_REMATCH[1]}
    [ -e "$SRC/$target" ] || continue # a header beside the file or a generated one
    ok=0
    for prefix in $rules; do
        case $target in "$prefix"/*) ok=1 ;; esac
    done
    if [ $ok -eq 0 ]; then
        echo "$file:$line: includes \"$target\", which $layer may not use"
        failures=$((failures + 1))
    fi
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$SRC" | sort)

# The plain C++ layers build without Qt.
while IFS= read -r hit; do
    echo "${hit}: includes Qt, but it is plain C++"
    failures=$((failures + 1))
done < <(grep -rlE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' \
    "$SRC/base" "$SRC/imaging" || true)

if [ $failures -gt 0 ]; then
    echo "check-layers: $failures include(s) against the layering"
    exit 1
fi
echo "check-layers: every include looks down"
