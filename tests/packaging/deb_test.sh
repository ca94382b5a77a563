#!/usr/bin/env bash
# The Debian package, built by cpack from the binaries of this build tree.
#
#   deb_test.sh CPACK CPACK_CONFIG
#
# 1. cpack -G DEB packs the tree (it installs, it does not build) into a
#    scratch folder; the package is inspected with dpkg-deb only, never
#    installed.
# 2. Its file name, control fields and file list are checked against values
#    written out here; Depends must name the Qt widgets and SDL2 libraries.
# 3. The unpacked files are checked: the desktop entry and the AppStream
#    metadata validate, the desktop entry starts the window in the packaged
#    sample material, every option of `telvaro-cw --help` is in the gzipped
#    telvaro-cw(1) and in the bash completion, `telvaro-cw --version` names
#    the package's version.
# 4. lintian runs once on the package: no error is allowed; its warnings are
#    shown in the log.
#
# The tools (dpkg-deb, dpkg-shlibdeps, lintian, appstreamcli,
# desktop-file-validate, file) come from scripts/deps.sh. ./test sets
# TELVARO_REQUIRE_PACKAGING_TOOLS=1: there a missing tool fails the test;
# elsewhere it skips the test (status 77).
set -u
cpack=$1
config=$2
started=$SECONDS

missing=()
for tool in dpkg-deb dpkg-shlibdeps lintian appstreamcli desktop-file-validate file gzip; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
    if [[ ${TELVARO_REQUIRE_PACKAGING_TOOLS:-} == 1 ]]; then
        echo "FAIL: missing ${missing[*]} (scripts/deps.sh installs them)"
        exit 1
    fi
    echo "skipped: missing ${missing[*]} (scripts/deps.sh installs them)"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/telvaro-deb.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# 1. The package.
if ! "$cpack" -G DEB --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack -G DEB"
    exit 1
fi
debs=("$work"/out/*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
    cat "$work/cpack.log"
    echo "FAIL: cpack made no single .deb: ${debs[*]}"
    exit 1
fi
deb=${debs[0]}
echo "package: ${deb##*/} (cpack took $((SECONDS - started)) s)"

