// Letters for whole fixture machines (tests/fixtures/linux/<case>): each
// table lists the letters in use; every other letter must be free.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fixture_letters.h"
#include "support/first_letters.h"

namespace quorbel {
namespace {

using linux_test::ExpectLetters;
using linux_test::FixtureLetters;
using linux_test::FixtureNames;
using linux_test::FixtureRoot;
using linux_test::ReadFile;

TEST(DriveLetters, Laptop) {
  // Hidden: the pseudo filesystems, /run and /run/user tmpfs, /dev/shm, the
  // GVfs and portal FUSE trees, the snap squashfs images. The card reader
  // without a card (sdc) and the empty DVD drive (sr0) come last, by name.
  ExpectLetters(FixtureLetters("laptop"), {
                                              {'C', kDriveFixed, "/"},
                                              {'D', kDriveFixed, "/home"},
                                              {'E', kDriveFixed, "/boot/efi"},
                                              {'F', kDriveRamDisk, "/mnt/scratch"},
                                              {'G', kDriveRemote, "/mnt/nas"},
                                              {'H', kDriveRemovable, "/media/u/STICK"},
                                              {'I', kDriveRemovable, ""},
                                              {'J', kDriveCdrom, ""},
                                          });
}

TEST(DriveLetters, ContainerWithOverlayRoot) {
  // The overlay root is C: as a hard disk. /etc/hosts, /etc/hostname,
  // /etc/resolv.conf and the /data volume are binds of parts of the host
  // disk (root field not "/") and are hidden; so are the masking tmpfs
  // mounts under /proc and /sys.
  ExpectLetters(FixtureLetters("container"), {
                                                 {'C', kDriveFixed, "/"},
                                                 {'D', kDriveRamDisk, "/tmp"},
                                             });
}

TEST(DriveLetters, DockerHostKeepsLettersForDisksAndShares) {
  // Ten running containers: an overlay and a shm tmpfs each below
  // /var/lib/docker, a network namespace below /run/docker, and a named
  // volume on an NFS server below /var/lib/docker/volumes. None gets a
  // letter, so the USB stick and the NFS share mounted after them do.
  // Docker's own disk at /var/lib/docker belongs to the runtime too.
  ExpectLetters(FixtureLetters("docker_host"), {
                                                   {'C', kDriveFixed, "/"},
                                                   {'D', kDriveFixed, "/srv/data"},
                                                   {'E', kDriveRemovable, "/media/admin/BACKUP"},
                                                   {'F', kDriveRemote, "/mnt/nas"},
                                               });
}

TEST(DriveLetters, KubernetesNodeHidesThePods) {
  // containerd's overlays and sandbox shm below /run/containerd, the pods'
  // network namespaces, token, secret and emptyDir tmpfs volumes, an NFS
  // volume and a persistent volume on an attached disk below
  // /var/lib/kubelet: none gets a letter. The attached disk is in use, so it
  // is not listed as an empty drive either.
  ExpectLetters(FixtureLetters("kubernetes_node"), {
                                                       {'C', kDriveFixed, "/"},
                                                       {'D', kDriveFixed, "/boot/efi"},
                                                       {'E', kDriveFixed, "/mnt/logs"},
                                                   });
}

TEST(DriveLetters, ContainerKeepsItsRootAndWholeVolumes) {
  // Seen from inside: the overlay root is C:. /data (a whole disk of the
  // host), the NFS volume /shared and the tmpfs volume /cache are
  // filesystems of their own and keep their letters, typed as what they are.
  // /src and the postgres volume are folders of the host disk, /etc/hosts,
  // /etc/hostname and /etc/resolv.conf are file binds: no letters. Docker
  // running inside keeps its state on a volume at /var/lib/docker; its
  // container's overlay and shm below it get no letters.
  ExpectLetters(FixtureLetters("container_volumes"), {
                                                         {'C', kDriveFixed, "/"},
                                                         {'D', kDriveFixed, "/data"},
                                                         {'E', kDriveRemote, "/shared"},
                                                         {'F', kDriveRamDisk, "/cache"},
                                                     });
}

TEST(DriveLetters, BindMounts) {
  // C: is a btrfs subvolume (root field "/@"); /home is a further subvolume
  // of the same filesystem and /mnt/btrfs-top its top, both hidden. The xfs
  // of /srv/data is bound again at /home/u/data and mounted a second time at
  // /mnt/again: one letter. /export/projects and /mnt/sub show parts of a
  // filesystem. The tmpfs at /mnt/over is covered by the ext4 on top of it.
  ExpectLetters(FixtureLetters("bind_mounts"), {
                                                   {'C', kDriveFixed, "/"},
                                                   {'D', kDriveFixed, "/boot/efi"},
                                                   {'E', kDriveFixed, "/srv/data"},
                                                   {'F', kDriveFixed, "/mnt/pool"},
                                                   {'G', kDriveFixed, "/mnt/over"},
                                               });
}

TEST(DriveLetters, EscapedMountPoints) {
  // Malformed lines in between are skipped.
  ExpectLetters(FixtureLetters("escaped_paths"), {
                                                     {'C', kDriveFixed, "/"},
                                                     {'D', kDriveRemovable, "/media/u/My Disk"},
                                                     {'E', kDriveFixed, "/mnt/tab\tand\nnewline"},
                                                     {'F', kDriveRamDisk, "/mnt/back\\slash"},
                                                     {'G', kDriveRemote, "/mnt/share"},
                                                     {'H', kDriveRamDisk, "/mnt/odd\\1"},
                                                     {'I', kDriveRamDisk, "/mnt/optional"},
                                                     {'J', kDriveRamDisk, "/mnt/no source"},
                                                 });
}

TEST(DriveLetters, LettersStopAtZ) {
  // 30 RAM disks and an empty DVD drive: D: to Z: take the first 23 disks.
  const auto letters = FixtureLetters("many_filesystems");
  EXPECT_EQ(letters[0].type, kDriveNoRootDir);
  EXPECT_EQ(letters[1].type, kDriveNoRootDir);
  EXPECT_EQ(letters[2].mount_point, "/");
  for (int index = 3; index < DriveCount; ++index) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "/mnt/ram%02d", index - 2);
    EXPECT_EQ(letters[index].type, kDriveRamDisk) << index;
    EXPECT_EQ(letters[index].mount_point, expected) << index;
  }
  EXPECT_EQ(letters[25].mount_point, "/mnt/ram23");
}

