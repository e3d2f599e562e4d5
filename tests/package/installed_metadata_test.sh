#!/usr/bin/env bash
# The installed desktop entries, AppStream metadata, icons and manual pages,
# each checked by the distribution's own validator; and each entry's program
# and icon are the ones installed beside it.
# Usage: installed_metadata_test.sh
source "$(dirname "$0")/package_test_lib.sh"
share="$ROOT$PREFIX/share"

entries=("$share"/applications/*.desktop)
[ ${#entries[@]} -eq 2 ] || fail "expected a desktop entry per window program, found: ${entries[*]}"
for entry in "${entries[@]}"; do
  id=$(basename "$entry" .desktop)
  report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate $entry: $report"
  [ -z "$report" ] || fail "desktop-file-validate $entry: $report"
  program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$ROOT$PREFIX/bin/$program" ] || fail "$entry runs '$program', which is not installed"
  [ "$(sed -n 's/^Icon=//p' "$entry")" = "$id" ] || fail "$entry does not name its icon $id"

  icon="$share/icons/hicolor/scalable/apps/$id.svg"
  xmllint --noout "$icon" || fail "$icon is not well-formed XML"
  root=$(xmllint --xpath 'concat(local-name(/*), " ", namespace-uri(/*), " ", /*/@viewBox)' "$icon")
  [ "$root" = "svg http://www.w3.org/2000/svg 0 0 128 128" ] || fail "$icon is not a square SVG image: $root"

  metainfo="$share/metainfo/$id.metainfo.xml"
  report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate $metainfo: $report"
  launched=$(xmllint --xpath 'string(/component/launchable[@type="desktop-id"])' "$metainfo")
  [ "$launched" = "$id.desktop" ] || fail "$metainfo launches '$launched', not $id.desktop"
done

# The scene file type: well-formed, read by the distribution's own MIME
# database tool into a scratch database, where *.vq is a scene; the mixer's
# entry opens scenes, one file at a time.
mime="$share/mime/packages/org.velquor.MixerDemo.xml"
[ -f "$mime" ] || fail "the scene file type is not installed"
xmllint --noout "$mime" || fail "$mime is not well-formed XML"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/mime/packages"
cp "$mime" "$scratch/mime/packages/"
report=$(update-mime-database -V "$scratch/mime" 2>&1) || fail "update-mime-database: $report"
if grep -qi "warning\|error" <<<"$report"; then fail "update-mime-database: $report"; fi
grep -qx "50:application/x-velquor-scene:\*.vq" "$scratch/mime/globs2" ||
  fail "*.vq is not a scene in the database: $(cat "$scratch/mime/globs2")"
grep -qx "application/x-velquor-scene text/plain" "$scratch/mime/subclasses" || fail "a scene is not plain text"
mixer="$share/applications/org.velquor.MixerDemo.desktop"
grep -qx "Exec=velquor_mix_demo %f" "$mixer" || fail "$mixer does not open one file"
grep -qx "MimeType=application/x-velquor-scene;" "$mixer" || fail "$mixer does not open scenes"

pages=("$share"/man/man1/*.1.gz)
[ ${#pages[@]} -ge 2 ] || fail "expected a manual page per program, found: ${pages[*]}"
for page in "${pages[@]}"; do
  # The check lintian makes: man's own warnings, at a fixed width and locale.
  report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || fail "man $page failed: $report"
  [ -z "$report" ] || fail "man --warnings $page: $report"
done
for program in "$ROOT$PREFIX"/bin/*; do
  [ -f "$share/man/man1/$(basename "$program").1.gz" ] || fail "no manual page for $(basename "$program")"
done
echo "installed metadata: ok"
