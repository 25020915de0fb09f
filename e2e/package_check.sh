#!/usr/bin/env bash
# Builds the Debian package and checks it as a user's machine would meet it, without installing
# anything into this machine's /usr: lintian reports no errors, the package holds the expected
# paths and depends on the soundfont, and the program extracted from it runs its headless
# commands; the desktop entry, metadata and manual page in it validate. As root, it is also
# installed and purged with dpkg in a mount namespace of its own whose /usr, /etc and /var are
# overlays (package_install_check.sh): the installed program writes nothing under /usr and the purge
# leaves nothing.
#   package_check.sh <scratch folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
scratch=$1
rm -rf "$scratch"
mkdir -p "$scratch"

fail() { echo "package_check: $*" >&2; exit 1; }

deb=$("$source_dir/scripts/package" "$scratch/out" | tail -1)
[[ -f "$deb" ]] || fail "no package written"
[[ $(basename "$deb") =~ ^tolvane-corlune_1\.20-1_[a-z0-9]+\.deb$ ]] || fail "package name $deb"

lintian_out=$(lintian "$deb" 2>&1 || true)
echo "$lintian_out"
if grep -q '^E:' <<<"$lintian_out"; then
    fail "lintian reports errors"
fi

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for part in window sound; do
    grep -q "^./usr/lib/.*tolvane-corlune/tolvane-corlune-$part.so$" <<<"$contents" ||
        fail "the package lacks the $part part"
done
for path in ./usr/bin/tolvane-corlune \
    ./usr/share/applications/tolvane-corlune.desktop \
    ./usr/share/icons/hicolor/scalable/apps/tolvane-corlune.svg \
    ./usr/share/mime/packages/tolvane-corlune.xml \
    ./usr/share/man/man1/tolvane-corlune.1.gz \
    ./usr/share/metainfo/org.tolvane.corlune.metainfo.xml \
    ./usr/share/doc/tolvane-corlune/copyright \
    ./usr/share/doc/tolvane-corlune/changelog.Debian.gz; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
if grep -q '^./usr/share/mime/[^p]' <<<"$contents"; then
    fail "the package holds a MIME database cache"
fi

control=$(dpkg-deb --field "$deb")
grep -q '^Section: sound$' <<<"$control" || fail "section is not sound"
grep -q '^Depends:.*libqt6widgets6.*timgm6mb-soundfont | fluid-soundfont-gm' <<<"$control" ||
    fail "Depends lacks the libraries or the soundfont: $control"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/tolvane-corlune
"$program" --version | grep -q '^Tolvane Corlune Pro 1.20$' || fail "--version"
"$program" --export-midi "$scratch/one.mid" \
    "$source_dir/testdata/one-note-track0-row67-steps0-3.mia" || fail "--export-midi"
cmp "$scratch/one.mid" "$source_dir/testdata/one-note-track0-row67-steps0-3.mid" ||
    fail "the extracted program exported another file"
# The extracted program finds its parts in its own library folder.
TOLVANE_AUDIO_DRIVER=file TOLVANE_AUDIO_FILE="$scratch/play.wav" \
    "$program" --export-audio "$scratch/one.wav" \
    "$source_dir/testdata/one-note-track0-row67-steps0-3.mia" >/dev/null || fail "--export-audio"
[[ -s "$scratch/one.wav" ]] || fail "--export-audio wrote nothing"

desktop-file-validate "$root/usr/share/applications/tolvane-corlune.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.tolvane.corlune.metainfo.xml" >/dev/null
warnings=$(zcat "$root/usr/share/man/man1/tolvane-corlune.1.gz" | groff -ww -man -Tutf8 2>&1 >/dev/null)
[[ -z "$warnings" ]] || fail "groff warns about the manual page: $warnings"
MANWIDTH=80 man -l "$root/usr/share/man/man1/tolvane-corlune.1.gz" 2>&1 >/dev/null | grep . &&
    fail "man -l complains"
if [[ $(id -u) -eq 0 ]] && unshare --mount true 2>/dev/null; then
    unshare --mount "$here/package_install_check.sh" "$deb" "$scratch/installed"
else
    echo "package_check: installing needs root and mount namespaces; dpkg -i and --purge not checked"
fi
echo "package_check: $deb passes"
