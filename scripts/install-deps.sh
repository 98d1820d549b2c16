#!/usr/bin/env bash
# Installs every Debian 12 package that the build, the tests and the benchmarks need.
# Idempotent and non-interactive: packages already present are left alone.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config git
    # compile cache and linker of every build
    ccache mold
    # JUCE (modules, juceaide, the LV2 helper) and the system libraries its modules link
    juce-modules-source
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev
    libxrandr-dev libxrender-dev libgl-dev libegl-dev libgl1-mesa-dri
    # the X screen-saver extension, which JUCE loads at run time to keep the screen saver off
    libxss1
    fonts-dejavu-core
    # coding layer
    nlohmann-json3-dev
    # HTTP client of the online service and the media cache
    libcurl4-openssl-dev
    # the sign-in token in the desktop's Secret Service
    libsecret-1-dev
    # the standalone app's self-update: packages unpacked in process, their Ed25519 signatures
    libarchive-dev libsodium-dev
    # xz streams of chain preset images
    liblzma-dev
    # image files: PNG and JPEG decoding of imported images and screenshots, PNG output
    libpng-dev libturbojpeg0-dev
    # animated GIF layers
    libgif-dev
    # media layer: recording and export (H.264 + AAC in MP4)
    libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
    # Hap frames' Snappy sections, read by the player itself for compressed texture upload
    libsnappy-dev
    # camera capture (v4l2 devices; the tests open its lavfi input)
    libavdevice-dev
    # the movies of the video tests (lavfi sources, H.264 and Hap) and the decode benchmark baseline
    ffmpeg
    # the audio analyser's FFT (single precision)
    libfftw3-dev
    # model files of 3-D scenes (OBJ, glTF and the rest) and their vector maths
    libassimp-dev libglm-dev
    # grapheme clusters of menu titles
    libicu-dev
    # the Ableton Link session (header-only, over asio)
    ableton-link-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # hosting the built LV2 plug-in in tests
    liblilv-dev lv2-dev
    # window tests
    xvfb xauth
    # the Secret Service test: a session bus and an unlocked keyring of its own
    dbus-daemon gnome-keyring
    # signing update packages (scripts/make-update-package.sh and its test)
    openssl
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all packages present"
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing ${missing[*]}"
# Another install running at the same time (a second build of the same machine) holds dpkg's lock:
# wait for it rather than fail.
lock_wait=(-o DPkg::Lock::Timeout=900)
"${sudo_cmd[@]}" apt-get "${lock_wait[@]}" update -q
"${sudo_cmd[@]}" apt-get "${lock_wait[@]}" install -y -q --no-install-recommends "${missing[@]}"
