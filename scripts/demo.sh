#!/usr/bin/env bash
# Installs what the build needs when it is missing, builds the programs in Release mode,
# and runs every program on the bundled CT sample (examples/ct-organs). Prints one line
# per result: where it went and its size or facet count.
#
#   ./scripts/demo.sh               everything, into demo-output/
#   ./scripts/demo.sh --readme-gif  only the rotating view shown at the top of the README,
#                                   into docs/meshview-sample.gif
set -u
cd "$(dirname "$0")/.."
root=$(pwd)

readme_gif=no
case "${1:-}" in
  "") ;;
  --readme-gif) readme_gif=yes ;;
  *) echo "usage: $0 [--readme-gif]" >&2; exit 2 ;;
esac

# --- What the build needs. The seven classic programs need a C++ compiler, CMake and
# make; labelmesh also needs CLI11 and libzip (found through pkg-config). Without them the
# build simply leaves labelmesh out.
needed=(g++ cmake make)
optional=(pkg-config libcli11-dev libzip-dev)
missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
if command -v dpkg-query >/dev/null; then
  mapfile -t need_now < <(missing "${needed[@]}")
  mapfile -t want_now < <(missing "${optional[@]}")
  if [ $((${#need_now[@]} + ${#want_now[@]})) -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
      export DEBIAN_FRONTEND=noninteractive
      apt-get update -qq >/dev/null || true
      if [ ${#need_now[@]} -gt 0 ]; then
        echo "installing (to build): ${need_now[*]}"
        apt-get install -y -qq --no-install-recommends "${need_now[@]}" >/dev/null \
          || { echo "could not install: ${need_now[*]}" >&2; exit 1; }
      fi
      if [ ${#want_now[@]} -gt 0 ]; then
        echo "installing (for labelmesh): ${want_now[*]}"
        apt-get install -y -qq --no-install-recommends "${want_now[@]}" >/dev/null \
          || echo "could not install ${want_now[*]}; labelmesh will be left out"
      fi
    elif [ ${#need_now[@]} -gt 0 ]; then
      echo "the build needs these packages; install them as root, then run again:" >&2
      echo "  apt-get install ${need_now[*]} ${want_now[*]}" >&2
      exit 1
    else
      echo "labelmesh needs: ${want_now[*]} (not installed; labelmesh will be left out)"
    fi
  fi
fi

# --- Build: configure once (without the tests, which need more), then the programs only.
jobs=$(nproc 2>/dev/null || echo 2)
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSLICEMESH_TESTS=OFF >/dev/null || exit 1
else
  cmake build >/dev/null || exit 1
fi
cmake --build build -j "$jobs" --target programs >/dev/null || { echo "build failed" >&2; exit 1; }
bin="$root/build/bin"

sample=examples/ct-organs
slices=$sample/slices
names=$sample/names.txt

# The rotating view of the organs and the skeleton, 256 x 256 pixels, 24 frames.
render_spin() {  # VM base name or "", GIF file
  local vm=()
  [ -n "$1" ] && vm=("$1")
  "$bin/meshview" "$slices" "$names" "$sample/body.txt" "${vm[@]}" \
    256 1 60 255 255 255 160 160 160 "$2" <"$sample/spin.txt"
}

if [ "$readme_gif" = yes ]; then
  [ -x "$bin/meshview" ] || { echo "meshview is not built in this tree" >&2; exit 1; }
  render_spin "" docs/meshview-sample.gif || exit 1
  echo "meshview: docs/meshview-sample.gif ($(wc -c <docs/meshview-sample.gif) bytes)"
  exit 0
fi

out=demo-output
rm -rf "$out"
mkdir -p "$out"
status=0

# A program of the suite, or a line saying it was skipped.
have() {
  [ -x "$bin/$1" ] && return 0
  echo "$1: not built in this tree, skipped"
  return 1
}
failed() {
  echo "$1: FAILED (see the message above)"
  status=1
}
size() { echo "$(wc -c <"$1" | tr -d ' ') bytes"; }
binary_facets() { od -An -tu4 -j80 -N4 "$1" | tr -d ' '; }

if have plainfacets; then
  if "$bin/plainfacets" "$slices" "$names" 1-255 >"$out/ct-organs.stl"; then
    echo "plainfacets: all 61 labels -> $out/ct-organs.stl (ASCII STL, $(grep -c '^facet' "$out/ct-organs.stl") facets, $(size "$out/ct-organs.stl"))"
  else failed plainfacets; fi
fi

if have tintfacets; then
  if "$bin/tintfacets" "$slices" "$names" "$sample/colours.txt" 3 3 3 "$out/ct-organs-colour.stl"; then
    echo "tintfacets: coloured, in mm -> $out/ct-organs-colour.stl (binary STL, $(binary_facets "$out/ct-organs-colour.stl") facets, $(size "$out/ct-organs-colour.stl"))"
  else failed tintfacets; fi
fi

if have meshview; then
  if render_spin "$out/ct-organs" "$out/ct-organs-spin.gif"; then
    echo "meshview: rotating view -> $out/ct-organs-spin.gif (24 frames of 256 x 256, $(size "$out/ct-organs-spin.gif"))"
    trigons=$(cat "$out"/ct-organs.*_m | wc -c)
    echo "meshview: VM set -> $out/ct-organs.mx_m ... .pz_m ($((trigons / 18)) trigons)"
    if have tintconvert; then
      if "$bin/tintconvert" "$out/ct-organs" 3 3 3 "$out/ct-organs-vm.stl"; then
        same=""
        if [ -x "$bin/tintfacets" ] && "$bin/tintfacets" "$slices" "$names" "$sample/body.txt" 3 3 3 "$out/check.stl" \
          && cmp -s "$out/check.stl" "$out/ct-organs-vm.stl"; then
          same=", the same bytes as tintfacets with that table"
        fi
        rm -f "$out/check.stl"
        echo "tintconvert: VM set -> $out/ct-organs-vm.stl (binary STL, $(binary_facets "$out/ct-organs-vm.stl") facets$same)"
      else failed tintconvert; fi
    fi
  else failed meshview; fi
elif have tintconvert; then
  echo "tintconvert: skipped, it converts the VM set that meshview writes"
fi

if have plainconvert; then
  if "$bin/plainconvert" examples/cube >"$out/cube.stl"; then
    echo "plainconvert: examples/cube.*_s -> $out/cube.stl (ASCII STL, $(grep -c '^facet' "$out/cube.stl") facets)"
  else failed plainconvert; fi
fi

if have labelmesh; then
  if "$bin/labelmesh" --quiet --per-label --names "$sample/labels.txt" --colours "$sample/colours.txt" \
    --spacing 3 3 3 "$slices" "$names" -o "$out/ct-organs-labels"; then
    echo "labelmesh: one closed mesh per label -> $out/ct-organs-labels/ ($(ls "$out/ct-organs-labels" | wc -l) STL files, $(du -sk "$out/ct-organs-labels" | cut -f1) KB)"
  else failed labelmesh; fi
  if "$bin/labelmesh" --quiet --names "$sample/labels.txt" --colours "$sample/colours.txt" \
    --spacing 3 3 3 "$slices" "$names" -o "$out/ct-organs.3mf"; then
    echo "labelmesh: all labels, one coloured object each -> $out/ct-organs.3mf ($(size "$out/ct-organs.3mf"))"
  else failed labelmesh; fi
fi

# The organs in front of the cut, the skeleton behind it; the cut slides from front to back.
for program in twinview twinview-flat; do
  if have "$program"; then
    if "$bin/$program" "$slices" "$names" "$sample/organs.txt" "$slices" "$names" "$sample/skeleton.txt" \
      256 1 60 255 255 255 160 160 160 "$out/ct-organs-$program.gif" <"$sample/cut.txt"; then
      echo "$program: sliding cut, organs against skeleton -> $out/ct-organs-$program.gif (26 frames of 256 x 256, $(size "$out/ct-organs-$program.gif"))"
    else failed "$program"; fi
  fi
done

exit $status
