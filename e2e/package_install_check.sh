#!/usr/bin/env bash
# Installs the package with dpkg as on a user's machine and purges it again, inside a mount
# namespace of its own (run it under `unshare --mount`) in which /usr, /etc and /var are overlays:
# what dpkg and the program write lands in the overlays' upper folders under the scratch folder,
# never on this machine. As root, the installed program turns Use Alpha Blending on (on an X
# server of its own): nothing may appear under /usr, the setting goes to the configuration folder,
# and the purge leaves no file of the package behind.
#   package_install_check.sh <package.deb> <scratch folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=$1
scratch=$2
fail() { echo "package_install_check: $*" >&2; exit 1; }

mount --make-rprivate /
for top in usr etc var; do
    mkdir -p "$scratch/$top/upper" "$scratch/$top/work"
    mount -t overlay overlay \
        -o "lowerdir=/$top,upperdir=$scratch/$top/upper,workdir=$scratch/$top/work" "/$top"
done
upper_usr() { (cd "$scratch/usr/upper" && find . | sort); }

dpkg -i "$deb" >"$scratch/dpkg-install.log" 2>&1 || { cat "$scratch/dpkg-install.log"; fail "dpkg -i"; }
installed=$(upper_usr)
mkdir -p "$scratch/run"
/usr/bin/python3 "$here/package_alpha_toggle.py" /usr/bin/tolvane-corlune "$scratch/run" ||
    fail "Use Alpha Blending could not be turned on in the installed program"
added=$(diff <(echo "$installed") <(upper_usr) | sed -n 's/^> //p')
[[ -z "$added" ]] || fail "the program wrote under /usr: $added"

dpkg --purge tolvane-corlune >"$scratch/dpkg-purge.log" 2>&1 || { cat "$scratch/dpkg-purge.log"; fail "dpkg --purge"; }
left=$(find "$scratch"/{usr,etc,var}/upper \( -iname '*tolvane*' -o -iname '*corlune*' \) -print)
[[ -z "$left" ]] || fail "the purge left: $left"
echo "package_install_check: as root the program wrote nothing under /usr; the purge left nothing"
