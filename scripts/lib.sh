# Shared by scripts/run and scripts/test: install what is missing, then configure and build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${QLM_BUILD_DIR:-$ROOT/build}"

# Debian packages the build, the program and the tests need.
QLM_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libgl-dev libxcb1-dev
    fonts-wine fontconfig
    xvfb xauth xdotool x11-utils x11-apps xdg-utils
    iproute2 nftables iptables procps
    python3 poppler-utils
    clang libclang-rt-14-dev llvm
    # QR codes of the wireless settings and the support bundle's zip archive; zbarimg reads the
    # codes back in the tests.
    libqrencode-dev libzip-dev zbar-tools
)

qlm_sudo() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

qlm_install_packages() {
    local missing=()
    local p
    for p in "${QLM_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    qlm_sudo apt-get update -qq
    qlm_sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# qlm_build [cmake options...]: the options are given when the build folder is first configured.
qlm_build() {
    local generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$BUILD_DIR" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    fi
    cmake --build "$BUILD_DIR" --parallel "$(nproc)"
}

# The sanitizers' run-time settings: every finding stops the program that meets it, leaks are
# reported at exit, and only the leaks of the system libraries below us are suppressed.
qlm_sanitizer_env() {
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0:check_initialization_order=1:strict_init_order=1"
    export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}
