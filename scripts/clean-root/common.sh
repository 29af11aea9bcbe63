# Shared by the scripts that build and install Quorbel in a clean Debian 12
# root, as Debian's build machines and piuparts do: a root made from Debian
# 12's release suite alone (its latest point release, without the updates
# and security suites), so that nothing this machine installed since can
# make a build pass that fails on a new machine.

. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

# Prepared once, kept outside any clone; every run works in a fresh copy.
CLEAN_ROOT_CACHE=${QUORBEL_CLEAN_ROOT_CACHE:-/var/cache/quorbel/clean-root}
CLEAN_ROOT_SUITE=bookworm

# clean_root_dir KIND: where the prepared root of that kind is kept.
clean_root_dir() { echo "$CLEAN_ROOT_CACHE/$1/root"; }

# in_fresh_copy ROOT SCRATCH [--net] [--bind HOST GUEST]... -- COMMAND...
# Runs COMMAND chrooted into a copy of ROOT that lives in SCRATCH (an
# overlay whose changes land there and go with it), in namespaces of its
# own: every mount and process ends with the command. Without --net the
# command has no network. The overlay is a mount, so "/" is a mount point
# inside, as on any real system.
in_fresh_copy() {
  local root=$1 scratch=$2
  shift 2
  local net=0 binds=()
  while [ $# -gt 0 ]; do
    case $1 in
      --net) net=1 ;;
      --bind) binds+=("$2" "$3") && shift 2 ;;
      --) shift && break ;;
    esac
    shift
  done
  mkdir -p "$scratch/upper" "$scratch/work" "$scratch/merged"
  local unshare_flags=(-m -p -f --propagation private)
  [ "$net" -eq 1 ] || unshare_flags+=(-n)
  # The script goes as an argument: the command keeps the caller's input.
  unshare "${unshare_flags[@]}" bash -c "$CLEAN_ROOT_ENTER" in_fresh_copy \
    "$root" "$scratch" "$net" "${#binds[@]}" "${binds[@]}" "$@"
}

# What in_fresh_copy runs in its new namespaces.
# shellcheck disable=SC2016
CLEAN_ROOT_ENTER='
set -e
root=$1 scratch=$2 net=$3 nbinds=$4
shift 4
binds=("${@:1:$nbinds}")
shift "$nbinds"
merged=$scratch/merged
mount -t overlay overlay -o "lowerdir=$root,upperdir=$scratch/upper,workdir=$scratch/work" "$merged"
mount -t proc proc "$merged/proc"
mount -t sysfs sysfs "$merged/sys"
mount --rbind /dev "$merged/dev"
for ((i = 0; i < ${#binds[@]}; i += 2)); do
  mkdir -p "$merged${binds[i + 1]}"
  mount --bind "${binds[i]}" "$merged${binds[i + 1]}"
done
[ "$net" -eq 0 ] || cp /etc/resolv.conf "$merged/etc/resolv.conf"
exec chroot "$merged" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 HOME=/root \
  DEBIAN_FRONTEND=noninteractive "$@"
'
