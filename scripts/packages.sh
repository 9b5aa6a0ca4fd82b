# scripts/packages.sh, sourced by scripts/test and scripts/demo: installs the
# Debian packages this tree needs that the machine lacks (apt-get, as root)
# and unpacks the sandbox's busybox. zelt_packages [EXTRA...]
zelt_packages() {
	local top packages missing=() p
	top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
	packages=(g++ gcc cmake ninja-build pkg-config libcjson-dev libgtest-dev libgmock-dev
		libbenchmark-dev busybox-static util-linux iproute2 binutils procps
		libbsd-dev libssl-dev openssl tar gzip clang libclang-rt-14-dev musl-tools "$@")
	mapfile -t -O ${#packages[@]} packages < <(grep -v '^#' "$top/tests/vm/packages.txt")
	for p in "${packages[@]}"; do
		[ -n "$p" ] || continue
		dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
	done
	if [ ${#missing[@]} -gt 0 ]; then
		printf '\n== installing %s\n' "${missing[*]}"
		if [ "$(id -u)" != 0 ]; then
			echo "$(basename "$0"): run as root to install: ${missing[*]}" >&2
			return 1
		fi
		DEBIAN_FRONTEND=noninteractive apt-get update -q
		DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
	fi
	"$top/tools/sandbox/fetch-busybox" /var/cache/zelt/busybox
}
