#!/usr/bin/env bash
# The features of a build (cmake/VelquorFeatures.cmake), configured for real:
# features_test.sh CASE CMAKE SOURCE SCRATCH. The probe cases configure a
# project of two features (features_probe/); the project cases configure
# this project with pkg-config finding everything but RtMidi.
set -euo pipefail
case_name=$1 cmake=$2 source=$3 scratch=$4
rm -rf "$scratch"
mkdir -p "$scratch"
log=$scratch/configure.log

failed() { echo "features_test: $case_name: $*" >&2; echo "--- configure's output:" >&2; cat "$log" >&2; exit 1; }
probe() { "$cmake" -S "$source/tests/cmake/features_probe" -B "$scratch/tree" -DVELQUOR_SOURCE_DIR="$source" "$@" >"$log" 2>&1; }
says() { grep -qF -- "$1" <(tr -s ' \n' ' ' <"$log") || failed "configure did not say: $1"; }
header_says() {
  grep -qxF -- "#define VELQUOR_BUILT_WITHOUT \"$1\"" "$scratch/tree/generated/velquor_version.h" ||
    failed "velquor_version.h: $(grep BUILT_WITHOUT "$scratch/tree/generated/velquor_version.h" || echo none)"
}

# This project configured with a pkg-config that finds every package of this
# machine but the one named first (rtmidi, liblo).
without_package() {
  local missing=$1.pc folder file
  shift
  mkdir -p "$scratch/pkgconfig"
  for folder in $(pkg-config --variable pc_path pkg-config | tr ':' ' '); do
    for file in "$folder"/*.pc; do
      [ -e "$file" ] && [ "$(basename "$file")" != "$missing" ] && ln -sf "$file" "$scratch/pkgconfig/"
    done
  done
  PKG_CONFIG_LIBDIR=$scratch/pkgconfig "$cmake" -S "$source" -B "$scratch/tree" -G Ninja -DVELQUOR_TESTS=OFF "$@" \
    >"$log" 2>&1
}
without_rtmidi() { without_package rtmidi "$@"; }

case "$case_name" in
  EveryFeatureFoundSaysNothing)
    probe -DPROBE_FOUND="midi;osc" || failed "configure failed"
    header_says "" ;;
  AMissingLibraryStopsTheConfigureNamingItsPackage)
    if probe -DPROBE_FOUND=midi; then failed "configure went on without the OSC library"; fi
    says "OSC needs the OSC library, which was not found: install the package libprobe-osc-dev"
    says "Or build without OSC: -DVELQUOR_OSC=OFF" ;;
  AFeatureTurnedOffIsNamedInTheVersion)
    probe -DPROBE_FOUND=midi -DVELQUOR_OSC=OFF || failed "configure failed"
    says "Feature OSC (OSC): off (-DVELQUOR_OSC=OFF)"
    header_says 'built without OSC (-DVELQUOR_OSC=OFF)\n' ;;
  EveryFeatureTurnedOffIsNamed)
    probe -DVELQUOR_MIDI=OFF -DVELQUOR_OSC=OFF || failed "configure failed"
    header_says 'built without MIDI, OSC (-DVELQUOR_MIDI=OFF -DVELQUOR_OSC=OFF)\n' ;;
  TheMixerWithoutRtMidiStopsNamingLibrtmidiDev)
    if without_rtmidi; then failed "configure went on without RtMidi"; fi
    says "MIDI needs RtMidi, which was not found: install the package librtmidi-dev"
    says "-DVELQUOR_MIDI=OFF" ;;
  TheMixerWithMidiTurnedOffSaysSo)
    without_rtmidi -DVELQUOR_MIDI=OFF || failed "configure failed"
    header_says 'built without MIDI (-DVELQUOR_MIDI=OFF)\n' ;;
  TheMixerWithoutLibloStopsNamingLibloDev)
    if without_package liblo; then failed "configure went on without liblo"; fi
    says "OSC needs liblo, which was not found: install the package liblo-dev"
    says "-DVELQUOR_OSC=OFF" ;;
  TheMixerWithOscTurnedOffSaysSo)
    without_package liblo -DVELQUOR_OSC=OFF || failed "configure failed"
    header_says 'built without OSC (-DVELQUOR_OSC=OFF)\n' ;;
  *) echo "features_test: unknown case '$case_name'" >&2; exit 2 ;;
esac
rm -rf "$scratch"
