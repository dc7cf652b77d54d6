#!/usr/bin/env bash
# Writes a seed corpus for the ADA reader fuzzer: small pictures in every colour
# model, codec and channel size, with and without alpha, by vistello-cli itself.
# Usage: make-ada-seeds.sh BIN_DIR OUT_DIR
set -euo pipefail
bin="$1/vistello-cli"
out="$2"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
convert -size 7x5 gradient:'#ff8000-#0040c0' -alpha set -channel A -fx 'i/w' "$work/in.png"
for codec in 2 3 4 5; do
    for model in 1 2 3 4 5 6 7; do
        for channel in 8 16 32; do
            for alpha in 0 1; do
                "$bin" convert "$work/in.png" "$out/c${codec}m${model}b${channel}a${alpha}.ada" \
                    --ada-codec=$codec --ada-model=$model --ada-channel=$channel \
                    --ada-alpha=$alpha --quality=50 >/dev/null
            done
        done
    done
done
