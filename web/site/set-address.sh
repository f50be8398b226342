#!/bin/sh
# Writes the HTTPS address the site is served from into the manifest:
#   sh set-address.sh https://addins.example.com/quorvel
# reads manifest-template.xml beside this script and writes manifest.xml
# there (or to the file given second), ready to sideload or deploy.
set -eu
address=${1:?usage: set-address.sh https://host/path [manifest.xml]}
here=$(dirname "$0")
out=${2:-$here/manifest.xml}
case $address in
  https://*) ;;
  *) echo "The address must start with https:// (Office loads add-ins over HTTPS only)" >&2; exit 2 ;;
esac
case $address in
  *'|'* | *'&'* | *'<'* | *'>'* | *'"'* | *' '*) echo "The address holds a character a manifest cannot take as it is" >&2; exit 2 ;;
esac
address=${address%/}
sed "s|__ADDRESS__|$address|g" "$here/manifest-template.xml" > "$out"
echo "Wrote $out for $address"
