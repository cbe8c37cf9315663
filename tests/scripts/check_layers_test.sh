#!/usr/bin/env bash
# The layer check passes a tree whose includes point down, fails one that includes upward, and lets a listed
# exception through.
set -euo pipefail
check="$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/core" "$tree/src/ui" "$tree/src/fx/panels" "$tree/src/audio"
printf 'set(PULSEMILL_LAYER_EXCEPTIONS\n)\n' > "$tree/CMakeLists.txt"
printf '#include "platform/win32.h"\n' > "$tree/src/core/down.cpp"
printf '#include "ui/widget.h"\n' > "$tree/src/fx/panels/panel.cpp"
printf '#include "fx/chain.h"\n' > "$tree/src/audio/same_layer.cpp"
"$check" "$tree" > /dev/null || { echo "FAIL: a tree of downward includes was refused"; exit 1; }

printf '#include "ui/widget.h"\n' > "$tree/src/core/up.cpp"
if out=$("$check" "$tree"); then echo "FAIL: an include of ui from core passed"; exit 1; fi
grep -q 'src/core/up.cpp includes ui/widget.h: core may not include ui' <<<"$out" || { echo "FAIL: $out"; exit 1; }

printf '#include "fx/panels/slot.h"\n' > "$tree/src/core/up.cpp"
if "$check" "$tree" > /dev/null; then echo "FAIL: fx/panels counts as engine"; exit 1; fi

printf 'set(PULSEMILL_LAYER_EXCEPTIONS\n  "src/core/up.cpp => fx/panels/slot.h"  # a reason\n)\n' > "$tree/CMakeLists.txt"
"$check" "$tree" > /dev/null || { echo "FAIL: a listed exception was refused"; exit 1; }
echo "check_layers: 4 passed, 0 failed"