TEST(DriveLetters, Floppies) {
  // fd0 is mounted (twice: one letter), fd1 is empty; fd2 is a further
  // removable disk with nothing mounted.
  ExpectLetters(FixtureLetters("floppies"), {
                                                {'A', kDriveRemovable, "/media/floppy"},
                                                {'B', kDriveRemovable, ""},
                                                {'C', kDriveFixed, "/"},
                                                {'D', kDriveRemovable, ""},
                                            });
}

TEST(DriveLetters, FilesystemKinds) {
  // The unlocked LUKS stick sdc is held by dm-1 and gets no letter; the
  // plain unmounted stick sdd does. The eMMC boot area, loop, zram and dm
  // devices never do on their own, nor does the overlay at /mnt/ov.
  ExpectLetters(FixtureLetters("fs_kinds"), {
                                                {'C', kDriveFixed, "/"},
                                                {'D', kDriveFixed, "/boot"},
                                                {'E', kDriveFixed, "/boot/efi"},
                                                {'F', kDriveUnknown, "/mnt/weird"},
                                                {'G', kDriveRemote, "/mnt/ssh"},
                                                {'H', kDriveRemote, "/mnt/cloud"},
                                                {'I', kDriveRemovable, "/media/u/NTFS"},
                                                {'J', kDriveUnknown, "/mnt/mystery"},
                                                {'K', kDriveFixed, "/tank/data"},
                                                {'L', kDriveCdrom, "/mnt/iso"},
                                                {'M', kDriveRamDisk, "/var/tmp"},
                                                {'N', kDriveRemovable, "/media/u/SD"},
                                                {'O', kDriveCdrom, "/media/u/DVD"},
                                                {'P', kDriveRemote, "/mnt/c"},
                                                {'Q', kDriveRamDisk, "/mnt/ram"},
                                                {'R', kDriveRemovable, ""},
                                            });
}

TEST(DriveLetters, SameTableSameLetters) {
  for (const std::string& name : FixtureNames()) {
    SCOPED_TRACE(name);
    const auto first = FixtureLetters(name);
    const auto second = FixtureLetters(name);
    for (int index = 0; index < DriveCount; ++index) {
      EXPECT_EQ(first[index].type, second[index].type);
      EXPECT_EQ(first[index].mount_point, second[index].mount_point);
    }
  }
}

TEST(DriveLetters, NoMountTableNoSysfs) {
  ExpectLetters(testing::FirstLetters("", "/nonexistent/quorbel/sys"), {});
}

TEST(DriveLetters, WithoutSysfsKnownFilesystemsAreFixed) {
  ExpectLetters(testing::FirstLetters("21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                      "22 21 8:17 / /media/x rw - vfat /dev/sdb1 rw\n"
                                      "23 21 0:40 / /mnt/f rw - fuse.unknownfs u rw\n",
                                      "/nonexistent/quorbel/sys"),
                {
                    {'C', kDriveFixed, "/"},
                    {'D', kDriveFixed, "/media/x"},
                    {'E', kDriveUnknown, "/mnt/f"},
                });
}

TEST(DriveLetters, NoRootMountLeavesCFree) {
  const std::string sys = FixtureRoot("laptop") + "/sys";
  ExpectLetters(testing::FirstLetters("44 29 259:3 / /home rw - ext4 /dev/nvme0n1p3 rw\n", sys),
                {
                    {'D', kDriveFixed, "/home"},
                    {'E', kDriveRemovable, ""},  // sdb: its stick is not mounted here
                    {'F', kDriveRemovable, ""},  // sdc
                    {'G', kDriveCdrom, ""},      // sr0
                });
}

