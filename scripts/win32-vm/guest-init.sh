#!/bin/sh
# The first and only process the test machine starts: mounts what programs
# expect, runs the job the host shares as "job", and powers off however the
# job ends.
PATH=/usr/sbin:/usr/bin:/sbin:/bin
export PATH
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev 2>/dev/null
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /run
mount -t tmpfs tmpfs /tmp
ip link set lo up 2>/dev/null
modprobe 9pnet_virtio 2>/dev/null
mkdir -p /job
if mount -t 9p -o trans=virtio,version=9p2000.L,msize=524288 job /job; then
  sh /job/job.sh
else
  echo "quorbel-vm: the job share could not be mounted"
fi
sync
echo o >/proc/sysrq-trigger
sleep 60