# 2. Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
version=$(field Version)
arch=$(field Architecture)
dpkg-deb -f "$deb"
[[ $(field Package) == telvaro ]] || fail "Package is '$(field Package)', not telvaro"
[[ $version =~ ^[0-9]+(\.[0-9]+)+$ ]] || fail "Version '$version' is not a release number"
[[ $arch == "$(dpkg --print-architecture)" ]] || fail "Architecture '$arch' is not this machine's"
[[ ${deb##*/} == "telvaro_${version}_${arch}.deb" ]] || fail "file name ${deb##*/} is not telvaro_${version}_${arch}.deb"
[[ $(field Section) == hamradio ]] || fail "Section is '$(field Section)', not hamradio"
[[ $(field Maintainer) =~ ^[^\<\>@]+\ \<[^\<\>@\ ]+@[^\<\>@\ ]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
# A home page is named only when the build was given one (-DTELVARO_HOMEPAGE).
homepage=$(field Homepage)
[[ -z $homepage || $homepage =~ ^https?://[^\ ]+$ ]] || fail "Homepage '$homepage' is not a web address"
description=$(field Description)
[[ $(head -n1 <<<"$description") == *Morse* ]] || fail "the Description's first line does not say Morse"
(($(wc -l <<<"$description") >= 4)) || fail "the Description has no long text"
depends=", $(field Depends),"
for library in libqt6widgets6 libqt6core6 libsdl2-2.0-0; do
    [[ $depends =~ ,\ ${library}[\ ,] ]] || fail "Depends does not name $library"
done

# File list: every path the package must hold, written out here.
dpkg-deb --fsys-tarfile "$deb" | tar -tf - | sed 's|/$||' >"$work/paths"
expected=(
    ./usr/bin/telvaro
    ./usr/bin/telvaro-cw
    ./usr/lib/telvaro/telvaro-listening.so
    ./usr/share/applications/telvaro.desktop
    ./usr/share/icons/hicolor/scalable/apps/telvaro.svg
    ./usr/share/metainfo/org.example.telvaro.metainfo.xml
    ./usr/share/man/man1/telvaro.1.gz
    ./usr/share/man/man1/telvaro-cw.1.gz
    ./usr/share/bash-completion/completions/telvaro-cw
    ./usr/share/doc/telvaro/copyright
    ./usr/share/doc/telvaro/changelog.gz
    "./usr/share/telvaro/data/Word Files/Common English Words.txt"
    "./usr/share/telvaro/data/Word Files/Ham Radio Abbreviations and Q Codes.txt"
    "./usr/share/telvaro/data/Word Files/Short Words for Beginners.txt"
    "./usr/share/telvaro/data/QSO Files/Contest and DX QSOs.txt"
    "./usr/share/telvaro/data/QSO Files/Ragchew QSOs.txt"
    ./usr/share/telvaro/data/lotw-user-activity.csv
    "./usr/share/telvaro/data/Exchange Files/RST and serial number.exchange"
    "./usr/share/telvaro/data/Exchange Files/RST and CQ zone.exchange"
    "./usr/share/telvaro/data/Exchange Files/Name and number.exchange"
    "./usr/share/telvaro/data/Exchange Files/RST and state or province.exchange"
)
for path in "${expected[@]}"; do
    grep -qxF -- "$path" "$work/paths" || fail "the package lacks $path"
done
stray=$(grep -vxE '\.(/usr(/.*)?)?' "$work/paths"; grep -E '^\./usr/local(/|$)' "$work/paths")
[[ -z $stray ]] || fail "paths outside /usr or from the build tree: $stray"
dpkg-deb -c "$deb" >"$work/listing"
for program in telvaro telvaro-cw; do
    grep -qE "^-rwxr-xr-x root/root .* \./usr/bin/$program\$" "$work/listing" ||
        fail "/usr/bin/$program is not an executable owned by root"
done

# 3. The unpacked files.
root=$work/root
dpkg-deb -x "$deb" "$root"
for page in telvaro telvaro-cw; do
    file -b "$root/usr/share/man/man1/$page.1.gz" | grep -q '^gzip compressed' ||
        fail "$page.1.gz is not gzipped"
    gzip -dc "$root/usr/share/man/man1/$page.1.gz" | grep -qi "^\.TH \"\?$page\"\? \"\?1" ||
        fail "$page.1.gz is not the section 1 page of $page"
done

desktop=$root/usr/share/applications/telvaro.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects telvaro.desktop"
key() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(key Exec) == telvaro ]] || fail "Exec is '$(key Exec)', not telvaro"
[[ -x $root/usr/bin/$(key Exec) ]] || fail "Exec names no packaged program"
[[ $(key Path) == /usr/share/telvaro/data ]] || fail "Path is '$(key Path)', not the packaged sample material"
for material in "Word Files" "QSO Files" "Exchange Files" lotw-user-activity.csv; do
    [[ -e $root$(key Path)/$material ]] || fail "the window's start folder $(key Path) has no $material"
done
[[ -f $root/usr/share/icons/hicolor/scalable/apps/$(key Icon).svg ]] || fail "Icon '$(key Icon)' is not packaged"

metainfo=$root/usr/share/metainfo/org.example.telvaro.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate rejects the metadata"
grep -qF '<launchable type="desktop-id">telvaro.desktop</launchable>' "$metainfo" || fail "the metadata does not launch telvaro.desktop"
for program in telvaro telvaro-cw; do
    grep -qF "<binary>$program</binary>" "$metainfo" || fail "the metadata does not provide $program"
done
if grep -q '<screenshot' "$metainfo"; then
    grep -q '<caption>..*</caption>' "$metainfo" || fail "the screenshot has no caption"
fi
for page in telvaro telvaro-cw; do
    ! gzip -dc "$root/usr/share/man/man1/$page.1.gz" | grep -q 'example\.\(org\|com\|net\)' ||
        fail "$page(1) names a placeholder address"
done

cw=$root/usr/bin/telvaro-cw
[[ $("$cw" --version) == "telvaro-cw $version" ]] || fail "telvaro-cw --version prints '$("$cw" --version)', not 'telvaro-cw $version'"
mapfile -t options < <("$cw" --help | sed -n 's/^ \+\(--[a-z0-9-]\+\).*/\1/p')
((${#options[@]} >= 10)) || fail "telvaro-cw --help lists only ${#options[@]} options"
gzip -dc "$root/usr/share/man/man1/telvaro-cw.1.gz" | sed 's/\\-/-/g; s/\\f[BIRP]//g' >"$work/telvaro-cw.1"
completion=$root/usr/share/bash-completion/completions/telvaro-cw
complete_words()  # the completion's answer for the words given, the last being completed
{
    PATH="$root/usr/bin:$PATH" bash -c 'source "$0"; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _telvaro_cw
        printf "%s\n" "${COMPREPLY[@]}"' "$completion" telvaro-cw "$@"
}
complete_words -- >"$work/completed"
for option in "${options[@]}"; do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" "$work/telvaro-cw.1" || fail "telvaro-cw(1) lacks $option"
    grep -qxF -- "$option" "$work/completed" || fail "the bash completion does not offer $option"
done
[[ $(complete_words --order "" | sort | tr '\n' ' ') == "koch mfj " ]] || fail "--order does not complete to koch and mfj"
complete_words --w >"$work/completed"
for option in --wav --words --wpm; do
    grep -qxF -- "$option" "$work/completed" || fail "--w does not complete to $option"
done
grep -v '^--w' "$work/completed" && fail "--w completes to words that do not start with --w"
mkdir "$work/texts" && touch "$work/texts/book.txt"
[[ $(complete_words --wav "$work/texts/bo") == "$work/texts/book.txt" ]] || fail "--wav does not complete a file name"

# 4. lintian, once.
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1
status=$?
grep -v 'running with root privileges' "$work/lintian"
((status < 2)) || fail "lintian failed to run (status $status)"
errors=$(grep -c '^E: ' "$work/lintian")
((errors == 0)) || fail "lintian reports $errors errors"
echo "lintian: $errors errors, $(grep -c '^W: ' "$work/lintian") warnings"

echo "packaging check took $((SECONDS - started)) s"
if ((failures)); then
    echo "$failures checks failed"
    exit 1
fi
echo "all package checks passed"
