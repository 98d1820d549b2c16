#!/usr/bin/env bash
# Makes the standalone app's update package from a built app folder: the folder as "Quorvela/"
# at the top of a gzip-compressed tar archive, its detached Ed25519 signature in base64, and the
# public key that the app's "update_public_key" setting must hold to accept it.
#
# Usage: scripts/make-update-package.sh APP_FOLDER SIGNING_KEY.pem OUT_FOLDER
#   APP_FOLDER   the built app: its program "Quorvela" and what lies beside it, e.g.
#                build/Quorvela_AuV3/plugin/host/Quorvela_artefacts/RelWithDebInfo/Standalone
#   SIGNING_KEY  an Ed25519 private key: openssl genpkey -algorithm ed25519 -out update-key.pem
#   OUT_FOLDER   receives Quorvela.tar.gz, Quorvela.tar.gz.sig and Quorvela.pub
# Serve the archive at the global data's "packageUrl" and the signature at that address with
# ".sig" added to its path.
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 APP_FOLDER SIGNING_KEY.pem OUT_FOLDER" >&2
    exit 2
fi
app=$1
key=$2
out=$3

if [ ! -f "$app/Quorvela" ] || [ ! -x "$app/Quorvela" ]; then
    echo "make-update-package: $app holds no program \"Quorvela\"" >&2
    exit 1
fi
mkdir -p "$out"
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
cp -a "$app/." "$staging/Quorvela"

# Owners are not restored on install; numeric root keeps the archive the same on every machine.
tar --owner=0 --group=0 --numeric-owner -czf "$out/Quorvela.tar.gz" -C "$staging" Quorvela
openssl pkeyutl -sign -rawin -inkey "$key" -in "$out/Quorvela.tar.gz" | base64 -w0 > "$out/Quorvela.tar.gz.sig"
# The raw 32 bytes of the public key are the last of its DER form.
openssl pkey -in "$key" -pubout -outform DER | tail -c 32 | base64 -w0 > "$out/Quorvela.pub"
echo "make-update-package: $out/Quorvela.tar.gz, signed; update_public_key: $(cat "$out/Quorvela.pub")"
