#!/usr/bin/env bash
# The floors check passes the real tree, and fails a small tree with one climbing include, naming its line.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$root/scripts/check-floors"
"$check" >/dev/null || { echo "FAIL: the source tree itself climbs"; "$check"; exit 1; }
tree=$(mktemp -d); trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{frame,orders,account,app,core/net,core/model,platform/foundation,platform/ui}
printf '#include "core/model/Rec.h"\n#include "platform/ui/View.h"\n' >"$tree/app/Ok.cpp"
printf '#include "account/Login.h"\n' >"$tree/orders/HandOver.cpp"
printf '#include "core/net/Client.h"\n' >"$tree/core/model/Rec.h"
printf '#include "app/Ok.h"\n' >"$tree/platform/foundation/Low.cpp"
printf '#include "platform/ui/View.h"\n' >"$tree/platform/foundation/Config.h"
printf '#include "frame/Tabs.h"\n' >"$tree/app/Guide.cpp"
if out=$("$check" "$tree"); then echo "FAIL: climbing includes passed"; exit 1; fi
for want in "core/model/Rec.h:1:" "platform/foundation/Low.cpp:1:" "platform/foundation/Config.h:1:" "app/Guide.cpp:1:"; do
    grep -qF "src/$want" <<<"$out" || { echo "FAIL: $want not reported in:"; echo "$out"; exit 1; }
done
if grep -qE 'Ok.cpp|HandOver.cpp' <<<"$out"; then echo "FAIL: a downward include or a hand-over reported:"; echo "$out"; exit 1; fi
echo "floors check: ok"
