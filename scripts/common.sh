# Shared by scripts/run and scripts/test: install what is missing, configure once, build.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(
    build-essential cmake ninja-build pkg-config git clang
    qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev
    fonts-liberation2 fonts-noto-cjk
    poppler-utils
    dpkg-dev file lintian appstream desktop-file-utils
    libcpp-httplib-dev nlohmann-json3-dev libqrencode-dev
    chromium chromium-driver python3-selenium
)

# Installs the Debian packages that are not installed yet; runs apt-get update once, only when needed.
ensure_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -q
    $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# The scripts' builds are optimised, with line tables only for debug information (-g1): backtraces,
# sanitizer reports and profilers still name functions, files and lines, and the build takes a sixth
# less time than with full debug information. A debugger that shows local variables needs a tree
# of one's own (cmake -B debug -DCMAKE_BUILD_TYPE=Debug).
SCRIPT_FLAGS=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

# configure_tree DIR [cmake args...]: configures DIR the scripts' way once; later calls only apply
# the scripts' flags and the given settings, which rebuilds nothing when they hold already.
configure_tree() {
    local dir="$1"
    shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${SCRIPT_FLAGS[@]}" "$@"
    else
        cmake -S "$ROOT" -B "$dir" "${SCRIPT_FLAGS[@]}" "$@" > /dev/null
    fi
}

# build_tree DIR [cmake args...]: configure_tree, then builds it incrementally with all cores.
build_tree() {
    configure_tree "$@"
    cmake --build "$1" --parallel "$(nproc)"
}
