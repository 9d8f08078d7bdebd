#!/usr/bin/env bash
# The kit as someone packaging the plug-in ships it: a copy of the kit folder, beside a
# copy of the host as it is installed (zolt, and its SDK library in the folder its
# RUNPATH names relative to itself), loads and bakes the demo with every folder of the
# build out of reach, byte for byte as the kit in the build does.
#   usage: CopiedKit.sh ZOLT SDK_LIBRARY KIT SAMPLES DEMO HIDDEN_FOLDER...
# The hidden folders (the build and source trees) are covered by empty tmpfs mounts in a
# mount namespace of the run's own (unshare), so that a path into them finds nothing.
set -euo pipefail
zolt="$1" sdk="$2" kit="$3" samples="$4" demo="$5"
shift 5
hidden=("$@")

fail() { echo "copied kit: $*" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/copied-kit-XXXXXX")"
trap 'rm -rf -- "$work"' EXIT
for folder in "${hidden[@]}"; do
  case "$work/" in "$folder"/*) fail "the temporary folder $work lies in the hidden folder $folder" ;; esac
done

# The copies: the kit whole, the host with its library, the sample archive and the script.
cp -R -- "$kit" "$work/kit"
mkdir -p "$work/host" "$work/sdk" "$work/materials"
cp -- "$zolt" "$work/host/zolt"
cp -- "$sdk" "$work/sdk/"
cp -- "$samples/bricks.pvxar" "$work/materials/"
cp -- "$demo" "$work/demo.zolt"

# No binary of the kit names a folder outside it: its search paths are relative to
# itself and stay inside, its needed libraries are bare names, and its dynamic section
# holds no path of the build.
while IFS= read -r -d '' file; do
  dynamic="$(readelf -d "$file")" || fail "$file is not a library"
  while IFS= read -r paths; do
    IFS=: read -r -a entries <<< "$paths"
    for entry in "${entries[@]}"; do
      case "$entry" in
        '$ORIGIN' | '$ORIGIN/'*) ;;
        *) fail "${file#"$work/"} searches $entry, outside the kit" ;;
      esac
      case "/$entry/" in */../*) fail "${file#"$work/"} searches $entry, outside the kit" ;; esac
    done
  done < <(sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p' <<< "$dynamic")
  if grep -q '(NEEDED).*\[.*/.*\]' <<< "$dynamic"; then
    fail "${file#"$work/"} needs a library by its path: $(grep '(NEEDED)' <<< "$dynamic")"
  fi
  for folder in "${hidden[@]}"; do
    if grep -qF -- "$folder" <<< "$dynamic"; then
      fail "${file#"$work/"} names $folder: $(grep -F -- "$folder" <<< "$dynamic")"
    fi
  done
done < <(find "$work/kit" -type f -print0)

# The bake's folder dialog takes its answer from a first script, OUT.answer.zolt.
answer_with_folder() { # answer_with_folder OUT
  mkdir -p "$1"
  printf 'host.answer folder {%s}\n' "$1" > "$1.answer.zolt"
}

# The demo with the kit in the build.
answer_with_folder "$work/baked-in-build"
(cd "$samples" && "$zolt" --kit "$kit" "$work/baked-in-build.answer.zolt" "$demo") > "$work/in-build.log" 2>&1 ||
  { cat "$work/in-build.log" >&2; fail "the demo failed with the kit in the build"; }

# The demo with the copies alone, each hidden folder covered first.
answer_with_folder "$work/baked-copied"
hide=(unshare --mount)
[ "$(id -u)" -eq 0 ] || hide+=(--map-root-user)
# shellcheck disable=SC2016
"${hide[@]}" bash -c '
  set -euo pipefail
  kit="$1" work="$2"
  shift 2
  for folder in "$@"; do
    mount -t tmpfs -o size=1m tmpfs "$folder"
  done
  if [ -e "$kit" ]; then
    echo "the kit in the build is still in reach: $kit" >&2
    exit 1
  fi
  cd "$work/materials"
  exec "$work/host/zolt" --kit "$work/kit" "$work/baked-copied.answer.zolt" "$work/demo.zolt"
' hide "$kit" "$work" "${hidden[@]}" > "$work/copied.log" 2>&1 ||
  { cat "$work/copied.log" >&2; fail "the demo failed with the copied kit and the build out of reach"; }

# The same files, byte for byte.
count=0
for built in "$work/baked-in-build"/*; do
  name="$(basename "$built")"
  [ -f "$work/baked-copied/$name" ] || fail "the copied kit baked no $name"
  cmp -- "$built" "$work/baked-copied/$name" || fail "$name differs between the kit in the build and its copy"
  count=$((count + 1))
done
[ "$count" -eq 5 ] || fail "the demo baked $count files, not 5"
[ "$(find "$work/baked-copied" -type f | wc -l)" -eq "$count" ] || fail "the copied kit baked other files"
echo "copied kit: the demo's $count files are the same as with the kit in the build"
