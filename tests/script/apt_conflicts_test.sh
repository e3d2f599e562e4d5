#!/usr/bin/env bash
# Why apt would remove what it removes (script/lib/apt-conflicts.sh), read
# from real simulated runs of apt-get on Debian 12 roots (apt/: each
# .simulation is apt-get install -s's output, jack.stanzas the packages'
# Provides, Conflicts and Breaks as apt-cache show gave them):
# apt_conflicts_test.sh CASE SOURCE.
set -euo pipefail
case_name=$1 source=$2
. "$source/script/lib/apt-conflicts.sh"
fixtures=$source/tests/script/apt

expect() {
  local simulation=$1 expected=$2 got
  got=$(apt_removal_reasons "$fixtures/jack.stanzas" "$fixtures/$simulation")
  if [ "$got" != "$expected" ]; then
    printf 'apt_conflicts_test: %s\n--- expected:\n%s\n--- got:\n%s\n' "$case_name" "$expected" "$got" >&2
    exit 1
  fi
}
tab=$'\t'

case "$case_name" in
  # The tests' jackd2 on a machine where librtmidi-dev took JACK 1: RtMidi
  # and RtAudio go for want of JACK 1.
  JackTwoOverJackOneTakesRtMidiWithIt)
    expect jackd2-over-jack1.simulation "librtmidi-dev${tab}needs a package that is removed
librtaudio-dev${tab}needs a package that is removed
libjack-dev${tab}needs a package that is removed
libjack0${tab}conflicts with libjack-jackd2-0, to be installed" ;;
  # JACK 2's development package where JACK 1's is installed: both halves
  # of JACK 1 conflict, each with its JACK 2 counterpart.
  JackTwoDevelopmentOverJackOneConflictsWithBoth)
    expect jack2-dev-over-jack1.simulation "libjack-dev${tab}conflicts with libjack-jackd2-dev, to be installed
libjack0${tab}conflicts with libjack-jackd2-0, to be installed" ;;
  # The other way round: the conflict is declared by the installed packages.
  JackOneOverJackTwoIsNamedFromTheInstalledSide)
    expect jack1-over-jack2.simulation "jackd2${tab}needs a package that is removed
libjack-jackd2-dev${tab}conflicts with libjack-dev, to be installed
libjack-jackd2-0${tab}conflicts with libjack0, to be installed" ;;
  AnInstallThatRemovesNothingHasNoReasons)
    expect nothing-removed.simulation "" ;;
  *) echo "apt_conflicts_test: unknown case '$case_name'" >&2; exit 2 ;;
esac