TEST(DriveLetters, FirstMountOfAFilesystemTakesTheLetter) {
  const std::string sys = FixtureRoot("laptop") + "/sys";
  // The root filesystem is also bound earlier in the table: C: still takes
  // it, and the earlier bind is hidden.
  ExpectLetters(testing::FirstLetters("30 29 259:2 / /mnt/rootbind rw - ext4 /dev/nvme0n1p2 rw\n"
                                      "29 1 259:2 / / rw - ext4 /dev/nvme0n1p2 rw\n"
                                      "31 29 8:17 / /media/a rw - vfat /dev/sdb1 rw\n"
                                      "32 29 8:17 / /media/b rw - vfat /dev/sdb1 rw\n",
                                      sys),
                {
                    {'C', kDriveFixed, "/"},
                    {'D', kDriveRemovable, "/media/a"},
                    {'E', kDriveRemovable, ""},  // sdc
                    {'F', kDriveCdrom, ""},      // sr0
                });
}

TEST(DriveLetters, ADiskMountedOnlyForAPodIsInUse) {
  const std::string sys = FixtureRoot("laptop") + "/sys";
  // The USB stick sdb is a pod's volume: no letter for the mount, and not
  // an empty drive either.
  ExpectLetters(
      testing::FirstLetters("29 1 259:2 / / rw - ext4 /dev/nvme0n1p2 rw\n"
                            "31 29 8:17 / /var/lib/kubelet/pods/1/volumes/kubernetes.io~csi/"
                            "pvc-1/mount rw - vfat /dev/sdb1 rw\n",
                            sys),
      {
          {'C', kDriveFixed, "/"},
          {'D', kDriveRemovable, ""},  // sdc
          {'E', kDriveCdrom, ""},      // sr0
      });
}

TEST(DriveLetters, StackedRootTakesTheUppermost) {
  ExpectLetters(testing::FirstLetters("1 0 0:1 / / rw - rootfs rootfs rw\n"
                                      "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n",
                                      "/nonexistent/quorbel/sys"),
                {{'C', kDriveFixed, "/"}});
}

// A mount whose path now leads into a later mount gets no letter: asked by
// its path it could never answer as itself. The later mount may sit on the
// same point or on a directory above it; the mounts made on top of the later
// one are seen.
TEST(DriveLetters, MountsHiddenByALaterMountGetNoLetter) {
  ExpectLetters(testing::FirstLetters("21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                      "22 21 8:2 / /mnt/a rw - ext4 /dev/sda2 rw\n"
                                      "23 22 8:3 / /mnt/a/inner rw - ext4 /dev/sda3 rw\n"
                                      "24 21 8:4 / /mnt/b rw - ext4 /dev/sda4 rw\n"
                                      "25 22 8:5 / /mnt/a rw - ext4 /dev/sda5 rw\n"
                                      "26 25 8:6 / /mnt/a/seen rw - ext4 /dev/sda6 rw\n"
                                      "27 21 8:7 / /mnt rw - ext4 /dev/sda7 rw\n"
                                      "28 27 8:8 / /mnt/c rw - ext4 /dev/sda8 rw\n",
                                      "/nonexistent/quorbel/sys"),
                {
                    {'C', kDriveFixed, "/"},
                    {'D', kDriveFixed, "/mnt"},
                    {'E', kDriveFixed, "/mnt/c"},
                });
  // Without the last two: /mnt/a's upper mount and what stands on it.
  ExpectLetters(testing::FirstLetters("21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                      "22 21 8:2 / /mnt/a rw - ext4 /dev/sda2 rw\n"
                                      "23 22 8:3 / /mnt/a/inner rw - ext4 /dev/sda3 rw\n"
                                      "24 21 8:4 / /mnt/b rw - ext4 /dev/sda4 rw\n"
                                      "25 22 8:5 / /mnt/a rw - ext4 /dev/sda5 rw\n"
                                      "26 25 8:6 / /mnt/a/seen rw - ext4 /dev/sda6 rw\n",
                                      "/nonexistent/quorbel/sys"),
                {
                    {'C', kDriveFixed, "/"},
                    {'D', kDriveFixed, "/mnt/b"},
                    {'E', kDriveFixed, "/mnt/a"},
                    {'F', kDriveFixed, "/mnt/a/seen"},
                });
}

TEST(DriveLetters, RootFromTheMountTableOfTheFixture) {
  // A sanity check of the fixture files themselves: each names a root.
  const auto names = FixtureNames();
  EXPECT_GE(names.size(), 11u);
  for (const std::string& name : names) {
    EXPECT_FALSE(ReadFile(FixtureRoot(name) + "/proc/self/mountinfo").empty()) << name;
    EXPECT_EQ(FixtureLetters(name)[2].mount_point, "/") << name;
  }
}

}  // namespace
}  // namespace quorbel
